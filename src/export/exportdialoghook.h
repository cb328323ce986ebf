#pragma once

#include "export/exportkinds.h"
#include "export/vformats.h"

#include <QString>

namespace kestrum {

class Table;

// The settings the export tool gives its export dialog.
struct ExportDialogSettings {
    QString Title = QStringLiteral("Export data");
    QString ExportTitle = QStringLiteral("Exporting data...");
    QString StartExportCaption = QStringLiteral("&Start Export");
    QString CloseCaption = QStringLiteral("Close");
    QString CancelCaption = QStringLiteral("Cancel");
    TVFormats DefaultFormats;
    TSaveOptions SaveOptions; // empty: an options file saved from the dialog holds no settings
};

// Runs the export dialog modally on the open table and returns when the user closes it. Until the dialog
// is built this shows nothing and returns at once, so the tool opens the table and ends.
void ExecuteExportDialog(Table& dataset, const ExportDialogSettings& settings);

} // namespace kestrum

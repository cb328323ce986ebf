#pragma once

#include "export/exportkinds.h"
#include "export/vformats.h"
#include "platform/inifile.h"

#include <QString>
#include <QStringList>

namespace kestrum {

// What the export dialog saves to and loads from an options file (*.cfg).
struct ExportOptionsState {
    int exportType = 0; // an ExportKind value
    QString fileName;
    bool openFileAfterExport = false;
    // The six texts of the Formats page.
    QString integerFormat;
    QString floatFormat;
    QString dateFormat;
    QString timeFormat;
    QString dateTimeFormat;
    QString currencyFormat;
    // Display labels of the fields in "Exported fields:", in list order.
    QStringList exportedFields;

    bool operator==(const ExportOptionsState&) const = default;
};

// Writes the groups the options hold, in file order: [General], [Formats], [Fields]. [Fields] gets one key
// per field of the dataset (its display label), 1 when exported. Other lines of the file stay.
void WriteExportOptions(IniFile& file, StoredSettings options, const ExportOptionsState& state,
                        const QStringList& datasetFields);

// Reads the groups the options hold into state; other members stay. A missing key reads as its default:
// kind 0, the current file name, not opened, the default formats, not exported. An empty format reads as
// its default. For [Fields] only the offered fields are read; exportedFields comes out in their order.
void ReadExportOptions(const IniFile& file, StoredSettings options, ExportOptionsState& state, const ExportFormats& defaults,
                       const QStringList& offeredFields);

// The same on a file. With no options neither opens the file. A file that cannot be written throws FileError
// "Unable to write to <name>". A missing file reads as an empty one; one that is there but cannot be read throws
// textfile::ReadError with the reason, from a save too, which then writes nothing over it.
void SaveExportOptions(const QString& fileName, StoredSettings options, const ExportOptionsState& state,
                       const QStringList& datasetFields);
void LoadExportOptions(const QString& fileName, StoredSettings options, ExportOptionsState& state,
                       const ExportFormats& defaults, const QStringList& offeredFields);

} // namespace kestrum

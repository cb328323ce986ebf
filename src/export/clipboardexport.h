#pragma once

#include "export/integerlist.h"
#include "export/vexport.h"

namespace kestrum {

enum class ClipboardLayout { etSeparated, etFixed };

// Puts the table on the clipboard as text: values joined by Separator, or left-aligned columns padded with
// blanks. The text is published after every row, whatever the clipboard held before; no viewer is started.
class ClipboardWriter : public ExportWriter {
public:
    ClipboardWriter() { SetFileName(QStringLiteral("Clipboard")); }

    bool Execute() override;

    ClipboardLayout ExportType = ClipboardLayout::etSeparated;
    QChar Separator = QLatin1Char(',');
    int Spacing = 2; // blanks after every column of the fixed layout
    // Each record of the fixed layout's measuring pass.
    RecordExportedEvent OnRecordFetched;

protected:
    virtual void RecordFetched(int recNo);

private:
    QString fieldText(const FieldDef& field);

    IntegerList widths_;
};

} // namespace kestrum

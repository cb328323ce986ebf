/*
 * Writes a table's exported fields to the clipboard as text. The separated layout joins each
 * record's values in a single pass. The fixed layout first walks every record to measure each
 * column's widest text, then rewinds and writes padded rows. Title, header lines, column captions
 * and footer surround the records, and the whole text so far is set on the clipboard after each
 * written row.
 */
#include "export/clipboardexport.h"

#include "platform/clipboard.h"
#include "platform/table.h"

namespace kestrum {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

void ClipboardWriter::RecordFetched(int recNo)
{
    if (OnRecordFetched)
        OnRecordFetched(*this, recNo);
}

QString ClipboardWriter::fieldText(const FieldDef& field)
{
    QString text = GetDataStr(field);
    GetExportText(field, text);
    return text;
}

bool ClipboardWriter::Execute()
{
    SetFileName(QStringLiteral("Dummy"));
    ExportWriter::Execute();
    BeginExport();
    Table& data = *Dataset();
    const QList<FieldDef>& fields = data.Fields();
    const QList<int> exported = ExportedFieldIndexes();
    const bool fixed = ExportType == ClipboardLayout::etFixed;

    QString text;
    if (!Title().isEmpty())
        text += Title() + kLineEnd;
    if (!Header().isEmpty()) {
        for (const QString& line : Header())
            text += line + kLineEnd;
        text += kLineEnd;
    }
    if (fixed) {
        // Every field gets a width slot, -1 for those not exported, so widths_ is indexed by field
        // index.
        widths_.Clear();
        for (qsizetype i = 0; i < fields.size(); ++i)
            widths_.AddValue(-1);
    }
    if (ColHeaders()) {
        if (fixed) {
            // With captions on, a column is at least as wide as its caption; a caption "Name"
            // starts its width at 4.
            for (int i : exported)
                widths_.SetValue(i, static_cast<int>(ColumnCaptions()[i].size()));
        } else {
            QStringList captions;
            for (int i : exported)
                captions.append(ColumnCaptions()[i]);
            text += captions.join(Separator) + kLineEnd;
        }
    }

    int recNo = data.RecNo();
    // Moves on; true when Stop was called, after the closing part of the stopped export.
    const auto nextStops = [&] {
        data.Next();
        ++recNo;
        if (!TakeStop())
            return false;
        Abort();
        return true;
    };
    // A stop in the measuring pass leaves exactly the records measured so far to write.
    int measured = 0;
    int limit = -1;
    while (!data.Eof()) {
        if (fixed) {
            for (int i : exported)
                widths_.SetValue(i, std::max(widths_.GetValue(i), static_cast<int>(fieldText(fields[i]).size())));
            RecordFetched(recNo);
            ++measured;
            data.Next();
            ++recNo;
            if (TakeStop()) {
                limit = measured;
                break;
            }
            // Skips nextStops, since this branch has already moved on and checked for a stop.
            continue;
        } else {
            QStringList values;
            for (int i : exported)
                values.append(fieldText(fields[i]));
            text += values.join(Separator) + kLineEnd;
            Clipboard::SetText(text);
            RecordExported(recNo);
        }
        if (nextStops())
            return true;
    }

    if (fixed) {
        const auto padded = [&](int i, const QString& value) {
            // A value at or past its width gets no blanks, since the count is clamped at zero.
            return value + QString(std::max<qsizetype>(0, widths_.GetValue(i) - value.size()), QLatin1Char(' '));
        };
        // Spacing is added once per column: a widest value of 7 with Spacing 2 pads every cell of
        // that column to 9 characters.
        for (int i : exported)
            widths_.SetValue(i, widths_.GetValue(i) + Spacing);
        if (ColHeaders()) {
            for (int i : exported)
                text += padded(i, ColumnCaptions()[i]);
            text += kLineEnd;
            Clipboard::SetText(text);
        }
        data.First();
        recNo = data.RecNo();
        // A limit of -1 means the measuring pass was not stopped, so every record is written;
        // otherwise exactly limit rows are.
        for (int written = 0; !data.Eof() && (limit < 0 || written < limit); ++written) {
            for (int i : exported)
                text += padded(i, fieldText(fields[i]));
            text += kLineEnd;
            Clipboard::SetText(text);
            RecordExported(recNo);
            if (nextStops())
                return true;
        }
        // After a stopped measuring pass, the export aborts once those rows are written, with no
        // footer and no EndExport.
        if (limit >= 0) {
            Abort();
            return true;
        }
    }

    for (const QString& line : Footer())
        text += line + kLineEnd;
    Clipboard::SetText(text);
    EndExport();
    return true;
}

} // namespace kestrum

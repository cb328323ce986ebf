/*
 * Writes the dataset's exported fields as fixed-width text, CSV, DIF or SYLK through an export
 * stream held only while Execute runs. Execute calls writeHead, prepareColumns and writeRecords,
 * then writeText for text alone, then writeTrailer. For text, writeRecords is a measuring pass
 * that widens the columns from the data and writeText writes the rows; the other kinds write their
 * rows in writeRecords. A stop in a counting or measuring pass sets recordLimit_, so the next pass
 * writes only the records already read. A stop while writing goes through stopped() and Abort,
 * which add the closing lines and correct the DIF row count.
 */
#include "export/vasciiexport.h"

#include "export/fieldtypename.h"
#include "export/fieldvalue.h"
#include "platform/format.h"
#include "platform/table.h"
#include "platform/textfile.h"

#include <QScopeGuard>

namespace kestrum {

namespace {

bool holdsLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

// DIF and SYLK are read line by line: a line break inside a value would end the record there.
QString oneLine(QString text)
{
    // A CR LF pair becomes one blank rather than two: "a\r\nb" gives "a b".
    if (holdsLineBreak(text)) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(u'\r', u' ');
        text.replace(u'\n', u' ');
    }
    return text;
}

void appendDifString(QString& out, const QString& text)
{
    out += u'"';
    QString value = oneLine(text);
    if (value.contains(u'"'))
        value.replace(u'"', QStringLiteral("\"\""));
    out += value;
    out += QStringLiteral("\"\r\n");
}

void appendSylkCell(QString& out, int column, int row, const QString& text)
{
    // Example: column 2, row 3 and the text a;b give C;X2;Y3;K"a;;b" and then CR LF, because
    // semicolons inside the value are doubled.
    out += QStringLiteral("C;X");
    out += QString::number(column);
    out += QStringLiteral(";Y");
    out += QString::number(row);
    out += QStringLiteral(";K\"");
    QString value = oneLine(text);
    if (value.contains(u';'))
        value.replace(u';', QStringLiteral(";;"));
    out += value;
    out += QStringLiteral("\"\r\n");
}

// The DIF head's count of rows.
QByteArray tuplesLine(int count) { return "0," + QByteArray::number(count) + "\r\n"; }

// The text in double quotes, quotes inside doubled.
void appendQuoted(QString& out, const QString& text)
{
    out += u'"';
    if (text.contains(u'"'))
        out += QString(text).replace(u'"', QStringLiteral("\"\""));
    else
        out += text;
    out += u'"';
}

// The text right-aligned in a column of the width, appended to the line.
void appendRightAligned(QString& line, const QString& text, int width)
{
    // Pads with blanks on the left up to the width. Text as wide as the column or wider is
    // appended whole, so a long value pushes the later columns to the right. Example: "ab" in
    // width 5 adds "   ab".
    if (text.size() < width)
        line.resize(line.size() + width - text.size(), u' ');
    line += text;
}

} // namespace

QString AsciiWriter::NormalString(const QString& text) const
{
    // Only CSV with CSVQuoteStrings changes the text; the other formats get it unchanged.
    if (ExportType != AsciiFormat::etCSV || !CSVQuoteStrings)
        return text;
    QString quoted;
    quoted.reserve(text.size() + 2);
    appendQuoted(quoted, text);
    return quoted;
}

QString AsciiWriter::ReplacementNote() const
{
    // Only DIF is written in Windows-1252, so only its note mentions characters replaced by "?".
    if (ExportType == AsciiFormat::etDIF)
        return ReplacementNoteSaying(
            "characters the Windows-1252 code page cannot store as \"?\", line breaks as blanks.");
    return ReplacementNoteSaying("line breaks as blanks.");
}

bool AsciiWriter::GetCalcNeeded() const
{
    // Widths are kept per dataset field, so a field left out of the export whose width stayed 0
    // also calls for the pass. With AutoCalc every width starts at 0, so the pass runs whenever
    // the dataset has fields.
    for (int width : widths_)
        if (width == 0)
            return true;
    return false;
}

void AsciiWriter::RecordFetched(int recNo)
{
    if (OnRecordFetched)
        OnRecordFetched(*this, recNo);
}

bool AsciiWriter::Execute()
{
    ExportWriter::Execute();
    BeginExport();
    Table& data = *Dataset();
    // The snapshot lives for the whole of Execute, across every pass over the records.
    const Table::ReadSnapshot snapshot(data);
    exported_ = ExportedFieldIndexes();
    out_ = CreateStream();
    // However Execute returns, the stream and the widths are released.
    const auto release = qScopeGuard([this] {
        out_.reset();
        widths_.clear();
    });
    // DIF is written in Windows-1252 and every other kind in UTF-8.
    out_->SetEncoding(ExportType == AsciiFormat::etDIF ? ExportStream::Encoding::Windows1252
                                                            : ExportStream::Encoding::Utf8);
    // Resets the stop limit, the count written and the DIF count position, which an earlier run
    // may have left set.
    recordLimit_ = -1;
    written_ = 0;
    tuplesAt_ = -1;
    writeHead();
    prepareColumns();
    // A false result means stopped() has already written the closing lines and closed the file.
    if (!writeRecords())
        return true;
    if (ExportType == AsciiFormat::etTxt && !writeText())
        return true;
    writeTrailer();
    // A stop in the first pass ends here, with exactly the records that pass had read.
    if (recordLimit_ >= 0)
        ExportWriter::Abort();
    out_->Close();
    out_.reset();
    // Only an export that no stop cut short ends normally and shows the file.
    if (recordLimit_ < 0) {
        EndExport();
        TryShowFile();
    }
    return true;
}

bool AsciiWriter::stoppedInPass(int records)
{
    // Consumes the stop request and records how many records the pass read; beforeLimit then uses
    // that number as the cap for the writing pass.
    if (!TakeStop())
        return false;
    recordLimit_ = records;
    return true;
}

void AsciiWriter::writeHead()
{
    Table& data = *Dataset();
    switch (ExportType) {
    case AsciiFormat::etTxt:
        if (!Title().isEmpty()) {
            out_->StrWriteln(Title());
            // A title gets a line of 80 dashes under it and a blank line before the header lines.
            out_->StrWriteln(QString(80, u'-'));
            out_->NewLine();
        }
        for (const QString& line : Header())
            out_->StrWriteln(line);
        break;
    case AsciiFormat::etCSV: break;
    case AsciiFormat::etDIF: {
        out_->StrWriteln(QStringLiteral("TABLE"));
        out_->StrWriteln(QStringLiteral("0,1"));
        QString title;
        appendDifString(title, Title());
        out_->StrWrite(title);
        out_->StrWriteln(QStringLiteral("VECTORS"));
        // VECTORS holds the number of exported columns.
        out_->StrWriteln(QStringLiteral("0,%1").arg(exported_.size()));
        out_->StrWriteln(QStringLiteral("\"\""));
        out_->StrWriteln(QStringLiteral("TUPLES"));
        // The data pass always starts at the first record, so the count does too.
        int count = 0;
        // Walks the whole dataset to count records before any row is written, because the head
        // must give the row count first. A stop here caps both the count and the later writing at
        // the records counted.
        for (data.First(); !data.Eof(); data.Next()) {
            ++count;
            RecordFetched(count);
            if (stoppedInPass(count))
                break;
        }
        // The count line's position and bytes are kept so Abort can overwrite the line when fewer
        // rows get written.
        tuplesAt_ = out_->Position();
        tuples_ = tuplesLine(count);
        out_->Write(tuples_);
        out_->StrWriteln(QStringLiteral("\"\""));
        out_->StrWriteln(QStringLiteral("DATA"));
        out_->StrWriteln(QStringLiteral("0,0"));
        out_->StrWriteln(QStringLiteral("\"\""));
        break;
    }
    case AsciiFormat::etSYLK: out_->StrWriteln(QStringLiteral("ID;PVASCIIEXPORT")); break;
    }
}

void AsciiWriter::prepareColumns()
{
    const QList<FieldDef>& fields = Dataset()->Fields();
    const QStringList& captions = ColumnCaptions();
    switch (ExportType) {
    case AsciiFormat::etTxt:
        // One width per dataset field, exported or not, and all of them 0 until set.
        widths_ = QList<int>(fields.size(), 0);
        if (!TxtOptions.AutoCalc) {
            // Without AutoCalc, string fields start at their size plus one, and the ColumnsWidth
            // lines may set the width of any exported field. Widths still at 0 are filled by the
            // measuring pass.
            for (int i = 0; i < fields.size(); ++i) {
                if (fields[i].type == FieldType::ftString)
                    widths_[i] = fields[i].size + 1;
                if (!exported_.contains(i))
                    continue;
                // Lines without "=", or whose width is not an integer, are ignored. Names match
                // the caption or the field name in any case, and a later matching line wins.
                // Example: "city = 20" sets a width of 20 for a column captioned City.
                for (const QString& line : TxtOptions.ColumnsWidth) {
                    const qsizetype eq = line.indexOf(u'=');
                    if (eq < 0)
                        continue;
                    const QString name = line.left(eq).trimmed();
                    if (name.compare(captions[i], Qt::CaseInsensitive) != 0 &&
                        name.compare(fields[i].name, Qt::CaseInsensitive) != 0)
                        continue;
                    bool ok = false;
                    const int width = line.mid(eq + 1).trimmed().toInt(&ok);
                    if (ok)
                        widths_[i] = width;
                }
            }
        }
        // No trailer is owed until writeText starts writing rows.
        trailerDue_ = false;
        break;
    case AsciiFormat::etCSV:
        if (ColHeaders()) {
            QStringList cells;
            // Captions are quoted only when they hold the separator, a quote or a line break.
            for (int i : exported_)
                cells.append(csvCell(captions[i], false));
            out_->StrWriteln(cells.join(CSVComma));
        }
        break;
    case AsciiFormat::etDIF:
        if (ColHeaders()) {
            // The DIF caption row is one tuple: -1,0 and BOT, then a 1,0 string cell for each
            // caption.
            out_->StrWriteln(QStringLiteral("-1,0"));
            out_->StrWriteln(QStringLiteral("BOT"));
            QString tuple;
            for (int i : exported_) {
                tuple += QStringLiteral("1,0\r\n");
                appendDifString(tuple, captions[i]);
            }
            out_->StrWrite(tuple);
        }
        break;
    case AsciiFormat::etSYLK:
        if (ColHeaders()) {
            QString cells;
            int column = 0;
            // Caption cells fill row 1 from column 1, so data rows start at row 2.
            for (int i : exported_)
                appendSylkCell(cells, ++column, 1, captions[i]);
            out_->StrWrite(cells);
        }
        break;
    }
}

// GetDataStr, then NormalString for string fields, then the export text event.
QString AsciiWriter::cellText(const FieldDef& field)
{
    QString text = GetDataStr(field);
    if (IsStringField(field.type))
        text = NormalString(text);
    GetExportText(field, text);
    return text;
}

// A CSV cell that is not quoted already gets quotes when it holds the separator, a quote or a line break,
// so a reader splits the line where it was joined.
QString AsciiWriter::csvCell(const QString& text, bool quoted) const
{
    // A value that NormalString has already quoted is taken as it is.
    if (quoted)
        return text;
    for (QChar c : text) {
        // Example with ";" as CSVComma: a;b becomes "a;b", and say "x" becomes "say ""x""".
        if (c == CSVComma || c == u'"' || c == u'\n' || c == u'\r') {
            QString result = text;
            result.replace(u'"', QStringLiteral("\"\""));
            return u'"' + result + u'"';
        }
    }
    return text;
}

bool AsciiWriter::writeRecords()
{
    Table& data = *Dataset();
    const QList<FieldDef>& fields = data.Fields();
    // A text export whose widths are all known skips the measuring pass, and the dataset is still
    // put at its first record.
    if (ExportType == AsciiFormat::etTxt && !GetCalcNeeded()) {
        data.First();
        return true;
    }
    // SYLK rows count from 1, and the caption row takes row 1 when there is one.
    int row = ColHeaders() ? 2 : 1;
    int recNo = 0;
    QString line;
    // beforeLimit caps this pass at the records that a stop in the counting pass read; the loop's
    // step also advances the SYLK row.
    for (data.First(); !data.Eof() && beforeLimit(recNo); data.Next(), ++row) {
        ++recNo;
        line.resize(0);
        int column = 0;
        for (int i : exported_) {
            const FieldDef& field = fields[i];
            ++column;
            // This path skips GetExportText, so it is taken only when no export text event is set.
            if (ExportType == AsciiFormat::etCSV && IsStringField(field.type) && CSVQuoteStrings &&
                !OnGetExportText) {
                // The common case quoted straight into the line: the same bytes as NormalString gives.
                if (column > 1)
                    line += CSVComma;
                appendQuoted(line, GetDataStr(field));
                continue;
            }
            const QString text = cellText(field);
            switch (ExportType) {
            case AsciiFormat::etCSV:
                if (column > 1)
                    line += CSVComma;
                // String cells that NormalString has already quoted pass through; any other cell
                // is quoted when it needs to be.
                line += csvCell(text, IsStringField(field.type) && CSVQuoteStrings);
                break;
            case AsciiFormat::etDIF:
                if (column == 1)
                    line += QStringLiteral("-1,0\r\nBOT\r\n");
                if (IsNumericField(field.type) && !text.isEmpty()) {
                    // Numbers go in plain: no thousands separators, and never text a reader cannot take.
                    QString number = text;
                    number.remove(QChar(format::ThousandSeparator));
                    // Text that is still not a decimal number after the separators are removed
                    // falls back to FieldAsString for the field.
                    if (!IsDecimalNumber(number))
                        number = FieldAsString(field);
                    line += QStringLiteral("0,");
                    line += number;
                    line += QStringLiteral("\r\nV\r\n");
                } else {
                    // Values whose line breaks become blanks, or that hold characters Windows-1252
                    // cannot store, are counted for the replacement note.
                    if (holdsLineBreak(text) || !textfile::fitsWindows1252(text))
                        CountReplacedValue();
                    line += QStringLiteral("1,0\r\n");
                    appendDifString(line, text);
                }
                break;
            case AsciiFormat::etSYLK:
                if (holdsLineBreak(text))
                    CountReplacedValue();
                appendSylkCell(line, column, row, text);
                break;
            // For text this only measures: each exported column widens to its longest value after
            // the export text event.
            case AsciiFormat::etTxt: widths_[i] = std::max(widths_[i], static_cast<int>(text.size())); break;
            }
        }
        if (ExportType == AsciiFormat::etCSV)
            line += QStringLiteral("\r\n");
        if (ExportType != AsciiFormat::etTxt) {
            out_->StrWrite(line);
            // written_ is the count that Abort puts in the DIF head if a stop comes later.
            written_ = recNo;
        }
        if (ExportType == AsciiFormat::etTxt) {
            // In the measuring pass a stop only caps the records; writeText still runs with that
            // limit.
            RecordFetched(recNo);
            if (stoppedInPass(recNo))
                break;
            continue;
        }
        RecordExported(recNo);
        // After a stop, stopped() has written the closing lines and closed the file.
        if (stopped())
            return false;
    }
    return true;
}

bool AsciiWriter::writeText()
{
    Table& data = *Dataset();
    const QList<FieldDef>& fields = data.Fields();
    const QStringList& captions = ColumnCaptions();
    const int spacing = TxtOptions.Spacing;
    // From here on, a stop also owes the text footer.
    trailerDue_ = true;
    data.First();
    QString line;
    if (ColHeaders()) {
        for (int i : exported_) {
            // Each column is at least as wide as its caption, and the spacing adds blanks before
            // every cell. Example: width 5 and spacing 1 write "abc" as "   abc".
            widths_[i] = std::max(widths_[i], static_cast<int>(captions[i].size()));
            appendRightAligned(line, captions[i], widths_[i] + spacing);
        }
        out_->StrWriteln(line);
        out_->NewLine();
    }
    int recNo = 0;
    for (; !data.Eof() && beforeLimit(recNo); data.Next()) {
        line.resize(0);
        for (int i : exported_) {
            // Cells use GetDataStr and the export text event, which is the same text the measuring
            // pass measured.
            QString text = GetDataStr(fields[i]);
            GetExportText(fields[i], text);
            appendRightAligned(line, text, widths_[i] + spacing);
        }
        line += QStringLiteral("\r\n");
        out_->StrWrite(line);
        // Records count from 1 for the progress report, and the loop stops at recordLimit_ when a
        // stop in the measuring pass set one.
        RecordExported(++recNo);
        if (stopped())
            return false;
    }
    return true;
}

// The closing lines of each kind; a stopped export owes them too.
void AsciiWriter::writeTrailer()
{
    // Text ends with a blank line and the footer lines, DIF with -1,0 and EOD, SYLK with E, and
    // CSV with nothing.
    switch (ExportType) {
    case AsciiFormat::etTxt:
        widths_.clear();
        out_->NewLine();
        for (const QString& line : Footer())
            out_->StrWriteln(line);
        break;
    case AsciiFormat::etCSV: break;
    case AsciiFormat::etDIF: out_->StrWrite(QStringLiteral("-1,0\r\nEOD\r\n")); break;
    case AsciiFormat::etSYLK: out_->StrWriteln(QStringLiteral("E")); break;
    }
}

bool AsciiWriter::stopped()
{
    // Consumes the stop request. After Abort the stream is closed and released, so Execute must
    // not write anything more.
    if (!TakeStop())
        return false;
    Abort();
    out_->Close();
    out_.reset();
    return true;
}

void AsciiWriter::Abort()
{
    // A stop in the measuring pass of a text export owes nothing more.
    if (out_ && (ExportType != AsciiFormat::etTxt || trailerDue_))
        writeTrailer();
    // The head counted every record: it now says how many the file holds.
    if (out_ && ExportType == AsciiFormat::etDIF && tuplesAt_ >= 0 && tuplesLine(written_) != tuples_) {
        // Only a count that differs is rewritten, in place, where the TUPLES count line starts.
        out_->Replace(tuplesAt_, tuples_.size(), tuplesLine(written_));
        // Keeping the new line means a second Abort finds nothing to change.
        tuples_ = tuplesLine(written_);
    }
    ExportWriter::Abort();
}

} // namespace kestrum

/*
 * Builds an Excel 2.1 (BIFF2) worksheet as a stream of records. Each record is a 16-bit id, a
 * 16-bit length and its data, all little-endian. Execute writes the records in the order a reader
 * needs them: BOF, code page, dimensions, fonts, page header and footer, number formats, XFs, then
 * the cells and column widths, then EOF. Formats and XFs are numbered by the order they are
 * written, so the XF indexes passed to the cell writers shift with the number of user formats.
 * record and the cell writers append to buffer_, and flush hands it to out_ once it passes 64 KiB
 * and again at the end.
 */
#include "export/vexcelexport.h"

#include "export/fieldtypename.h"
#include "export/fieldvalue.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/table.h"
#include "platform/textfile.h"

#include <QScopeGuard>
#include <QtEndian>
#include <array>
#include <bit>

namespace kestrum {

namespace {

// One of the eight colours a format can name. rgb has no alpha byte, so a colour matches on red,
// green and blue only.
struct NamedColor {
    ExcelColor value;
    const char* name;
    QRgb rgb;
};
constexpr std::array<NamedColor, 8> kColors{{
    {ExcelColor::eclBlack, "Black", 0x000000},
    {ExcelColor::eclRed, "Red", 0xFF0000},
    {ExcelColor::eclGreen, "Green", 0x008000},
    {ExcelColor::eclBlue, "Blue", 0x0000FF},
    {ExcelColor::eclYellow, "Yellow", 0xFFFF00},
    {ExcelColor::eclCyan, "Cyan", 0x00FFFF},
    {ExcelColor::eclMagenta, "Magenta", 0xFF00FF},
    {ExcelColor::eclWhite, "White", 0xFFFFFF},
}};

constexpr quint16 kBof = 0x0009; // the Excel 2.1 number: readers take the later 0x0809 for a later version
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kHeader = 0x0014;
constexpr quint16 kFooter = 0x0015;
constexpr quint16 kFormat = 0x001E;
constexpr quint16 kXf = 0x0043;
constexpr quint16 kInteger = 0x0002;
constexpr quint16 kNumber = 0x0003;
constexpr quint16 kLabel = 0x0004;
constexpr quint16 kColWidth = 0x0024;
constexpr quint16 kEof = 0x000A;

constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr int kMaxXf = 62;     // 6 bits, and 63 would name an XF given elsewhere
constexpr int kMaxFormat = 63; // 6 bits

// Appends the low 16 bits of value, low byte first; a value below zero or above 65535 keeps only
// those bits.
void put16(QByteArray& bytes, int value)
{
    const quint16 le = qToLittleEndian(static_cast<quint16>(value));
    bytes.append(reinterpret_cast<const char*>(&le), 2);
}

// One length byte and at most 255 Windows-1252 bytes.
QByteArray shortString(const QString& text)
{
    // The text is cut to 255 bytes after encoding, so the length byte put in front always fits in
    // one byte.
    QByteArray bytes = textfile::encodeWindows1252(text).left(255);
    bytes.prepend(static_cast<char>(bytes.size()));
    return bytes;
}

// Gives Excel's serial day number: whole days since 1899-12-30 plus the time as a fraction of
// 86,400,000 ms. For example, 1900-01-01 12:00 gives 2 + 0.5 = 2.5.
double daysSinceZero(const QDateTime& value)
{
    static const QDate zero(1899, 12, 30);
    return static_cast<double>(zero.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

bool startsWithCi(const QString& s, qsizetype at, QLatin1String word)
{
    // mid stops at the end of s, so a word that would run past the end never matches.
    return s.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Characters Excel shows as themselves in a format without quotes.
bool plainLiteral(QChar c)
{
    static const QString plain = QStringLiteral("$-+/():!^&'~{}<>= ");
    return plain.contains(c);
}

// Any double quote inside the literal is dropped so it cannot end the quoted part early; an empty
// literal, as from '', adds nothing.
void appendQuoted(QString& out, const QString& literal)
{
    if (literal.isEmpty())
        return;
    QString text = literal;
    text.remove(u'"');
    out += u'"' + text + u'"';
}

// Integer, Float, Currency, Date, Time and DateTime become number cells in their export format;
// Text becomes a label.
enum class Kind { Integer, Float, Currency, Date, Time, DateTime, Text };

Kind kindOf(FieldType type)
{
    switch (type) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc: return Kind::Integer;
    case FieldType::ftFloat:
    case FieldType::ftBCD: return Kind::Float;
    case FieldType::ftCurrency: return Kind::Currency;
    case FieldType::ftDate: return Kind::Date;
    case FieldType::ftTime: return Kind::Time;
    case FieldType::ftDateTime: return Kind::DateTime;
    default: return Kind::Text;
    }
}

bool isDateTimeType(FieldType type)
{
    return type == FieldType::ftDate || type == FieldType::ftTime || type == FieldType::ftDateTime;
}

} // namespace

ExcelColor ColorToExcelColor(const QColor& color)
{
    // Only an exact red, green and blue match among the eight named colours counts; alpha is
    // ignored.
    for (const NamedColor& named : kColors)
        if ((color.rgb() & 0xFFFFFF) == named.rgb)
            return named.value;
    return ExcelColor::eclDefault;
}

QColor ExcelColorToColor(ExcelColor color, const QColor& defaultColor)
{
    for (const NamedColor& named : kColors)
        if (named.value == color)
            return QColor(named.rgb);
    return defaultColor;
}

void ExcelSettings::SetRowHeaderFont(const FontSpec& font)
{
    rowHeaderFont_ = font;
    rowHeaderFontColor_ = ColorToExcelColor(font.color);
}

void ExcelSettings::SetRowHeaderFontColor(ExcelColor color)
{
    rowHeaderFontColor_ = color;
    rowHeaderFont_.color = ExcelColorToColor(color, rowHeaderFont_.color);
}

QString ToExcelFormat(const QString& format, bool dateTime)
{
    QString out;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        // A quoted part runs to the next quote of the same kind, or to the end when none follows;
        // 'kg' becomes "kg".
        if (c == u'"' || c == u'\'') {
            qsizetype end = format.indexOf(c, i + 1);
            if (end < 0)
                end = n;
            appendQuoted(out, format.mid(i + 1, end - i - 1));
            i = end;
            continue;
        }
        // In number formats, placeholders, separators and plain characters pass through, E+ and E-
        // keep their sign, and anything else is escaped, so #,##0.00 kg becomes #,##0.00 \k\g.
        if (!dateTime) {
            if (QStringLiteral("0#.,;").contains(c) || plainLiteral(c)) {
                out += c;
            } else if ((c == u'E' || c == u'e') && i + 1 < n && (format[i + 1] == u'+' || format[i + 1] == u'-')) {
                out += c;
                out += format[++i];
            } else {
                out += u'\\';
                out += c;
            }
            continue;
        }
        const QChar lower = c.toLower();
        // run counts how often the same letter repeats from here, case ignored; each token below
        // consumes part or all of that run by moving i.
        qsizetype run = 1;
        while (i + run < n && format[i + run].toLower() == lower)
            ++run;
        // ampm becomes AM/PM; i += 3 plus the loop's ++i skips all four letters.
        if (startsWithCi(format, i, QLatin1String("ampm"))) {
            out += QStringLiteral("AM/PM");
            i += 3;
        } else if (startsWithCi(format, i, QLatin1String("am/pm")) || startsWithCi(format, i, QLatin1String("a/p"))) {
            const qsizetype length = startsWithCi(format, i, QLatin1String("am/pm")) ? 5 : 3;
            out += format.mid(i, length);
            i += length - 1;
        } else if (lower == u'c') {
            out += QStringLiteral("m/d/yyyy h:mm:ss AM/PM");
        } else if (lower == u't') {
            out += run >= 2 ? QStringLiteral("h:mm:ss AM/PM") : QStringLiteral("h:mm AM/PM");
            i += std::min<qsizetype>(run, 2) - 1;
        } else if (lower == u'd' && run >= 5) {
            out += run >= 6 ? QStringLiteral("dddd, mmmm dd, yyyy") : QStringLiteral("m/d/yyyy");
            i += std::min<qsizetype>(run, 6) - 1;
        } else if (lower == u'n') {
            out += QString(std::min<qsizetype>(run, 2), u'm');
            i += run - 1;
        } else if (lower == u'z') {
            out += QString(run >= 3 ? 3 : 1, u'0');
            i += run - 1;
        } else if (QStringLiteral("dmyhs").contains(lower)) {
            out += format.mid(i, run);
            i += run - 1;
        } else if (plainLiteral(c) || c == u'.' || c == u',') {
            out += c;
        } else {
            out += u'\\';
            out += c;
        }
    }
    return out;
}

// Hands the whole buffer to the stream; this is called when the buffer passes 64 KiB and before
// the stream is closed.
void ExcelWriter::flush()
{
    if (!buffer_.isEmpty())
        out_->Write(buffer_);
    buffer_.resize(0); // keeps its room for the next records
}

// Puts the id and the data length in front of the data; data must stay under 65536 bytes because
// its length takes 16 bits.
void ExcelWriter::record(quint16 id, const QByteArray& data)
{
    put16(buffer_, id);
    put16(buffer_, static_cast<int>(data.size()));
    buffer_ += data;
    // The buffer can pass 64 KiB by up to one record before it is flushed.
    if (buffer_.size() >= 1 << 16)
        flush();
}

// Cells go straight into the buffer: a worksheet has many of them.
void ExcelWriter::cellHead(quint16 id, int row, int column, int xf, int valueLength)
{
    // Cells bypass record, so the size check is made here, before the head; the value the caller
    // appends next then lands right after its head.
    if (buffer_.size() >= 1 << 16)
        flush();
    // The length counts the 7 bytes of row, column and three attribute bytes plus the value, so a
    // NUMBER cell has length 15.
    const int length = 7 + valueLength;
    // The XF index sits in the low six bits of the first attribute byte, so xf must stay below 64;
    // 0x40 is added to it on every cell.
    const char head[11] = {static_cast<char>(id & 0xFF),
                           static_cast<char>(id >> 8),
                           static_cast<char>(length & 0xFF),
                           static_cast<char>(length >> 8),
                           static_cast<char>(row & 0xFF),
                           static_cast<char>((row >> 8) & 0xFF),
                           static_cast<char>(column & 0xFF),
                           static_cast<char>((column >> 8) & 0xFF),
                           static_cast<char>(0x40 + xf),
                           '\0',
                           '\0'};
    buffer_.append(head, sizeof head);
}

void ExcelWriter::label(int row, int column, int xf, const QString& text)
{
    // The encoded bytes are cut to 255, the most one length byte can hold; the head is given that
    // length plus one for the length byte.
    QByteArray bytes = textfile::encodeWindows1252(text);
    const int length = static_cast<int>(std::min<qsizetype>(bytes.size(), 255));
    cellHead(kLabel, row, column, xf, 1 + length);
    bytes.truncate(length);
    bytes.prepend(static_cast<char>(length));
    buffer_ += bytes;
}

void ExcelWriter::number(int row, int column, int xf, double value)
{
    // The double's IEEE bits in little-endian order, giving 8 value bytes.
    const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(value));
    cellHead(kNumber, row, column, xf, 8);
    buffer_.append(reinterpret_cast<const char*>(&bits), 8);
}

void ExcelWriter::integer(int row, int column, int xf, int value)
{
    // The INTEGER record holds an unsigned 16-bit value; Execute sends only 0 to 65535 here.
    cellHead(kInteger, row, column, xf, 2);
    put16(buffer_, value);
}

void ExcelWriter::font(const FontSpec& style)
{
    QByteArray data;
    // Font height is in twentieths of a point, so size 10 gives 200.
    put16(data, style.size * 20);
    put16(data, (style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.underline ? 4 : 0) | (style.strikeOut ? 8 : 0));
    data += shortString(style.name);
    record(kFont, data);
}

void ExcelWriter::pieces(int row, const QString& line)
{
    const QStringList parts = line.split(u'\t');
    // Pieces past column 256 are dropped. A decimal piece is written with the export's float
    // format XF, U + 3, and any other piece as a label in XF 0.
    for (int column = 0; column < parts.size() && column < kMaxColumns; ++column) {
        if (IsDecimalNumber(parts[column]))
            number(row, column, userCount_ + 3, format::StrToFloat(parts[column].trimmed()));
        else
            label(row, column, 0, parts[column]);
    }
}

bool ExcelWriter::Execute()
{
    // The base Execute throws on a missing file name, dataset or inactive dataset, and it fills
    // the captions.
    ExportWriter::Execute();
    BeginExport();
    Table& data = *Dataset();
    const Table::ReadSnapshot snapshot(data);
    const QList<FieldDef>& fields = data.Fields();
    exported_ = ExportedFieldIndexes();

    // Each field named by a user format line gets the format of the last line naming it.
    QStringList userFormats;
    QHash<int, int> userFormatOf;
    // Each line is FIELD=format. Lines with no '=' or naming no field are skipped. Every kept line
    // adds a format, even when a later line names the same field again.
    for (const QString& line : UserFormats()) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const int index = data.FieldIndex(line.left(eq).trimmed());
        if (index < 0)
            continue;
        userFormats.append(ToExcelFormat(line.mid(eq + 1).trimmed(), isDateTimeType(fields[index].type)));
        // The 1-based count is the format's index, because format 0 is General.
        userFormatOf[index] = static_cast<int>(userFormats.size());
    }
    const int formatCount = static_cast<int>(userFormats.size());
    userXf_.clear();
    // User XFs follow the two standard XFs in exported field order: the first exported field with
    // a user format gets XF 2, the next gets XF 3, and so on.
    for (int i : exported_)
        if (userFormatOf.contains(i))
            userXf_[i] = 2 + static_cast<int>(userXf_.size());
    userCount_ = static_cast<int>(userXf_.size());

    // Counts every row the sheet will need: header lines, the caption row, the records and the
    // footer lines.
    const int rows = static_cast<int>(Header().size()) + (ColHeaders() ? 1 : 0) + data.RecordCount() +
                     static_cast<int>(Footer().size());
    if (rows > kMaxRows || exported_.size() > kMaxColumns)
        throw KestrumError(QStringLiteral("The table is too large for an Excel worksheet, which holds %1 rows "
                                          "and %2 columns")
                               .arg(kMaxRows)
                               .arg(kMaxColumns));
    // The highest XF used is U + 8 (the coloured caption XF) and the highest format is formatCount
    // + 7 (the colour format). With 10 user-formatted fields the caption XF is 18.
    if (userCount_ + 8 > kMaxXf || formatCount + 7 > kMaxFormat)
        throw KestrumError(QStringLiteral("Too many user formats for an Excel worksheet"));

    out_ = CreateStream();
    // On every way out of Execute, a throw included, the stream is dropped and the buffer emptied,
    // so a later run starts with nothing left over.
    const auto release = qScopeGuard([this] {
        out_.reset();
        buffer_.clear();
    });
    record(kBof, QByteArray::fromHex("000010000000"));
    QByteArray codePage;
    // Code page 1252 matches the Windows-1252 bytes in which every label and string is written.
    put16(codePage, 1252);
    record(kCodePage, codePage);
    record(kDimensions, QByteArray::fromHex("0000040000000e000000"));
    // Font slot 0 gets a default FontSpec; the XFs use slot 1 for the default font and slot 2 for
    // the row header font.
    FontSpec arial;
    font(arial);
    font(ExcelOptions.DefaultFont);
    font(ExcelOptions.RowHeaderFont());
    if (!ExcelOptions.PageHeader.isEmpty())
        record(kHeader, shortString(ExcelOptions.PageHeader));
    if (!ExcelOptions.PageFooter.isEmpty())
        record(kFooter, shortString(ExcelOptions.PageFooter));
    // Format 0 is General and formats 1 to formatCount are the user formats in line order. The six
    // export formats follow, so integer is formatCount + 1 and currency is formatCount + 6.
    record(kFormat, shortString(QStringLiteral("General")));
    for (const QString& userFormat : userFormats)
        record(kFormat, shortString(userFormat));
    const ExportFormats& f = Formats();
    for (const auto& [text, dateTime] : {std::pair{f.IntegerFormat(), false},
                                         {f.FloatFormat(), false},
                                         {f.DateFormat(), true},
                                         {f.TimeFormat(), true},
                                         {f.DateTimeFormat(), true},
                                         {f.CurrencyFormat(), false}})
        record(kFormat, shortString(ToExcelFormat(text, dateTime)));
    const ExcelColor headerColor = ExcelOptions.RowHeaderFontColor();
    if (headerColor != ExcelColor::eclDefault) {
        // At most one named colour equals the header colour, so this adds at most format
        // formatCount + 7, such as [Red]General.
        for (const NamedColor& named : kColors)
            if (named.value == headerColor)
                record(kFormat, shortString(QStringLiteral("[%1]General").arg(QLatin1String(named.name))));
    }

    // An XF record holds the font slot, a zero byte, the format index with 0x40 added, and a final
    // zero byte.
    auto xf = [this](int fontIndex, int formatIndex) {
        const char data[] = {static_cast<char>(fontIndex), '\0', static_cast<char>(formatIndex + 0x40), '\0'};
        record(kXf, QByteArray(data, 4));
    };
    // XF 0 is the default font in General and XF 1 the row header font in General.
    xf(1, 0);
    xf(2, 0);
    for (int i : exported_)
        if (userXf_.contains(i))
            xf(1, userFormatOf[i]);
    // XFs U + 2 to U + 7 carry the integer, float, date, time, date-time and currency formats in
    // that order; with U = 1 the float XF is 4.
    for (int k = 1; k <= 6; ++k)
        xf(1, formatCount + k);
    // XF U + 8 pairs the header font with the colour format and is used only for the caption row.
    if (headerColor != ExcelColor::eclDefault)
        xf(2, formatCount + 7);

    int row = 0;
    for (const QString& line : Header())
        pieces(row++, line);
    if (ColHeaders()) {
        const int captionXf = headerColor != ExcelColor::eclDefault ? userCount_ + 8 : 1;
        int column = 0;
        for (int i : exported_)
            label(row, column++, captionXf, ColumnCaptions()[i]);
        ++row;
    }

    // u moves every standard XF past the user XFs.
    const int u = userCount_;
    int recNo = 0;
    for (; !data.Eof(); data.Next(), ++row) {
        int column = 0;
        for (int i : exported_) {
            const FieldDef& field = fields[i];
            Kind kind = kindOf(field.type);
            // Only a null value gives a typed field no text.
            QString text = FieldAsString(field);
            // An empty text, which only a null typed value gives, and any large object become
            // labels, so no empty text is parsed as a number.
            if (text.isEmpty() || IsLargeObjectField(field.type))
                kind = Kind::Text;
            // FieldAsString gives True or False for a Boolean, and that is replaced by the
            // export's own words.
            if (field.type == FieldType::ftBoolean && !text.isEmpty())
                text = text == QLatin1String("True") ? f.BooleanTrue() : f.BooleanFalse();
            else
                text = std::move(text).trimmed();
            // A value is counted once, before the cut; OnGetExportText runs afterwards and may
            // still change the text.
            if (text.size() > 255 || !textfile::fitsWindows1252(text))
                CountReplacedValue();
            text.truncate(255);
            GetExportText(field, text);
            const auto own = userXf_.constFind(i);
            // A field with a user format uses its own XF for every kind; other fields use the
            // standard XF passed in.
            auto xfOr = [&](int standard) { return own != userXf_.constEnd() ? own.value() : standard; };
            switch (kind) {
            case Kind::Integer: {
                const int value = format::StrToInt(text);
                // INTEGER holds only 0 to 65535, so -5 or 70000 is written as a NUMBER in General
                // (XF 0) unless the field has a user format.
                if (value >= 0 && value <= 65535) {
                    integer(row, column, xfOr(u + 2), value);
                } else {
                    number(row, column, xfOr(0), value);
                }
                break;
            }
            case Kind::Float: number(row, column, xfOr(u + 3), format::StrToFloat(text)); break;
            case Kind::Date:
                // A date is taken at midnight, so it becomes a whole day number.
                number(row, column, xfOr(u + 4), daysSinceZero(QDateTime(format::StrToDate(text), QTime(0, 0))));
                break;
            case Kind::Time:
                // A time alone is only the day fraction: 12:00 gives 0.5.
                number(row, column, xfOr(u + 5), format::StrToTime(text).msecsSinceStartOfDay() / 86400000.0);
                break;
            case Kind::DateTime: number(row, column, xfOr(u + 6), daysSinceZero(format::StrToDateTime(text))); break;
            case Kind::Currency: number(row, column, xfOr(u + 7), format::StrToFloat(text)); break;
            case Kind::Text: label(row, column, xfOr(0), text); break;
            }
            ++column;
        }
        RecordExported(++recNo);
        // On a stop request, Abort ends the sheet with caption-based widths and EOF, and then the
        // file is flushed and closed. EndExport and TryShowFile are not called, and the result is
        // still true.
        if (TakeStop()) {
            Abort();
            flush();
            out_->Close();
            return true;
        }
    }
    for (const QString& line : Footer())
        pieces(row++, line);
    // Column widths and EOF come after every cell.
    columnWidths(true);
    record(kEof, {});
    flush();
    out_->Close();
    out_.reset();
    EndExport();
    TryShowFile();
    return true;
}

// A string column is as wide as its declared size, any other as its caption but at least 12 characters; a
// stopped export knows only the captions. A width line naming the column's display name wins.
void ExcelWriter::columnWidths(bool complete)
{
    const QList<FieldDef>& fields = Dataset()->Fields();
    int column = 0;
    for (int i : exported_) {
        const FieldDef& field = fields[i];
        int width = static_cast<int>(ColumnCaptions()[i].size());
        if (complete)
            width = IsStringField(field.type) ? field.size : std::max(width, 12);
        // Each matching line with a valid integer overrides the width, so the last such line wins;
        // a line whose number does not parse is ignored.
        for (const QString& line : ColumnsWidth) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0 || line.left(eq).trimmed().compare(field.label(), Qt::CaseInsensitive) != 0)
                continue;
            bool ok = false;
            const int characters = line.mid(eq + 1).trimmed().toInt(&ok);
            if (ok)
                width = characters;
        }
        QByteArray data;
        // The first and last column are the same, so there is one record per column; column stays
        // below 256 because Execute refused more.
        data.append(static_cast<char>(column));
        data.append(static_cast<char>(column));
        // Widths are in 1/256 of a character and capped at 255 characters so the value fits 16
        // bits; 20 characters gives 5120.
        put16(data, std::clamp(width, 0, 255) * 256);
        record(kColWidth, data);
        ++column;
    }
}

void ExcelWriter::Abort()
{
    // Acts only while the stream exists: before CreateStream, or after a finished export has reset
    // out_, there is nothing to end.
    if (out_) {
        columnWidths(false);
        record(kEof, {});
    }
    ExportWriter::Abort();
}

} // namespace kestrum

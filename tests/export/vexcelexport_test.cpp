#include "export/vexcelexport.h"
#include "platform/error.h"
#include "writertesting.h"

#include <QtEndian>
#include <bit>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using testing::Export;
using testing::Field;
using testing::OfficeTable;
using testing::WriterTable;

struct Record {
    int id;
    QByteArray data;
    bool operator==(const Record&) const = default;
};

QByteArray le16(int value)
{
    const quint16 v = qToLittleEndian(static_cast<quint16>(value));
    return QByteArray(reinterpret_cast<const char*>(&v), 2);
}

QByteArray le64(double value)
{
    const quint64 v = qToLittleEndian(std::bit_cast<quint64>(value));
    return QByteArray(reinterpret_cast<const char*>(&v), 8);
}

QByteArray shortString(const QByteArray& text) { return char(text.size()) + text; }

QByteArray cellHead(int row, int column, int xf) { return le16(row) + le16(column) + char(0x40 + xf) + '\0' + '\0'; }

Record label(int row, int column, int xf, const QByteArray& text)
{
    return {0x0004, cellHead(row, column, xf) + shortString(text)};
}
Record number(int row, int column, int xf, double value) { return {0x0003, cellHead(row, column, xf) + le64(value)}; }
Record integer(int row, int column, int xf, int value) { return {0x0002, cellHead(row, column, xf) + le16(value)}; }
Record format(const QByteArray& text) { return {0x001E, shortString(text)}; }
Record xf(int font, int format) { return {0x0043, QByteArray() + char(font) + '\0' + char(format + 0x40) + '\0'}; }

QList<Record> records(const QByteArray& bytes)
{
    QList<Record> result;
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        const int id = qFromLittleEndian<quint16>(bytes.constData() + at);
        const int length = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        result.append({id, bytes.mid(at + 4, length)});
        at += 4 + length;
    }
    return result;
}

QList<Record> ofKind(const QList<Record>& all, std::initializer_list<int> ids)
{
    QList<Record> result;
    for (const Record& r : all)
        if (std::find(ids.begin(), ids.end(), r.id) != ids.end())
            result.append(r);
    return result;
}

TEST(ExcelWriter, WritesTheOfficeTableAsAnExcel21Worksheet)
{
    WriterTable office = OfficeTable();
    ExcelWriter writer;
    const QByteArray bytes = Export(writer, office.table);
    // The start of the file, byte for byte: BOF, the code page, DIMENSIONS.
    EXPECT_EQ(bytes.left(30).toHex(' '),
              QByteArray("09 00 06 00 00 00 10 00 00 00 42 00 02 00 e4 04 00 02 0a 00 00 00 04 00 00 00 0e 00 00 00"));
    const QList<Record> expected{
        {0x0009, QByteArray::fromHex("000010000000")},
        {0x0042, le16(1252)},
        {0x0200, QByteArray::fromHex("0000040000000e000000")},
        {0x0031, le16(200) + le16(0) + shortString("Arial")},
        {0x0031, le16(200) + le16(0) + shortString("Arial")},
        {0x0031, le16(200) + le16(1) + shortString("Arial")},
        {0x0015, shortString("Page &P of &N")},
        format("General"),
        format("#,###,##0"),
        format("#,###,##0.00"),
        format("M/d/yyyy"),
        format("h:mm AM/PM"),
        format("M/d/yyyy h:mm AM/PM"),
        format("00.00$"),
        xf(1, 0),
        xf(2, 0),
        xf(1, 1),
        xf(1, 2),
        xf(1, 3),
        xf(1, 4),
        xf(1, 5),
        xf(1, 6),
        label(0, 0, 1, "Name"),
        label(0, 1, 1, "Hours"),
        label(1, 0, 0, "Office"),
        number(1, 1, 3, 7.5),
        {0x0024, QByteArray::fromHex("0000") + le16(20 * 256)},
        {0x0024, QByteArray::fromHex("0101") + le16(12 * 256)},
        {0x000A, {}},
    };
    EXPECT_EQ(records(bytes), expected);
}

TEST(ExcelWriter, EachFieldTypeGetsItsKindOfCell)
{
    WriterTable table({Field("Count", FieldType::ftInteger), Field("Day", FieldType::ftDate),
                       Field("Start", FieldType::ftTime), Field("Active", FieldType::ftBoolean),
                       Field("Wage", FieldType::ftCurrency), Field("Note", FieldType::ftString, 300)},
                      {{42, QDate(2024, 3, 5), QTime(6, 0), true, 12.5, QStringLiteral("  Caf\u00e9 \u0141 ")},
                       {70000, QVariant(), QVariant(), false, QVariant(), QString(300, u'x')},
                       {-5, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    ExcelWriter writer;
    writer.SetColHeaders(false);
    writer.Formats().SetBooleanTrue(QStringLiteral("Yes"));
    const QList<Record> cells = ofKind(records(Export(writer, table.table)), {0x0002, 0x0003, 0x0004});
    const QList<Record> expected{
        integer(0, 0, 2, 42),    number(0, 1, 4, 45356), number(0, 2, 5, 0.25),
        label(0, 3, 0, "Yes"),   number(0, 4, 7, 12.5),  label(0, 5, 0, "Caf\xe9 ?"),
        number(1, 0, 0, 70000),  label(1, 1, 0, ""),     label(1, 2, 0, ""),
        label(1, 3, 0, "False"), label(1, 4, 0, ""),     label(1, 5, 0, QByteArray(255, 'x')),
        number(2, 0, 0, -5),     label(2, 1, 0, ""),     label(2, 2, 0, ""),
        label(2, 3, 0, ""),      label(2, 4, 0, ""),     label(2, 5, 0, ""),
    };
    EXPECT_EQ(cells, expected);
}

TEST(ExcelWriter, UserFormatsHeaderColourHeaderLinesAndWidths)
{
    WriterTable table(
        {Field("Hours", FieldType::ftFloat), Field("Count", FieldType::ftInteger), Field("Day", FieldType::ftDate)},
        {{7.5, 3, QDate(2024, 3, 5)}});
    ExcelWriter writer;
    writer.SetUserFormats({QStringLiteral("Hours=0.00"), QStringLiteral("Missing=0"),
                           QStringLiteral("day = dd.mm.yyyy hh:nn 'at' ampm")});
    writer.ExcelOptions.SetRowHeaderFontColor(ExcelColor::eclRed);
    writer.ExcelOptions.PageHeader = QStringLiteral("Kestrum");
    writer.SetHeader({QStringLiteral("Total\t12.5\t 1e3\t-.5x\t")});
    writer.SetFooter({QStringLiteral("End")});
    writer.ColumnsWidth = {QStringLiteral(" hours = 20"), QStringLiteral("Count=wide")};
    const QList<Record> all = records(Export(writer, table.table));
    EXPECT_EQ(ofKind(all, {0x0014}), QList<Record>({{0x0014, shortString("Kestrum")}}));
    EXPECT_EQ(ofKind(all, {0x001E}),
              QList<Record>({format("General"), format("0.00"), format("dd.mm.yyyy hh:mm \"at\" AM/PM"),
                             format("#,###,##0"), format("#,###,##0.00"), format("M/d/yyyy"), format("h:mm AM/PM"),
                             format("M/d/yyyy h:mm AM/PM"), format("00.00$"), format("[Red]General")}));
    EXPECT_EQ(ofKind(all, {0x0043}), QList<Record>({xf(1, 0), xf(2, 0), xf(1, 1), xf(1, 2), xf(1, 3), xf(1, 4),
                                                    xf(1, 5), xf(1, 6), xf(1, 7), xf(1, 8), xf(2, 9)}));
    EXPECT_EQ(
        ofKind(all, {0x0002, 0x0003, 0x0004}),
        QList<Record>({label(0, 0, 0, "Total"), number(0, 1, 5, 12.5), number(0, 2, 5, 1000), label(0, 3, 0, "-.5x"),
                       label(0, 4, 0, ""), label(1, 0, 10, "Hours"), label(1, 1, 10, "Count"), label(1, 2, 10, "Day"),
                       number(2, 0, 2, 7.5), integer(2, 1, 4, 3), number(2, 2, 3, 45356), label(3, 0, 0, "End")}));
    EXPECT_EQ(ofKind(all, {0x0024}), QList<Record>({{0x0024, QByteArray::fromHex("0000") + le16(20 * 256)},
                                                    {0x0024, QByteArray::fromHex("0101") + le16(12 * 256)},
                                                    {0x0024, QByteArray::fromHex("0202") + le16(12 * 256)}}));
}

TEST(ExcelWriter, FormatsAreSpelledTheWayExcelReadsThem)
{
    const struct {
        const char* format;
        bool dateTime;
        const char* excel;
    } cases[] = {
        {"#,###,##0.00", false, "#,###,##0.00"},
        {"0.00;(0.00);'nil'", false, "0.00;(0.00);\"nil\""},
        {"0.00 hrs", false, "0.00 \\h\\r\\s"},
        {"0.0E+00%", false, "0.0E+00\\%"},
        {"$#,##0.00", false, "$#,##0.00"},
        {"M/d/yyyy h:mm AMPM", true, "M/d/yyyy h:mm AM/PM"},
        {"hh:nn:ss.zzz", true, "hh:mm:ss.000"},
        {"h:n am/pm", true, "h:m am/pm"},
        {"dddd d mmmm yyyy", true, "dddd d mmmm yyyy"},
        {"ddddd t", true, "m/d/yyyy h:mm AM/PM"},
        {"dddddd tt", true, "dddd, mmmm dd, yyyy h:mm:ss AM/PM"},
        {"c", true, "m/d/yyyy h:mm:ss AM/PM"},
        {"\"Week of\" mm/dd", true, "\"Week of\" mm/dd"},
        {"yyyy-mm-dd\"T\"hh", true, "yyyy-mm-dd\"T\"hh"},
        {"d. W", true, "d. \\W"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToExcelFormat(QLatin1String(c.format), c.dateTime), QLatin1String(c.excel)) << c.format;
}

TEST(ExcelWriter, ATableLargerThanAWorksheetIsRefusedBeforeAnythingIsWritten)
{
    WriterTable office = OfficeTable();
    ExcelWriter writer;
    writer.SetHeader(QStringList(65535, QStringLiteral("x")));
    try {
        Export(writer, office.table);
        ADD_FAILURE() << "no error";
    } catch (const KestrumError& error) {
        EXPECT_EQ(
            error.message(),
            QStringLiteral("The table is too large for an Excel worksheet, which holds 65536 rows and 256 columns"));
    }
    writer.SetHeader(QStringList(65534, QStringLiteral("x")));
    EXPECT_FALSE(Export(writer, office.table).isEmpty());
}

TEST(ExcelWriter, AStopWritesTheCaptionWidthsAndTheEnd)
{
    WriterTable table({Field("Name", FieldType::ftString, 30)}, {{QStringLiteral("A")}, {QStringLiteral("B")}});
    ExcelWriter writer;
    writer.SetFooter({QStringLiteral("never")});
    writer.OnRecordExported = [](ExportWriter& sender, int) { sender.Stop(); };
    const QList<Record> all = records(Export(writer, table.table));
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(
        all.mid(all.size() - 3),
        QList<Record>({label(1, 0, 0, "A"), {0x0024, QByteArray::fromHex("0000") + le16(4 * 256)}, {0x000A, {}}}));
}

TEST(ExcelColor, NamedColoursMapBothWays)
{
    EXPECT_EQ(ColorToExcelColor(QColor(255, 0, 0)), ExcelColor::eclRed);
    EXPECT_EQ(ColorToExcelColor(QColor(0, 128, 0)), ExcelColor::eclGreen);
    EXPECT_EQ(ColorToExcelColor(QColor(1, 2, 3)), ExcelColor::eclDefault);
    EXPECT_EQ(ExcelColorToColor(ExcelColor::eclCyan, Qt::black), QColor(0, 255, 255));
    EXPECT_EQ(ExcelColorToColor(ExcelColor::eclDefault, QColor(1, 2, 3)), QColor(1, 2, 3));
    ExcelSettings options;
    FontSpec blue;
    blue.color = Qt::blue;
    options.SetRowHeaderFont(blue);
    EXPECT_EQ(options.RowHeaderFontColor(), ExcelColor::eclBlue);
    options.SetRowHeaderFontColor(ExcelColor::eclYellow);
    EXPECT_EQ(options.RowHeaderFont().color, QColor(255, 255, 0));
}

} // namespace
} // namespace kestrum

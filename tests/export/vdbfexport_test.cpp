#include "export/vdbfexport.h"
#include "platform/systemclock.h"
#include "writertesting.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

using testing::Export;
using testing::Field;
using testing::WriterTable;

QByteArray descriptor(const char* name, char type, int offset, int length, int decimals)
{
    QByteArray d(32, '\0');
    d.replace(0, static_cast<int>(qstrlen(name)), name);
    d[11] = type;
    d[12] = static_cast<char>(offset & 0xFF);
    d[13] = static_cast<char>(offset >> 8);
    d[16] = static_cast<char>(length);
    d[17] = static_cast<char>(decimals);
    return d;
}

QByteArray header(int records, int fields, int recordLength)
{
    QByteArray h(32, '\0');
    h[0] = 3;
    h[1] = 126; // 2026
    h[2] = 12;
    h[3] = 14;
    h[4] = static_cast<char>(records);
    const int headerLength = 32 * fields + 33;
    h[8] = static_cast<char>(headerLength & 0xFF);
    h[9] = static_cast<char>(headerLength >> 8);
    h[10] = static_cast<char>(recordLength);
    h[29] = 3; // Windows-1252
    return h;
}

class DbfTest : public ::testing::Test {
protected:
    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30))};
};

TEST_F(DbfTest, WritesEveryTypeAtItsFieldLength)
{
    WriterTable table({Field("Name", FieldType::ftString, 8), Field("Count", FieldType::ftInteger),
                       Field("Pay", FieldType::ftFloat), Field("Active", FieldType::ftBoolean),
                       Field("Day", FieldType::ftDate)},
                      {{QStringLiteral("Jos\u00e9 Smith"), 42, 8.5, true, QDate(2025, 12, 31)},
                       {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    DbfWriter writer;
    const QByteArray expected = header(2, 5, 44) + descriptor("NAME", 'C', 0, 8, 0) +
                                descriptor("COUNT", 'N', 8, 11, 0) + descriptor("PAY", 'N', 19, 15, 4) +
                                descriptor("ACTIVE", 'L', 34, 1, 0) + descriptor("DAY", 'D', 35, 8, 0) + "\r" +
                                " Jos\xe9 Smi         42         8.5000T20251231" + QByteArray(44, ' ') + "\x1a";
    EXPECT_EQ(Export(writer, table.table), expected);
}

// A value that cannot be read as its type, in the first column or later, leaves blanks and never shifts a record.
TEST_F(DbfTest, RecordsKeepTheirLengthWhateverTheirValues)
{
    WriterTable table({Field("Day", FieldType::ftDate), Field("Start", FieldType::ftTime),
                       Field("Note", FieldType::ftString, 300), Field("Pay", FieldType::ftFloat),
                       Field("Memo", FieldType::ftMemo), Field("Flag", FieldType::ftBoolean)},
                      {{QStringLiteral("soon"), QTime(8, 5), QStringLiteral("n"), 1e11, QStringLiteral("m"), 0},
                       {QDate(2024, 2, 29), QStringLiteral("late"), QStringLiteral("\u0141x"), 0.5, QVariant(), 1}});
    DbfWriter writer;
    writer.SetExportedFields({QStringLiteral("Day"), QStringLiteral("Start"), QStringLiteral("Note"),
                              QStringLiteral("Pay"), QStringLiteral("Memo"), QStringLiteral("Flag")});
    const QByteArray bytes = Export(writer, table.table);
    const int recordLength = 1 + 8 + 8 + 254 + 15 + 10 + 1;
    const int headerLength = 32 * 6 + 33;
    ASSERT_EQ(bytes.size(), headerLength + 2 * recordLength + 1);
    EXPECT_EQ(bytes.mid(32 + 2 * 32, 32), descriptor("NOTE", 'C', 16, 254, 0));
    EXPECT_EQ(bytes.mid(32 + 4 * 32, 32), descriptor("MEMO", 'C', 285, 10, 0));
    const QByteArray first = bytes.mid(headerLength, recordLength);
    const QByteArray second = bytes.mid(headerLength + recordLength, recordLength);
    EXPECT_EQ(first, QByteArray(" ") + QByteArray(8, ' ') + "18991230" + "n" + QByteArray(253, ' ') +
                         QByteArray(15, ' ') + QByteArray(10, ' ') + "F");
    EXPECT_EQ(second, QByteArray(" ") + "20240229" + QByteArray(8, ' ') + "?x" + QByteArray(252, ' ') +
                          "         0.5000" + QByteArray(10, ' ') + "T");
    EXPECT_EQ(bytes.back(), '\x1a');
}

// A stopped file is a whole table of the records written: its count and its end byte.
TEST_F(DbfTest, AStopLeavesAConsistentHeaderAndTheEndByte)
{
    WriterTable table({Field("Name", FieldType::ftString, 2)},
                      {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}});
    DbfWriter writer;
    int stops = 0;
    writer.OnRecordExported = [](ExportWriter& sender, int recNo) {
        if (recNo == 2)
            sender.Stop();
    };
    writer.OnStopExport = [&stops](ExportWriter&) { ++stops; };
    EXPECT_EQ(Export(writer, table.table), header(2, 1, 3) + descriptor("NAME", 'C', 0, 2, 0) + "\r A  B \x1a");
    EXPECT_EQ(stops, 1);
    writer.OnRecordExported = nullptr;
    EXPECT_EQ(Export(writer, table.table).back(), '\x1a');
}

TEST_F(DbfTest, EmptyTablesAndNoFields)
{
    WriterTable empty({Field("Name", FieldType::ftString, 2)}, {});
    DbfWriter writer;
    EXPECT_EQ(Export(writer, empty.table), header(0, 1, 3) + descriptor("NAME", 'C', 0, 2, 0) + "\r\x1a");
    WriterTable rows({Field("Name", FieldType::ftString, 2)}, {{QStringLiteral("A")}});
    writer.SetExportedFields({QStringLiteral("Nobody")});
    EXPECT_EQ(Export(writer, rows.table), header(0, 0, 1) + "\r\x1a");
}

TEST(DbfFieldNames, AreValidAndUniqueAfterCutting)
{
    const QList<QByteArray> names = DbfFieldNames(
        {QStringLiteral("EmployeeName1"), QStringLiteral("EmployeeName2"), QStringLiteral("Vacation/Sick"),
         QStringLiteral("-"), QStringLiteral("Scheduled Time"), QStringLiteral("9lives"), QStringLiteral("Name"),
         QStringLiteral("NAME"), QStringLiteral("Caf\u00e9"), QString()});
    EXPECT_EQ(names, QList<QByteArray>({"EMPLOYEENA", "EMPLOYEEN1", "VACATION_S", "F_", "SCHEDULED_", "F9LIVES", "NAME",
                                        "NAME1", "CAF_", "F"}));
}

} // namespace
} // namespace kestrum

/*
 * Checks that when a fault VFS fails one read, a table operation either throws the disk I/O
 * TableError or returns exactly what an unfaulted run returned, and never changes a byte of the
 * file. The fixture builds a 120-record table once per test. For each operation, a clean run
 * records the expected answer. Then the loop fails read 1, read 2, and so on, each in a fresh
 * table. It stops at the first run where the fault never fires, which means the operation made
 * fewer reads than n.
 */
#include "faultvfs.h"
#include "platform/error.h"
#include "platform/table.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using kestrum::FieldType;
using kestrum::Table;
using kestrum::TableError;
using kestrum::testing::FaultVfs;

namespace {

// Gives a placeholder instead of throwing when the file cannot be opened, so the byte comparisons
// below still have something to compare.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Cuts a long result to 12 hex characters of its SHA-1, so a mismatch report stays short. Only
// equality of digests matters.
QString digest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// Enough employees with long enough cards that records, index and cards span many pages, so each read below
// goes to the file.
class TableFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.path() + QStringLiteral("/trkddx.db");
        // Name and Passcode are required strings of widths 60 and 10, and Data is a memo. The last
        // list names Passcode, the field the look-ups search on.
        Table::Create(path,
                      {{QStringLiteral("Name"), FieldType::ftString, 60, {}, true},
                       {QStringLiteral("Passcode"), FieldType::ftString, 10, {}, true},
                       {QStringLiteral("Data"), FieldType::ftMemo, 0, {}, true}},
                      {QStringLiteral("Passcode")});
        Table table(path);
        table.Open(Table::OpenMode::Exclusive);
        // All 120 posts commit together at the end rather than one by one.
        Table::Transaction transaction(table);
        // Passcodes run from 1000 to 1119, so "1117" is the record with i = 117, and record 100
        // exists.
        for (int i = 0; i < 120; ++i) {
            table.Append();
            table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Employee %1").arg(i));
            table.SetFieldByName(QStringLiteral("Passcode"), QString::number(1000 + i));
            // The number is right-aligned in 8 characters. Each repeat is 5+8+2+5+8+2 = 30
            // characters, so each card is 30 × 120 = 3600 characters.
            table.SetFieldByName(QStringLiteral("Data"),
                                 QStringLiteral("i0800%1\r\no1700%1\r\n").arg(1000 + i, 8, 10).repeated(120));
            table.Post();
        }
        transaction.Commit();
    }

    QTemporaryDir dir;
    QString path;
};

// Every read the operation makes fails in turn, once. Each run either fails with an error or gives the right
// answer: never a wrong one ("not found", a short list, an empty card), and never a changed byte.
TEST_F(TableFaults, AFailedReadIsAnErrorNeverAWrongAnswer)
{
    struct Case {
        const char* name;
        std::function<QString(Table&)> action;
    } cases[] = {
        {"look-up",
         [](Table& t) {
             return t.Locate(QStringLiteral("Passcode"), QStringLiteral("1117")) ? t.FieldByName(QStringLiteral("Name"))
                                                                                 : QStringLiteral("not found");
         }},
        {"card read",
         [](Table& t) {
             t.Locate(QStringLiteral("Passcode"), QStringLiteral("1117"));
             return digest(t.FieldByName(QStringLiteral("Data")));
         }},
        {"first and next",
         [](Table& t) {
             QStringList names;
             for (t.First(); !t.Eof(); t.Next())
                 names << t.FieldByName(QStringLiteral("Name"));
             return digest(names.join(QLatin1Char('|')));
         }},
        {"walk in one statement",
         [](Table& t) {
             const Table::ReadSnapshot snapshot(t);
             const int name = t.FieldIndex(QStringLiteral("Name"));
             QStringList names;
             for (t.First(); !t.Eof(); t.Next())
                 names << t.FieldByIndex(name);
             return digest(names.join(QLatin1Char('|')));
         }},
        {"count", [](Table& t) { return QString::number(t.RecordCount()); }},
        {"record by id",
         [](Table& t) {
             return t.GotoRecord(100) ? digest(t.FieldByName(QStringLiteral("Data"))) : QStringLiteral("gone");
         }},
        {"column read",
         [](Table& t) {
             QString all;
             for (const auto& row : t.ReadColumns({QStringLiteral("Name"), QStringLiteral("Data")}))
                 all += row[0] + row[1];
             return digest(all);
         }},
    };
    // Taken once, before any case runs. Every run of every case must leave the file exactly like
    // this.
    const QByteArray before = fileBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString expected;
        {
            // The inner scope destroys this unfaulted table before the faulted runs open their
            // own.
            Table table(path);
            table.Open(Table::OpenMode::Exclusive);
            expected = c.action(table);
        }
        // If the clean look-up failed, a faulted run answering "not found" would match and hide a
        // wrong answer.
        ASSERT_NE(expected, QStringLiteral("not found"));
        int errors = 0;
        // n picks which read fails. The cap of 1000 stops an operation whose reads never end.
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 1000) << "the reads never ended";
            // Each run gets a new FaultVfs and a new table. The fault is armed only after Open, so
            // the reads counted are the operation's own.
            FaultVfs vfs;
            Table table(path);
            table.Open(Table::OpenMode::Exclusive);
            vfs.failNth(FaultVfs::Op::Read, n);
            try {
                // Reaching the comparison means no exception was thrown, so even with a failed
                // read the answer must equal the clean one.
                EXPECT_EQ(c.action(table).toStdString(), expected.toStdString()) << "read " << n;
            } catch (const TableError& e) {
                ++errors;
                EXPECT_TRUE(vfs.fired()) << e.what();
                EXPECT_EQ(e.message(), path + QStringLiteral(": disk I/O error")) << "read " << n;
            }
            // Every read must have gone through the counted read path, none through a memory map
            // the fault cannot reach.
            EXPECT_EQ(vfs.mappedReads(), 0);
            table.Close();
            // Closing first lets anything the close might write show up in the comparison.
            EXPECT_EQ(fileBytes(path), before) << "read " << n;
            // Once read n is beyond the operation's last read, nothing fired and every read has
            // been tried.
            if (!vfs.fired())
                break;
        }
        // At least one faulted run must have thrown, or the faults never reached the operation.
        EXPECT_GT(errors, 0) << "no read was failed";
    }
}

} // namespace

/*
 * Checks Table::Open and later writes against files it did not make or that were changed behind
 * its back. Most tests take a folder snapshot before and compare it after, so a created, removed
 * or altered file is caught. openFailure opens a path and returns either the TableError message or
 * "opened", and it also checks that a failed open leaves the table inactive. cardTable makes a
 * fresh two-field table for the write tests.
 */
#include "asnobody.h"
#include "platform/error.h"
#include "platform/table.h"
#include "qtprint.h"
#include "tablefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using kestrum::Table;
using kestrum::TableError;
using kestrum::testing::AsNobody;
using kestrum::testing::folderSnapshot;
using kestrum::testing::makeTableFile;
using kestrum::testing::TableFile;

namespace {

// Each case makes one kind of file and opens it in one mode. A case that opens must show one
// record named "Summary Payroll". A case that fails must give the "holds no table" message.
TEST(TableOpen, OpensChangeNoByteTheyDoNotMeanTo)
{
    struct Case {
        const char* name;
        TableFile kind;
        Table::OpenMode mode;
        bool opens;
    } cases[] = {
        {"read-only, our table", TableFile::Ours, Table::OpenMode::SharedReadOnly, true},
        {"read-only, rollback journal", TableFile::RollbackJournal, Table::OpenMode::SharedReadOnly, true},
        {"read-only, empty file", TableFile::Empty, Table::OpenMode::SharedReadOnly, false},
        {"read-only, text file", TableFile::Text, Table::OpenMode::SharedReadOnly, false},
        {"read-only, other database", TableFile::OtherDatabase, Table::OpenMode::SharedReadOnly, false},
        {"shared, empty file", TableFile::Empty, Table::OpenMode::Shared, false},
        {"exclusive, text file", TableFile::Text, Table::OpenMode::Exclusive, false},
        {"exclusive, other database", TableFile::OtherDatabase, Table::OpenMode::Exclusive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new folder, so the snapshot covers only that case's file.
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/reportData.DB");
        makeTableFile(c.kind, path);
        const QStringList before = folderSnapshot(dir.path());
        {
            Table table(path);
            try {
                table.Open(c.mode);
                EXPECT_TRUE(c.opens);
                EXPECT_EQ(table.RecordCount(), 1);
                EXPECT_EQ(table.FieldByName(QStringLiteral("Name")), QStringLiteral("Summary Payroll"));
            } catch (const TableError& e) {
                EXPECT_FALSE(c.opens);
                EXPECT_EQ(e.message(), QStringLiteral("Cannot open the table %1: the file holds no table").arg(path));
            }
        }
        EXPECT_EQ(folderSnapshot(dir.path()), before);
    }
}

// A writing open of an unwritable file or folder must fail inside Open itself. A read-only open of
// the same file succeeds, but Edit on it is refused.
TEST(TableOpen, AnOpenThatWillWriteFailsAtOnceWhenItCannotWrite)
{
    struct Case {
        const char* name;
        // These modes are applied with chmod after the snapshot. The file and folder are set back
        // to 0700 and 0600 before the comparison, so the folder can be read again.
        mode_t file;
        mode_t folder;
        Table::OpenMode mode;
        const char* message; // nullptr: it opens
    } cases[] = {
        {"read-only file, shared", 0444, 0777, Table::OpenMode::Shared,
         "Cannot open the table %1: the file cannot be written (Permission denied)"},
        {"read-only file, exclusive", 0444, 0777, Table::OpenMode::Exclusive,
         "Cannot open the table %1: the file cannot be written (Permission denied)"},
        {"read-only folder", 0666, 0555, Table::OpenMode::Exclusive,
         "Cannot open the table %1: its folder cannot be written (Permission denied)"},
        {"read-only file, open to read", 0444, 0777, Table::OpenMode::SharedReadOnly, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/trkddx.db");
        makeTableFile(TableFile::Ours, path);
        const QStringList before = folderSnapshot(dir.path());
        ::chmod(QFile::encodeName(path).constData(), c.file);
        ::chmod(QFile::encodeName(dir.path()).constData(), c.folder);
        {
            AsNobody nobody;
            Table table(path);
            try {
                table.Open(c.mode);
                EXPECT_EQ(c.message, nullptr);
                EXPECT_EQ(table.FieldByName(QStringLiteral("Name")), QStringLiteral("Summary Payroll"));
                // A successful read-only open must still refuse Edit, and with its own message.
                try {
                    table.Edit();
                    ADD_FAILURE() << "a read-only table went into edit mode";
                } catch (const TableError& e) {
                    EXPECT_EQ(e.message(), QStringLiteral("Cannot modify a read-only dataset"));
                }
            } catch (const TableError& e) {
                // A case with no message that still throws stops here, since the comparison below
                // needs the text.
                ASSERT_NE(c.message, nullptr) << e.what();
                EXPECT_EQ(e.message(), QString::fromLatin1(c.message).arg(path));
                // A refused open must leave the table inactive, not half open.
                EXPECT_FALSE(table.Active());
            }
        }
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        ::chmod(QFile::encodeName(path).constData(), 0600);
        EXPECT_EQ(folderSnapshot(dir.path()), before);
    }
}

} // namespace

namespace {

// requiredFields defaults to none. The result is the TableError message, or "opened" if Open did
// not throw.
QString openFailure(const QString& path, Table::OpenMode mode, const QStringList& requiredFields = {})
{
    Table table(path);
    try {
        table.Open(mode, requiredFields);
    } catch (const TableError& e) {
        EXPECT_FALSE(table.Active());
        return e.message();
    }
    return QStringLiteral("opened");
}

// A new table of names and cards in the folder.
QString cardTable(const QTemporaryDir& dir)
{
    const QString path = dir.path() + QStringLiteral("/trkddx.db");
    // No index list is passed, unlike the fixture table in the faults test.
    Table::Create(path, {{QStringLiteral("Name"), kestrum::FieldType::ftString, 40, {}, true},
                         {QStringLiteral("Data"), kestrum::FieldType::ftMemo, 0, {}, true}});
    return path;
}

// A writing open never follows a link out of the table's folder.
TEST(TableOpen, AWritingOpenRefusesASymbolicLink)
{
    // The link and its target sit in the same folder. Both writing modes must refuse the link, and
    // neither may touch the target.
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/elsewhere.db");
    const QString link = dir.path() + QStringLiteral("/trkddx.db");
    makeTableFile(TableFile::Ours, target);
    ASSERT_TRUE(QFile::link(target, link));
    const QStringList before = folderSnapshot(dir.path());
    const QString refused = QStringLiteral("Cannot open the table %1: it is a symbolic link").arg(link);
    EXPECT_EQ(openFailure(link, Table::OpenMode::Exclusive), refused);
    EXPECT_EQ(openFailure(link, Table::OpenMode::Shared), refused);
    EXPECT_EQ(folderSnapshot(dir.path()), before);
}

// A table of another program with a `data` table of its own is refused before its journal mode is touched.
TEST(TableOpen, AFileWithoutTheRequiredFieldsIsRefusedUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/trkddx.db");
    sqlite3* db = nullptr;
    // The file is made directly with sqlite3, so it holds a `data` table with Name and Notes but
    // no InOut.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE data (Name TEXT, Notes TEXT); INSERT INTO data VALUES ('a', 'b');", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    const QStringList before = folderSnapshot(dir.path());
    // InOut is the first required field, and the one missing, so the message names it. Name, which
    // does exist, is not reached.
    EXPECT_EQ(openFailure(path, Table::OpenMode::Exclusive, {QStringLiteral("InOut"), QStringLiteral("Name")}),
              QStringLiteral("Field 'InOut' not found"));
    EXPECT_EQ(folderSnapshot(dir.path()), before);
}

// The table copies its log into the file itself once the log is long: that write is its own, not damage, and
// the posts after it go on.
TEST(TableOpen, TheTablesOwnCheckpointIsNoForeignWrite)
{
    QTemporaryDir dir;
    const QString path = cardTable(dir);
    Table table(path);
    table.Open(Table::OpenMode::Exclusive);
    // Measured right after the first open, before any record is added.
    const qint64 emptySize = QFileInfo(path).size();
    {
        Table::Transaction transaction(table);
        // 300 cards of 16,000 characters come to 4,800,000 characters in one transaction, which is
        // enough to make the log long.
        for (int i = 0; i < 300; ++i) {
            table.Append();
            table.SetFieldByName(QStringLiteral("Data"), QString(16000, QLatin1Char('x')));
            table.Post();
        }
        transaction.Commit();
    }
    EXPECT_GT(QFileInfo(path).size(), emptySize) << "the log was copied into the file";
    // A post after the checkpoint must go through on the same open table, bringing the count to
    // 300 + 1 = 301.
    table.Append();
    table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("after the checkpoint"));
    EXPECT_NO_THROW(table.Post());
    EXPECT_EQ(table.RecordCount(), 301);
}

// Every way a change reaches the file goes through the check: a post, a transaction, a delete, emptying.
TEST(TableOpen, EveryWriteIsRefusedOnceAnotherProgramHasWrittenToTheFile)
{
    // Two records are committed first. Then 512 bytes are overwritten at offset 4096 of the main
    // file while the table is still open.
    QTemporaryDir dir;
    const QString path = cardTable(dir);
    Table table(path);
    table.Open(Table::OpenMode::Exclusive);
    for (const char* name : {"a", "b"}) {
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), QLatin1String(name));
        table.Post();
    }
    {
        // The scope closes the QFile so its bytes reach the file before any write is tried.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(4096);
        file.write(QByteArray(512, '\x5A'));
    }
    // The refusal names the -wal file as the place where unwritten changes wait.
    const QString refused = path + QStringLiteral(": the table file is no longer as Kestrum left it: another program "
                                                  "has written to it. Nothing was written. The changes not yet in "
                                                  "the file are kept in %1-wal for recovery")
                                       .arg(path);
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"post",
         [&] {
             table.Append();
             table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("c"));
             table.Post();
         }},
        {"transaction",
         [&] {
             Table::Transaction transaction(table);
             table.Append();
             table.Post();
             transaction.Commit();
         }},
        {"delete",
         [&] {
             table.First();
             table.Delete();
         }},
        {"empty", [&] { table.EmptyTable(); }},
    };
    // Each kind of write must throw the same refusal.
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        try {
            write();
            ADD_FAILURE() << "written";
        } catch (const TableError& e) {
            EXPECT_EQ(e.message(), refused);
        }
        // Cancel drops any record left pending by the failed write, so the next case starts from
        // browsing. The column read then shows that only a and b are there.
        table.Cancel();
        EXPECT_EQ(table.ReadColumns({QStringLiteral("Name")}),
                  (std::vector<std::vector<QString>>{{QStringLiteral("a")}, {QStringLiteral("b")}}));
    }
}

// A file cut short after the last open: its log is not copied into it at the close, and the next open refuses
// the file and says where the log waits.
TEST(TableOpen, ADamagedFileKeepsItsLogAndTheNextOpenSaysWhere)
{
    QTemporaryDir dir;
    const QString path = cardTable(dir);
    {
        // The first open writes 20 cards of 3000 characters and closes at the end of the scope.
        // The size after that close is the full length, "whole".
        Table table(path);
        table.Open(Table::OpenMode::Exclusive);
        for (int i = 0; i < 20; ++i) {
            table.Append();
            table.SetFieldByName(QStringLiteral("Data"), QString(3000, QLatin1Char('x')));
            table.Post();
        }
    }
    const qint64 whole = QFileInfo(path).size();
    const QString wal = path + QStringLiteral("-wal");
    {
        Table table(path);
        // The second open posts one record and then cuts the file to 4096 bytes before the table
        // closes.
        table.Open(Table::OpenMode::Exclusive);
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("last punch"));
        table.Post();
        ASSERT_TRUE(QFile::resize(path, 4096));
    }
    // The close at the end of the scope must have left the log in place, not copied it into the
    // cut file.
    ASSERT_GT(QFileInfo(wal).size(), 0);
    EXPECT_EQ(QFileInfo(path).size(), 4096);
    // The message gives the cut length, the full length measured above and the path of the log.
    EXPECT_EQ(openFailure(path, Table::OpenMode::Exclusive),
              QStringLiteral("Cannot open the table %1: it is 4096 bytes long, shorter than the %2 bytes of its "
                             "pages. The changes not yet in the file are kept in %3 for recovery")
                  .arg(path)
                  .arg(whole)
                  .arg(wal));
    // The refused open must not remove or empty the log either.
    ASSERT_GT(QFileInfo(wal).size(), 0);
}

} // namespace

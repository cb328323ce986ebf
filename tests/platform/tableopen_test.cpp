#include "asnobody.h"
#include "platform/error.h"
#include "platform/table.h"
#include "tablefiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using kestrum::Table;
using kestrum::TableError;
using kestrum::testing::AsNobody;
using kestrum::testing::folderSnapshot;
using kestrum::testing::makeTableFile;
using kestrum::testing::TableFile;

namespace {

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

TEST(TableOpen, AnOpenThatWillWriteFailsAtOnceWhenItCannotWrite)
{
    struct Case {
        const char* name;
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
                try {
                    table.Edit();
                    ADD_FAILURE() << "a read-only table went into edit mode";
                } catch (const TableError& e) {
                    EXPECT_EQ(e.message(), QStringLiteral("Cannot modify a read-only dataset"));
                }
            } catch (const TableError& e) {
                ASSERT_NE(c.message, nullptr) << e.what();
                EXPECT_EQ(e.message(), QString::fromLatin1(c.message).arg(path));
                EXPECT_FALSE(table.Active());
            }
        }
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        ::chmod(QFile::encodeName(path).constData(), 0600);
        EXPECT_EQ(folderSnapshot(dir.path()), before);
    }
}

} // namespace

/*
 * Tests for Table, a file-backed record table with a cursor. They cover how values are stored and
 * cut to size, Locate matching, the edit, post, cancel and delete cycle, error messages,
 * transactions, read snapshots, indexed prefix reads, open failures, locking across processes and
 * whether a post survives a killed writer. Most tests move the cursor with First, Next, Locate or
 * GotoRecord, then read the fields at that cursor, so the order of calls decides what each check
 * sees. Cross-process cases run a helper program and wait for its first output line before acting.
 */
#include "helperprocess.h"
#include "platform/error.h"
#include "platform/installer.h"
#include "platform/table.h"
#include "tempinstallation.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using kestrum::FieldDef;
using kestrum::FieldType;
using kestrum::Table;
using kestrum::TableError;

namespace {

// Each test gets a fresh temporary directory. Because table is declared after dir, it is destroyed
// first, before the directory is removed.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.path() + QStringLiteral("/people.db");
        // Name is declared with size 8 and Passcode with size 10; the truncation test depends on
        // the 8. The memo field is declared with size 0.
        Table::Create(path, {{QStringLiteral("Name"), FieldType::ftString, 8, {}, true},
                             {QStringLiteral("Passcode"), FieldType::ftString, 10, {}, true},
                             {QStringLiteral("Data"), FieldType::ftMemo, 0, {}, true}});
        table.SetFileName(path);
        table.Open(Table::OpenMode::Exclusive);
    }

    // Append and the SetFieldByName calls must come before Post. A null data string, the default,
    // skips the Data field so it stays null. An empty but non-null string would still be written.
    void add(const QString& name, const QString& passcode, const QString& data = {})
    {
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), name);
        table.SetFieldByName(QStringLiteral("Passcode"), passcode);
        if (!data.isNull())
            table.SetFieldByName(QStringLiteral("Data"), data);
        table.Post();
    }

    // The walk leaves the cursor at Eof, so callers that read fields afterwards must call First or
    // Locate first.
    QStringList names()
    {
        QStringList result;
        for (table.First(); !table.Eof(); table.Next())
            result.append(table.FieldByName(QStringLiteral("Name")));
        return result;
    }

    QTemporaryDir dir;
    QString path;
    Table table;
};

TEST_F(TableTest, KeepsValuesAsTextInInsertionOrder)
{
    // The memo value is 9 × 20000 = 180000 characters, far past any string size declared here, so
    // memo fields are not cut.
    add(QStringLiteral("Zed"), QStringLiteral("0123"), QStringLiteral("i08001201").repeated(20000));
    add(QStringLiteral("Amy"), QStringLiteral("0042"));
    EXPECT_EQ(table.RecordCount(), 2);
    // The result follows insertion order, not sorted order: Zed is still first.
    EXPECT_EQ(names(), (QStringList{"Zed", "Amy"}));

    table.First();
    // Leading zeros survive: values are text, never numbers.
    EXPECT_EQ(table.FieldByName(QStringLiteral("PASSCODE")), QStringLiteral("0123"));
    // Field lookup ignores case, as "PASSCODE" and "data" show.
    EXPECT_EQ(table.FieldByName(QStringLiteral("data")).size(), 9 * 20000);
    table.Next();
    // Amy was added without data, so Data stays null and reads back as a null QString.
    EXPECT_TRUE(table.IsNull(QStringLiteral("Data")));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Data")), QString());
}

TEST_F(TableTest, CutsStringsToTheirDeclaredSize)
{
    // "Bartholomew" has 11 characters; the declared size of 8 keeps "Bartholo".
    add(QStringLiteral("Bartholomew"), QStringLiteral("1"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Name")), QStringLiteral("Bartholo"));
    // Fields() reports the definitions in creation order: index 0 is Name and index 2 is Data.
    EXPECT_EQ(table.Fields().at(0).size, 8);
    EXPECT_EQ(table.Fields().at(2).type, FieldType::ftMemo);
}

TEST_F(TableTest, LocateMatchesBytePrefixesInTableOrder)
{
    add(QStringLiteral("Ann"), QStringLiteral("12345"));
    add(QStringLiteral("Annabel"), QStringLiteral("1234"));
    add(QStringLiteral("O'Neil"), QStringLiteral("5%_\""));
    add(QStringLiteral("Zoë"), QStringLiteral("9999"));

    // A null expected value means Locate must return false.
    struct Case {
        const char* field;
        const char* key;
        Table::Match match;
        const char* expected; // nullptr: not found
    } cases[] = {
        {"Passcode", "1234", Table::Match::Prefix, "Ann"}, // the first in table order, not the exact one
        {"Passcode", "1234", Table::Match::Exact, "Annabel"}, {"Passcode", "123", Table::Match::Exact, nullptr},
        {"Name", "Ann", Table::Match::Prefix, "Ann"},         {"Name", "Annab", Table::Match::Prefix, "Annabel"},
        {"Name", "ann", Table::Match::Prefix, nullptr}, // case-sensitive
        {"Name", "O'", Table::Match::Prefix, "O'Neil"},       {"Passcode", "5%", Table::Match::Prefix, "O'Neil"},
        {"Passcode", "%", Table::Match::Prefix, nullptr}, // no wildcards
        {"Passcode", "_", Table::Match::Prefix, nullptr},     {"Passcode", "5%_\"", Table::Match::Exact, "O'Neil"},
        {"Name", "Zo", Table::Match::Prefix, "Zoë"},          {"Name", "Zoe", Table::Match::Prefix, nullptr},
    };
    // Cases do not reset the cursor. Each check reads Name only when Locate reported a match,
    // which is where the cursor then stands.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.key);
        const bool found = table.Locate(QLatin1String(c.field), QString::fromUtf8(c.key), c.match);
        // ASSERT stops at the first wrong result, so a later case never reads Name at a stale
        // position. Prefix "Zo" finds "Zoë", but "Zoe" does not, because the UTF-8 bytes of "ë"
        // differ from "e".
        ASSERT_EQ(found, c.expected != nullptr);
        if (found) {
            EXPECT_EQ(table.FieldByName(QStringLiteral("Name")), QString::fromUtf8(c.expected));
        }
    }
}

TEST_F(TableTest, EditPostCancelAndDelete)
{
    int posts = 0;
    // The callback runs once for each Post, so the count tracks committed writes only.
    table.SetAfterPost([&](Table&) { ++posts; });
    add(QStringLiteral("A"), QStringLiteral("1"));
    add(QStringLiteral("B"), QStringLiteral("2"));
    add(QStringLiteral("C"), QStringLiteral("3"));
    EXPECT_EQ(posts, 3);

    ASSERT_TRUE(table.Locate(QStringLiteral("Name"), QStringLiteral("B")));
    table.Edit();
    table.SetFieldByName(QStringLiteral("Passcode"), QStringLiteral("22"));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Passcode")), QStringLiteral("22"));
    // Cancel drops the unposted edit, so Passcode reads "2" again and the post count stays at 3.
    table.Cancel();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Passcode")), QStringLiteral("2"));
    EXPECT_EQ(posts, 3);

    // RecordId names a record without depending on the cursor position. GotoRecord uses it to
    // return to B after First moved away.
    const qint64 b = table.RecordId();
    table.First();
    ASSERT_TRUE(table.GotoRecord(b));
    table.Edit();
    table.SetFieldByName(QStringLiteral("Passcode"), QStringLiteral("22"));
    table.Post();
    EXPECT_EQ(posts, 4);

    // After Delete the cursor stands on the next record, C. B's id can no longer be found.
    table.Delete();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Name")), QStringLiteral("C"));
    EXPECT_FALSE(table.GotoRecord(b));
    EXPECT_EQ(names(), (QStringList{"A", "C"}));

    table.EmptyTable();
    EXPECT_EQ(table.RecordCount(), 0);
    // On an empty table, First lands directly on Eof.
    table.First();
    EXPECT_TRUE(table.Eof());
}

TEST_F(TableTest, MisuseIsAClearError)
{
    add(QStringLiteral("A"), QStringLiteral("1"));
    struct Case {
        const char* name;
        // Each action captures the fixture by reference, so it acts on the table holding record A,
        // which is not in edit mode.
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {"set outside edit", [&] { table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("x")); },
         "Dataset not in edit or insert mode"},
        {"unknown field", [&] { table.FieldByName(QStringLiteral("Wage")); }, "Field 'Wage' not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.action();
            // This line is reached only if the action did not throw.
            ADD_FAILURE() << "no error";
        } catch (const TableError& e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message));
        }
    }
}

TEST_F(TableTest, UncommittedTransactionLeavesNothing)
{
    add(QStringLiteral("A"), QStringLiteral("1"));
    {
        // The Transaction is destroyed without Commit, so the EmptyTable call and both adds are
        // undone and only A remains.
        Table::Transaction transaction(table);
        table.EmptyTable();
        add(QStringLiteral("B"), QStringLiteral("2"));
        add(QStringLiteral("C"), QStringLiteral("3"));
    }
    EXPECT_EQ(names(), QStringList{"A"});
    {
        Table::Transaction transaction(table);
        table.EmptyTable();
        add(QStringLiteral("B"), QStringLiteral("2"));
        // After Commit, leaving the scope keeps the changes: the table now holds only B.
        transaction.Commit();
    }
    EXPECT_EQ(names(), QStringList{"B"});
}

TEST_F(TableTest, ReadColumnsReadsEveryRecordWithoutMoving)
{
    add(QStringLiteral("A"), QStringLiteral("1"));
    add(QStringLiteral("B"), QStringLiteral("2"));
    table.First();
    // Field names here ignore case. Each row holds the values in the order requested, and rows
    // follow table order: row 1 is {"2", "B"}.
    const auto rows = table.ReadColumns({QStringLiteral("passcode"), QStringLiteral("Name")});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<QString>{"2", "B"}));
    // ReadColumns leaves the cursor where First put it, on A.
    EXPECT_EQ(table.FieldByName(QStringLiteral("Name")), QStringLiteral("A"));
}

TEST(TableSnapshot, AWalkSeesOneStateAndCannotPost)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/report.DB");
    Table::Create(path, {{QStringLiteral("Name"), FieldType::ftString, 8, {}, true},
                         {QStringLiteral("Notes"), FieldType::ftMemo, 0, {}, true}});
    // Both objects open the same file with the default mode. Both opens succeed, so the default
    // allows a second open.
    Table writer(path), reader(path);
    writer.Open();
    reader.Open();
    auto add = [&writer](const char* name) {
        writer.Append();
        writer.SetFieldByName(QStringLiteral("Name"), QLatin1String(name));
        writer.SetFieldByName(QStringLiteral("Notes"), QLatin1String(name) + QStringLiteral(" notes"));
        writer.Post();
    };
    add("A");
    QStringList seen;
    {
        // B is posted after the snapshot began, so the walk sees only A, with its memo.
        Table::ReadSnapshot snapshot(reader);
        reader.First();
        add("B");
        for (; !reader.Eof(); reader.Next())
            seen.append(reader.FieldByName(QStringLiteral("Name")) + u'/' +
                        reader.FieldByName(QStringLiteral("Notes")));
        reader.First();
        reader.Edit();
        reader.SetFieldByName(QStringLiteral("Name"), QStringLiteral("X"));
        // Posting through a table inside a snapshot throws. Cancel then leaves edit mode before
        // the snapshot ends.
        EXPECT_THROW(reader.Post(), TableError);
        reader.Cancel();
    }
    EXPECT_EQ(seen, QStringList{"A/A notes"});
    // Once the snapshot is gone, the reader sees the writer's second record.
    EXPECT_EQ(reader.RecordCount(), 2);
}

// Inside a snapshot and on a read-only open, First and Next step one statement; anything else that moves the
// table ends that walk, and Next goes on from wherever the table then stands.
TEST(TableSnapshot, AWalkInOneStatementGoesOnFromWhereverTheTableWasMoved)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/report.DB");
    Table::Create(path, {{QStringLiteral("Name"), FieldType::ftString, 8, {}, true},
                         {QStringLiteral("Notes"), FieldType::ftMemo, 0, {}, true}});
    {
        Table writer(path);
        writer.Open();
        for (const char* name : {"A", "B", "C", "D"}) {
            writer.Append();
            writer.SetFieldByName(QStringLiteral("Name"), QLatin1String(name));
            // B's Notes field is never set, so it stays null.
            if (*name != 'B')
                writer.SetFieldByName(QStringLiteral("Notes"), QLatin1String(name) + QStringLiteral("!"));
            writer.Post();
        }
    }
    auto walk = [](Table& table) {
        QStringList seen;
        for (table.First(); !table.Eof(); table.Next()) {
            // A null Value(1) is an invalid QVariant, so a record without Notes would get "-". B
            // never shows up here, because the Locate jump skips it.
            seen << table.FieldByIndex(0) + table.Value(1).toString() + (table.Value(1).isValid() ? "" : "-");
            if (seen.size() == 1) {
                // After the first record the walk jumps to C. Next then continues from C to D,
                // which gives {"AA!", "C", "DD!"}.
                EXPECT_TRUE(table.Locate(QStringLiteral("Name"), QStringLiteral("C")));
                seen << table.FieldByName(QStringLiteral("Name"));
            }
        }
        // At Eof, RecNo gives the last record's number, 4.
        EXPECT_EQ(table.RecNo(), 4);
        return seen;
    };
    const QStringList expected{"AA!", "C", "DD!"};
    Table readOnly(path);
    readOnly.Open(Table::OpenMode::SharedReadOnly);
    EXPECT_EQ(walk(readOnly), expected);
    readOnly.Close();
    Table shared(path);
    shared.Open();
    {
        const Table::ReadSnapshot snapshot(shared);
        EXPECT_EQ(walk(shared), expected);
        shared.First();
        shared.Next();
        // B's null Notes reads as an empty string, so the two fields joined give just "B".
        EXPECT_EQ(shared.FieldByIndex(0) + shared.FieldByIndex(1), QStringLiteral("B"));
    }
    // After the snapshot the walk is over: a post between two steps is seen by the next one.
    shared.First();
    shared.Append();
    shared.SetFieldByName(QStringLiteral("Name"), QStringLiteral("E"));
    shared.Post();
    // The table has only two fields, so index 2 throws.
    EXPECT_THROW(shared.Value(2), TableError);
    QStringList names;
    for (shared.First(); !shared.Eof(); shared.Next())
        names << shared.FieldByIndex(0);
    EXPECT_EQ(names, (QStringList{"A", "B", "C", "D", "E"}));
}

TEST(TableIndexes, PrefixReadsAndLookUpsGiveTheSameRecordsWithAnIndex)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/people.db");
    // The third argument asks for an index on InOut and Name.
    Table::Create(path,
                  {{QStringLiteral("Name"), FieldType::ftString, 20, {}, true},
                   {QStringLiteral("InOut"), FieldType::ftString, 13, {}, true}},
                  {QStringLiteral("InOut,Name")});
    Table table(path);
    table.Open();
    const char* rows[][2] = {{"b", "i0800"}, {"c", "I0800"}, {"d", "o0800"}, {"e", ""},
                             {"f", "ix"},    {"g", "h999"},  {"a", "i0900"}, {"h", "j"}};
    for (const auto& row : rows) {
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), QLatin1String(row[0]));
        table.SetFieldByName(QStringLiteral("InOut"), QLatin1String(row[1]));
        table.Post();
    }
    // Only values whose bytes start with "i" count: b "i0800", f "ix" and a "i0900", in table
    // order. "I0800" differs in case, and "", "h999" and "j" fall on either side of the prefix.
    const auto clockedIn = table.ReadColumns({QStringLiteral("Name")}, QStringLiteral("InOut"), QStringLiteral("i"));
    std::vector<std::vector<QString>> expected{{"b"}, {"f"}, {"a"}}; // table order, "I" and "j" left out
    EXPECT_EQ(clockedIn, expected);
    ASSERT_TRUE(table.Locate(QStringLiteral("InOut"), QStringLiteral("i0")));
    // Both b and a start with "i0"; b comes first in table order.
    EXPECT_EQ(table.FieldByName(QStringLiteral("Name")), QStringLiteral("b"));
}

TEST(TableOpen, ReportsMissingTablesClearly)
{
    QTemporaryDir dir;
    struct Case {
        QString path;
        QString message;
    } cases[] = {
        {dir.path() + QStringLiteral("/"), QStringLiteral("No table name was given")},
        {dir.path() + QStringLiteral("/none.DB"),
         QStringLiteral("Cannot open the table %1/none.DB: the file does not exist").arg(dir.path())},
    };
    for (const Case& c : cases) {
        Table table(c.path);
        try {
            table.Open();
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const TableError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // A failed open leaves the table inactive.
        EXPECT_FALSE(table.Active());
    }
}

// ---- across processes

using kestrum::testing::HelperProcess;

TEST(TableLocks, ExclusiveAndSharedOpensHoldAcrossProcesses)
{
    kestrum::testing::TempInstallation install;
    const QString path = install.employeesDir() + QStringLiteral("/reportData.DB");
    {
        HelperProcess other(kestrum::testing::helperPath(),
                            {QStringLiteral("open"), path, QStringLiteral("exclusive")});
        // The helper prints "opened" only after it holds the file, so the next open really
        // competes with it.
        ASSERT_EQ(other.firstLine, QStringLiteral("opened"));
        Table mine(path);
        // Another process's exclusive open refuses even a shared open here.
        EXPECT_THROW(mine.Open(Table::OpenMode::Shared), TableError);
    }
    {
        HelperProcess other(kestrum::testing::helperPath(), {QStringLiteral("open"), path, QStringLiteral("shared")});
        ASSERT_EQ(other.firstLine, QStringLiteral("opened"));
        Table exclusive(path);
        try {
            exclusive.Open(Table::OpenMode::Exclusive);
            ADD_FAILURE() << "exclusive open succeeded";
        } catch (const TableError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Cannot open the table %1: it is in use by another program").arg(path));
        }
        Table shared(path);
        // A shared open in the other process still allows a shared open here.
        EXPECT_NO_THROW(shared.Open(Table::OpenMode::Shared));
    }
    Table exclusive(path);
    // With the helper's scope ended, nothing else holds the file, so an exclusive open succeeds.
    EXPECT_NO_THROW(exclusive.Open(Table::OpenMode::Exclusive));
    // Inside one process the same rules hold.
    Table second(path);
    EXPECT_THROW(second.Open(Table::OpenMode::Shared), TableError);
    exclusive.Close();
    // Close releases the exclusive hold, so the blocked shared open now works.
    EXPECT_NO_THROW(second.Open(Table::OpenMode::Shared));
}

TEST(TableDurability, APostSurvivesAKillRightAfterIt)
{
    kestrum::testing::TempInstallation install;
    const QString path = install.employeesDir() + QStringLiteral("/trkddx.db");
    {
        // The helper writes one record and prints "posted". It is then killed at once, with no
        // chance of a normal shutdown.
        HelperProcess writer(kestrum::testing::helperPath(), {QStringLiteral("post"), path, QStringLiteral("Kim Lee"),
                                                              QStringLiteral("i080012142026")});
        ASSERT_EQ(writer.firstLine, QStringLiteral("posted"));
        writer.killHard();
    }
    Table table(path);
    table.Open(Table::OpenMode::Exclusive);
    // An exact match on the name finds the record written before the kill, with its Data intact.
    ASSERT_TRUE(table.Locate(QStringLiteral("Name"), QStringLiteral("Kim Lee"), Table::Match::Exact));
    EXPECT_EQ(table.FieldByName(QStringLiteral("Data")), QStringLiteral("i080012142026"));
}

TEST_F(TableTest, RecNoCountsRecordsInTableOrder)
{
    // An empty table reports record number 0.
    EXPECT_EQ(table.RecNo(), 0);
    for (const char* name : {"Ann", "Bo", "Cy", "Di"})
        add(QLatin1String(name), QStringLiteral("1"));
    table.First();
    table.Next();
    table.Delete(); // Bo: the numbers close up behind it
    QList<int> numbers;
    for (table.First(); !table.Eof(); table.Next())
        numbers.append(table.RecNo());
    // After Bo is deleted the numbers close up: Ann, Cy and Di count 1, 2 and 3.
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
    EXPECT_EQ(table.RecNo(), 3); // at the end, the last record's number
}

} // namespace

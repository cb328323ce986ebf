/*
 * Checks that ClockedInList, the ordered lines of employees whose InOut says in, always equals
 * what a walk over the employee table would build, both after Rebuild and after each ApplyPunch.
 * The fixture writes rows straight into the table, and walk() rebuilds the expected list on its
 * own from the same rows. When ApplyPunch cannot place a change it returns nothing, and the caller
 * must call Rebuild. Each line is the name plus a 12-hour time taken from characters 1 to 4 of
 * InOut.
 */
#include "clock/clockedinlist.h"
#include "clock/punch.h"
#include "timecard/punchline.h"
#include "platform/table.h"
#include "qtprint.h"
#include "tempinstallation.h"

#include <gtest/gtest.h>

using kestrum::ClockedInList;
using kestrum::Table;

namespace {

class ClockedInListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.SetFileName(install.employeesDir() + QStringLiteral("/trkddx.db"));
        table.Open(Table::OpenMode::Exclusive);
    }
    void add(const QString& name, const QString& passcode, const QString& inOut)
    {
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), name);
        table.SetFieldByName(QStringLiteral("Passcode"), passcode);
        table.SetFieldByName(QStringLiteral("InOut"), inOut);
        // Data holds the InOut value followed by CRLF. It stays empty for someone who has never
        // punched.
        table.SetFieldByName(QStringLiteral("Data"), inOut.isEmpty() ? QString() : inOut + QStringLiteral("\r\n"));
        table.Post();
    }

    // The list as the walk over the table makes it: record by record, each line goes before the first listed
    // line whose lower-case text is not less than the lower-case name.
    QStringList walk()
    {
        QStringList lines;
        QStringList lower;
        for (table.First(); !table.Eof(); table.Next()) {
            const QString inOut = table.FieldByName(QStringLiteral("InOut"));
            const QString name = table.FieldByName(QStringLiteral("Name"));
            // Only values that start with a lower-case 'i' and that punchline accepts are listed,
            // the same rule LineOf is tested for below.
            if (!inOut.startsWith(QLatin1Char('i')) || !kestrum::punchline::IsValid(inOut))
                continue;
            // The whole lower-case line is compared with the bare lower-case name, so ties go
            // first. With "ann (3:00am)" listed, a new "Ann" compares "ann (3:00am)" with "ann",
            // finds it greater, and lands at index 0.
            qsizetype at = 0;
            while (at < lower.size() && lower[at].compare(name.toLower()) < 0)
                ++at;
            const QString line =
                name + QStringLiteral(" (") + kestrum::punchline::FormatTime12(inOut.mid(1, 4)) + QLatin1Char(')');
            lines.insert(at, line);
            lower.insert(at, line.toLower());
        }
        return lines;
    }

    kestrum::testing::TempInstallation install;
    Table table;
};

struct NameSet {
    const char* title;
    QStringList names;
    bool allInPlace; // every punch is applied without a rebuild
};

// The third set has pairs like "Cy " and "Cy". Each newcomer goes before the other's line, because
// "cy  (" and "cy (" both compare above the bare names. The result therefore depends on which
// record comes first, and the list cannot always follow in place.
const NameSet nameSets[] = {
    {"usual names", {"Banana", "apple", "apricot", "Ann Lee", "ann", "Zed", "Bob Smithson", "Bob Smith"}, true},
    {"equal names", {"Ann", "Bob", "ann", "ANN", "Bob"}, false},
    {"names the walk does not keep in name order",
     {"Ann", "Ann (2)", "Bob", "Bob\t", "Cy ", "Cy", "Di !", "Di"},
     false},
};

TEST_F(ClockedInListTest, EveryPunchLeavesTheListTheWalkWouldBuild)
{
    for (const NameSet& set : nameSets) {
        SCOPED_TRACE(set.title);
        table.EmptyTable();
        // Odd indexes start clocked in at the hour given by their index. Index 3 gives time digits
        // 0300, shown as 3:00am. Passcodes are 1000 plus the index.
        for (qsizetype i = 0; i < set.names.size(); ++i)
            add(set.names[i], QString::number(1000 + i),
                i % 2 ? QStringLiteral("i0%10012142026").arg(i % 10) : QString());
        ClockedInList list;
        list.Rebuild(table);
        ASSERT_EQ(list.Lines(), walk());

        QDateTime when(QDate(2026, 12, 15), QTime(6, 0));
        unsigned seed = 7;
        int rebuilt = 0;
        for (int step = 0; step < 60; ++step) {
            // A fixed seed makes the same 60 punches each run. The bits above 16 choose the
            // employee. The bits above 8 add a gap of 1 to 97 minutes, so punch times keep rising.
            seed = seed * 1103515245u + 12345u;
            const auto employee = static_cast<qsizetype>((seed >> 16) % static_cast<unsigned>(set.names.size()));
            when = when.addSecs(60 * static_cast<int>(1 + (seed >> 8) % 97));
            const auto punch = kestrum::Punch(table, QString::number(1000 + employee), when);
            ASSERT_TRUE(punch.found);
            // A false result means the list could not place this change, so it is rebuilt from the
            // table. The count separates sets that never need a rebuild from those that do.
            if (!list.ApplyPunch(punch.name, punch.previousInOut, punch.line)) {
                ++rebuilt;
                list.Rebuild(table);
            }
            ASSERT_EQ(list.Lines(), walk()) << "after punching " << punch.name.toStdString() << " at step " << step;
        }
        if (set.allInPlace)
            EXPECT_EQ(rebuilt, 0);
        else
            EXPECT_GT(rebuilt, 0);
    }
}

TEST_F(ClockedInListTest, APunchMovesOneLine)
{
    add(QStringLiteral("apple"), QStringLiteral("1111"), QStringLiteral("i080012142026"));
    add(QStringLiteral("Banana"), QStringLiteral("2222"), QStringLiteral("i090512142026"));
    add(QStringLiteral("apricot"), QStringLiteral("3333"), QString());
    ClockedInList list;
    list.Rebuild(table);
    ASSERT_EQ(list.Lines(), (QStringList{"apple (8:00am)", "Banana (9:05am)"}));

    auto change = list.ApplyPunch(QStringLiteral("apricot"), QString(), QStringLiteral("i133012142026"));
    ASSERT_TRUE(change);
    // The value -1 means nothing on that side. Apricot gains a line at index 1 because, once
    // lower-cased, "apricot" falls between "apple" and "banana".
    EXPECT_EQ(change->removedAt, -1);
    EXPECT_EQ(change->insertedAt, 1);
    EXPECT_EQ(list.Lines(), (QStringList{"apple (8:00am)", "apricot (1:30pm)", "Banana (9:05am)"}));

    change = list.ApplyPunch(QStringLiteral("apple"), QStringLiteral("i080012142026"), QStringLiteral("o170012142026"));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->removedAt, 0);
    EXPECT_EQ(change->insertedAt, -1);
    EXPECT_EQ(list.Lines(), (QStringList{"apricot (1:30pm)", "Banana (9:05am)"}));

    // In again while InOut already said in (a card edited by hand): the line gets the new time.
    change =
        list.ApplyPunch(QStringLiteral("Banana"), QStringLiteral("i090512142026"), QStringLiteral("i100012142026"));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->removedAt, 1);
    EXPECT_EQ(change->insertedAt, 1);
    EXPECT_EQ(list.Lines(), (QStringList{"apricot (1:30pm)", "Banana (10:00am)"}));
}

TEST_F(ClockedInListTest, AListThatDoesNotHoldTheOldLineIsLeftForARebuild)
{
    add(QStringLiteral("apple"), QStringLiteral("1111"), QStringLiteral("i080012142026"));
    ClockedInList list;
    list.Rebuild(table);
    const QStringList before = list.Lines();
    // The line shown is 8:00am, not 7:00am; and "pear" is not listed at all.
    EXPECT_FALSE(
        list.ApplyPunch(QStringLiteral("apple"), QStringLiteral("i070012142026"), QStringLiteral("o170012142026")));
    EXPECT_FALSE(
        list.ApplyPunch(QStringLiteral("pear"), QStringLiteral("i070012142026"), QStringLiteral("o170012142026")));
    // Listed but InOut says out: the list lags behind the table.
    EXPECT_FALSE(
        list.ApplyPunch(QStringLiteral("apple"), QStringLiteral("o070012142026"), QStringLiteral("i170012142026")));
    // None of the refused punches touched the list.
    EXPECT_EQ(list.Lines(), before);
}

TEST_F(ClockedInListTest, DamagedAndOutRecordsAreNotListed)
{
    struct Case {
        const char* inOut;
        const char* line;
    } cases[] = {
        {"i000512142026", "Ann (12:05am)"},
        {"i120012142026", "Ann (12:00pm)"},
        {"o080012142026", ""},
        {"I080012142026", ""},
        {"", ""},
        {"ixx0012142026", ""},
        {"i0800", ""},
        {"i08001214202", ""},
    };
    // Time digits 0005 give 12:05am and 1200 give 12:00pm. An 'o', an upper-case 'I', an empty
    // value, non-digits and short values all give an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(ClockedInList::LineOf(QStringLiteral("Ann"), QLatin1String(c.inOut)), QLatin1String(c.line))
            << c.inOut;
}

} // namespace

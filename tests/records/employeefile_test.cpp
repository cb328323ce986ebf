/*
 * These tests cover the employee file, a CRLF text file. In the current format it holds sixteen
 * field lines followed by the card's punch lines; in the old format it holds only a name line
 * followed by punch lines. Save and Write produce it from the table's current record through
 * LinesOf, and Read and Parse load it into Contents or give an error that names the file.
 * MergeCards puts a file's punches into an existing card in time order, or refuses with one of
 * three messages and an empty card. The table and temporary installation come from the
 * EmployeesTest fixture.
 */
#include "employeesfixture.h"
#include "platform/error.h"
#include "platform/installer.h"
#include "records/employeefile.h"
#include "records/employeeimport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

using namespace kestrum;
using namespace kestrum::testing;
using kestrum::installer::EmployeeFields;

namespace {

// The full employee plus a last punch, a four-line card and a vacation line. fullEmployeeFile has
// no "v" line, so the file must leave VacSic out.
Fields withCard()
{
    Fields employee = fullEmployee;
    employee["InOut"] = "o170012152026";
    employee["Data"] = "i080012142026\r\no170012142026\r\ni080012152026\r\no170012152026\r\n";
    employee["VacSic"] = "v080012012026\r\n";
    return employee;
}

// Field order in the file: Name, Passcode, Address, City, State, Zip, Wage, Title, InOut, SSN,
// Department, Schedule, SchOn, Vacation, Sick, and then OWage last, apart from Wage. The Data
// lines follow.
const QByteArray fullEmployeeFile = "Ann Marie Lee\r\n1234\r\n12 Elm St\r\nSpringfield\r\nIL\r\n62701-1234\r\n12.50\r\n"
                                    "Cook\r\no170012152026\r\n123-45-6789\r\nKitchen\r\n"
                                    "M0000-1230TNNNN-NNNNW2200-0600H0800-1700F1305-2359SNNNN-NNNNU1200-1200\r\n"
                                    "ON\r\n1205\r\n4000\r\n18.75\r\n"
                                    "i080012142026\r\no170012142026\r\ni080012152026\r\no170012152026\r\n";

// Fails the test on any parse error, but returns empty Contents so the remaining checks still run.
employeefile::Contents parsed(const QByteArray& bytes)
{
    const employeefile::ReadResult result = employeefile::Parse(bytes, "x.ddx", EmployeeFields());
    EXPECT_EQ(result.error, QString());
    return result.contents.value_or(employeefile::Contents());
}

// Builds a current-format file with the sixteen field lines of an otherwise empty record: Wage
// "1.00", SSN "--", "OFF", both balances "000", OWage "1.50". The card bytes are appended as
// given, even when empty or cut.
QByteArray currentFile(const char* name, const char* passcode, const QByteArray& card)
{
    return QByteArray(name) + "\r\n" + passcode +
           "\r\n\r\n\r\n\r\n\r\n1.00\r\n\r\n\r\n--\r\n\r\n\r\nOFF\r\n000\r\n000\r\n" + "1.50\r\n" + card;
}

class EmployeeFile : public EmployeesTest {};

} // namespace

// The saved bytes must match exactly, and the same lines written to a buffer must give the same
// bytes.
TEST_F(EmployeeFile, SavesEveryFieldAndTheCardOwnerOnly)
{
    const qint64 id = add(withCard());
    ASSERT_TRUE(employees.GotoRecord(id));
    const QString path = temp("ann.ddx");
    employeefile::Save(path, employeefile::LinesOf(employees));
    EXPECT_EQ(readBytes(path), fullEmployeeFile);
    // Masking out the owner and user read/write bits leaves nothing, so group and others get no
    // access to the saved file.
    EXPECT_EQ(QFileInfo(path).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions());

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    employeefile::Write(buffer, employeefile::LinesOf(employees));
    EXPECT_EQ(buffer.data(), fullEmployeeFile);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // Writing to a device opened for reading only must throw FileError rather than fail silently.
    EXPECT_THROW(employeefile::Write(readOnly, employeefile::LinesOf(employees)), FileError);

    // An empty card is one empty line 16; empty fields keep their lines.
    ASSERT_TRUE(employees.GotoRecord(add("Bo  Ray", "2222")));
    // A record with only a name and passcode still gives sixteen field lines plus one empty card
    // line, 17 in all.
    EXPECT_EQ(employeefile::LinesOf(employees),
              (QStringList{"Bo  Ray", "2222", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}));
}

// Each bad file must give no contents and the message Cannot import "path": reason.
TEST_F(EmployeeFile, BadFilesAreRefusedNamingTheFile)
{
    const QByteArray card = "i080012142026\r\no170012142026\r\n";
    // Sixty-one 'a' characters in front of an empty name make line one too long, while the rest of
    // the file stays valid, so length is the only fault.
    QByteArray tooLongName = currentFile("", "1234", card);
    tooLongName.prepend(QByteArray(61, 'a'));
    struct Case {
        const char* why;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"nul bytes", QByteArray("Ann Lee\r\n1234\r\n\0\0\0\r\n", 20), "it is not a text file"},
        {"lone carriage return", "Ann Lee\rI\r\n", "it is not a text file"},
        {"escape", "Ann Lee\x1b\r\n", "it is not a text file"},
        {"empty", "", "the file is empty"},
        {"fields cut", "Ann Lee\r\n1234\r\n12 Elm St\r\n", "the file is cut short"},
        {"no line 16", currentFile("Ann Lee", "1234", ""), "the file is cut short"},
        {"card cut mid-line", currentFile("Ann Lee", "1234", "i080012142026\r\no1700121"), "the file is cut short"},
        {"old card cut mid-line", "Ann Lee\r\ni080012142026\r\no17", "the file is cut short"},
        {"name too long", tooLongName, "line 1 is too long for the Name field"},
        {"text in the card", currentFile("Ann Lee", "1234", card + "hello\r\n"), "line 19 is not a punch line"},
        {"short line mid-card", currentFile("Ann Lee", "1234", "o1700121\r\n" + card), "line 17 is not a punch line"},
        {"bad date", "Ann Lee\r\ni080013142026\r\n", "line 2 is not a punch line"},
        {"InOut not a punch line",
         "A\r\n1234\r\n\r\n\r\n\r\n\r\n\r\n\r\nin at eight\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
         "line 9 is not a punch line"},
    };
    // The same path is rewritten for each case, so every case reads its own bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = temp("bad file.ddx");
        writeBytes(path, c.bytes);
        const employeefile::ReadResult result = employeefile::Read(path, EmployeeFields());
        EXPECT_FALSE(result.contents.has_value());
        EXPECT_EQ(result.error, QStringLiteral("Cannot import \"%1\": %2.").arg(path, QLatin1String(c.reason)));
    }

    // The file is MaxBytes of 'x' plus the name line. It is refused as too long, not for its
    // second line, which is not a punch line.
    const QString big = temp("big.ddx");
    writeBytes(big, "Ann Lee\r\n" + QByteArray(employeefile::MaxBytes, 'x'));
    EXPECT_EQ(employeefile::Read(big, EmployeeFields()).error,
              QStringLiteral("Cannot import \"%1\": the file is too long.").arg(big));
    // The system's reason follows the opening parenthesis, so only the start of the message is
    // compared.
    const QString missing = temp("missing.ddx");
    EXPECT_TRUE(employeefile::Read(missing, EmployeeFields())
                    .error.startsWith(QStringLiteral("Cannot import \"%1\": the file cannot be read (").arg(missing)));
}

// The full file reads as the current format, with OWage on the sixteenth line and four punch lines
// after it.
TEST_F(EmployeeFile, FormatIsToldByTheLengthOfLineOne)
{
    const employeefile::Contents current = parsed(fullEmployeeFile);
    EXPECT_EQ(current.format, employeefile::Format::Current);
    EXPECT_EQ(current.Field("OWage"), "18.75");
    EXPECT_EQ(current.Card().size(), 4);

    // Card keeps the empty line. MergeCard here gives just the first two lines and leaves out the
    // empty line and the punch after it.
    const employeefile::Contents old = parsed("Ann Lee\r\ni080012142026\r\no170012142026\r\n\r\ni080012152026\r\n");
    EXPECT_EQ(old.format, employeefile::Format::Old);
    EXPECT_EQ(old.Card(), (QStringList{"i080012142026", "o170012142026", "", "i080012152026"}));
    EXPECT_EQ(old.MergeCard(), (QStringList{"i080012142026", "o170012142026"}));
    // A lone name line with no line end is still a valid old-format file with an empty card.
    EXPECT_EQ(parsed("Ann Lee").format, employeefile::Format::Old);
    EXPECT_EQ(parsed("Ann Lee").Card(), QStringList());
    // A file from an older installation that is not UTF-8 is read as Windows-1252.
    EXPECT_EQ(parsed("Ren\xe9 Roy\r\n").Name(), QStringLiteral("René Roy"));
}

// PunchKey drops the kind letter and reorders "i080012142026" (time 0800, month 12, day 14, year
// 2026) as "202612140800", so comparing keys as strings orders punches by moment. Shorter lines
// keep only what they have.
TEST(EmployeeFileMerge, PunchKeyOrdersByDateThenTime)
{
    EXPECT_EQ(employeefile::PunchKey("i080012142026"), "202612140800");
    EXPECT_EQ(employeefile::PunchKey("i0800"), "0800");
    EXPECT_EQ(employeefile::PunchKey(""), "");
}

TEST(EmployeeFileMerge, MergesInTimeOrderOrRefuses)
{
    // The existing card holds two shifts, 08:00–12:00 on the 14th and 08:00–17:00 on the 16th.
    const QStringList card{"i080012142026", "o120012142026", "i080012162026", "o170012162026"};
    struct Case {
        const char* why;
        QStringList fileCard;
        QStringList merged;
        QString error;
    } cases[] = {
        {"later lines are appended in file order",
         {"i080012172026", "o170012172026", "i080012182026", "o170012182026"},
         card + QStringList{"i080012172026", "o170012172026", "i080012182026", "o170012182026"},
         {}},
        {"lines between punches are inserted in time order",
         {"i130012142026", "o170012142026", "i080012012026", "o170012012026"},
         {"i080012012026", "o170012012026", "i080012142026", "o120012142026", "i130012142026", "o170012142026",
          "i080012162026", "o170012162026"},
         {}},
        {"a year sorts before month and day",
         {"i080001012027", "o090001012027"},
         card + QStringList{"i080001012027", "o090001012027"},
         {}},
        {"nothing to merge", {}, card, {}},
        {"still clocked in", {"i080012172026", "o170012172026", "i080012182026"}, {}, employeefile::Error1001},
        {"more outs than ins", {"o080012172026", "o170012172026"}, {}, employeefile::Error1001},
        {"same moment as a punch, other kind", {"o080012142026", "i070012142026"}, {}, employeefile::Error1002},
        {"two file lines at one moment", {"i080012172026", "o080012172026"}, {}, employeefile::Error1002},
        {"would not alternate", {"i130012162026", "o140012162026"}, {}, employeefile::NotAlternatingMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Any refusal leaves the result card empty. Error1001: the file's punches leave an in
        // unmatched or have more outs than ins. Error1002: two punches fall on the same minute.
        // NotAlternatingMessage: a file shift falls inside an existing one, which would give in,
        // in, out, out.
        const employeefile::MergeResult result = employeefile::MergeCards(card, c.fileCard);
        EXPECT_EQ(result.card, c.merged);
        EXPECT_EQ(result.error, c.error);
    }
    // Merging into an empty card gives the file's card as it is.
    EXPECT_EQ(employeefile::MergeCards({}, {"i080012172026", "o170012172026"}).card,
              (QStringList{"i080012172026", "o170012172026"}));
}

/*
 * These tests import employee files into the table, either as a new employee with ImportAsNew or
 * into an existing record with MergeInto. Passcode questions and messages go through the scripted
 * prompter, which records each one and returns the answers queued with textNext. They check which
 * fields are taken from the file, how an old-format file gets a passcode from its file name, and
 * that answered passcodes must be four free digits. Comparing dump() before and after shows that a
 * refused or cancelled import changes no record.
 */
#include "employeesfixture.h"
#include "platform/installer.h"
#include "records/employeefile.h"
#include "records/employeeimport.h"
#include "records/employeetable.h"

#include <QDir>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// These are the exact messages the import shows for passcode answers, compared with
// prompter.messages().
const QString taken = QStringLiteral("This pass code is already taken, please pick another.");
const QString notFour = QStringLiteral("Passcode must be 4 digits.");
const QString notNumeric = QStringLiteral("Passcode must be a numeric value.");

// Adds helpers that load a file the way the import form does and list only the questions asked for
// typed input.
class EmployeeImport : public EmployeesTest {
protected:
    // Writes the file and reads it back as the import form does.
    employeefile::Contents load(const QString& path, const QByteArray& bytes)
    {
        // Paths such as "disk.v2/backup.2026/1234.ddx" need their folders made before writeBytes
        // can open the file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeBytes(path, bytes);
        // The file is read with the table's own field definitions, so field length limits match
        // the table.
        const employeefile::ReadResult result = employeefile::Read(path, employees.Fields());
        EXPECT_EQ(result.error, QString());
        return result.contents.value_or(employeefile::Contents());
    }
    // Keeps only text-input questions, each as "caption|text", leaving out plain messages and
    // other prompter records.
    QStringList inputPrompts() const
    {
        QStringList prompts;
        for (const auto& r : prompter.records()) {
            if (r.kind == ScriptedPrompter::Kind::Input)
                prompts << r.caption + u'|' + r.text;
        }
        return prompts;
    }
};

// This differs from the file-format test's employee: the ZIP has no +4 and the schedule is a usual
// week.
const QByteArray annFile = "Ann Marie Lee\r\n1234\r\n12 Elm St\r\nSpringfield\r\nIL\r\n62701\r\n12.50\r\nCook\r\n"
                           "o170012152026\r\n123-45-6789\r\nKitchen\r\n"
                           "M0800-1700TNNNN-NNNNW2200-0600H0800-1700F0800-1700SNNNN-NNNNUNNNN-NNNN\r\nON\r\n1205\r\n"
                           "4000\r\n18.75\r\ni080012142026\r\no170012142026\r\ni080012152026\r\no170012152026\r\n";

// Ann's file with another passcode and card.
QByteArray annWith(const char* passcode, const QByteArray& card)
{
    // The first "i0800" is the card's first punch, since no field line contains it. Matching the
    // passcode with its line ends on both sides replaces the whole second line only.
    QByteArray bytes = annFile.left(annFile.indexOf("i0800"));
    return bytes.replace("\r\n1234\r\n", "\r\n" + QByteArray(passcode) + "\r\n") + card;
}

} // namespace

// A current file with a free passcode asks nothing. The record's lines equal the file's, each card
// line ends with CRLF, and VacSic stays empty because the file carries none.
TEST_F(EmployeeImport, CurrentFormatBecomesANewEmployee)
{
    const employeefile::Contents file = load(temp("ann.ddx"), annFile);
    ASSERT_TRUE(employeeimport::ImportAsNew(employees, file, temp("ann.ddx"), prompter));
    EXPECT_EQ(prompter.records().size(), 0);
    ASSERT_EQ(employees.RecordCount(), 1);
    employees.First();
    EXPECT_EQ(employeefile::LinesOf(employees), file.lines);
    EXPECT_EQ(employees.FieldByName("Data"), "i080012142026\r\no170012142026\r\ni080012152026\r\no170012152026\r\n");
    EXPECT_EQ(employees.FieldByName("VacSic"), "");
}

// The name "1234.ddx" ends in four digits, so the passcode comes from it without a question. The
// other fields get defaults: wages "0.00" and balances "000".
TEST_F(EmployeeImport, OldFormatTakesThePasscodeFromTheFileName)
{
    const QByteArray old = "Bo Ray\r\ni080012142026\r\no170012142026\r\n";
    const QString path = temp("disk.v2/backup.2026/1234.ddx");
    ASSERT_TRUE(employeeimport::ImportAsNew(employees, load(path, old), path, prompter));
    EXPECT_EQ(prompter.records().size(), 0) << "no question for a name ending in four digits";
    employees.First();
    const QStringList expected{
        "Bo Ray",        "1234",         "", "", "", "", "0.00", "", "", "", "", "", "", "000", "000", "0.00",
        "i080012142026", "o170012142026"};
    EXPECT_EQ(employeefile::LinesOf(employees), expected);

    // The name's last four characters before the extension; dots elsewhere play no part.
    EXPECT_EQ(employeeimport::PasscodeFromFileName("/a.b/staff.4321.ddx"), "4321");
    EXPECT_EQ(employeeimport::PasscodeFromFileName("/a.1234/smith.ddx"), "");
    // Here the last four characters are not all digits, so no passcode comes from the name and the
    // import asks for one, as "smith.ddx" does below.
    EXPECT_EQ(employeeimport::PasscodeFromFileName("/a/12a4.ddx"), "");
}

// Answers are used in order. "12" and "12345" have the wrong length, "12a4" is not numeric, and
// "1234" is Ann's; "5678" is accepted. That gives four messages for five questions.
TEST_F(EmployeeImport, AskedPasscodeMustBeFourFreeDigits)
{
    add("Ann Lee", "1234");
    const QString path = temp("smith.ddx");
    const employeefile::Contents file = load(path, "Jo Smith\r\ni080012142026\r\no170012142026\r\n");
    for (const char* answer : {"12", "12345", "12a4", "1234", "5678"})
        prompter.textNext(QLatin1String(answer));
    ASSERT_TRUE(employeeimport::ImportAsNew(employees, file, path, prompter));
    EXPECT_EQ(prompter.messages(), (QStringList{notFour, notFour, notNumeric, taken}));
    EXPECT_EQ(inputPrompts().size(), 5);
    EXPECT_EQ(inputPrompts().first(), "Passcode|Enter a 4-digit numeric passcode for this employee");
    EXPECT_EQ(dump().size(), 2);
    // Exactly one record holds the accepted passcode, so the new employee did not take a passcode
    // already in use.
    EXPECT_EQ(PasscodeHolders(employees, "5678"), 1);
}

// A taken passcode shows the taken message before the question. A malformed one is asked for
// without a message.
TEST_F(EmployeeImport, ATakenOrMalformedPasscodeInTheFileIsAskedFor)
{
    add("Ann Lee", "1234");
    struct Case {
        const char* passcode;
        const char* answer;
        QStringList messages;
    } cases[] = {{"1234", "4321", {taken}}, {"12a4", "8765", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passcode);
        // Clearing the prompter makes each case count only its own messages and questions. Records
        // from earlier cases stay in the table.
        prompter.clear();
        prompter.textNext(QLatin1String(c.answer));
        const employeefile::Contents file = load(temp("ann.ddx"), annWith(c.passcode, "i080012142026\r\n"));
        ASSERT_TRUE(employeeimport::ImportAsNew(employees, file, temp("ann.ddx"), prompter));
        EXPECT_EQ(prompter.messages(), c.messages);
        EXPECT_EQ(inputPrompts().size(), 1);
        EXPECT_EQ(employees.FieldByName("Passcode"), QLatin1String(c.answer));
        EXPECT_EQ(employees.FieldByName("Name"), "Ann Marie Lee");
    }
}

// The file's "1234" is taken, "12" is too short, and the next answer is a cancel. ImportAsNew
// returns false and every record stays as it was.
TEST_F(EmployeeImport, CancellingThePasscodeQuestionAddsNothing)
{
    add("Ann Lee", "1234");
    const QStringList before = dump();
    prompter.textNext("12");
    prompter.textNext(std::nullopt);
    EXPECT_FALSE(employeeimport::ImportAsNew(employees, load(temp("ann.ddx"), annFile), temp("ann.ddx"), prompter));
    EXPECT_EQ(prompter.messages(), (QStringList{taken, notFour}));
    EXPECT_EQ(dump(), before);
}

// Merging keeps the record's Name and VacSic and takes the other fields from the file. The file's
// punches on the 14th and 15th come after the existing 1st in Data. The file's passcode equals
// this employee's own, so nothing is asked.
TEST_F(EmployeeImport, MergeKeepsNameAndVacSicAndTakesTheFilesFields)
{
    const qint64 ann = add({{"Name", "Ann Lee"},
                            {"Passcode", "1234"},
                            {"Wage", "9.00"},
                            {"InOut", "o120012012026"},
                            {"Data", "i080012012026\r\no120012012026\r\n"},
                            {"VacSic", "s040011302026\r\n"}});
    add("Bo Ray", "5555");
    ASSERT_TRUE(employeeimport::MergeInto(employees, ann, load(temp("ann.ddx"), annFile), prompter));
    EXPECT_EQ(prompter.records().size(), 0) << "the employee's own passcode is no conflict";
    const QStringList lines = employeefile::LinesOf(employees);
    EXPECT_EQ(lines.mid(0, 16), QStringList({"Ann Lee", "1234", "12 Elm St", "Springfield", "IL", "62701", "12.50",
                                             "Cook", "o170012152026", "123-45-6789", "Kitchen",
                                             "M0800-1700TNNNN-NNNNW2200-0600H0800-1700F0800-1700SNNNN-NNNNUNNNN-NNNN",
                                             "ON", "1205", "4000", "18.75"}));
    EXPECT_EQ(field(ann, "Data"), "i080012012026\r\no120012012026\r\ni080012142026\r\no170012142026\r\n"
                                  "i080012152026\r\no170012152026\r\n");
    EXPECT_EQ(field(ann, "VacSic"), "s040011302026\r\n");

    // An old-format file changes the card only; a passcode held by another employee is asked for.
    const QString old = temp("5555.ddx");
    // The file is named "5555.ddx", Bo's passcode, yet the merge keeps "1234", so merging does not
    // take a passcode from an old file's name.
    ASSERT_TRUE(
        employeeimport::MergeInto(employees, ann, load(old, "Ann\r\ni080012202026\r\no090012202026\r\n"), prompter));
    EXPECT_EQ(field(ann, "Passcode"), "1234");
    // The punches on the 20th are appended after the last existing punch on the 15th.
    EXPECT_TRUE(field(ann, "Data").endsWith("o170012152026\r\ni080012202026\r\no090012202026\r\n"));

    // A current file carrying Bo's passcode gets the taken message, then the queued answer "7777".
    prompter.textNext("7777");
    const QByteArray bobsPasscode = annWith("5555", "i080012212026\r\no170012212026\r\n");
    ASSERT_TRUE(employeeimport::MergeInto(employees, ann, load(temp("ann2.ddx"), bobsPasscode), prompter));
    EXPECT_EQ(prompter.messages(), QStringList{taken});
    EXPECT_EQ(field(ann, "Passcode"), "7777");
}

// Each refused file shows exactly its one error message, and dump shows every record unchanged. A
// lone in on the 15th leaves an unmatched in; an in at 08:00 on the 14th repeats an existing
// punch; 09:00–10:00 on the 14th falls inside the 08:00–17:00 shift.
TEST_F(EmployeeImport, RefusedMergeChangesNothing)
{
    const qint64 ann = add("Ann Lee", "1234", "i080012142026\r\no170012142026\r\n");
    add("Bo Ray", "5555");
    const QStringList before = dump();
    struct Case {
        QByteArray file;
        QString message;
    } cases[] = {
        {"Ann\r\ni080012152026\r\n", employeefile::Error1001},
        {"Ann\r\ni080012142026\r\no170012152026\r\n", employeefile::Error1002},
        {"Ann\r\ni090012142026\r\no100012142026\r\n", employeefile::NotAlternatingMessage},
    };
    for (const Case& c : cases) {
        prompter.clear();
        EXPECT_FALSE(employeeimport::MergeInto(employees, ann, load(temp("ann.ddx"), c.file), prompter));
        EXPECT_EQ(prompter.messages(), QStringList{c.message});
        EXPECT_EQ(dump(), before);
    }
    // A cancelled passcode question stops a merge that would have passed.
    prompter.clear();
    // The card on the 21st alone would merge. Only the passcode question, asked after the taken
    // message, stops it.
    const QByteArray bobsPasscode = annWith("5555", "i080012212026\r\no170012212026\r\n");
    EXPECT_FALSE(employeeimport::MergeInto(employees, ann, load(temp("bo.ddx"), bobsPasscode), prompter));
    EXPECT_EQ(prompter.messages(), QStringList{taken});
    EXPECT_EQ(dump(), before);
}

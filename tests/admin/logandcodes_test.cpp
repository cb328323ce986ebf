/*
 * Tests for the passcode report and the activity log viewer, on a Desk that SetUp starts.
 * addEmployee appends a record to form.employees and posts it. The report goes to pCodes.txt in
 * the employees directory, the log is admin.txt and its copy is adminTemp.txt. The prompter
 * scripts the questions and passwords, shell.calls records anything opened outside the program,
 * and modal.pending() shows that no modal handler was left waiting.
 */
#include "admin/activitylogviewer.h"
#include "admin/passcodereport.h"
#include "deskfixture.h"

#include "platform/clipboard.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// With no employees, the report is exactly this heading.
const QByteArray heading = "Employee Passcode List\r\n==========================================\r\n\r\n";

class LogAndCodes : public Desk {
protected:
    void SetUp() override { start(); }

    // Each call appends a record, sets its two fields and posts it, so the records are read in
    // this order.
    void addEmployee(const QString& passcode, const QString& name)
    {
        form.employees.Append();
        form.employees.SetFieldByName(QStringLiteral("Passcode"), passcode);
        form.employees.SetFieldByName(QStringLiteral("Name"), name);
        form.employees.Post();
    }
    QString codesPath() const { return install.employeesDir() + QStringLiteral("/pCodes.txt"); }
    QString logPath() const { return install.path(QStringLiteral("admin.txt")); }
    QString copyPath() const { return install.path(QStringLiteral("adminTemp.txt")); }
};

TEST_F(LogAndCodes, ThePasscodeReportListsEmployeesByLowerCasedName)
{
    EXPECT_EQ(textfile::joinLines(PasscodeReportLines(form.employees)), heading) << "no employees";

    addEmployee(QStringLiteral("1111"), QStringLiteral("bob Smith"));
    addEmployee(QStringLiteral("2222"), QStringLiteral("Alice Jones"));
    addEmployee(QStringLiteral("3333"), QStringLiteral("zed"));
    addEmployee(QStringLiteral("4444"), QStringLiteral("alice jones"));
    addEmployee(QStringLiteral("5555"), QString());
    addEmployee(QStringLiteral("6666"), QStringLiteral(" Space"));
    addEmployee(QStringLiteral("7777"), QStringLiteral("9 Lives"));
    addEmployee(QStringLiteral("8888"), QStringLiteral("Bo"));
    // Moving to 3333 first lets the test show that writing the report leaves the current record
    // where it was.
    form.employees.Locate(QStringLiteral("Passcode"), QStringLiteral("3333"));

    answerPrompt(password);
    trigger("passcodeReportAction");
    // The sort compares lower-cased names: "" comes before " space", then "9 lives", then "alice
    // jones". "bo" comes before "bob smith" because it is a prefix of it.
    EXPECT_EQ(fileBytes(codesPath()), heading + "5555\t= \r\n"
                                                "6666\t=  Space\r\n"
                                                "7777\t= 9 Lives\r\n"
                                                "4444\t= alice jones\r\n" // read later, placed first
                                                "2222\t= Alice Jones\r\n"
                                                "8888\t= Bo\r\n"
                                                "1111\t= bob Smith\r\n"
                                                "3333\t= zed\r\n");
    // The file is made readable by its owner only and is then opened once through the shell.
    EXPECT_TRUE(ownerOnly(codesPath()));
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].target, codesPath());
    EXPECT_EQ(form.employees.FieldByName(QStringLiteral("Passcode")), QStringLiteral("3333")) << "the record stays";
}

TEST_F(LogAndCodes, ThePasscodeReportIsWrittenOnlyPastThePassword)
{
    // The report asks for the password even with ProtectReports "0". A cancel and a wrong password
    // both leave the older file as it was.
    form.ProtectReports = QStringLiteral("0");
    putBytes(codesPath(), "older\r\n");
    answerPrompt(std::nullopt);
    trigger("passcodeReportAction");
    answerPrompt(QStringLiteral("wrong1"));
    trigger("passcodeReportAction");
    EXPECT_EQ(fileBytes(codesPath()), QByteArray("older\r\n"));
    EXPECT_EQ(prompter.messages(), QStringList{gatemessages::Incorrect});
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(modal.pending(), 0);
}

// The log is shown in the program's own window: nothing outside Kestrum starts, with or without the lock.
TEST_F(LogAndCodes, TheLogIsShownInItsOwnWindowAndClearedOnlyPastThePassword)
{
    const QByteArray lines = fileBytes(logPath());
    ASSERT_TRUE(lines.startsWith("Kestrum opened at: "));
    // The window is expected to show the log trimmed and with LF line ends.
    const QString text = QString::fromUtf8(lines).trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    const struct {
        const char* name;
        Prompter::Answer answer;
        std::optional<QString> password; // the prompt comes only after Yes
        bool cleared;
    } cases[] = {
        {"No", Prompter::Answer::No, std::nullopt, false},
        {"Yes, cancelled", Prompter::Answer::Yes, std::nullopt, false},
        {"Yes, wrong password", Prompter::Answer::Yes, QStringLiteral("nope1"), false},
        {"Yes", Prompter::Answer::Yes, password, true},
    };
    // Every case runs with and without the desktop lock, to show the lock changes nothing here.
    for (const bool locked : {false, true}) {
        form.DesktopLocked = locked;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(locked ? "locked" : "not locked");
            // The log is restored and the copy removed each round, so a clear or copy from the
            // round before cannot carry over.
            putBytes(logPath(), lines);
            QFile::remove(copyPath());
            prompter.clear();
            prompter.answerNext(c.answer);
            if (c.answer == Prompter::Answer::Yes)
                answerPrompt(c.password);
            trigger("activityLogAction");
            EXPECT_EQ(modal.pending(), 0);
            ASSERT_FALSE(prompter.records().isEmpty());
            const auto& question = prompter.records().first();
            EXPECT_EQ(question.caption, QStringLiteral("Clear Log?"));
            EXPECT_EQ(
                question.text,
                QStringLiteral("Would you like to automatically clear the system activity log after viewing it?"));
            EXPECT_EQ(question.buttons, Prompter::Buttons::YesNo);
            EXPECT_EQ(question.defaultButton, Prompter::Answer::No);
            EXPECT_EQ(question.icon, Prompter::Icon::None);
            // The copy is made in every case, even after No or a failed password, and clearing
            // touches only admin.txt.
            EXPECT_EQ(fileBytes(copyPath()), lines);
            EXPECT_EQ(fileBytes(logPath()), c.cleared ? QByteArray() : lines);
            EXPECT_TRUE(shell.calls.isEmpty());

            const QList<ActivityLogWindow*> windows = form.findChildren<ActivityLogWindow*>();
            // Across all eight rounds there is only one window, shown again each time.
            ASSERT_EQ(windows.size(), 1) << "one window, shown again";
            ActivityLogWindow& window = *windows.first();
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(window.isModal()) << "the clock goes on";
            EXPECT_EQ(window.windowTitle(), QStringLiteral("System Activity Log"));
            EXPECT_TRUE(window.logText->isReadOnly());
            // The window shows the log as it was before any clearing.
            EXPECT_EQ(window.logText->toPlainText(), text) << "the log as it was before it was cleared";
            window.copyButton->click();
            EXPECT_EQ(Clipboard::Text(), text);
            window.closeButton->click();
            EXPECT_FALSE(window.isVisible());
        }
    }
}

TEST_F(LogAndCodes, AMissingLogShowsItsErrorAndOpensNothing)
{
    QFile::remove(logPath());
    prompter.answerNext(Prompter::Answer::No);
    trigger("activityLogAction");
    // Answering No is followed by one error message about the missing log. No copy is made and no
    // window is created.
    EXPECT_EQ(prompter.messages().size(), 2) << "the question, then the error";
    EXPECT_FALSE(QFile::exists(copyPath()));
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(form.findChild<ActivityLogWindow*>(), nullptr);
}

} // namespace

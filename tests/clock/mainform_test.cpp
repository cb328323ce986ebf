/*
 * Tests the main ClockWindow's start-up, which runs once on first show. It steps through
 * splash-screen status lines with timed pauses, opens the employee table and starts the server
 * listener, and logs an opened line to admin.txt. Closing reverses all of this unless a lock
 * refuses it. The fixture sets options in opt32.dll, fixes the clock, records pauses through
 * SetStartupPause, and collects prompter messages. Other cases cover a port conflict, a second
 * running copy and a bad option value.
 */
#include "clock/mainform.h"
#include "clock/splashform.h"
#include "clock/statusdot.h"
#include "filesnapshot.h"
#include "listenport.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "platform/textfile.h"
#include "qtprint.h"
#include "tempinstallation.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStyle>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::testing::fileBytes;
using kestrum::testing::putBytes;
using kestrum::testing::TempInstallation;

namespace {

class MainForm : public ::testing::Test {
protected:
    MainForm()
    {
        setOpt32Line(2, QStringLiteral("SCRAMBLED"));
        setOpt32Line(11, QString::number(kestrum::testing::PortToTry()));
        splashForm = new SplashForm;
        splashForm->show();
        // The pause hook records each pause length along with the splash text showing at that
        // moment.
        form.SetStartupPause([this](int ms) {
            pauses << ms;
            if (splashForm)
                statusLines << splashForm->statusLabel->text();
        });
    }
    ~MainForm() override
    {
        // The splash is deleted here only when the start-up did not free it, as in the tests that
        // end early.
        delete splashForm;
        splashForm = nullptr;
    }

    void setOpt32Line(int index, const QString& value)
    {
        // The file must already have the line at that index.
        QStringList lines = *textfile::readLines(install.path(QStringLiteral("opt32.dll")));
        lines[index] = value;
        textfile::writeLines(install.path(QStringLiteral("opt32.dll")), lines);
    }
    // fileBytes answers "<missing>" when no log was ever written.
    QByteArray log() const { return fileBytes(install.path(QStringLiteral("admin.txt"))); }

    TempInstallation install;
    ManualClock clock{QDateTime(QDate(2005, 3, 7), QTime(17, 4, 9))};
    ScriptedPrompter prompter;
    QList<int> pauses;
    QStringList statusLines;
    ClockWindow form;
};

TEST_F(MainForm, ShowingItStartsTheClockAndClosingItShutsDown)
{
    form.show();
    ASSERT_TRUE(form.StartupDone());
    EXPECT_EQ(prompter.messages(), QStringList());
    // Seven pauses, each paired with the status text on the splash at that moment.
    EXPECT_EQ(pauses, (QList<int>{200, 200, 150, 150, 300, 300, 1300}));
    EXPECT_EQ(statusLines, (QStringList{"Loading time module...", "Loading directory structure...",
                                        "Loading user options", "Setting system logs...", "Loading system database...",
                                        "Restructuring link files...", "Loading final variables..."}));
    EXPECT_EQ(splashForm, nullptr) << "the splash is freed at the end";
    EXPECT_EQ(form.clockCaption->text(), QStringLiteral("05:04pm"));
    EXPECT_EQ(form.passcodeEdit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form.passcodeEdit->maxLength(), 4);
    EXPECT_TRUE(form.setupNetworkAction->isEnabled());
    EXPECT_TRUE(form.serverListener->isListening());
    EXPECT_TRUE(form.serverStatusDot->isVisible());
    EXPECT_EQ(form.serverStatusDot->BrushColor(), QColor(0, 255, 0));
    EXPECT_TRUE(form.employees.Active());
    EXPECT_EQ(log(), QByteArray("Kestrum opened at: 17:04:09 on 03/07/2005\r\n"));

    // Closing logs the clock's time at that moment, then stops the table, the listener and the
    // dot.
    clock.setNow(QDateTime(QDate(2005, 3, 7), QTime(23, 59, 59)));
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.employees.Active());
    EXPECT_FALSE(form.serverListener->isListening());
    EXPECT_TRUE(form.serverStatusDot->isHidden());
    EXPECT_EQ(log(), QByteArray("Kestrum opened at: 17:04:09 on 03/07/2005\r\n"
                                "Kestrum closed at: 23:59:59 on 03/07/2005\r\n"));
}

TEST_F(MainForm, TheStartUpRunsOnceEvenWhenTheWindowIsShownAgain)
{
    form.show();
    form.showMinimized();
    form.hide();
    form.show();
    form.showNormal();
    // Showing, minimising, hiding and restoring again still give one opened line and seven pauses.
    EXPECT_EQ(log(), QByteArray("Kestrum opened at: 17:04:09 on 03/07/2005\r\n"));
    EXPECT_EQ(pauses.size(), 7);
}

TEST_F(MainForm, ObjectNamesAreTheComponentNames)
{
    for (const char* name : {"clockCaption", "passcodeEdit", "enterKey", "clockedInView", "serverStatusDot",
                             "serverListener", "changePortAction", "setupNetworkAction"})
        EXPECT_NE(form.findChild<QObject*>(QLatin1String(name)), nullptr) << name;
    EXPECT_FALSE(form.setupNetworkAction->isEnabled()) << "until the start-up enables it";
}

TEST_F(MainForm, APortInUseGivesTheRedDotAndTheStartGoesOn)
{
    // A listener already on the configured port forces the conflict.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    setOpt32Line(11, QString::number(other.serverPort()));

    form.show();
    EXPECT_TRUE(form.StartupDone());
    // The message names the port and the dot turns red, yet the start-up completes and frees the
    // splash.
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Kestrum has experienced a conflict on port %1.\n"
                                                              "Please try changing ports under EDIT.")
                                                   .arg(other.serverPort())});
    EXPECT_EQ(form.serverStatusDot->BrushColor(), QColor(255, 0, 0));
    EXPECT_TRUE(form.serverStatusDot->isVisible());
    EXPECT_EQ(splashForm, nullptr);
}

TEST_F(MainForm, HiddenPasscodesShowStars)
{
    putBytes(install.path(QStringLiteral("opt64.dll")), "hdpscd=1\r\n");
    form.show();
    EXPECT_EQ(form.passcodeEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.passcodeEdit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, form.passcodeEdit),
              '*');
}

TEST_F(MainForm, TheLocksRefuseTheClose)
{
    const QString locked =
        QStringLiteral("Kestrum is locked, an administrator must unlock\nKestrum before you can close it.");
    putBytes(install.path(QStringLiteral("opt64.dll")), "lckexit=1\r\n");
    form.show();
    ASSERT_TRUE(form.StartupDone());

    // The refused close keeps the table open and logs no closed line.
    EXPECT_FALSE(form.close());
    EXPECT_EQ(prompter.messages(), QStringList{locked});
    EXPECT_TRUE(form.employees.Active());
    EXPECT_EQ(log(), QByteArray("Kestrum opened at: 17:04:09 on 03/07/2005\r\n"));

    prompter.clear();
    // Both locks together still give a single message.
    form.DesktopLocked = true;
    EXPECT_FALSE(form.close());
    EXPECT_EQ(prompter.messages(), QStringList{locked}) << "both locks: one message";

    form.DesktopLocked = false;
    form.LockExit = QStringLiteral("0");
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.employees.Active());
}

TEST_F(MainForm, ASecondCopyEndsAtItsMessage)
{
    QProcess other;
    // A helper process takes the Kestrum instance lock and reports "locked" before the window is
    // shown.
    other.start(kestrum::testing::helperPath(), {QStringLiteral("lock"), QStringLiteral("Kestrum")});
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("locked"));

    form.show();
    // The start-up stops at the message. The splash stays visible, the table is never opened, and
    // closing writes no log.
    EXPECT_TRUE(form.StartupEnded());
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Kestrum is already running!")});
    EXPECT_NE(splashForm, nullptr);
    EXPECT_TRUE(splashForm->isVisible()) << "the splash stays behind this message";
    EXPECT_FALSE(form.employees.Active());
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(QFile::exists(install.path(QStringLiteral("admin.txt")))) << "no closed line either";

    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(10000));
}

TEST_F(MainForm, AnUnexpectedErrorEndsTheProgramWithoutHalfAStart)
{
    // A non-integer option value raises an error partway through start-up.
    putBytes(install.path(QStringLiteral("opt64.dll")), "dysleft=x\r\n");
    form.show();
    EXPECT_TRUE(form.StartupEnded());
    // The error text is shown, the splash is hidden, the listener never starts, and nothing is
    // logged.
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("'x' is not a valid integer value.")});
    EXPECT_TRUE(splashForm->isHidden());
    EXPECT_FALSE(form.serverListener->isListening());
    EXPECT_TRUE(form.close());
    EXPECT_EQ(log(), QByteArray("<missing>"));
}

} // namespace

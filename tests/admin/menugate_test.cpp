/*
 * Checks the main window's menus and image areas from the administrator's side. A table of menu
 * items records, for each item, whether it is guarded by the administrator password and which
 * modal form it opens. run() triggers one item with a scripted answer and collects the opened
 * form's name and the prompter's messages. Further tests cover the report and archive members that
 * are set before a form shows, the desktop lock that gates outside programs, the order of menu
 * captions, where the image areas drop their menus, the clock caption's double-click, and the exit
 * lock.
 */
#include "admin/aboutbox.h"
#include "admin/menus.h"
#include "admin/siteaddresses.h"
#include "deskfixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// Never opens without a prompt, WhenProtected prompts only while the item's flag is exactly "1",
// and Always prompts whatever the flags hold; the test loop below computes this rule as asks.
enum class Gate { Never, WhenProtected, Always };

struct MenuCase {
    const char* item;
    Gate gate;
    // A member pointer, so that one loop can write any item's flag through form.*flag; a null
    // pointer also makes that loop run only once for the item.
    QString MainFormState::*flag; // the protect flag, for WhenProtected
    QString opens;                // the object name of the form it opens, or nothing
    // What run() must return when the item gets through: the opened form's name, or an empty list
    // for items that open no modal form.
    QStringList shows() const { return opens.isEmpty() ? QStringList() : QStringList{opens}; }
};

// The message expected from the gate after every wrong answer.
const QString incorrect = QStringLiteral("Incorrect Password!");

// Tests also reach rows by position, so the order matters: menuCases[10] is the detailed payroll
// report.
const MenuCase menuCases[] = {
    {"importAction", Gate::WhenProtected, &MainFormState::ProtectImport, QStringLiteral("importEmployeeForm")},
    {"saveEmployeeAction", Gate::Always, nullptr, QStringLiteral("saveEmployeeForm")},
    {"backupAction", Gate::Always, nullptr, QStringLiteral("backupForm")},
    {"restoreAction", Gate::Always, nullptr, QStringLiteral("backupForm")},
    {"addEmployeeAction", Gate::WhenProtected, &MainFormState::ProtectAddEmployee, QStringLiteral("employeeForm")},
    {"editEmployeeAction", Gate::WhenProtected, &MainFormState::ProtectEditEmployee, QStringLiteral("employeeForm")},
    {"removeEmployeeAction", Gate::WhenProtected, &MainFormState::ProtectRemoveEmployee,
     QStringLiteral("removeEmployeeForm")},
    {"entryMethodAction", Gate::Always, nullptr, QStringLiteral("entryMethodForm")},
    {"adminOptionsAction", Gate::Always, nullptr, QStringLiteral("adminOptionsForm")},
    {"changePortAction", Gate::Always, nullptr, QString()}, // its port box, cancelled: the same port again
    {"payrollReportAction", Gate::WhenProtected, &MainFormState::ProtectReports, QStringLiteral("reportForm")},
    {"summaryPayrollReportAction", Gate::WhenProtected, &MainFormState::ProtectReports, QStringLiteral("reportForm")},
    {"absenceReportAction", Gate::WhenProtected, &MainFormState::ProtectReports, QStringLiteral("reportForm")},
    {"overtimeReportAction", Gate::WhenProtected, &MainFormState::ProtectReports, QStringLiteral("reportForm")},
    {"vacationSickReportAction", Gate::WhenProtected, &MainFormState::ProtectReports, QStringLiteral("reportForm")},
    {"setupNetworkAction", Gate::Never, nullptr, QString()}, // modeless
};

class MenuGate : public Desk {
protected:
    // Runs the item once with the given answer to the prompt; returns the messages it showed, and the name of
    // the form it opened.
    QStringList run(const MenuCase& c, std::optional<QString> answer, bool expectPrompt)
    {
        // Cleared so that the returned messages belong to this run only.
        prompter.clear();
        if (expectPrompt)
            answerPrompt(answer);
        QStringList shown;
        const bool opensForm = !c.opens.isEmpty();
        // A window handler is queued only when a form should open: a prompt-free item, or an
        // accepted answer. A cancel or the wrong password queues none, so the pending check below
        // fails if a form opens anyway. "sEcReT-1" is expected to pass like the fixture password,
        // which is why the loop labels it "folded".
        if (opensForm && (!expectPrompt || answer == password || answer == QStringLiteral("sEcReT-1")))
            modal.then([&shown](QWidget* window) {
                shown << window->objectName();
                window->close();
            });
        // The prompt and the form both appear modally while the trigger runs, so the answers and
        // handlers are queued first.
        trigger(c.item);
        // A handler still pending means the expected window never showed.
        EXPECT_EQ(modal.pending(), 0) << c.item << ": a modal window was expected";
        return shown + prompter.messages();
    }
};

TEST_F(MenuGate, EachItemAsksForThePasswordAsItsProtectionSays)
{
    start();
    const QString wrongPassword = QStringLiteral("Secret2");
    for (const MenuCase& c : menuCases) {
        SCOPED_TRACE(c.item);
        // Both "" and "yes" must behave like "0": only the exact text "1" protects. For example,
        // WhenProtected with "yes" gives asks == false.
        for (const char* flag : {"1", "0", "", "yes"}) {
            if (c.flag)
                form.*c.flag = QLatin1String(flag);
            const bool asks = c.gate == Gate::Always || (c.gate == Gate::WhenProtected && QLatin1String(flag) == "1");
            if (!asks) {
                EXPECT_EQ(run(c, std::nullopt, false), c.shows()) << "flag " << flag;
            } else {
                // Each protected item is tried three times: a cancel shows nothing, a wrong
                // password shows only the incorrect message, and the folded password opens the
                // form.
                EXPECT_EQ(run(c, std::nullopt, true), QStringList()) << "cancel does nothing";
                EXPECT_EQ(run(c, wrongPassword, true), QStringList{incorrect});
                EXPECT_EQ(run(c, QStringLiteral("sEcReT-1"), true), c.shows()) << "folded";
            }
            // Items without a flag do not depend on it, so one pass is enough.
            if (!c.flag)
                break;
        }
    }
}

TEST_F(MenuGate, TheHandOverMembersAreSetOnlyAfterThePassword)
{
    start();
    form.ProtectReports = QStringLiteral("1");
    form.ReportType = QStringLiteral("none");
    // A wrong password must leave ReportType untouched, so the member is written only after the
    // gate passes.
    run(menuCases[10], QStringLiteral("wrong"), true);
    EXPECT_EQ(form.ReportType, QStringLiteral("none"));
    struct HandOver {
        const char* item;
        QString MainFormState::*member;
        const char* value;
    };
    const HandOver handOvers[] = {{"payrollReportAction", &MainFormState::ReportType, "PAYROLL"},
                                  {"summaryPayrollReportAction", &MainFormState::ReportType, "SPAYROLL"},
                                  {"absenceReportAction", &MainFormState::ReportType, "TARDY"},
                                  {"overtimeReportAction", &MainFormState::ReportType, "OVERTIME"},
                                  {"vacationSickReportAction", &MainFormState::ReportType, "VACSICK"},
                                  {"restoreAction", &MainFormState::ArchiveMode, "RESTORE"},
                                  {"backupAction", &MainFormState::ArchiveMode, "BACKUP"}};
    for (const HandOver& handOver : handOvers) {
        answerPrompt(password);
        // The check runs while the window is showing, which proves the member was set before show
        // and not after.
        modal.then([this, handOver](QWidget* window) {
            EXPECT_EQ(form.*handOver.member, QLatin1String(handOver.value)) << "set before the window shows";
            window->close();
        });
        trigger(handOver.item);
        EXPECT_EQ(modal.pending(), 0);
    }
    // With edit unprotected, no answer is queued, and EmployeeEditMode must still be set before
    // the editor appears.
    form.ProtectEditEmployee = QStringLiteral("0");
    modal.then([this](QWidget* window) {
        EXPECT_TRUE(form.EmployeeEditMode) << "set before the editor shows";
        window->close();
    });
    trigger("editEmployeeAction");
    EXPECT_EQ(modal.pending(), 0);
}

TEST_F(MenuGate, TheItemsWithoutAFormOfTheirOwnNeverAsk)
{
    start();
    trigger("helpContentsAction"); // the manual opens inside the program
    trigger("homePageAction");
    // Help contents stays inside the program, so the home page gives the only shell call. Its
    // target carries a "?from=" query.
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].verb, QStringLiteral("open"));
    EXPECT_TRUE(shell.calls[0].target.contains(QLatin1String("?from="))) << shell.calls[0].target;
    EXPECT_EQ(prompter.messages(), QStringList());
}

// A browser or a mail program would take the screen above the desktop cover: only the administrator may start
// one while the desktop is locked.
TEST_F(MenuGate, UnderTheDesktopLockOutsideProgramsAskForThePassword)
{
    start();
    form.DesktopLocked = true;
    const struct {
        const char* name;
        std::function<void()> click;
        QLabel* AboutBox::*aboutLink; // a link of the about box, clicked while the box is open
        QString target;
    } links[] = {
        {"the Help menu's home page", [this] { trigger("homePageAction"); }, nullptr, siteaddress::HomePage},
        {"the home page area",
         [this] { QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("homePageLink")), Qt::LeftButton); },
         nullptr, siteaddress::HomePage},
        {"the about box's site", [this] { trigger("aboutAction"); }, &AboutBox::siteLink, siteaddress::Site},
        {"the about box's mail", [this] { trigger("aboutAction"); }, &AboutBox::supportMailLink,
         QStringLiteral("mailto:") + siteaddress::SupportMail},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        // When the link lives in the about box, the handler clicks it inside the box and then
        // closes the box with OK.
        const auto press = [&](const std::optional<QString>& answer) {
            if (link.aboutLink) {
                modal.then([&link](QWidget* window) {
                    auto* about = qobject_cast<AboutBox*>(window);
                    ASSERT_NE(about, nullptr);
                    QTest::mouseClick(about->*link.aboutLink, Qt::LeftButton);
                    about->okButton->click();
                });
            }
            answerPrompt(answer);
            link.click();
            EXPECT_EQ(modal.pending(), 0);
        };
        // A cancel shows no message and a wrong answer shows one. Neither may reach the shell.
        for (const std::optional<QString>& answer :
             {std::optional<QString>(), std::optional(QStringLiteral("Wrong1"))}) {
            prompter.clear();
            press(answer);
            EXPECT_EQ(prompter.messages(), answer ? QStringList{incorrect} : QStringList());
            EXPECT_TRUE(shell.calls.isEmpty());
        }
        // Only the right password lets exactly one shell call through, aimed at the link's
        // address.
        press(password);
        ASSERT_EQ(shell.calls.size(), 1);
        EXPECT_EQ(shell.calls[0].target, link.target);
        shell.calls.clear();
    }

    // The reports end in a browser or the export tool: they ask too, even when they are not protected.
    form.ProtectReports = QStringLiteral("0");
    // DesktopLocked is still true from above, so the payroll report prompts even with
    // ProtectReports at "0".
    EXPECT_EQ(run(menuCases[10], std::nullopt, true), QStringList());
    EXPECT_EQ(run(menuCases[10], password, true), QStringList{QStringLiteral("reportForm")});

    // The prompt's own link to the maker's help page is there only without the lock.
    for (const bool locked : {true, false}) {
        form.DesktopLocked = locked;
        modal.then([locked](QWidget* window) {
            auto* prompt = qobject_cast<PasswordPrompt*>(window);
            ASSERT_NE(prompt, nullptr);
            // The prompt is cancelled in both passes, so the options form never opens and the
            // shell stays untouched.
            EXPECT_EQ(prompt->forgotPasswordLink->isHidden(), locked);
            prompt->cancelButton->click();
        });
        trigger("adminOptionsAction");
    }
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(MenuGate, TheMenusHoldTheirItemsInOrder)
{
    // "-" stands for a separator, matching how the loop below renders QAction separators.
    const std::pair<const char*, QStringList> menus[] = {
        {"File", {"Import", "Save Employee", "-", "Backup", "Restore", "-", "Exit"}},
        {"Edit",
         {"Add Employee", "Edit Employee", "Remove Employee", "-", "Entry Method", "Administrative Options",
          "Change Port"}},
        {"Report",
         {"Detailed Payroll Report", "Summary Payroll Report", "-", "Absence Report", "Overtime Report",
          "Passcode Report", "System Activity Log", "Vacation/Sick Report"}},
        {"Help", {"Kestrum Desk Help", "Setup Network", "-", "Kestrum Home Page", "-", "About"}},
    };
    for (const auto& [name, captions] : menus) {
        auto* menu = form.findChild<QMenu*>(QLatin1String(name));
        ASSERT_NE(menu, nullptr) << name;
        QStringList shown;
        // No start() is needed: the menus and their actions exist once the form is built.
        for (QAction* action : menu->actions())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(shown, captions) << name;
    }
}

TEST_F(MenuGate, AnImageAreaDropsItsMenuDownUnderItself)
{
    start();
    form.move(100, 50);
    const std::pair<const char*, const char*> areas[] = {
        {"fileMenuSpot", "File"}, {"editMenuSpot", "Edit"}, {"reportMenuSpot", "Report"}, {"helpMenuSpot", "Help"}};
    for (const auto& [image, name] : areas) {
        auto* area = form.findChild<QWidget*>(QLatin1String(image));
        auto* menu = form.findChild<QMenu*>(QLatin1String(name));
        ASSERT_TRUE(area && menu);
        QTest::mouseClick(area, Qt::LeftButton);
        EXPECT_TRUE(menu->isVisible()) << name;
        // The menu drops one pixel below the area's bottom edge, in screen coordinates. For
        // fileMenuSpot at (6,15,42,17), bottomLeft() is (6,31), since the bottom edge is
        // top+height-1. Adding (0,1) gives (6,32), which is then mapped to the screen.
        EXPECT_EQ(menu->pos(), form.mapToGlobal(area->geometry().bottomLeft() + QPoint(0, 1))) << name;
        menu->hide();
    }
    // Each rectangle is (x, y, width, height) in form coordinates.
    const std::pair<const char*, QRect> bounds[] = {
        {"fileMenuSpot", {6, 15, 42, 17}},   {"editMenuSpot", {49, 15, 43, 17}}, {"reportMenuSpot", {94, 15, 57, 17}},
        {"helpMenuSpot", {153, 15, 43, 17}}, {"closeSpot", {304, 4, 17, 18}},    {"minimizeSpot", {265, 3, 17, 18}},
        {"homePageLink", {7, 252, 104, 15}}};
    for (const auto& [image, rect] : bounds)
        EXPECT_EQ(form.findChild<QWidget*>(QLatin1String(image))->geometry(), rect) << image;
}

TEST_F(MenuGate, TheClockCaptionsDoubleClickAlwaysAsks)
{
    start();
    auto doubleClick = [&] {
        const QPoint at = form.clockCaption->rect().center();
        QMouseEvent event(QEvent::MouseButtonDblClick, at, form.clockCaption->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // The double-click event is sent directly to the caption instead of through QTest.
        QApplication::sendEvent(form.clockCaption, &event);
    };
    // A cancel followed by a wrong answer gives one incorrect message, with no shell call and no
    // date/time request left set.
    answerPrompt(std::nullopt);
    doubleClick();
    answerPrompt(QStringLiteral("nope"));
    doubleClick();
    EXPECT_EQ(prompter.messages(), QStringList{incorrect});
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_FALSE(form.DateTimeRequest);
    answerPrompt(password);
    modal.then([this](QWidget* window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("adminOptionsForm"));
        // Passing sets DateTimeRequest and opens the options form. Its showing clears the request
        // and makes the single "datetime" shell call.
        EXPECT_FALSE(form.DateTimeRequest) << "consumed by the showing";
        ASSERT_EQ(shell.calls.size(), 1);
        EXPECT_EQ(shell.calls[0].verb, QStringLiteral("datetime"));
        window->close();
    });
    doubleClick();
    EXPECT_EQ(modal.pending(), 0);
}

TEST_F(MenuGate, ExitAndTheCloseImageCloseTheWindowUnlessLocked)
{
    start();
    form.LockExit = QStringLiteral("1");
    trigger("exitAction");
    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("closeSpot")), Qt::LeftButton);
    const QString locked =
        QStringLiteral("Kestrum is locked, an administrator must unlock\nKestrum before you can close it.");
    // Both the Exit item and the close image are refused with the same message while LockExit is
    // "1".
    EXPECT_EQ(prompter.messages(), (QStringList{locked, locked}));
    EXPECT_TRUE(form.isVisible());
    form.LockExit = QStringLiteral("0");
    trigger("exitAction");
    EXPECT_FALSE(form.isVisible());
    // Exit with the lock off hides the form and ends the start-up.
    EXPECT_TRUE(form.StartupEnded());
}

} // namespace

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

enum class Gate { Never, WhenProtected, Always };

struct MenuCase {
    const char* item;
    Gate gate;
    QString MainFormState::*flag; // the protect flag, for WhenProtected
    QString opens;                // the object name of the form it opens, or nothing
    QStringList shows() const { return opens.isEmpty() ? QStringList() : QStringList{opens}; }
};

const QString incorrect = QStringLiteral("Incorrect Password!");

const MenuCase menuCases[] = {
    {"Import2", Gate::WhenProtected, &MainFormState::ProtectImport, QStringLiteral("importEmployeeForm")},
    {"SaveEmployee2", Gate::Always, nullptr, QStringLiteral("saveEmployeeForm")},
    {"Backup1", Gate::Always, nullptr, QStringLiteral("Form15")},
    {"Restore1", Gate::Always, nullptr, QStringLiteral("Form15")},
    {"AddEmployee2", Gate::WhenProtected, &MainFormState::ProtectAddEmployee, QStringLiteral("employeeForm")},
    {"EditEmployee2", Gate::WhenProtected, &MainFormState::ProtectEditEmployee, QStringLiteral("employeeForm")},
    {"RemoveEmployee1", Gate::WhenProtected, &MainFormState::ProtectRemoveEmployee,
     QStringLiteral("removeEmployeeForm")},
    {"EntryMethod2", Gate::Always, nullptr, QStringLiteral("entryMethodForm")},
    {"AdministrativeOptions1", Gate::Always, nullptr, QStringLiteral("Form8")},
    {"changePortAction", Gate::Always, nullptr, QString()}, // its port box, cancelled: the same port again
    {"PayrollReport1", Gate::WhenProtected, &MainFormState::ProtectReports, QStringLiteral("reportForm")},
    {"SummaryPayrollReport1", Gate::WhenProtected, &MainFormState::ProtectReports, QStringLiteral("reportForm")},
    {"TardyReport1", Gate::WhenProtected, &MainFormState::ProtectReports, QStringLiteral("reportForm")},
    {"OvertimeReport1", Gate::WhenProtected, &MainFormState::ProtectReports, QStringLiteral("reportForm")},
    {"VacationSickReport1", Gate::WhenProtected, &MainFormState::ProtectReports, QStringLiteral("reportForm")},
    {"setupNetworkAction", Gate::Never, nullptr, QString()}, // modeless
};

class MenuGate : public Desk {
protected:
    void trigger(const char* item)
    {
        auto* action = form.findChild<QAction*>(QLatin1String(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    // Runs the item once with the given answer to the prompt; returns the messages it showed, and the name of
    // the form it opened.
    QStringList run(const MenuCase& c, std::optional<QString> answer, bool expectPrompt)
    {
        prompter.clear();
        if (expectPrompt)
            answerPrompt(answer);
        QStringList shown;
        const bool opensForm = !c.opens.isEmpty();
        if (opensForm && (!expectPrompt || answer == password || answer == QStringLiteral("sEcReT-1")))
            modal.then([&shown](QWidget* window) {
                shown << window->objectName();
                window->close();
            });
        trigger(c.item);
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
        for (const char* flag : {"1", "0", "", "yes"}) {
            if (c.flag)
                form.*c.flag = QLatin1String(flag);
            const bool asks = c.gate == Gate::Always || (c.gate == Gate::WhenProtected && QLatin1String(flag) == "1");
            if (!asks) {
                EXPECT_EQ(run(c, std::nullopt, false), c.shows()) << "flag " << flag;
            } else {
                EXPECT_EQ(run(c, std::nullopt, true), QStringList()) << "cancel does nothing";
                EXPECT_EQ(run(c, wrongPassword, true), QStringList{incorrect});
                EXPECT_EQ(run(c, QStringLiteral("sEcReT-1"), true), c.shows()) << "folded";
            }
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
    run(menuCases[10], QStringLiteral("wrong"), true);
    EXPECT_EQ(form.ReportType, QStringLiteral("none"));
    struct HandOver {
        const char* item;
        QString MainFormState::*member;
        const char* value;
    };
    const HandOver handOvers[] = {{"PayrollReport1", &MainFormState::ReportType, "PAYROLL"},
                                  {"SummaryPayrollReport1", &MainFormState::ReportType, "SPAYROLL"},
                                  {"TardyReport1", &MainFormState::ReportType, "TARDY"},
                                  {"OvertimeReport1", &MainFormState::ReportType, "OVERTIME"},
                                  {"VacationSickReport1", &MainFormState::ReportType, "VACSICK"},
                                  {"Restore1", &MainFormState::ArchiveMode, "RESTORE"},
                                  {"Backup1", &MainFormState::ArchiveMode, "BACKUP"}};
    for (const HandOver& handOver : handOvers) {
        answerPrompt(password);
        modal.then([this, handOver](QWidget* window) {
            EXPECT_EQ(form.*handOver.member, QLatin1String(handOver.value)) << "set before the window shows";
            window->close();
        });
        trigger(handOver.item);
        EXPECT_EQ(modal.pending(), 0);
    }
    form.ProtectEditEmployee = QStringLiteral("0");
    modal.then([this](QWidget* window) {
        EXPECT_TRUE(form.EmployeeEditMode) << "set before the editor shows";
        window->close();
    });
    trigger("EditEmployee2");
    EXPECT_EQ(modal.pending(), 0);
}

TEST_F(MenuGate, TheItemsWithoutAFormOfTheirOwnNeverAsk)
{
    start();
    trigger("Contents2"); // the manual opens inside the program
    trigger("OrlanexHomePage1");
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
        QLabel* TAboutBox::*aboutLink; // a link of the about box, clicked while the box is open
        QString target;
    } links[] = {
        {"the Help menu's home page", [this] { trigger("OrlanexHomePage1"); }, nullptr, siteaddress::HomePage},
        {"the home page area",
         [this] { QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("Image8")), Qt::LeftButton); }, nullptr,
         siteaddress::HomePage},
        {"the about box's site", [this] { trigger("About2"); }, &TAboutBox::Label3, siteaddress::Site},
        {"the about box's mail", [this] { trigger("About2"); }, &TAboutBox::Label5,
         QStringLiteral("mailto:") + siteaddress::SupportMail},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const auto press = [&](const std::optional<QString>& answer) {
            if (link.aboutLink) {
                modal.then([&link](QWidget* window) {
                    auto* about = qobject_cast<TAboutBox*>(window);
                    ASSERT_NE(about, nullptr);
                    QTest::mouseClick(about->*link.aboutLink, Qt::LeftButton);
                    about->OKButton->click();
                });
            }
            answerPrompt(answer);
            link.click();
            EXPECT_EQ(modal.pending(), 0);
        };
        for (const std::optional<QString>& answer :
             {std::optional<QString>(), std::optional(QStringLiteral("Wrong1"))}) {
            prompter.clear();
            press(answer);
            EXPECT_EQ(prompter.messages(), answer ? QStringList{incorrect} : QStringList());
            EXPECT_TRUE(shell.calls.isEmpty());
        }
        press(password);
        ASSERT_EQ(shell.calls.size(), 1);
        EXPECT_EQ(shell.calls[0].target, link.target);
        shell.calls.clear();
    }

    // The reports end in a browser or the export tool: they ask too, even when they are not protected.
    form.ProtectReports = QStringLiteral("0");
    EXPECT_EQ(run(menuCases[10], std::nullopt, true), QStringList());
    EXPECT_EQ(run(menuCases[10], password, true), QStringList{QStringLiteral("reportForm")});

    // The prompt's own link to the maker's help page is there only without the lock.
    for (const bool locked : {true, false}) {
        form.DesktopLocked = locked;
        modal.then([locked](QWidget* window) {
            auto* prompt = qobject_cast<TForm9*>(window);
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->Label1->isHidden(), locked);
            prompt->Button2->click();
        });
        trigger("AdministrativeOptions1");
    }
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(MenuGate, TheMenusHoldTheirItemsInOrder)
{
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
        {"Image2", "File"}, {"Image3", "Edit"}, {"Image4", "Report"}, {"Image5", "Help"}};
    for (const auto& [image, name] : areas) {
        auto* area = form.findChild<QWidget*>(QLatin1String(image));
        auto* menu = form.findChild<QMenu*>(QLatin1String(name));
        ASSERT_TRUE(area && menu);
        QTest::mouseClick(area, Qt::LeftButton);
        EXPECT_TRUE(menu->isVisible()) << name;
        EXPECT_EQ(menu->pos(), form.mapToGlobal(area->geometry().bottomLeft() + QPoint(0, 1))) << name;
        menu->hide();
    }
    const std::pair<const char*, QRect> bounds[] = {{"Image2", {6, 15, 42, 17}},  {"Image3", {49, 15, 43, 17}},
                                                    {"Image4", {94, 15, 57, 17}}, {"Image5", {153, 15, 43, 17}},
                                                    {"Image6", {304, 4, 17, 18}}, {"Image7", {265, 3, 17, 18}},
                                                    {"Image8", {7, 252, 104, 15}}};
    for (const auto& [image, rect] : bounds)
        EXPECT_EQ(form.findChild<QWidget*>(QLatin1String(image))->geometry(), rect) << image;
}

TEST_F(MenuGate, TheClockCaptionsDoubleClickAlwaysAsks)
{
    start();
    auto doubleClick = [&] {
        const QPoint at = form.clockCaption->rect().center();
        QMouseEvent event(QEvent::MouseButtonDblClick, at, form.clockCaption->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.clockCaption, &event);
    };
    answerPrompt(std::nullopt);
    doubleClick();
    answerPrompt(QStringLiteral("nope"));
    doubleClick();
    EXPECT_EQ(prompter.messages(), QStringList{incorrect});
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_FALSE(form.DateTimeRequest);
    answerPrompt(password);
    modal.then([this](QWidget* window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("Form8"));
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
    trigger("Exit2");
    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("Image6")), Qt::LeftButton);
    const QString locked =
        QStringLiteral("Kestrum is locked, an administrator must unlock\nKestrum before you can close it.");
    EXPECT_EQ(prompter.messages(), (QStringList{locked, locked}));
    EXPECT_TRUE(form.isVisible());
    form.LockExit = QStringLiteral("0");
    trigger("Exit2");
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.StartupEnded());
}

} // namespace

#include "../deskfixture.h"
#include "admin/desktopcover.h"
#include "platform/textfile.h"
#include "xsession.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

using namespace kestrum;
using namespace kestrum::testing;

namespace kestrum::testing {
extern XSession* session;
}

namespace {

// The clock under the desktop lock on a real X11 desktop, tried as an intruder at a locked kiosk would: with the
// window manager's stock shortcuts and another program's window open under the cover.
class DesktopLockOnX11 : public Desk {
protected:
    DesktopLockOnX11()
    {
        putBytes(install.path(QStringLiteral("opt64.dll")), "alcked=1\r\n");
        // The getting-started window would take keys meant for the window manager: a space would press its buttons.
        setOpt32Line(13, QStringLiteral("1"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x.Display());
        other.setProcessEnvironment(environment);
        other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+300+200"),
                                                 QStringLiteral("Another program")});
    }
    ~DesktopLockOnX11() override
    {
        other.kill();
        other.waitForFinished();
    }

    // Starts the clock once the other program's window is up, and waits until the lock holds.
    void startLocked()
    {
        ASSERT_TRUE(waitUntil([this] { return x.Stacking().size() == 1; })) << "the other program's window";
        otherWindow = x.Stacking().first();
        start();
        ASSERT_TRUE(form.DesktopLocked);
        ASSERT_TRUE(waitUntil([this] { return CoverAndClockOnScreen() && KestrumActive() && x.KeyboardHeldByAnother(); }))
            << Describe();
    }

    XSession::Window clock() const { return static_cast<XSession::Window>(form.internalWinId()); }
    XSession::Window cover() const
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("DesktopCover") && window->isVisible())
                return static_cast<XSession::Window>(window->internalWinId());
        return 0;
    }
    bool OnThisDesktop(XSession::Window window) const
    {
        const quint32 desktop = x.DesktopOf(window);
        return desktop == 0xFFFFFFFF || desktop == x.CurrentDesktop();
    }
    // Both shown on the desktop in view, the clock above the cover and the cover above the other program.
    bool CoverAndClockOnScreen() const
    {
        const QList<XSession::Window> stacking = x.Stacking();
        const qsizetype coverAt = stacking.indexOf(cover());
        return cover() && x.Viewable(cover()) && x.Viewable(clock()) && OnThisDesktop(cover()) &&
               OnThisDesktop(clock()) && coverAt >= 0 && stacking.indexOf(clock()) > coverAt &&
               stacking.indexOf(otherWindow) < coverAt && !x.States(clock()).contains(QStringLiteral("HIDDEN"));
    }
    bool KestrumActive() const { return IsKestrumWindow(x.ActiveWindow()); }
    static bool IsKestrumWindow(XSession::Window id)
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && static_cast<XSession::Window>(window->internalWinId()) == id)
                return true;
        return false;
    }
    std::string Describe() const
    {
        QStringList stacking;
        for (XSession::Window window : x.Stacking())
            stacking << QString::number(window, 16) + (window == clock() ? "(clock)" : window == cover() ? "(cover)" : "");
        return QStringLiteral("stacking %1; active %2; desktop %3; clock states %4; other's states %5; launched %6")
            .arg(stacking.join(u' '), QString::number(x.ActiveWindow(), 16), QString::number(x.CurrentDesktop()),
                 x.States(clock()).join(u','), x.States(otherWindow).join(u','), x.Launched().join(u'|'))
            .toStdString();
    }
    // A corner of the screen that no window of Kestrum's covers: there the cover is bare.
    QPoint BareCoverPoint() const
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry().adjusted(10, 10, -10, -10);
        for (const QPoint corner : {screen.topLeft(), screen.topRight(), screen.bottomLeft(), screen.bottomRight()}) {
            bool bare = true;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->objectName() != QLatin1String("DesktopCover") &&
                    window->frameGeometry().contains(corner))
                    bare = false;
            if (bare)
                return corner;
        }
        return screen.bottomRight();
    }
    void ClickOnTheCover()
    {
        const QPoint at = BareCoverPoint();
        ASSERT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                               QStringLiteral("click"), QStringLiteral("1")}));
    }

    XSession& x = *session;
    QProcess other;
    XSession::Window otherWindow = 0;
};

TEST_F(DesktopLockOnX11, NoShortcutReachesTheWindowManagerUntilTheLockIsLifted)
{
    startLocked();
    quint32 desktop = x.CurrentDesktop();
    const char* const shortcuts[] = {"ctrl+alt+Right", "shift+alt+Right", "super+d", "alt+Tab",
                                     "super+e",        "Print",           "alt+space", "alt+F4"};
    for (const char* keys : shortcuts) {
        SCOPED_TRACE(keys);
        ASSERT_TRUE(x.Xdotool({QStringLiteral("key"), QLatin1String(keys)}));
        // Whatever the window manager was to do with the keys, it has done by now.
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_EQ(x.CurrentDesktop(), desktop);
        EXPECT_TRUE(x.WindowManagerChildren().isEmpty()) << Describe();
        EXPECT_TRUE(x.Launched().isEmpty()) << Describe();
        EXPECT_TRUE(waitUntil([this] { return CoverAndClockOnScreen() && KestrumActive(); })) << Describe();
        EXPECT_TRUE(x.KeyboardHeldByAnother());
    }
    // The window manager's mouse bindings hold on: Alt+Shift and the wheel over the cover send it to another
    // desktop, Alt and the wheel show another desktop. The cover comes back on every desktop.
    const QPoint bare = BareCoverPoint();
    ASSERT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(bare.x()), QString::number(bare.y())}));
    for (const char* modifiers : {"alt+shift", "alt"}) {
        SCOPED_TRACE(modifiers);
        const QStringList held = QString::fromLatin1(modifiers).split(u'+');
        QStringList actions;
        for (const QString& key : held)
            actions << QStringLiteral("keydown") << key;
        actions << QStringLiteral("click") << QStringLiteral("5");
        for (const QString& key : held)
            actions << QStringLiteral("keyup") << key;
        ASSERT_TRUE(x.Xdotool(actions));
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_TRUE(waitUntil([this] { return CoverAndClockOnScreen() && x.DesktopOf(cover()) == 0xFFFFFFFF; }))
            << Describe();
    }
    // Nothing the window manager could have started is late either.
    ASSERT_TRUE(x.SyncWithWindowManager());
    EXPECT_TRUE(x.WindowManagerChildren().isEmpty()) << Describe();
    EXPECT_TRUE(x.Launched().isEmpty()) << Describe();
    EXPECT_TRUE(form.isVisible()) << "Alt+F4 closed nothing";
    EXPECT_FALSE(form.passcodeEdit->text().contains(u'e')) << "Super+E typed a letter into the passcode box";

    desktop = x.CurrentDesktop();
    // Lifted as the Security page's Apply lifts it: the shortcuts are the window manager's again.
    form.DesktopLocked = false;
    deskServices().setDesktopLock(false);
    ASSERT_TRUE(waitUntil([this] { return !x.KeyboardHeldByAnother(); }));
    EXPECT_EQ(cover(), 0u);
    ASSERT_TRUE(x.Xdotool({QStringLiteral("key"), QStringLiteral("super+e")}));
    EXPECT_TRUE(waitUntil([this] { return x.Launched().join(u'\n').startsWith(QStringLiteral("kfmclient ")); }))
        << Describe();
    ASSERT_TRUE(x.Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+Right")}));
    EXPECT_TRUE(waitUntil([&] { return x.CurrentDesktop() != desktop; }));
}

// The window manager's own menus can still send the clock away, and a pager can give another program's window the
// focus; the clock comes back above the cover, at the latest on a click on the cover or at the next punch.
TEST_F(DesktopLockOnX11, AClockSentOutOfSightComesBack)
{
    startLocked();
    struct Way {
        const char* name;
        std::function<void()> sendAway;
        std::function<void()> bringBack;
    };
    const Way ways[] = {
        {"always on bottom", [this] { x.PutBelow(clock()); }, [this] { ClickOnTheCover(); }},
        {"sent to another desktop", [this] { x.SendToDesktop(clock(), 2); }, [this] { ClickOnTheCover(); }},
        {"minimised", [this] { x.Minimise(clock()); }, [this] { form.PunchByPasscode(QStringLiteral("0000"), false); }},
        {"another program's window given the focus", [this] { x.Activate(otherWindow); }, [] {}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.sendAway();
        ASSERT_TRUE(x.SyncWithWindowManager());
        way.bringBack();
        EXPECT_TRUE(waitUntil([this] { return CoverAndClockOnScreen() && KestrumActive(); })) << Describe();
        EXPECT_FALSE(x.States(clock()).contains(QStringLiteral("BELOW"))) << Describe();
    }
}

// A program that the administrator password let start (a report in the browser, the date and time settings) is of
// use above the cover, with the keyboard while its window is active; once the administrator is back at the clock,
// other programs go back under the cover and the keyboard is held again.
TEST_F(DesktopLockOnX11, AProgramTheAdministratorLetStartComesAboveTheCoverUntilTheClockIsBack)
{
    startLocked();
    auto* desk = form.findChild<DesktopCover*>();
    ASSERT_NE(desk, nullptr);
    // A window that was there before is not let in: given the focus, it is turned away and the letting in ends.
    Shell::instance().Open(QStringLiteral("report.html"));
    EXPECT_TRUE(desk->Hold().OtherProgramsLetIn());
    x.Activate(otherWindow);
    ASSERT_TRUE(x.SyncWithWindowManager());
    EXPECT_TRUE(waitUntil([&] {
        // The window manager may turn the pager away (the window then demands attention): it is asked again.
        if (x.States(otherWindow).contains(QStringLiteral("DEMANDS_ATTENTION"))) {
            x.Activate(otherWindow);
            x.SyncWithWindowManager();
        }
        return CoverAndClockOnScreen() && KestrumActive() && !desk->Hold().OtherProgramsLetIn();
    })) << Describe();

    Shell::instance().Open(QStringLiteral("report.html"));
    EXPECT_EQ(shell.calls.size(), 2);
    // The program's window comes up, and the window manager gives it the focus as it does to a new window.
    QProcess report;
    report.setProcessEnvironment(other.processEnvironment());
    report.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+40+40"),
                                               QStringLiteral("The report")});
    XSession::Window reportWindow = 0;
    // One reading of the active window: it may change between two.
    ASSERT_TRUE(waitUntil([&] {
        reportWindow = x.ActiveWindow();
        return reportWindow && reportWindow != otherWindow && !IsKestrumWindow(reportWindow);
    })) << Describe();
    EXPECT_TRUE(waitUntil([&] {
        return x.Stacking().indexOf(reportWindow) > x.Stacking().indexOf(cover()) && !x.KeyboardHeldByAnother();
    })) << Describe();

    // The administrator clicks the clock: the report goes back under the cover.
    const QPoint onClock = form.mapToGlobal(QPoint(6, form.height() - 6));
    ASSERT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(onClock.x()), QString::number(onClock.y()),
                           QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] {
        return CoverAndClockOnScreen() && KestrumActive() && x.KeyboardHeldByAnother() &&
               x.Stacking().indexOf(reportWindow) < x.Stacking().indexOf(cover());
    })) << Describe();
    // Another program that takes the focus now is turned away again.
    x.Activate(reportWindow);
    ASSERT_TRUE(x.SyncWithWindowManager());
    EXPECT_TRUE(waitUntil([this] { return CoverAndClockOnScreen() && KestrumActive(); })) << Describe();
    report.kill();
    report.waitForFinished();
}

// KestrumExport, started under the lock, is above the cover and has the keyboard while its window is active; a
// punch brings the clock up without burying it, and when it ends the clock takes the keyboard back.
TEST_F(DesktopLockOnX11, KestrumExportSharesTheKeyboardAndStaysAboveTheCover)
{
    startLocked();
    auto* desk = form.findChild<DesktopCover*>();
    ASSERT_NE(desk, nullptr);
    QTemporaryDir scripts;
    const QString endFile = scripts.filePath(QStringLiteral("end"));
    const QString script = scripts.filePath(QStringLiteral("script.txt"));
    textfile::writeLines(script, {QStringLiteral("waitfor ") + endFile, QStringLiteral("click btCancel")});
    QProcess tool;
    QProcessEnvironment environment = other.processEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    environment.insert(QStringLiteral("KESTRUM_EXPORT_SCRIPT"), script);
    tool.setProcessEnvironment(environment);
    tool.start(binDir() + QStringLiteral("/KestrumExport"), {install.employeesDir() + QStringLiteral("/reportData.DB")});
    ASSERT_TRUE(tool.waitForStarted());

    XSession::Window exportWindow = 0;
    const auto exportAboveCover = [&] {
        const QList<XSession::Window> stacking = x.Stacking();
        return exportWindow && x.Viewable(exportWindow) && stacking.indexOf(exportWindow) > stacking.indexOf(cover());
    };
    EXPECT_TRUE(waitUntil([&] {
        if (const XSession::Window active = x.ActiveWindow(); active && !IsKestrumWindow(active))
            exportWindow = active;
        return exportAboveCover() && !desk->Hold().HoldsKeyboard() && x.KeyboardHeldByAnother();
    })) << Describe();

    form.PunchByPasscode(QStringLiteral("0000"), false);
    EXPECT_TRUE(waitUntil([&] {
        return CoverAndClockOnScreen() && KestrumActive() && desk->Hold().HoldsKeyboard() && exportAboveCover();
    })) << Describe();

    x.Activate(exportWindow);
    EXPECT_TRUE(waitUntil([&] {
        return x.ActiveWindow() == exportWindow && !desk->Hold().HoldsKeyboard() && x.KeyboardHeldByAnother();
    })) << Describe();

    textfile::writeLines(endFile, {});
    EXPECT_TRUE(waitUntil([&] { return tool.state() == QProcess::NotRunning; }));
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return CoverAndClockOnScreen() && KestrumActive() && desk->Hold().HoldsKeyboard(); }))
        << Describe();
}

} // namespace

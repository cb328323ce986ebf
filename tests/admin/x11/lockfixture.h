#pragma once

#include "../deskfixture.h"
#include "xsession.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

namespace kestrum::testing {

extern XSession* session;

using WindowManager = XSession::WindowManager;

// The clock under the desktop lock on a real X11 desktop, tried as an intruder at a locked kiosk would: with the
// window manager's stock shortcuts and another program's window open under the cover.
class DesktopLockOnX11 : public Desk {
protected:
    explicit DesktopLockOnX11(WindowManager manager = WindowManager::Openbox)
    {
        windowManagerUp = x.Use(manager);
        // What an earlier test started is of no interest to this one.
        x.ForgetLaunched();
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
        ASSERT_TRUE(windowManagerUp) << "the window manager did not start";
        ASSERT_TRUE(waitUntil([this] { return x.Stacking().size() == 1 && x.Viewable(x.Stacking().first()); }))
            << "the other program's window: xmessage " << (other.state() == QProcess::Running ? "runs" : "does not run")
            << ", said \"" << other.readAllStandardError().toStdString() << "\"; " << Describe();
        otherWindow = x.Stacking().first();
        start();
        ASSERT_TRUE(form.DesktopLocked);
        ASSERT_TRUE(waitUntil([this] {
            return CoverAndClockOnScreen() && KestrumActive() && x.KeyboardHeldByAnother();
        })) << Describe();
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
            stacking << QString::number(window, 16) + (window == clock()   ? "(clock)"
                                                       : window == cover() ? "(cover)"
                                                                           : "");
        const QRect coverAt = x.Geometry(cover());
        return QStringLiteral("stacking %1; active %2; desktop %3; clock states %4; other's states %5; launched %6; "
                              "cover states %7, shown %8 at %9,%10 %11x%12")
            .arg(stacking.join(u' '), QString::number(x.ActiveWindow(), 16), QString::number(x.CurrentDesktop()),
                 x.States(clock()).join(u','), x.States(otherWindow).join(u','), x.Launched().join(u'|'),
                 x.States(cover()).join(u','))
            .arg(x.Viewable(cover()))
            .arg(coverAt.x())
            .arg(coverAt.y())
            .arg(coverAt.width())
            .arg(coverAt.height())
            .append(
                QStringLiteral(", layer %1; the keyboard %2; the panel %3; the cover on desktop %4, the clock on %5")
                    .arg(x.Layer(cover()))
                    .arg(x.KeyboardHeldByAnother() ? QStringLiteral("held") : QStringLiteral("free"))
                    .arg(!panel                      ? QStringLiteral("none")
                         : x.IsAbove(cover(), panel) ? QStringLiteral("under the cover")
                                                     : QStringLiteral("above the cover"))
                    .arg(qint32(x.DesktopOf(cover())))
                    .arg(qint32(x.DesktopOf(clock()))))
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

    // The panel, found before the clock starts: what is at the bottom of the screen above the root window.
    void findPanel(bool expected)
    {
        if (!expected)
            return;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint bottom(screen.center().x(), screen.bottom() - 4);
        ASSERT_TRUE(waitUntil([&] { return (panel = x.TopLevelAt(bottom)) != 0; })) << "the panel";
    }
    // The cover is full-screen, above the panel and the other program's window and held so, with no taskbar or
    // pager entry; the clock is above it, and neither is minimised.
    bool LockHolds() const
    {
        const QList<XSession::Window> stacking = x.Stacking();
        const QStringList states = x.States(cover());
        // Above as the window manager has it: the ABOVE state, or icewm's layer above its docks.
        constexpr quint32 LayerAboveDocks = 10;
        const bool held = !x.WindowManagerRuns() || (states.contains(QStringLiteral("SKIP_TASKBAR")) &&
                                                     states.contains(QStringLiteral("SKIP_PAGER")) &&
                                                     (states.contains(QStringLiteral("ABOVE")) ||
                                                      x.Layer(cover()) >= LayerAboveDocks));
        return CoverAndClockOnScreen() && held && x.IsAbove(cover(), otherWindow) && x.IsAbove(clock(), cover()) &&
               (!panel || x.IsAbove(cover(), panel)) &&
               x.Geometry(cover()).size() == QGuiApplication::primaryScreen()->geometry().size();
    }

    XSession& x = *session;
    bool windowManagerUp = false;
    QProcess other;
    XSession::Window otherWindow = 0;
    XSession::Window panel = 0;
};

} // namespace kestrum::testing

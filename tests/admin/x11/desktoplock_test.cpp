#include "admin/activitylogviewer.h"
#include "admin/desktopcover.h"
#include "admin/manualwindow.h"
#include "admin/passwordgate.h"
#include "clock/clockwidgets.h"
#include "lockfixture.h"
#include "platform/textfile.h"
#include "xsession.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <optional>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// What differs between the window managers the lock is tried under: the panel at the bottom of the screen, if any,
// and a shortcut of each kind (starting a program, showing another desktop) that works once the lock is lifted.
struct Desktop {
    const char* name;
    WindowManager manager;
    bool panel;
    const char* startKeys;   // nullptr: no window manager, no shortcuts
    const char* started;     // what the launchers record for it
    const char* desktopKeys;
    // Whether a window can be dragged while the lock holds the keyboard: openbox and icewm want the keyboard for a
    // move too, and move nothing without it.
    bool movesUnderTheLock;
};

const Desktop desktops[] = {
    {"openbox", WindowManager::Openbox, false, "super+e", "kfmclient ", "ctrl+alt+Right", false},
    {"icewm", WindowManager::Icewm, true, "ctrl+alt+t", "x-terminal-emulator", "ctrl+alt+Right", false},
    {"fluxbox", WindowManager::Fluxbox, true, "alt+F1", "x-terminal-emulator", "ctrl+alt+Right", true},
    {"none", WindowManager::None, false, nullptr, nullptr, nullptr, true},
};

void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

class DesktopLockUnderEachWindowManager : public DesktopLockOnX11, public ::testing::WithParamInterface<Desktop> {
protected:
    DesktopLockUnderEachWindowManager() : DesktopLockOnX11(GetParam().manager) {}
};

TEST_P(DesktopLockUnderEachWindowManager, NoShortcutReachesTheWindowManagerUntilTheLockIsLifted)
{
    startLocked();
    EXPECT_EQ(DesktopHold::CurrentSupport(), GetParam().startKeys ? DesktopHold::Support::Holds
                                                                    : DesktopHold::Support::NoWindowManager);
    quint32 desktop = x.CurrentDesktop();
    const char* const shortcuts[] = {"ctrl+alt+Right", "shift+alt+Right", "super+d", "alt+Tab",   "super+e",
                                     "Print",          "alt+space",       "alt+F4",  "ctrl+alt+t", "alt+F1",
                                     "alt+F2",         "ctrl+alt+d",      "alt+F9",  "ctrl+Escape"};
    for (const char* keys : shortcuts) {
        SCOPED_TRACE(keys);
        ASSERT_TRUE(x.Xdotool({QStringLiteral("key"), QLatin1String(keys)}));
        // Whatever the window manager was to do with the keys, it has done by now.
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_EQ(x.CurrentDesktop(), desktop);
        EXPECT_TRUE(x.WindowManagerChildren().isEmpty()) << Describe();
        EXPECT_TRUE(x.Launched().isEmpty()) << Describe();
        EXPECT_TRUE(waitUntil([this] { return CoverAndClockOnScreen() && KestrumActive() && x.KeyboardHeldByAnother(); }))
            << Describe();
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
    if (!GetParam().startKeys)
        return;
    ASSERT_TRUE(x.Xdotool({QStringLiteral("key"), QLatin1String(GetParam().startKeys)}));
    EXPECT_TRUE(waitUntil([this] {
        return x.Launched().join(u'\n').startsWith(QLatin1String(GetParam().started));
    })) << Describe();
    ASSERT_TRUE(x.Xdotool({QStringLiteral("key"), QLatin1String(GetParam().desktopKeys)}));
    EXPECT_TRUE(waitUntil([&] { return x.CurrentDesktop() != desktop; }));
}

// The cover hides every panel: a click anywhere on it (on the show-desktop button, an applet, a taskbar entry)
// reaches the cover, starts nothing and leaves the clock up.
TEST_P(DesktopLockUnderEachWindowManager, TheCoverHidesThePanelFromTheMouse)
{
    ASSERT_TRUE(waitUntil([this] { return x.Stacking().size() == 1; }));
    otherWindow = x.Stacking().first();
    findPanel(GetParam().panel);
    startLocked();
    EXPECT_TRUE(waitUntil([this] { return LockHolds(); })) << Describe();
    if (!panel)
        return;
    const QRect bar = x.Geometry(panel);
    // Every 20 pixels along the panel's middle, narrower than any of its buttons.
    for (int left = bar.left() + 10; left < bar.right(); left += 20) {
        SCOPED_TRACE(left);
        ASSERT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(left), QString::number(bar.center().y()),
                               QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_TRUE(waitUntil([this] { return LockHolds() && KestrumActive(); })) << Describe();
    }
    ASSERT_TRUE(x.SyncWithWindowManager());
    EXPECT_TRUE(x.Launched().isEmpty()) << Describe();
    EXPECT_TRUE(x.WindowManagerChildren().isEmpty()) << Describe();
}

// Whatever the window manager is asked to do to the cover or the clock, as a taskbar entry's menu, the panel's
// show-desktop button or a mouse binding would ask, is undone at once: nothing else brings them back here.
TEST_P(DesktopLockUnderEachWindowManager, NoWindowManagerActionTakesTheCoverAway)
{
    startLocked();
    EXPECT_TRUE(waitUntil([this] { return LockHolds(); })) << Describe();
    struct Action {
        const char* name;
        std::function<void()> act;
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const Action actions[] = {
        {"show the desktop", [this] { x.ShowDesktop(); }},
        {"minimise the cover", [this] { x.Minimise(cover()); }},
        {"close the cover", [this] { x.Close(cover()); }},
        {"the cover out of full screen", [this] { x.RequestState(cover(), false, "FULLSCREEN"); }},
        {"the cover moved and resized", [&] { x.MoveResize(cover(), screen.adjusted(100, 100, -300, -300)); }},
        {"the cover no longer above", [this] { x.RequestState(cover(), false, "ABOVE"); }},
        {"the cover in the taskbar", [this] { x.RequestState(cover(), false, "SKIP_TASKBAR"); }},
        {"minimise the clock", [this] { x.Minimise(clock()); }},
        {"another desktop shown, then the clock's minimise spot clicked",
         [this] {
             const QPoint bare = BareCoverPoint();
             ASSERT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(bare.x()), QString::number(bare.y()),
                                    QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("click"),
                                    QStringLiteral("5"), QStringLiteral("keyup"), QStringLiteral("alt")}));
             ASSERT_TRUE(x.SyncWithWindowManager());
             auto* spot = form.findChild<QWidget*>(QStringLiteral("minimizeSpot"));
             ASSERT_NE(spot, nullptr);
             const QPoint at = x.ScreenOrigin(clock()) + spot->mapTo(&form, spot->rect().center());
             ASSERT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("click"), QStringLiteral("1")}));
         }},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        action.act();
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_TRUE(waitUntil([this] { return LockHolds() && KestrumActive(); })) << Describe();
    }
}

// A message box of the clock's, answered, leaves the cover above the other program's window and held above, and
// the clock above the cover.
TEST_P(DesktopLockUnderEachWindowManager, AMessageBoxAnsweredLeavesTheCoverAbove)
{
    startLocked();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrum"), QStringLiteral("Invalid passcode"),
                        QMessageBox::Ok, &form);
        box.open();
        const auto boxWindow = [&] { return static_cast<XSession::Window>(box.internalWinId()); };
        QAbstractButton* okButton = box.button(QMessageBox::Ok);
        QPoint ok;
        // Clicked once nothing is above it there and Qt has the size the window manager gave it, so that the button
        // is where Qt lays it out; where it is on the screen is read from the X server, which may be ahead of Qt.
        ASSERT_TRUE(waitUntil([&] {
            if (!boxWindow() || !x.Viewable(boxWindow()))
                return false;
            ok = x.ScreenOrigin(boxWindow()) + okButton->mapTo(&box, okButton->rect().center());
            return box.size() == x.Size(boxWindow()) && x.IsAbove(boxWindow(), clock()) &&
                   x.TopmostAt(boxWindow(), ok);
        })) << "the box is " << box.width() << "x" << box.height() << " to Qt, " << x.Size(boxWindow()).width() << "x"
            << x.Size(boxWindow()).height() << " to the X server; window " << x.TopLevelAt(ok) << " is on top at "
            << ok.x() << "," << ok.y() << ", the box's is " << x.TopLevelAt(x.Geometry(boxWindow()).center())
            << "; " << Describe();
        ASSERT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y()),
                               QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(waitUntil([&] { return !box.isVisible(); }))
            << "clicked at " << ok.x() << "," << ok.y() << ", where window " << x.TopLevelAt(ok) << " is on top; "
            << Describe();
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_TRUE(waitUntil([this] { return LockHolds() && KestrumActive(); })) << Describe();
    }
}

// While a dialog of Kestrum's waits for an answer, nothing done to the cover puts it above Kestrum's windows: a
// click of any button on it, a double click, the window manager's mouse and key bindings. The dialog stays on top,
// where the user sees that a question waits, and the clock stays above the cover after it is answered.
TEST_P(DesktopLockUnderEachWindowManager, ADialogThatWaitsStaysAboveTheCoverWhateverIsDoneToTheCover)
{
    constexpr int SettleMs = 700;
    startLocked();
    struct Dialog {
        const char* name;
        std::function<void()> open; // returns once the dialog is closed
    };
    const Dialog dialogs[] = {
        {"a message box",
         [] {
             QtPrompter().Show(Prompter::Icon::Warning, QStringLiteral("Kestrum"), QStringLiteral("Invalid passcode"),
                               Prompter::Buttons::Ok);
         }},
        {"the password prompt", [this] { AskAdminPassword(form); }},
        {"the full-screen keypad", [this] { form.ShowFullScreenKeypad(); }},
    };
    const QStringList clicks[] = {
        {QStringLiteral("click"), QStringLiteral("1")},
        {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")},
        {QStringLiteral("click"), QStringLiteral("3")},
        {QStringLiteral("click"), QStringLiteral("2")},
        {QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("click"), QStringLiteral("2"),
         QStringLiteral("keyup"), QStringLiteral("alt")},
        {QStringLiteral("key"), QStringLiteral("alt+Tab")},
        {QStringLiteral("key"), QStringLiteral("ctrl+alt+Right")},
    };
    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        bool acted = false;
        modal.then([&](QWidget* window) {
            const auto id = [window] { return static_cast<XSession::Window>(window->internalWinId()); };
            // Seen on top, where the user sees it, and above the clock, which stays above the cover.
            const auto onTop = [&] {
                const QPoint centre = x.Geometry(id()).center();
                return window->isVisible() && x.Viewable(id()) && x.TopmostAt(id(), centre) &&
                       x.IsAbove(id(), cover()) && x.IsAbove(clock(), cover()) &&
                       KestrumActive();
            };
            EXPECT_TRUE(waitUntil(onTop)) << Describe();
            for (const QStringList& actions : clicks) {
                SCOPED_TRACE(actions.join(u' ').toStdString());
                // What the last action set going has run its course: each is answered on its own.
                QTest::qWait(SettleMs);
                const QPoint bare = BareCoverPoint();
                ASSERT_TRUE(x.Xdotool(QStringList{QStringLiteral("mousemove"), QString::number(bare.x()),
                                                  QString::number(bare.y())} +
                                      actions));
                ASSERT_TRUE(x.SyncWithWindowManager());
                EXPECT_TRUE(waitUntil(onTop)) << Describe() << "; dialog " << id();
            }
            // The window manager's menu on the dialog itself: rolled up to its title bar, then put on every desktop.
            QTest::qWait(SettleMs);
            x.RequestState(id(), true, "SHADED");
            x.RequestState(id(), true, "STICKY");
            ASSERT_TRUE(x.SyncWithWindowManager());
            EXPECT_TRUE(waitUntil([&] { return onTop() && !x.States(id()).contains(QStringLiteral("SHADED")); }))
                << Describe() << "; dialog states " << x.States(id()).join(u',').toStdString();
            acted = true;
            window->close();
        });
        dialog.open();
        EXPECT_TRUE(acted);
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_TRUE(waitUntil([this] { return LockHolds() && KestrumActive(); })) << Describe();
    }
}

// A drop-down list or a context menu of Kestrum's takes the keyboard while it is open; as it closes, the lock has
// the keyboard again before any key can reach the window manager. Its shortcuts (another desktop, its menu,
// switching windows) come right after the Escape that closes the list and, the worst case, at the very moment the
// list goes, before Kestrum handles anything else: none acts, and what is typed next reaches the password box.
TEST_P(DesktopLockUnderEachWindowManager, NoShortcutSlipsPastAListOrMenuOfKestrumsAsItCloses)
{
    startLocked();
    auto* desk = form.findChild<DesktopCover*>();
    ASSERT_NE(desk, nullptr);
    const quint32 desktop = x.CurrentDesktop();
    const QStringList shortcuts = {QStringLiteral("key"),         QStringLiteral("--delay"),
                                   QStringLiteral("0"),           QStringLiteral("ctrl+alt+Right"),
                                   QStringLiteral("ctrl+Escape"), QStringLiteral("keydown"),
                                   QStringLiteral("alt"),         QStringLiteral("key"),
                                   QStringLiteral("Tab"),         QStringLiteral("Tab"),
                                   QStringLiteral("keyup"),       QStringLiteral("alt")};
    // Sends the shortcuts while a popup of Kestrum's is hidden, before anything of Kestrum's hears of it.
    class AtTheMomentItGoes : public QObject {
    public:
        explicit AtTheMomentItGoes(std::function<void()> send) : send_(std::move(send))
        {
            qApp->installEventFilter(this);
        }
        bool sent = false;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Hide && !sent && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
                sent = true;
                send_();
            }
            return false;
        }

    private:
        std::function<void()> send_;
    };
    struct Popup {
        const char* name;
        const char* button; // the mouse button that opens it on the widget
        QWidget* (*widget)(PasswordPrompt&);
        bool atTheMomentItGoes;
    };
    const Popup popups[] = {
        {"the user name's drop-down list", "1", [](PasswordPrompt& p) -> QWidget* { return p.userNameBox; }, false},
        {"the user name's drop-down list, keys as it goes", "1",
         [](PasswordPrompt& p) -> QWidget* { return p.userNameBox; }, true},
        {"the password box's context menu", "3", [](PasswordPrompt& p) -> QWidget* { return p.passwordEdit; }, false},
        {"the password box's context menu, keys as it goes", "3",
         [](PasswordPrompt& p) -> QWidget* { return p.passwordEdit; }, true},
    };
    for (const Popup& popup : popups) {
        SCOPED_TRACE(popup.name);
        bool tried = false;
        modal.then([&](QWidget* window) {
            auto* prompt = qobject_cast<PasswordPrompt*>(window);
            ASSERT_NE(prompt, nullptr);
            const auto answered = qScopeGuard([prompt] {
                if (QWidget* open = QApplication::activePopupWidget())
                    open->close();
                prompt->cancelButton->click();
            });
            const auto promptWindow = [prompt] { return static_cast<XSession::Window>(prompt->internalWinId()); };
            QWidget* target = popup.widget(*prompt);
            // Each click a few pixels from the last, so that no two come as a double click.
            const QPoint inTarget = target->rect().center() + QPoint(int(&popup - popups) % 2 * 12 - 6, 0);
            QPoint at;
            // Clicked once the prompt is on top there, Qt has the size the window manager gave it and, under a
            // window manager, Qt has made the prompt its active window. fluxbox names the prompt active before the
            // focus reaches it; a click in between opens the list before Qt hears of the focus, and Qt drops an
            // activation that comes while a list is open.
            ASSERT_TRUE(waitUntil([&] {
                if (!promptWindow() || !x.Viewable(promptWindow()))
                    return false;
                at = x.ScreenOrigin(promptWindow()) + target->mapTo(prompt, inTarget);
                return prompt->size() == x.Size(promptWindow()) && x.TopmostAt(promptWindow(), at) &&
                       KestrumActive() && (!GetParam().startKeys || prompt->isActiveWindow());
            })) << Describe();
            ASSERT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                   QStringLiteral("click"), QLatin1String(popup.button)}));
            QPointer<QWidget> opened;
            ASSERT_TRUE(waitUntil([&] {
                opened = QApplication::activePopupWidget();
                return opened && opened->internalWinId() &&
                       x.Viewable(static_cast<XSession::Window>(opened->internalWinId()));
            })) << "no popup opened; "
                << Describe();
            std::optional<AtTheMomentItGoes> probe;
            if (popup.atTheMomentItGoes)
                probe.emplace([&] { EXPECT_TRUE(x.Xdotool(shortcuts)); });
            ASSERT_TRUE(x.Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("Escape")} +
                                  (popup.atTheMomentItGoes ? QStringList() : shortcuts)));
            ASSERT_TRUE(waitUntil([&] { return !opened || !opened->isVisible(); }));
            EXPECT_TRUE(!probe || probe->sent);
            ASSERT_TRUE(x.SyncWithWindowManager());
            EXPECT_EQ(x.CurrentDesktop(), desktop) << Describe();
            EXPECT_TRUE(x.WindowManagerChildren().isEmpty()) << Describe();
            EXPECT_TRUE(x.Launched().isEmpty()) << Describe();
            // The keyboard is still the lock's: the window manager holds none of it (its menu would), and what is
            // typed reaches the password box once clicked. (With no window manager, Qt keeps the clock as its
            // active window under the prompt, and a click does not move the focus into the prompt.)
            tried = true;
            if (!GetParam().startKeys)
                return;
            prompt->passwordEdit->clear();
            const QPoint box =
                x.ScreenOrigin(promptWindow()) +
                prompt->passwordEdit->mapTo(prompt, prompt->passwordEdit->rect().center() + QPoint(0, 3));
            ASSERT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(box.x()), QString::number(box.y()),
                                   QStringLiteral("click"), QStringLiteral("1")}));
            ASSERT_TRUE(waitUntil([&] { return prompt->passwordEdit->hasFocus() && KestrumActive(); }))
                << "focus on "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
                << "; " << Describe();
            ASSERT_TRUE(x.Xdotool({QStringLiteral("type"), QStringLiteral("abc")}));
            EXPECT_TRUE(waitUntil([&] { return prompt->passwordEdit->text() == QLatin1String("abc"); }))
                << "typed \"" << prompt->passwordEdit->text().toStdString() << "\"; " << Describe();
            EXPECT_TRUE(desk->Hold().HoldsKeyboard());
        });
        AskAdminPassword(form);
        EXPECT_TRUE(tried);
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_TRUE(waitUntil([this] { return LockHolds() && KestrumActive() && x.KeyboardHeldByAnother(); }))
            << Describe();
    }
}

// The manual's window and the activity log's window are Kestrum's windows that wait for no answer: whatever is done
// to the cover while one is up (clicks on its edges, its corners and its top row, a quick dozen clicks, the window
// manager's Alt+right-drag), the cover goes back under it and under the clock.
TEST_P(DesktopLockUnderEachWindowManager, TheManualAndTheLogStayAboveTheCoverWhateverIsDoneToTheCover)
{
    startLocked();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Points of the screen's edges, corners and top row that no window of Kestrum's covers.
    const auto barePoints = [&] {
        QList<QPoint> points;
        const int right = screen.right();
        const int bottom = screen.bottom();
        for (const QPoint point :
             {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom), QPoint(screen.center().x(), 0),
              QPoint(0, screen.center().y()), QPoint(right, screen.center().y()), QPoint(screen.center().x(), bottom),
              QPoint(right / 4, 0), QPoint(3 * right / 4, 0), QPoint(right / 4, 1)}) {
            bool bare = true;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->objectName() != QLatin1String("DesktopCover") &&
                    x.Geometry(static_cast<XSession::Window>(window->internalWinId())).contains(point))
                    bare = false;
            if (bare)
                points << point;
        }
        return points;
    };
    const auto at = [](QPoint point) {
        return QStringList{QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
    };
    struct Window {
        const char* name;
        const char* action;
        std::function<void()> answerQuestion;
        const char* objectName;
    };
    const Window windows[] = {
        {"the manual", "helpContentsAction", [] {}, nullptr},
        {"the activity log", "activityLogAction", [this] { prompter.answerNext(Prompter::Answer::No); },
         "ActivityLogWindow"},
    };
    for (const Window& shown : windows) {
        SCOPED_TRACE(shown.name);
        shown.answerQuestion();
        trigger(shown.action);
        QWidget* window = nullptr;
        for (QWidget* candidate : QApplication::topLevelWidgets())
            if (candidate->isVisible() && (shown.objectName ? candidate->objectName() == QLatin1String(shown.objectName)
                                                            : qobject_cast<ManualWindow*>(candidate) != nullptr))
                window = candidate;
        ASSERT_NE(window, nullptr);
        const auto id = [window] { return static_cast<XSession::Window>(window->internalWinId()); };
        const auto aboveTheCover = [&] {
            return x.Viewable(id()) && x.IsAbove(id(), cover()) && LockHolds() && KestrumActive();
        };
        ASSERT_TRUE(waitUntil(aboveTheCover)) << Describe();
        const QList<QPoint> points = barePoints();
        ASSERT_GE(points.size(), 4);
        QList<QStringList> actions;
        for (const QPoint point : points)
            actions << at(point) + QStringList{QStringLiteral("click"), QStringLiteral("1")};
        actions << at(points.first()) + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"),
                                                    QStringLiteral("12"),    QStringLiteral("--delay"),
                                                    QStringLiteral("20"),    QStringLiteral("1")};
        for (const QPoint point : {points.first(), points.last()})
            actions << at(point) + QStringList{QStringLiteral("keydown"),
                                               QStringLiteral("alt"),
                                               QStringLiteral("mousedown"),
                                               QStringLiteral("3"),
                                               QStringLiteral("mousemove_relative"),
                                               QStringLiteral("--"),
                                               QStringLiteral("40"),
                                               QStringLiteral("30"),
                                               QStringLiteral("mouseup"),
                                               QStringLiteral("3"),
                                               QStringLiteral("keyup"),
                                               QStringLiteral("alt")};
        for (const QStringList& action : actions) {
            SCOPED_TRACE(action.join(u' ').toStdString());
            ASSERT_TRUE(x.Xdotool(action));
            ASSERT_TRUE(x.SyncWithWindowManager());
            EXPECT_TRUE(waitUntil(aboveTheCover)) << Describe() << "; window " << id();
        }
        window->close();
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_TRUE(waitUntil([this] { return LockHolds() && KestrumActive(); })) << Describe();
    }
}

// The window manager's own menus can still send the clock away, and a pager can give another program's window the
// focus; the clock comes back above the cover, at the latest on a click on the cover or at the next punch.
TEST_P(DesktopLockUnderEachWindowManager, AClockSentOutOfSightComesBack)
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
        EXPECT_TRUE(waitUntil([this] {
            return CoverAndClockOnScreen() && KestrumActive() && !x.States(clock()).contains(QStringLiteral("BELOW"));
        })) << Describe();
    }
}

// The clock dragged by its face, or by the window manager's Alt+drag, against the top of the screen comes back
// wholly on the screen: nothing else would bring back a clock dragged out of sight.
TEST_P(DesktopLockUnderEachWindowManager, TheClockDraggedAgainstTheTopComesBackWhollyOnTheScreen)
{
    startLocked();
    const auto letGo = qScopeGuard([this] { x.ReleaseAll(); });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint home = x.Geometry(clock()).topLeft();
    // A point of the clock's face low on the window: dragged to the top of the screen, it takes nearly all of the
    // clock off the screen.
    QPoint face;
    for (int y = form.height() - 4; y > 0 && face.isNull(); y -= 2)
        for (int left = 4; left < form.width() && face.isNull(); left += 2)
            if (form.childAt(left, y) == form.clockFace)
                face = QPoint(left, y);
    ASSERT_FALSE(face.isNull());
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "with Alt held" : "plain");
        form.move(home);
        ASSERT_TRUE(waitUntil([&] { return x.Geometry(clock()).topLeft() == home; })) << Describe();
        const QPoint grab = x.ScreenOrigin(clock()) + face;
        ASSERT_TRUE(x.MovePointer(grab));
        if (alt) {
            ASSERT_TRUE(x.KeyDown(QStringLiteral("alt")));
        }
        ASSERT_TRUE(x.ButtonDown(1));
        // The window manager takes the move over at the clock's first motion (with Alt, at the press); the pointer
        // goes on to the top once the clock follows it.
        int jiggle = 0;
        if (GetParam().movesUnderTheLock) {
            ASSERT_TRUE(waitUntil([&] {
                x.MovePointer(grab + QPoint(jiggle++ % 2, -30));
                return x.Geometry(clock()).topLeft() != home;
            })) << Describe();
        }
        for (int y = grab.y() - 60; y > -60; y -= 30)
            ASSERT_TRUE(x.MovePointer(QPoint(grab.x(), std::max(y, 0))));
        ASSERT_TRUE(x.ButtonUp(1));
        if (alt) {
            ASSERT_TRUE(x.KeyUp(QStringLiteral("alt")));
        }
        // Kestrum has had the motions (with no window manager, it moves the clock itself), and the window manager
        // has had them too.
        ASSERT_TRUE(x.SettleInput(clock()));
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_TRUE(waitUntil([&] { return screen.contains(x.Geometry(clock())) && LockHolds() && KestrumActive(); }))
            << "the clock's frame is at " << x.Geometry(clock()).x() << "," << x.Geometry(clock()).y() << "; "
            << Describe();
    }
}

// Another program's window that asks the window manager to keep it above others (a sticky note, a video player, an
// on-screen keyboard) goes under the cover all the same, and is kept above again once the lock is lifted.
TEST_P(DesktopLockUnderEachWindowManager, AnotherProgramsWindowKeptAboveGoesUnderTheCover)
{
    startLocked();
    x.AskForState(otherWindow, "ABOVE");
    ASSERT_TRUE(x.SyncWithWindowManager());
    EXPECT_TRUE(waitUntil([this] { return LockHolds() && KestrumActive(); })) << Describe();
    // Whatever the window manager does next (a click on the clock, the mendings that follow it) keeps it under.
    const QPoint onClock = x.ScreenOrigin(clock()) + QPoint(6, form.height() - 6);
    ASSERT_TRUE(x.Xdotool({QStringLiteral("mousemove"), QString::number(onClock.x()), QString::number(onClock.y()),
                           QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(x.SyncWithWindowManager());
    EXPECT_TRUE(waitUntil([this] { return LockHolds() && KestrumActive(); })) << Describe();

    form.DesktopLocked = false;
    deskServices().setDesktopLock(false);
    ASSERT_TRUE(waitUntil([this] { return !x.KeyboardHeldByAnother(); }));
    if (x.WindowManagerRuns()) {
        EXPECT_TRUE(waitUntil([this] { return x.States(otherWindow).contains(QStringLiteral("ABOVE")); }))
            << x.States(otherWindow).join(u',').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(, DesktopLockUnderEachWindowManager, ::testing::ValuesIn(desktops),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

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
    const QPoint onClock = x.ScreenOrigin(clock()) + QPoint(6, form.height() - 6);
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
// punch from the network brings the clock up without burying it or taking its keyboard, a punch at the clock takes
// the keyboard back, and when the tool ends the clock takes the keyboard back.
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
    // What the clock asked of the X server and the window manager for the punch, and what that led to, is done.
    QGuiApplication::sync();
    ASSERT_TRUE(x.SyncWithWindowManager() && x.SyncWithWindowManager());
    EXPECT_TRUE(CoverAndClockOnScreen() && x.ActiveWindow() == exportWindow && !desk->Hold().HoldsKeyboard() &&
                exportAboveCover())
        << Describe();
    form.PunchByPasscode(QStringLiteral("0000"), true);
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

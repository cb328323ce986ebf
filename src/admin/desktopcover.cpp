#include "admin/desktopcover.h"

#include "platform/x11session.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace kestrum {

DesktopCover::DesktopCover(QObject* parent) : QObject(parent)
{
    mendAgain_.setSingleShot(true);
    mendAgain_.setInterval(500);
    connect(&mendAgain_, &QTimer::timeout, this, [this] {
        sameMends_ = 0;
        mendWindows();
    });
    hold_.SetSiblingPrograms({QByteArrayLiteral("KestrumExport")});
    hold_.SetRaiseShown([this](QWidget* shown) {
        if (!Covers().contains(shown))
            raiseOwnWindows(shown);
    });
    hold_.SetStackingChanged([this] { onStackingChanged(); });
    hold_.SetWindowStatesChanged([this] { mendWindows(); });
    // Another program's window that takes the focus (it asked, or a pager did) gives it back at once.
    hold_.SetOtherProgramActive([this] { BringBack(); });
    // Let in, other programs' windows come above the covers; when that ends, they go back under.
    hold_.SetLetInChanged([this] {
        if (hold_.OtherProgramsLetIn())
            for (QWidget* cover : Covers())
                hold_.KeepAbove(cover);
        else
            raiseOwnWindows();
    });
}

DesktopCover::~DesktopCover()
{
    hold_.SetOn(false);
    for (const QPointer<QWidget>& cover : covers_)
        delete cover.data();
}

void DesktopCover::SetDesktopShown(bool shown)
{
    desktopShown_ = shown;
    update();
}

void DesktopCover::SetTaskBarShown(bool shown)
{
    taskBarShown_ = shown;
    update();
}

void DesktopCover::SetShortcutKeysHeld(bool held) { hold_.SetOn(held); }

QList<QWidget*> DesktopCover::Covers() const
{
    QList<QWidget*> shown;
    for (const QPointer<QWidget>& cover : covers_)
        if (cover)
            shown << cover.data();
    return shown;
}

void DesktopCover::update()
{
    if (!Covering()) {
        qApp->removeEventFilter(this);
        for (const QPointer<QWidget>& cover : covers_)
            delete cover.data();
        covers_.clear();
        letOtherWindowsAboveAgain();
        return;
    }
    if (!covers_.isEmpty())
        return;
    fullScreenCovers_ = !x11::CoversWithoutFullScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* cover = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        cover->setObjectName(QStringLiteral("DesktopCover"));
        cover->setWindowTitle(QStringLiteral("Kestrum"));
        cover->setAttribute(Qt::WA_QuitOnClose, false);
        cover->setAttribute(Qt::WA_ShowWithoutActivating);
        QPalette colours = cover->palette();
        colours.setColor(QPalette::Window, QColor(24, 28, 36));
        cover->setPalette(colours);
        cover->setAutoFillBackground(true);
        cover->setGeometry(screen->geometry());
        if (fullScreenCovers_)
            cover->setWindowState(Qt::WindowFullScreen);
        // A focused full-screen window goes into a layer above the program's windows; the cover never takes it.
        x11::NeverFocus(static_cast<x11::Window>(cover->winId()));
        x11::PrepareCover(static_cast<x11::Window>(cover->winId()), fullScreenCovers_);
        cover->show();
        covers_ << cover;
    }
    hold_.SetCovers(Covers());
    qApp->installEventFilter(this);
    raiseOwnWindows();
    keepOnScreenSoon();
}

void DesktopCover::BringBack()
{
    hold_.EndLettingIn();
    raiseOwnWindows(nullptr, true);
}

void DesktopCover::LetOtherProgramsIn() { hold_.LetOtherProgramsIn(); }

void DesktopCover::BringBackWithoutFocus() { raiseOwnWindows(); }

// What the user must see first goes highest: ordinary windows, then the splash and stay-on-top windows, then modal
// forms with the active one last; a window just shown goes above the others of its kind.
int DesktopCover::tierOf(const QWidget* window, const QWidget* newest) const
{
    const int justShown = window == newest ? 1 : 0;
    if (window == QApplication::activeModalWidget())
        return 6 + justShown;
    if (window->isModal())
        return 4 + justShown;
    if (window->windowType() == Qt::SplashScreen || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return 2 + justShown;
    return justShown;
}

// Bottom to top: every other program's window under the covers but those let in, the export tool's and the
// program's own above them, a stay-on-top window or a modal form above the ordinary ones. Unknown when the
// covers are not in the stacking (not on an X11 desktop).
DesktopCover::Order DesktopCover::orderOf(const QList<x11::Window>& stacking, const QWidget* newest) const
{
    const QList<QWidget*> coverWindows = Covers();
    QSet<x11::Window> covers;
    QHash<x11::Window, int> ownTiers;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) {
            const auto id = static_cast<x11::Window>(window->internalWinId());
            if (coverWindows.contains(window))
                covers.insert(id);
            else
                ownTiers.insert(id, tierOf(window, newest));
        }
    qsizetype lowestCover = -1;
    qsizetype highestCover = -1;
    for (qsizetype i = 0; i < stacking.size(); ++i)
        if (covers.contains(stacking[i])) {
            highestCover = i;
            if (lowestCover < 0)
                lowestCover = i;
        }
    if (lowestCover < 0)
        return Order::Unknown;
    int lastTier = -1;
    for (qsizetype i = 0; i < stacking.size(); ++i) {
        if (const auto own = ownTiers.constFind(stacking[i]); own != ownTiers.constEnd()) {
            if (i < highestCover || *own < lastTier)
                return Order::Astray;
            lastTier = *own;
        } else if (hold_.IsSiblingWindow(stacking[i])) {
            if (i < highestCover)
                return Order::Astray;
        } else if (!covers.contains(stacking[i]) && !hold_.IsLetInWindow(stacking[i]) && i > lowestCover) {
            // While other programs are let in, the covers are ordinary windows, and a panel or a window kept above
            // is above them by its layer; any other window that was there before was brought forward.
            if (!hold_.OtherProgramsLetIn())
                return Order::Astray;
            if (!x11::InUpperLayer(stacking[i]))
                return Order::EarlierWindowAbove;
        }
    }
    return Order::Holds;
}

// The window manager restacks on its own too: a click on the cover raises it, a window menu puts a window at the
// bottom. Whatever it did, the program's windows go back above the covers and every other program's below them.
void DesktopCover::onStackingChanged()
{
    const QList<x11::Window> stacking = x11::Stacking();
    // An order the last mending left as it was (another program's window in a layer above) is left alone.
    if (stacking == stackingLeft_)
        return;
    const Order order = orderOf(stacking);
    if (order == Order::Unknown)
        return;
    if (order == Order::Holds) {
        stackingLeft_.clear();
        return;
    }
    stackingLeft_ = stacking;
    // Brought forward, a window that was there before ends the letting in as the focus given to it does, and the
    // windows let in go back under the covers with it.
    if (order == Order::EarlierWindowAbove)
        hold_.EndLettingIn();
    else
        raiseOwnWindows();
}

// The program's windows go back on top of the covers, in the order of their tiers. A window left minimised would
// otherwise sit behind the cover with nothing to bring it back.
void DesktopCover::raiseOwnWindows(const QWidget* newest, bool focusTop)
{
    const QList<QWidget*> covers = Covers();
    const auto tier = [this, newest](const QWidget* window) { return tierOf(window, newest); };
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !covers.contains(window) && window->windowType() != Qt::Popup &&
            window->windowType() != Qt::ToolTip)
            windows << window;
    std::stable_sort(windows.begin(), windows.end(),
                     [&](const QWidget* a, const QWidget* b) { return tier(a) < tier(b); });
    // Windows that already stand in order are not raised again: raised one by one from the bottom, a window below
    // the top one would stand above it for a moment, and a click meant for a dialog could reach the clock.
    const QList<x11::Window> stacking = x11::Stacking();
    const bool restack = focusTop || orderOf(stacking, newest) != Order::Holds;
    if (restack && !hold_.OtherProgramsLetIn())
        putOtherWindowsUnder(stacking);
    // The covers first, above every other program's windows, so that the program's windows land above them.
    for (QWidget* cover : covers) {
        hold_.KeepAbove(cover);
        if (restack && !hold_.OtherProgramsLetIn())
            hold_.Raise(cover);
    }
    // The export tool's windows stay above the covers too, under the program's own.
    if (restack)
        hold_.RaiseSiblingWindows();
    for (QWidget* window : windows) {
        if (focusTop && window == windows.last()) {
            hold_.BringBack(window);
            continue;
        }
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        hold_.KeepAbove(window);
        if (restack)
            hold_.Raise(window);
    }
}

// Whatever the window manager did to a cover or to the program's windows is undone at once: a cover that is gone,
// minimised, no longer full-screen or above comes back, and so does a window of the program's that is minimised or
// no longer above. Driven by the window manager's own changes, so that nothing is left astray for a while.
void DesktopCover::mendWindows()
{
    if (!Covering() || !hold_.IsOn())
        return;
    QList<QWidget*> astray;
    const QList<QWidget*> covers = Covers();
    for (QWidget* cover : covers) {
        const auto id = static_cast<x11::Window>(cover->internalWinId());
        const QRect screen = cover->screen() ? cover->screen()->geometry() : cover->geometry();
        const bool fullScreen = fullScreenCovers_;
        const QList<const char*> missing = fullScreen
                                               ? x11::MissingStates(id, {"FULLSCREEN", "SKIP_TASKBAR", "SKIP_PAGER"})
                                               : x11::MissingStates(id, {"SKIP_TASKBAR", "SKIP_PAGER"});
        const bool shown = x11::ShownNormally(id) && !cover->isMinimized() &&
                           (cover->isFullScreen() || !fullScreen) && cover->geometry() == screen;
        if (!shown) {
            cover->setWindowState(fullScreen ? Qt::WindowFullScreen : Qt::WindowNoState);
            cover->setGeometry(screen);
            x11::Map(id);
        }
        for (qsizetype i = 0; i < missing.size(); i += 2)
            x11::RequestStates(id, true, missing[i], missing.value(i + 1, nullptr));
        // A cover that comes back (from minimised, from another size) may come back above the program's windows.
        bool buries = false;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !covers.contains(window) && window->windowType() != Qt::Popup &&
                window->windowType() != Qt::ToolTip && window->internalWinId() &&
                x11::StackedAbove(id, static_cast<x11::Window>(window->internalWinId())))
                buries = true;
        if (!shown || !missing.isEmpty() || buries || (!hold_.OtherProgramsLetIn() && !x11::HeldAbove(id)))
            astray << cover;
    }
    bool ownMinimised = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const auto id = static_cast<x11::Window>(window->internalWinId());
        if (!window->isVisible() || !id || covers.contains(window) || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip)
            continue;
        // One no window manager has taken in yet (the clock while the getting-started dialog runs from its start)
        // is left alone: bringing it back could only ask for it again and again. With no window manager the
        // program stacks its windows itself, and nothing but the program minimises them.
        const bool stacksItself = hold_.StacksItself();
        if (!stacksItself && !x11::Managed(id))
            continue;
        const bool minimised = window->isMinimized() || (!stacksItself && !x11::ShownNormally(id));
        ownMinimised = ownMinimised || minimised;
        // Rolled up to its title bar by the window manager's menu, a dialog hides the question it asks.
        const bool shaded = !stacksItself && x11::MissingStates(id, {"SHADED"}).isEmpty();
        if (shaded)
            x11::RequestStates(id, false, "SHADED");
        if (minimised || shaded || (!stacksItself && !x11::HeldAbove(id)))
            astray << window;
    }
    // A window manager that will not have it so would answer every mending with another change: after a few
    // tries with the very same windows astray, they stop. The tries may also have come faster than a busy window
    // manager could answer them: half a second later the mending starts again, so nothing stays astray for good.
    sameMends_ = astray == mendedLast_ ? sameMends_ + 1 : 0;
    mendedLast_ = astray;
    if (astray.isEmpty())
        return;
    if (sameMends_ > 3) {
        if (!mendAgain_.isActive())
            mendAgain_.start();
        return;
    }
    // A window of the program's that was minimised comes back with the focus, as the one to answer.
    raiseOwnWindows(nullptr, ownMinimised);
}

// Runs the job once from the event loop, however often it is asked for before then.
void DesktopCover::runSoon(bool& pending, void (DesktopCover::*job)())
{
    if (pending)
        return;
    pending = true;
    QMetaObject::invokeMethod(
        this,
        [this, &pending, job] {
            pending = false;
            (this->*job)();
        },
        Qt::QueuedConnection);
}

// The window manager may drop a window's states when a dialog of the program's closes: all are asserted again.
void DesktopCover::restoreOrderSoon() { runSoon(restorePending_, &DesktopCover::restoreOrder); }

void DesktopCover::restoreOrder()
{
    // With no window manager, nothing else gives the focus back to the window under a closed dialog. Qt may still
    // count the dialog, or the window it activated itself at its own (older) time, as active.
    if (Covering() && hold_.IsOn())
        raiseOwnWindows(nullptr, hold_.StacksItself());
}

// Another program's window that asked the window manager to keep it above others shares the covers' layer, and a
// window manager may not let the program raise a cover above it (fluxbox grants a raise only to the window with the
// focus, which a cover never takes): while the lock holds, the window is no longer kept above, and once the lock is
// lifted it is again.
void DesktopCover::putOtherWindowsUnder(const QList<x11::Window>& stacking)
{
    QSet<x11::Window> own;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->internalWinId())
            own.insert(static_cast<x11::Window>(window->internalWinId()));
    const QList<QWidget*> covers = Covers();
    qsizetype lowestCover = -1;
    for (qsizetype i = 0; i < stacking.size() && lowestCover < 0; ++i)
        for (QWidget* cover : covers)
            if (static_cast<x11::Window>(cover->internalWinId()) == stacking[i])
                lowestCover = i;
    if (lowestCover < 0)
        return;
    for (qsizetype i = lowestCover + 1; i < stacking.size(); ++i) {
        const x11::Window window = stacking[i];
        if (own.contains(window) || hold_.IsSiblingWindow(window) || !x11::MissingStates(window, {"ABOVE"}).isEmpty())
            continue;
        x11::RequestStates(window, false, "ABOVE");
        if (!keptUnder_.contains(window))
            keptUnder_ << window;
    }
}

void DesktopCover::letOtherWindowsAboveAgain()
{
    for (x11::Window window : std::as_const(keptUnder_))
        x11::RequestStates(window, true, "ABOVE");
    keptUnder_.clear();
}

// Dragged by its face or by the window manager, a window of the program's could be left off the screen, where
// nothing brings it back: one that is, even in part, is moved back the least distance that puts it wholly on the
// screen it is most on (a window larger than the screen, with its top left corner on it).
void DesktopCover::keepOnScreenSoon() { runSoon(onScreenPending_, &DesktopCover::keepOnScreen); }

void DesktopCover::keepOnScreen()
{
    if (!Covering() || !hold_.IsOn() || !x11::Connected())
        return;
    const QList<QWidget*> covers = Covers();
    const bool stacksItself = hold_.StacksItself();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const auto id = static_cast<x11::Window>(window->internalWinId());
        if (!window->isVisible() || !id || covers.contains(window) || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip || (!stacksItself && !x11::Managed(id)))
            continue;
        const QRect frame = x11::FrameGeometry(id);
        if (frame.isEmpty())
            continue;
        QRect screen;
        qint64 mostShown = -1;
        for (const QScreen* candidate : QGuiApplication::screens()) {
            const QRect shown = candidate->geometry() & frame;
            const qint64 area = shown.isEmpty() ? 0 : qint64(shown.width()) * shown.height();
            if (area > mostShown) {
                mostShown = area;
                screen = candidate->geometry();
            }
        }
        if (screen.isEmpty())
            continue;
        const QPoint onScreen(std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - frame.width())),
                              std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - frame.height())));
        if (onScreen != frame.topLeft())
            x11::MoveFrame(id, onScreen);
    }
}

bool DesktopCover::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    const bool isCover = widget->objectName() == QLatin1String("DesktopCover");
    switch (event->type()) {
    // The second of two quick clicks comes as a double click.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (isCover)
            BringBack();
        break;
    // A window manager's close (its menu, a taskbar entry) never ends a cover.
    case QEvent::Close:
        if (isCover) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        if (isCover && widget->isVisible())
            QMetaObject::invokeMethod(this, [this] { mendWindows(); }, Qt::QueuedConnection);
        else if (!isCover && widget->isWindow() && event->type() != QEvent::WindowStateChange)
            keepOnScreenSoon();
        break;
    // A dialog with no owner is made the main window's: window managers keep a window's dialogs above it and
    // raise them with it, and some raise a window that has not the focus only when it is of the focused one's
    // family (fluxbox), so the clock could otherwise never come back above a cover clicked while its dialog waits.
    case QEvent::Show:
        if (!isCover && widget->isWindow() && widget->isModal() && mainWindow_ && widget != mainWindow_ &&
            widget->windowHandle() && !widget->windowHandle()->transientParent() && mainWindow_->windowHandle())
            widget->windowHandle()->setTransientParent(mainWindow_->windowHandle());
        break;
    case QEvent::Hide:
        if (!isCover && widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip)
            restoreOrderSoon();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

// The hold comes first, so that the covers and the windows raised above them are kept above other programs'.
void SetDesktopLock(DesktopCover& cover, bool lock)
{
    cover.SetShortcutKeysHeld(lock);
    cover.SetDesktopShown(!lock);
    cover.SetTaskBarShown(!lock);
}

QString DesktopLockLimitation()
{
    const DesktopHold::Support support = DesktopHold::CurrentSupport();
    if (support == DesktopHold::Support::NoWindowManager)
        return QStringLiteral("No window manager runs on this desktop. The lock holds the keyboard and Kestrum keeps "
                              "its windows above the cover itself, but its windows cannot be moved, and other "
                              "programs started from Kestrum get no keyboard. For a kiosk, run a window manager "
                              "(for example openbox) in Kestrum's session.");
    if (support != DesktopHold::Support::Cannot)
        return {};
    return QStringLiteral("On this desktop the lock cannot disable the shortcut keys or keep Kestrum above other "
                          "windows. For a kiosk, give Kestrum a login of its own that runs only the clock.");
}

} // namespace kestrum

#include "platform/desktophold.h"

#include "platform/x11session.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace kestrum {

namespace {

std::optional<DesktopHold::Support>& pretended()
{
    static std::optional<DesktopHold::Support> support;
    return support;
}

bool isOwnWindow(const QWidget* widget)
{
    return widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip;
}

x11::Window windowId(const QWidget* window) { return static_cast<x11::Window>(window->internalWinId()); }

// Qt's keyboard grabber while popups are open (see DesktopHold::keepPopupGrab): Qt gives it every key, which it
// passes on where Qt would have sent them, to the popup's focus.
class PopupGrabKeeper : public QWidget {
public:
    PopupGrabKeeper() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("PopupGrabKeeper"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setGeometry(-10, -10, 1, 1);
    }

    // Ends Qt's grab without a word to the X server. Qt lets a grabber's grab go as its window goes, and that
    // would end whatever grab the program holds: the window goes without the widget hearing of it, and the
    // release then finds no window to ask the X server through.
    void Leave()
    {
        leaving_ = true;
        if (QWindow* window = windowHandle())
            window->destroy();
        releaseKeyboard();
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface && leaving_)
            return true;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QWidget::event(event);
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* target = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
        if (target)
            QCoreApplication::sendEvent(target, event);
        return true;
    }

private:
    bool leaving_ = false;
};

constexpr int RetryMs = 250;
// Holds the windows that were there when other programs were let in; none while they are not.
constexpr const char* LetInProperty = "_KESTRUM_OTHER_PROGRAMS_LET_IN";

} // namespace

DesktopHold::Support DesktopHold::CurrentSupport()
{
    if (pretended())
        return *pretended();
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return Support::NoDesktop;
    if (!x11::Connected() || x11::UnderWayland())
        return Support::Cannot;
    return x11::WindowManagerRuns() ? Support::Holds : Support::NoWindowManager;
}

void DesktopHold::PretendSupport(std::optional<Support> support) { pretended() = support; }

DesktopHold::DesktopHold(QObject* parent) : QObject(parent)
{
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, [this] { retake(); });
}

DesktopHold::~DesktopHold() { SetOn(false); }

void DesktopHold::SetOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    if (on)
        support_ = CurrentSupport();
    const bool holds = onX11();
    if (on) {
        qApp->installEventFilter(this);
        if (!holds)
            return;
        qApp->installNativeEventFilter(this);
        x11::WatchRootWindow();
        retake();
        retry_.start();
        return;
    }
    qApp->removeEventFilter(this);
    if (!holds)
        return;
    qApp->removeNativeEventFilter(this);
    retry_.stop();
    if (letIn_ != LetIn::No) {
        letIn_ = LetIn::No;
        x11::RemoveRootWindows(LetInProperty);
    }
    endPopupGrabKeeper();
    releaseKeyboard();
    const quint32 desktop = x11::CurrentDesktop();
    for (const QPointer<QWidget>& window : keptAbove_) {
        if (!window || !window->isVisible())
            continue;
        if (!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            x11::RequestAbove(windowId(window), false);
        x11::RequestDesktop(windowId(window), desktop);
    }
    keptAbove_.clear();
}

void DesktopHold::SetCovers(const QList<QWidget*>& covers)
{
    covers_.clear();
    for (QWidget* cover : covers)
        covers_ << cover;
}

void DesktopHold::KeepAbove(QWidget* window)
{
    if (!on_ || !window || !onX11() || !windowId(window))
        return;
    const x11::Window id = windowId(window);
    x11::RequestStates(id, false, "BELOW");
    x11::RequestAbove(id, !(covers_.contains(window) && OtherProgramsLetIn()));
    // A window sent to another desktop comes to this one first: fluxbox leaves one made sticky from there hidden.
    if (const quint32 desktop = x11::DesktopOf(id), current = x11::CurrentDesktop();
        desktop != x11::AllDesktops && desktop != current)
        x11::RequestDesktop(id, current);
    x11::RequestDesktop(id, x11::AllDesktops);
    keptAbove_.removeIf([](const QPointer<QWidget>& kept) { return kept.isNull(); });
    if (!keptAbove_.contains(window))
        keptAbove_ << window;
}

void DesktopHold::RaiseSiblingWindows()
{
    if (!on_ || !onX11())
        return;
    for (x11::Window window : x11::Stacking())
        if (IsSiblingWindow(window))
            x11::RequestRaise(window);
}

void DesktopHold::Raise(QWidget* window)
{
    if (on_ && onX11() && windowId(window))
        x11::RequestRaise(windowId(window));
    else
        window->raise();
}

void DesktopHold::BringBack(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    KeepAbove(window);
    Raise(window);
    if (on_ && support_ == Support::Holds) {
        // The grab first: one taken after the request would void the focus change it asks for. Nothing is asked
        // again from here: a window manager that turns the request away would be asked without end.
        if (!QApplication::activePopupWidget())
            holdKeyboard();
        x11::RequestActive(windowId(window)); // also takes it out of the window manager's minimised state
    } else if (on_ && onX11()) {
        // With no window manager the focus is the program's own to set, after the grab as above.
        if (!QApplication::activePopupWidget())
            holdKeyboard();
        window->activateWindow();
        x11::Focus(windowId(window));
    } else {
        window->activateWindow();
    }
}

bool DesktopHold::eventFilter(QObject* watched, QEvent* event)
{
    // The window manager's shortcuts on the Super key reach the program's windows while it holds the keyboard;
    // they must not type a letter into a passcode box.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->modifiers().testFlag(Qt::MetaModifier) && holding_)
        return true;
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // Qt takes the keyboard for a popup: ours is gone, and it comes back through the keeper when the last one closes.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && widget->windowType() == Qt::Popup) {
        holding_ = false;
        grabbed_ = 0;
        // Shown, the popup is not yet Qt's active one: Qt takes the keyboard for it after this. Hidden, it no
        // longer is, and Qt has handed the keyboard to the keeper.
        if (!QApplication::activePopupWidget()) {
            if (event->type() == QEvent::Show)
                keepPopupGrab();
            else
                endPopupGrabKeeper();
        }
    }
    switch (event->type()) {
    case QEvent::Show:
        if (isOwnWindow(widget))
            // Once the window is mapped, so that the window manager knows it.
            QMetaObject::invokeMethod(
                this,
                [this, shown = QPointer<QWidget>(widget)] {
                    if (!on_ || !shown || !shown->isVisible())
                        return;
                    KeepAbove(shown);
                    if (raiseShown_)
                        raiseShown_(shown);
                    else
                        Raise(shown);
                    takeKeyboardSoon();
                },
                Qt::QueuedConnection);
        break;
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // A popup that closes ends the grab Qt took for it; a window that closes may have held ours.
        if (widget->isWindow())
            takeKeyboardSoon();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool DesktopHold::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!on_ || eventType != "xcb_generic_event_t")
        return false;
    if (x11::IsGrabFocusEvent(message)) {
        // Grabs only redirect the keys: the focus stays where it is. A grab ending may have been ours.
        if (x11::IsOwnGrabEndEvent(message)) {
            holding_ = false;
            grabbed_ = 0;
        }
        takeKeyboardSoon();
        return true;
    }
    if (x11::IsRootPropertyChange(message, LetInProperty))
        setLetIn(x11::RootWindows(LetInProperty));
    else if (x11::IsActiveWindowChange(message))
        takeKeyboardSoon();
    else if (x11::IsStackingChange(message))
        restackedSoon();
    else if (x11::IsDesktopChange(message))
        keepOnEveryDesktopSoon();
    else if (x11::IsWindowStateChange(message))
        statesChangedSoon();
    return false;
}

// Runs `body` once from the event loop, however often it is asked for before then.
template <class Body> void DesktopHold::soon(bool& pending, Body body)
{
    if (pending)
        return;
    pending = true;
    QMetaObject::invokeMethod(
        this,
        [&pending, body] {
            pending = false;
            body();
        },
        Qt::QueuedConnection);
}

// The window manager's mouse bindings can still send a window to another desktop (the cover, from where a bare
// desktop would be one wheel turn away): it goes back on every desktop at once.
void DesktopHold::keepOnEveryDesktopSoon()
{
    soon(desktopsPending_, [this] {
        if (!on_)
            return;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (isOwnWindow(window) && window->isVisible() && windowId(window) &&
                x11::DesktopOf(windowId(window)) != x11::AllDesktops)
                KeepAbove(window);
    });
}

void DesktopHold::restackedSoon()
{
    if (!stackingChanged_)
        return;
    soon(restackPending_, [this] {
        if (on_ && stackingChanged_)
            stackingChanged_();
    });
}

void DesktopHold::statesChangedSoon()
{
    if (!statesChanged_)
        return;
    soon(statesPending_, [this] {
        if (on_ && statesChanged_)
            statesChanged_();
    });
}

void DesktopHold::takeKeyboardSoon()
{
    if (!on_ || !onX11())
        return;
    soon(retakePending_, [this] { retake(); });
}

void DesktopHold::retake()
{
    if (!on_)
        return;
    const x11::Window activeId = x11::ActiveWindow();
    const Active active = kindOf(activeId);
    ownWasActive_ = ownWasActive_ || active == Active::Own;
    if (letIn_ != LetIn::No) {
        if (IsLetInWindow(activeId)) {
            letIn_ = LetIn::Used;
            releaseKeyboard();
            return;
        }
        if (letIn_ == LetIn::Used || active == Active::Other)
            EndLettingIn();
    }
    if (otherActive_ && active == Active::Other)
        otherActive_();
    // An open popup has Qt's own grab, which holds the window manager off as well.
    if (QApplication::activePopupWidget())
        return;
    // A sibling's window has the keyboard while it is active; without covers of its own, a program holds it only
    // while one of its windows is active, so that it never takes the keys from anyone else.
    if (active == Active::Sibling || (covers_.isEmpty() && active != Active::Own)) {
        releaseKeyboard();
        return;
    }
    holdKeyboard();
    refocusWhenNothingHasFocus(active);
}

// The window manager may leave no window active (another desktop shown by its mouse bindings, a window it closed):
// then the keys an employee types reach no passcode box until someone clicks. Once that lasts, the program's top
// window asks for the focus again; it never takes it from a window that has it.
void DesktopHold::refocusWhenNothingHasFocus(Active active)
{
    constexpr int GraceMs = 500;
    if (active != Active::None || covers_.isEmpty() || support_ != Support::Holds || letIn_ != LetIn::No) {
        nothingFocusedSince_.invalidate();
        return;
    }
    if (!nothingFocusedSince_.isValid()) {
        nothingFocusedSince_.start();
        return;
    }
    if (!nothingFocusedSince_.hasExpired(GraceMs))
        return;
    nothingFocusedSince_.invalidate();
    if (QWidget* window = topWindow())
        x11::RequestActive(windowId(window));
}

// The window that waits for an answer, else the program's window highest in the stacking order, the covers aside.
QWidget* DesktopHold::topWindow() const
{
    const auto shown = [](const QWidget* window) {
        return window && window->isVisible() && !window->isMinimized() && isOwnWindow(window) && windowId(window);
    };
    if (QWidget* modal = QApplication::activeModalWidget(); shown(modal))
        return modal;
    const QList<x11::Window> stacking = x11::Stacking();
    QWidget* top = nullptr;
    qsizetype topAt = -1;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!shown(window) || covers_.contains(window))
            continue;
        if (const qsizetype at = stacking.indexOf(windowId(window)); at > topAt) {
            top = window;
            topAt = at;
        }
    }
    return top;
}

void DesktopHold::holdKeyboard()
{
    QWidget* window = grabWindow();
    const x11::Window id = window ? windowId(window) : 0;
    // Taking a grab that is still ours again would move the server's last focus change to now, and a focus change
    // the window manager is making, stamped a moment before, would be dropped: the window it gives the focus to
    // would never get it.
    if (holding_ && id == grabbed_ && x11::Viewable(id))
        return;
    holding_ = id && x11::GrabKeyboard(id);
    grabbed_ = holding_ ? id : 0;
}

// Qt takes the keyboard for a popup (a drop-down list, a context menu) and, when the last popup closes, lets it go:
// that would end the hold's grab too, and until the hold took it again the window manager's shortcuts would act.
// Qt hands its grab back to the widget it counts as its keyboard grabber instead. While popups are open that is a
// keeper of the hold's, a window off the screen; once they are closed, the hold takes the grab over from it before
// anything else is handled, and the keeper goes without letting go of anything.
void DesktopHold::keepPopupGrab()
{
    if (!on_ || !onX11() || popupKeeper_ || QWidget::keyboardGrabber())
        return;
    auto* keeper = new PopupGrabKeeper;
    keeper->show();
    keeper->grabKeyboard();
    popupKeeper_ = keeper;
}

void DesktopHold::endPopupGrabKeeper()
{
    if (!popupKeeper_)
        return;
    auto* keeper = static_cast<PopupGrabKeeper*>(popupKeeper_.data());
    popupKeeper_ = nullptr;
    if (on_)
        holdKeyboard();
    keeper->Leave();
    delete keeper;
}

void DesktopHold::releaseKeyboard()
{
    x11::UngrabKeyboard();
    holding_ = false;
    grabbed_ = 0;
}

void DesktopHold::LetOtherProgramsIn()
{
    if (!on_ || !onX11() || letIn_ != LetIn::No)
        return;
    const QList<x11::Window> thereBefore = x11::Stacking();
    setLetIn(thereBefore);
    x11::SetRootWindows(LetInProperty, thereBefore);
}

void DesktopHold::EndLettingIn()
{
    if (letIn_ == LetIn::No)
        return;
    setLetIn(std::nullopt);
    x11::RemoveRootWindows(LetInProperty);
}

// Follows what the root window holds now, whoever wrote it: every program ends with the last value.
void DesktopHold::setLetIn(const std::optional<QList<x11::Window>>& thereBefore)
{
    if (thereBefore ? letIn_ != LetIn::No && *thereBefore == thereBeforeLetIn_ : letIn_ == LetIn::No)
        return;
    letIn_ = thereBefore ? LetIn::Waiting : LetIn::No;
    thereBeforeLetIn_ = thereBefore.value_or(QList<x11::Window>());
    if (letInChanged_)
        letInChanged_();
    takeKeyboardSoon();
    restackedSoon();
}

bool DesktopHold::IsLetInWindow(quint32 window) const
{
    return letIn_ != LetIn::No && window && !thereBeforeLetIn_.contains(window) && kindOf(window) == Active::Other;
}

DesktopHold::Active DesktopHold::kindOf(quint32 active) const
{
    if (!active)
        return Active::None;
    for (const QWidget* own : QApplication::topLevelWidgets())
        if (windowId(own) == active)
            return Active::Own;
    return IsSiblingWindow(active) ? Active::Sibling : Active::Other;
}

bool DesktopHold::IsSiblingWindow(quint32 window) const
{
    if (siblings_.isEmpty() || !window)
        return false;
    for (const QWidget* own : QApplication::topLevelWidgets())
        if (windowId(own) == window)
            return false;
    return siblings_.contains(x11::WindowClass(window).split('\0').value(0));
}

QWidget* DesktopHold::grabWindow() const
{
    const auto viewable = [](const QWidget* window) {
        return window && window->isVisible() && !window->isMinimized() && windowId(window);
    };
    if (QWidget* cover = covers_.value(0); viewable(cover))
        return cover;
    if (QWidget* active = QApplication::activeWindow(); viewable(active) && isOwnWindow(active))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (isOwnWindow(window) && viewable(window))
            return window;
    return nullptr;
}

} // namespace kestrum

#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace kestrum {

// While on, the program holds the keyboard against the window manager, so that no desktop or window-manager
// shortcut acts, and keeps its own windows on every desktop and above other programs' windows. Its own windows
// and dialogs still get every key. The grab is taken again whenever it may have been lost (a popup opening or
// closing, its window no longer on screen, another program's grab ending), checked on every event that could
// tell and, in case nothing said so, a few times a second; a grab still held is never taken again. Only an X11
// desktop lets a program do this; elsewhere it only raises the program's windows as they are shown.
class DesktopHold : public QObject, public QAbstractNativeEventFilter {
public:
    enum class Support {
        Holds,           // an X11 desktop: the keyboard and the windows' order can be held
        NoWindowManager, // an X11 display with no window manager: the program stacks the windows itself
        NoDesktop,       // no desktop at all (offscreen): there are no shortcut keys to hold back
        Cannot,    // a desktop that keeps both to itself (Wayland, among others)
    };
    static Support CurrentSupport();
    // Tests pretend another kind of desktop; nothing puts back the real one.
    static void PretendSupport(std::optional<Support> support);

    explicit DesktopHold(QObject* parent = nullptr);
    ~DesktopHold() override;

    // Windows shown from now on are kept above; those already up are the caller's to pass to KeepAbove.
    void SetOn(bool on);
    bool IsOn() const { return on_; }
    // Windows that cover the desktop and never close. The keyboard grab is tied to the first; without any, to a
    // visible window of the program's. While other programs are let in, the covers stay on every desktop but no
    // longer above them.
    void SetCovers(const QList<QWidget*>& covers);
    // The other programs of the system, by the instance name of their windows' class: while one of their windows
    // is the active one, it has the keyboard.
    void SetSiblingPrograms(const QByteArrayList& instanceNames) { siblings_ = instanceNames; }
    // What is done with a window of the program's as it is shown while the hold is on; by default it is raised.
    void SetRaiseShown(std::function<void(QWidget* shown)> raise) { raiseShown_ = std::move(raise); }
    // Called after the window manager restacked its windows, once for changes that come together.
    void SetStackingChanged(std::function<void()> changed) { stackingChanged_ = std::move(changed); }
    // Called when the window manager changed the state of a window of the program's (minimised it, took it out of
    // full screen, from above...) or unmapped one, once for changes that come together.
    void SetWindowStatesChanged(std::function<void()> changed) { statesChanged_ = std::move(changed); }
    // Called when another program's window (not a sibling's) became the active one.
    void SetOtherProgramActive(std::function<void()> activated) { otherActive_ = std::move(activated); }
    // Once the administrator password let another program start: windows of other programs that appear from
    // then on may come above the cover, and one that is active has the keyboard, until the focus goes anywhere
    // else (back to a window of the system's, to none, or to a window that was there before) or the one who let
    // them in ends it. Every program of the system that holds the desktop hears of it, with the windows that
    // were there, so that all of them let in the same ones.
    void LetOtherProgramsIn();
    void EndLettingIn();
    bool OtherProgramsLetIn() const { return letIn_ != LetIn::No; }
    // True for another program's window that appeared since other programs were let in, while they are.
    bool IsLetInWindow(quint32 window) const;
    // Called when other programs are let in or no longer.
    void SetLetInChanged(std::function<void()> changed) { letInChanged_ = std::move(changed); }
    // True for a window of one of the sibling programs.
    bool IsSiblingWindow(quint32 window) const;

    // Above other programs' windows and on every desktop.
    void KeepAbove(QWidget* window);
    // Raised above the others of its layer. A window manager may refuse a program's own raise of a window
    // that is not the active one, not a pager's.
    void Raise(QWidget* window);
    // The sibling programs' windows raised above the others of their layer, in the order they are in.
    void RaiseSiblingWindows();
    // Shown, neither minimised nor below anything, on every desktop, raised and given the focus.
    void BringBack(QWidget* window);
    // True while no window manager runs: the program stacks and focuses its windows itself.
    bool StacksItself() const { return on_ && support_ == Support::NoWindowManager; }
    // True while the keyboard is this program's.
    bool HoldsKeyboard() const { return holding_; }
    // Whether one of the program's windows has been the active one since the hold was made.
    bool OwnWindowWasActive() const { return ownWasActive_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void retake();
    void holdKeyboard();
    void releaseKeyboard();
    void keepPopupGrab();
    void endPopupGrabKeeper();
    void takeKeyboardSoon();
    void restackedSoon();
    void keepOnEveryDesktopSoon();
    void statesChangedSoon();
    bool onX11() const { return support_ == Support::Holds || support_ == Support::NoWindowManager; }
    template <class Body> void soon(bool& pending, Body body);
    enum class Active { None, Own, Sibling, Other };
    Active kindOf(quint32 window) const;
    void refocusWhenNothingHasFocus(Active active);
    QWidget* topWindow() const;
    void setLetIn(const std::optional<QList<quint32>>& thereBefore);
    QWidget* grabWindow() const;

    bool on_ = false;
    bool holding_ = false;
    bool ownWasActive_ = false;
    quint32 grabbed_ = 0; // the window the grab is on while holding_
    bool retakePending_ = false;
    bool restackPending_ = false;
    bool desktopsPending_ = false;
    bool statesPending_ = false;
    Support support_ = Support::NoDesktop; // as it was when the hold came on
    // Let in and not yet used, or used: another program's window has been active since.
    enum class LetIn { No, Waiting, Used } letIn_ = LetIn::No;
    // The windows the window manager had when programs were let in, as the one who let them in saw them.
    QList<quint32> thereBeforeLetIn_;
    QList<QPointer<QWidget>> covers_;
    QByteArrayList siblings_;
    std::function<void(QWidget*)> raiseShown_;
    std::function<void()> stackingChanged_;
    std::function<void()> statesChanged_;
    std::function<void()> otherActive_;
    std::function<void()> letInChanged_;
    QList<QPointer<QWidget>> keptAbove_;
    QPointer<QWidget> popupKeeper_; // Qt's keyboard grabber while popups are open
    QTimer retry_;
    QElapsedTimer nothingFocusedSince_;
};

} // namespace kestrum

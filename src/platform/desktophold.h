#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArrayList>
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
// and dialogs still get every key. The grab is taken again whenever it may have been lost (a popup or a window
// closing, another program's grab ending) and, in case nothing said so, a few times a second. Only an X11
// desktop lets a program do this; elsewhere it only raises the program's windows as they are shown.
class DesktopHold : public QObject, public QAbstractNativeEventFilter {
public:
    enum class Support {
        Holds,     // an X11 desktop: the keyboard and the windows' order can be held
        NoDesktop, // no desktop at all (offscreen): there are no shortcut keys to hold back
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
    // The window the grab is tied to (a cover that never closes); without one, a visible window of the program's.
    void SetGrabWindow(QWidget* window) { grabWindow_ = window; }
    // The other programs of the system, by the instance name of their windows' class: while one of their windows
    // is the active one, it has the keyboard.
    void SetSiblingPrograms(const QByteArrayList& instanceNames) { siblings_ = instanceNames; }
    // What is done with a window of the program's as it is shown while the hold is on; by default it is raised.
    void SetRaiseShown(std::function<void(QWidget* shown)> raise) { raiseShown_ = std::move(raise); }
    // Called after the window manager restacked its windows, once for changes that come together.
    void SetStackingChanged(std::function<void()> changed) { stackingChanged_ = std::move(changed); }
    // True for a window of one of the sibling programs.
    bool IsSiblingWindow(quint32 window) const;

    // Above other programs' windows and on every desktop.
    void KeepAbove(QWidget* window);
    // Raised above the others of its layer. A window manager may refuse a program's own raise of a window
    // that is not the active one, not a pager's.
    void Raise(QWidget* window);
    // Shown, neither minimised nor below anything, on every desktop, raised and given the focus.
    void BringBack(QWidget* window);
    // True while the keyboard is this program's.
    bool HoldsKeyboard() const { return holding_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void retake();
    void takeKeyboardSoon();
    void restackedSoon();
    bool siblingActive() const;
    QWidget* grabWindow() const;

    bool on_ = false;
    bool holding_ = false;
    bool retakePending_ = false;
    bool restackPending_ = false;
    QPointer<QWidget> grabWindow_;
    QByteArrayList siblings_;
    std::function<void(QWidget*)> raiseShown_;
    std::function<void()> stackingChanged_;
    QList<QPointer<QWidget>> keptAbove_;
    QTimer retry_;
};

} // namespace kestrum

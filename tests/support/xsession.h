#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace kestrum::testing {

// Processes the application's events until the condition holds; false when it never did within a long time.
// The time is only a guard against a test that would otherwise hang.
bool waitUntil(const std::function<bool()>& condition);

// A real X server (Xvfb, on a display of its own choosing) with a real window manager (openbox by default, icewm or
// fluxbox, each with its stock bindings and panel and a home of its own, or none at all). Every program the window manager could start (a file manager, a screenshot tool, a
// terminal, the desktop's opener) is a recording launcher first in its PATH: it writes its name and arguments
// to a record and, but for the opener, waits. A second connection of the test's own looks at the windows as the window manager
// keeps them (EWMH) and asks things of it as a pager or a window menu would.
class XSession {
public:
    using Window = quint32;
    enum class WindowManager { Openbox, Icewm, Fluxbox, None };

    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool Running() const { return connection_ != nullptr; }
    // Ends the window manager that runs, if another, and starts this one; true once it has announced itself (or,
    // for none, once the last one is gone).
    bool Use(WindowManager manager);
    bool WindowManagerRuns() const;
    QString Display() const { return display_; }
    // The PATH with the recording launchers first, for programs that should find them too.
    QString RecordingPath() const;
    // What the launchers recorded, one line each: the program's name, a blank, its arguments.
    QStringList Launched() const;
    // Ends what the window manager started and empties the record.
    void ForgetLaunched();
    // The processes the window manager started that still run.
    QList<qint64> WindowManagerChildren() const;

    // Sends keys or pointer actions with xdotool (XTEST, as a real keyboard would) and waits until it ends, by
    // which time the X server has taken them.
    bool Xdotool(const QStringList& arguments);
    // The same through XTEST on the test's own connection, with no program started for each: a key by its X name
    // ("a", "Return", "F4", "alt", "ctrl", "shift", "super"), a mouse button (1 to 9), the pointer to a point of the
    // screen. Each returns once the X server has taken it; false for a key the keyboard map lacks.
    bool KeyDown(const QString& name);
    bool KeyUp(const QString& name);
    // Presses the keys of "ctrl+alt+Right" in order and lets them go in the reverse order.
    bool Keys(const QString& combination);
    // Types the text as a keyboard would, Shift held for the characters that need it.
    bool Type(const QString& text);
    bool ButtonDown(int button);
    bool ButtonUp(int button);
    bool MovePointer(QPoint point);
    // Lets go of every key and button still held down.
    bool ReleaseAll();

    // Returns once the application has taken every key and click sent before, and delivered them to its windows:
    // a message sent after them to one of its windows, `window`, has come through. Dialogs they opened may be up.
    bool SettleInput(Window window);
    // The same, without waiting: sends the message; InputTaken tells when it has come through.
    quint32 MarkInput(Window window);
    bool InputTaken(quint32 mark) const;

    // Returns once the window manager has handled everything sent to it before: a round trip through it.
    bool SyncWithWindowManager();

    // The window manager's active window; with none, the window that has the keyboard focus.
    Window ActiveWindow() const;
    quint32 CurrentDesktop() const;
    // The managed windows, bottom first; with no window manager, the shown windows.
    QList<Window> Stacking() const;
    // As the X server stacks them: true when the frame (or the window itself) of `upper` is above that of `lower`.
    bool IsAbove(Window upper, Window lower) const;
    // The topmost shown window of the screen (a frame, a panel) at the point; 0 when there is none.
    Window TopLevelAt(QPoint point) const;
    // True when the window (its frame) is the topmost one at the point: a click there reaches it.
    bool TopmostAt(Window window, QPoint point) const { return window && TopLevelAt(point) == topLevelOf(window); }
    // Where the window's own top left corner is on the screen, as the X server has it now (the program's idea may
    // lag behind the window manager's placing).
    QPoint ScreenOrigin(Window window) const;
    QSize Size(Window window) const; // the window's own, without a frame
    // Where the window's frame, or the window itself when it has none, is on the screen.
    QRect Geometry(Window window) const;
    bool Viewable(Window window) const;
    quint32 DesktopOf(Window window) const;
    QStringList States(Window window) const; // _NET_WM_STATE_... names without the prefix
    quint32 Layer(Window window) const;       // the layer of the older GNOME convention, 0 when none
    // True while another client holds the keyboard: a grab of the test's own is refused.
    bool KeyboardHeldByAnother() const;
    // The same for the pointer: true while another client has grabbed it, or a grab has frozen it.
    bool PointerHeldByAnother() const;

    // As the window menu's "Always on bottom", "Send to desktop" and the title bar's minimise button do.
    void PutBelow(Window window) const;
    void SendToDesktop(Window window, quint32 desktop) const;
    void Minimise(Window window) const;
    // As a pager does when the user picks the window.
    void Activate(Window window) const;
    // As a panel's buttons and a window's menu do: show the desktop, close a window, move and size it, and add or
    // remove one of its _NET_WM_STATE_... states.
    void ShowDesktop() const;
    void Close(Window window) const;
    void MoveResize(Window window, QRect geometry) const;
    void RequestState(Window window, bool add, const char* state) const;
    // As the program that owns the window asks for one of its states once (its "always on top" item, wmctrl).
    void AskForState(Window window, const char* state) const;

private:
    // Who a request says it comes from: window managers may grant a pager what they refuse a program.
    enum class RequestSource : quint32 { Application = 1, Pager = 2 };
    void requestState(Window window, bool add, const char* state, RequestSource source) const;
    void sendToWindowManager(Window window, const char* type, std::initializer_list<quint32> data) const;
    bool fakeInput(quint8 type, quint8 detail, QPoint point = {});
    // The key code and whether Shift is needed for a key's X name or a character; nothing when unmapped.
    std::optional<std::pair<quint8, bool>> keyCode(const QString& name);
    void stopWindowManager();
    Window topLevelOf(Window window) const;
    QList<Window> rootChildren() const;

    QTemporaryDir dir_;
    QString display_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> windowManager_;
    WindowManager manager_ = WindowManager::None;
    struct Connection;
    Connection* connection_ = nullptr;
    class MarkFilter;
    std::unique_ptr<MarkFilter> marks_;
    quint32 lastMark_ = 0;
    QList<quint8> keysDown_;
    QList<int> buttonsDown_;
};

// Another program on the display that holds the selection (PRIMARY, what a middle click pastes) and the clipboard
// (CLIPBOARD, what Ctrl+V pastes) with a text, as one where text was selected and copied does. It answers requests
// for the text from a thread and a connection of its own, so that a program of the test's process waiting for the
// text gets it.
class SelectionOwner {
public:
    explicit SelectionOwner(const QString& display);
    ~SelectionOwner();
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

    // Takes both with this text, or gives them up with none; true once the X server has them so.
    bool Own(const std::optional<QByteArray>& text);

private:
    void serve();

    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::thread server_;
};

} // namespace kestrum::testing

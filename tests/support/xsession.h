#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace kestrum::testing {

// Processes the application's events until the condition holds; false when it never did within a long time.
// The time is only a guard against a test that would otherwise hang.
bool waitUntil(const std::function<bool()>& condition);

// A real X server (Xvfb, on a display of its own choosing) with a real window manager (openbox with its stock key
// and mouse bindings). Every program the window manager could start (a file manager, a screenshot tool, a
// terminal, the desktop's opener) is a recording launcher first in its PATH: it writes its name and arguments
// to a record and, but for the opener, waits. A second connection of the test's own looks at the windows as the window manager
// keeps them (EWMH) and asks things of it as a pager or a window menu would.
class XSession {
public:
    using Window = quint32;

    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool Running() const { return connection_ != nullptr; }
    QString Display() const { return display_; }
    // The PATH with the recording launchers first, for programs that should find them too.
    QString RecordingPath() const;
    // What the launchers recorded, one line each: the program's name, a blank, its arguments.
    QStringList Launched() const;
    // The processes the window manager started that still run.
    QList<qint64> WindowManagerChildren() const;

    // Sends keys or pointer actions with xdotool (XTEST, as a real keyboard would) and waits until it ends, by
    // which time the X server has taken them.
    bool Xdotool(const QStringList& arguments);
    // Returns once the window manager has handled everything sent to it before: a round trip through it.
    bool SyncWithWindowManager();

    Window ActiveWindow() const;
    quint32 CurrentDesktop() const;
    // The managed windows, bottom first.
    QList<Window> Stacking() const;
    bool Viewable(Window window) const;
    quint32 DesktopOf(Window window) const;
    QStringList States(Window window) const; // _NET_WM_STATE_... names without the prefix
    // True while another client holds the keyboard: a grab of the test's own is refused.
    bool KeyboardHeldByAnother() const;

    // As the window menu's "Always on bottom", "Send to desktop" and the title bar's minimise button do.
    void PutBelow(Window window) const;
    void SendToDesktop(Window window, quint32 desktop) const;
    void Minimise(Window window) const;
    // As a pager does when the user picks the window.
    void Activate(Window window) const;

private:
    void sendToWindowManager(Window window, const char* type, std::initializer_list<quint32> data) const;

    QTemporaryDir dir_;
    QString display_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> windowManager_;
    struct Connection;
    Connection* connection_ = nullptr;
};

} // namespace kestrum::testing

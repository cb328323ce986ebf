#include "xsession.h"

#include "platform/x11session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdlib>
#include <csignal>
#include <poll.h>
#include <xcb/xcb.h>

namespace kestrum::testing {

namespace {

constexpr int GuardMs = 60000;

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> reply(T* r) { return Reply<T>(r, &std::free); }

// Names the window manager may start from its stock bindings and menus: each waits, so that it is seen among the
// window manager's children. The desktop's opener ends at once, since its starter does not wait for it.
const char* const waitingLaunchers[] = {"kfmclient", "scrot", "x-terminal-emulator", "xterm", "x-www-browser",
                                        "gnome-screenshot", "rxvt", "urxvt", "lxterminal"};
const char* const opener = "xdg-open";

} // namespace

bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer guard(GuardMs);
    while (!condition()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

struct XSession::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;

    xcb_atom_t atom(const char* name) const { return x11::Atom(c, name); }
    QList<quint32> cardinals(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        return x11::Cardinals(c, window, name, type);
    }
    QString atomName(xcb_atom_t a) const
    {
        const auto r = reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
        return r ? QString::fromLatin1(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()))
                 : QString();
    }
};

XSession::XSession()
{
    const QString launcherDir = dir_.filePath(QStringLiteral("launchers"));
    QDir().mkpath(launcherDir);
    const QString record = dir_.filePath(QStringLiteral("launched.txt"));
    const auto launcher = [&](const char* name, const char* then) {
        QFile script(launcherDir + u'/' + QLatin1String(name));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n%3\n")
                         .arg(QLatin1String(name), record, QLatin1String(then))
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    for (const char* name : waitingLaunchers)
        launcher(name, "exec sleep 600");
    launcher(opener, "exit 0");

    // The server picks a free display itself and says which: no number is chosen and given up here.
    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_->waitForStarted(GuardMs))
        return;
    while (!server_->canReadLine() && server_->state() == QProcess::Running)
        server_->waitForReadyRead(GuardMs);
    const QString number = QString::fromLatin1(server_->readLine()).trimmed();
    if (number.isEmpty())
        return;
    display_ = u':' + number;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("PATH"), RecordingPath());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    windowManager_ = std::make_unique<QProcess>();
    windowManager_->setProcessEnvironment(environment);
    windowManager_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager_->start(QStringLiteral("openbox"),
                          {QStringLiteral("--config-file"), QStringLiteral("/etc/xdg/openbox/rc.xml")});
    if (!windowManager_->waitForStarted(GuardMs))
        return;

    auto* connection = new Connection;
    connection->c = xcb_connect(display_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection->c)) {
        xcb_disconnect(connection->c);
        delete connection;
        return;
    }
    connection->root = xcb_setup_roots_iterator(xcb_get_setup(connection->c)).data->root;
    // The window manager is up once it has announced itself on the root window.
    const bool managed = waitUntil([connection] {
        return !connection->cardinals(connection->root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
    });
    if (!managed) {
        xcb_disconnect(connection->c);
        delete connection;
        return;
    }
    connection_ = connection;
}

XSession::~XSession()
{
    for (qint64 child : WindowManagerChildren())
        ::kill(static_cast<pid_t>(child), SIGKILL);
    if (connection_) {
        xcb_disconnect(connection_->c);
        delete connection_;
    }
    for (std::unique_ptr<QProcess>* process : {&windowManager_, &server_}) {
        if (*process && (*process)->state() != QProcess::NotRunning) {
            (*process)->terminate();
            if (!(*process)->waitForFinished(10000)) {
                (*process)->kill();
                (*process)->waitForFinished();
            }
        }
    }
}

QString XSession::RecordingPath() const
{
    return dir_.filePath(QStringLiteral("launchers")) + u':' + qEnvironmentVariable("PATH");
}

QStringList XSession::Launched() const
{
    QFile record(dir_.filePath(QStringLiteral("launched.txt")));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QList<qint64> XSession::WindowManagerChildren() const
{
    QList<qint64> children;
    if (!windowManager_)
        return children;
    const qint64 parent = windowManager_->processId();
    if (parent <= 0)
        return children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its closing parenthesis.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children << pid;
    }
    return children;
}

bool XSession::Xdotool(const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    // Its connection closes with a last round trip, so the server has taken every event when it ends.
    return tool.waitForFinished(GuardMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool XSession::SyncWithWindowManager()
{
    if (!connection_)
        return false;
    xcb_connection_t* c = connection_->c;
    // A window of no interest to anyone, whose frame extents the window manager is asked for: it answers by
    // setting a property, after everything that reached it before.
    const xcb_window_t probe = xcb_generate_id(c);
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, connection_->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t extents = connection_->atom("_NET_FRAME_EXTENTS");
    sendToWindowManager(probe, "_NET_REQUEST_FRAME_EXTENTS", {});
    bool answered = false;
    const QDeadlineTimer guard(GuardMs);
    while (!answered && !guard.hasExpired()) {
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                answered = answered || (change->window == probe && change->atom == extents);
            }
            std::free(event);
        }
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return answered;
}

XSession::Window XSession::ActiveWindow() const
{
    return connection_ ? connection_->cardinals(connection_->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW).value(0) : 0;
}

quint32 XSession::CurrentDesktop() const
{
    return connection_ ? connection_->cardinals(connection_->root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL).value(0)
                       : 0;
}

QList<XSession::Window> XSession::Stacking() const
{
    return connection_ ? connection_->cardinals(connection_->root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW)
                       : QList<Window>();
}

bool XSession::Viewable(Window window) const
{
    if (!connection_)
        return false;
    xcb_connection_t* c = connection_->c;
    const auto r = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

quint32 XSession::DesktopOf(Window window) const
{
    return connection_ ? connection_->cardinals(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL).value(0) : 0;
}

QStringList XSession::States(Window window) const
{
    QStringList names;
    if (!connection_)
        return names;
    for (quint32 state : connection_->cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM))
        names << connection_->atomName(state).remove(QStringLiteral("_NET_WM_STATE_"));
    return names;
}

bool XSession::KeyboardHeldByAnother() const
{
    if (!connection_)
        return false;
    xcb_connection_t* c = connection_->c;
    const auto r = reply(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, connection_->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    if (r && r->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
        return false;
    }
    return r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

void XSession::PutBelow(Window window) const
{
    if (connection_)
        sendToWindowManager(window, "_NET_WM_STATE",
                            {1, connection_->atom("_NET_WM_STATE_BELOW"), 0, 2});
}

void XSession::SendToDesktop(Window window, quint32 desktop) const
{
    sendToWindowManager(window, "_NET_WM_DESKTOP", {desktop, 2});
}

void XSession::Minimise(Window window) const
{
    constexpr quint32 IconicState = 3;
    sendToWindowManager(window, "WM_CHANGE_STATE", {IconicState});
}

void XSession::Activate(Window window) const
{
    constexpr quint32 FromPager = 2;
    sendToWindowManager(window, "_NET_ACTIVE_WINDOW", {FromPager, XCB_CURRENT_TIME, 0});
}

void XSession::sendToWindowManager(Window window, const char* type, std::initializer_list<quint32> data) const
{
    if (connection_)
        x11::SendToWindowManager(connection_->c, window, type, data);
}

} // namespace kestrum::testing

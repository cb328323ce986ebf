/*
 * Runs a private Xvfb display with one of three window managers and gives tests ways to drive and
 * inspect it. Keys, buttons and pointer motion go in through XTest, window and desktop state is
 * read from root and window properties, and requests go to the window manager as client messages.
 * Before starting anything, the constructor writes shell scripts, which the window manager finds
 * first on its PATH, so that Launched can report what it started. SettleInput and
 * SyncWithWindowManager wait for input and window-manager work sent earlier to be handled.
 * SelectionOwner serves PRIMARY and CLIPBOARD from a thread on its own connection, with the text
 * shared under a mutex.
 */
#include "xsession.h"

#include "platform/x11session.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace kestrum::testing {

namespace {

// Upper bound in milliseconds for each wait in this file: process starts, every waitUntil, xdotool
// and each answer loop in SyncWithWindowManager.
constexpr int GuardMs = 60000;

// Holds an xcb reply, which xcb allocates with malloc, and releases it with free. A failed request
// gives a null reply, which every caller tests before reading it.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> reply(T* r) { return Reply<T>(r, &std::free); }

// Names the window manager may start from its stock bindings and menus: each waits, so that it is seen among the
// window manager's children. The desktop's opener ends at once, since its starter does not wait for it.
const char* const waitingLaunchers[] = {"kfmclient", "scrot", "x-terminal-emulator", "xterm", "x-www-browser",
                                        "gnome-screenshot", "rxvt", "urxvt", "lxterminal"};
const char* const opener = "xdg-open";

// For the server and the window manager, between fork and exec: neither outlives a test that crashed or was killed.
void endsWithTheTest()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

} // namespace

// Each try runs the application's event loop for up to 10 ms and then sleeps 5 ms, so the test's
// own windows keep handling events while it waits. A condition that is already true returns true
// without processing anything. Returns false once GuardMs has passed with the condition still
// false.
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

// The single connection that every session query and fake input goes through. root is the first
// screen's root window, and the keyboard fields stay empty until keyCode first needs them.
struct XSession::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    // The keyboard map, read at the first key: for each key code from the first, its keysyms.
    xcb_keycode_t firstKeyCode = 0;
    // Stays zero until the map is read. keyCode refuses to search while it is zero, so its index
    // arithmetic never divides by it.
    int keysymsPerKeyCode = 0;
    QList<xcb_keysym_t> keysyms;

    xcb_atom_t atom(const char* name) const { return x11::Atom(c, name); }
    QList<quint32> cardinals(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        return x11::Cardinals(c, window, name, type);
    }
    // Gives an empty string when the server does not answer, and States then reports an empty name
    // for that atom.
    QString atomName(xcb_atom_t a) const
    {
        const auto r = reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
        return r ? QString::fromLatin1(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()))
                 : QString();
    }
};

// Steps, in order: write the launchers, start Xvfb, connect, then bring up Openbox. Any failure
// leaves connection_ null, and every method that needs it then returns its empty value. The
// scripts stay written either way.
XSession::XSession()
{
    const QString launcherDir = dir_.filePath(QStringLiteral("launchers"));
    QDir().mkpath(launcherDir);
    const QString record = dir_.filePath(QStringLiteral("launched.txt"));
    // Each script appends "name arguments" to the record and then runs `then`. For example, "xterm
    // -e top" adds the line "xterm -e top". Only the owner may read, write or run it.
    const auto launcher = [&](const char* name, const QString& then) {
        QFile script(launcherDir + u'/' + QLatin1String(name));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n%3\n")
                         .arg(QLatin1String(name), record, then)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // A waiting one ends with the test at the latest, and holds none of its output: one the window manager
    // started late would otherwise keep ctest waiting on the test's output long after the test ended.
    const QString wait =
        QStringLiteral("exec tail --pid=%1 -f /dev/null </dev/null >/dev/null 2>&1").arg(QCoreApplication::applicationPid());
    for (const char* name : waitingLaunchers)
        launcher(name, wait);
    launcher(opener, QStringLiteral("exit 0"));

    // The server picks a free display itself and says which: no number is chosen and given up here.
    const QString serverLog = dir_.filePath(QStringLiteral("xvfb.log"));
    server_ = std::make_unique<QProcess>();
    server_->setStandardErrorFile(serverLog);
    server_->setChildProcessModifier(endsWithTheTest);
    // -displayfd 1 makes Xvfb write its chosen display number to descriptor 1, its standard
    // output, which is read just below. It gets one 1024x768 screen of depth 24 and listens on no
    // TCP port.
    server_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_->waitForStarted(GuardMs))
        return;
    // Waits for a whole line, or for the server to stop running. Each wait is bounded by GuardMs.
    while (!server_->canReadLine() && server_->state() == QProcess::Running)
        server_->waitForReadyRead(GuardMs);
    const QString number = QString::fromLatin1(server_->readLine()).trimmed();
    // An empty number means Xvfb ended without naming a display. Its log is copied to stderr so
    // the test's output shows why.
    if (number.isEmpty()) {
        QFile log(serverLog);
        if (log.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s", log.readAll().constData());
        return;
    }
    // For example, the line "7" gives ":7", which is used as DISPLAY for the window manager and
    // xdotool and given to SelectionOwner.
    display_ = u':' + number;

    auto* connection = new Connection;
    // Connects to the new display by name, not through the test process's own DISPLAY.
    connection->c = xcb_connect(display_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection->c)) {
        xcb_disconnect(connection->c);
        delete connection;
        return;
    }
    connection->root = xcb_setup_roots_iterator(xcb_get_setup(connection->c)).data->root;
    // Set before Use, which returns false while connection_ is null.
    connection_ = connection;
    // If the default window manager does not come up, the connection is dropped as well, so the
    // whole session reads as not running.
    if (!Use(WindowManager::Openbox)) {
        xcb_disconnect(connection->c);
        delete connection;
        connection_ = nullptr;
    }
}

// Asking again for the one already running restarts nothing: it only reports whether a window
// manager announces itself. Otherwise the current one is stopped and the new one started. For
// None, success means the root window no longer points to a live check window.
bool XSession::Use(WindowManager manager)
{
    if (!connection_)
        return false;
    if (manager == manager_ && (manager == WindowManager::None || windowManager_->state() == QProcess::Running))
        return WindowManagerRuns() == (manager != WindowManager::None);
    stopWindowManager();
    manager_ = manager;
    if (manager == WindowManager::None)
        return waitUntil([this] { return !WindowManagerRuns(); });

    // Each starts from its stock configuration in a home of its own, which it may write to.
    const QString name = manager == WindowManager::Openbox ? QStringLiteral("openbox")
                         : manager == WindowManager::Icewm ? QStringLiteral("icewm")
                                                           : QStringLiteral("fluxbox");
    // One home per window manager under the session directory. Choosing the same one again reuses
    // what it wrote there.
    const QString home = dir_.filePath(QStringLiteral("home-") + name);
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    // The launcher directory comes first, so any launcher name the window manager runs resolves to
    // a recording script.
    environment.insert(QStringLiteral("PATH"), RecordingPath());
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("ICEWM_PRIVCFG"), home + QStringLiteral("/.icewm"));
    QStringList arguments;
    if (manager == WindowManager::Openbox)
        arguments = {QStringLiteral("--config-file"), QStringLiteral("/etc/xdg/openbox/rc.xml")};
    windowManager_ = std::make_unique<QProcess>();
    windowManager_->setProcessEnvironment(environment);
    // Their complaints about fonts and locales are of no interest here. Nor does anything they start (a wallpaper
    // setter and its message box, a launcher) hold the test's output, which ctest reads to the end.
    windowManager_->setStandardOutputFile(QProcess::nullDevice());
    windowManager_->setStandardErrorFile(QProcess::nullDevice());
    windowManager_->setChildProcessModifier(endsWithTheTest);
    windowManager_->start(name, arguments);
    if (!windowManager_->waitForStarted(GuardMs))
        return false;
    // The window manager is up once it has announced itself on the root window.
    return waitUntil([this] { return WindowManagerRuns() || windowManager_->state() != QProcess::Running; }) &&
           WindowManagerRuns();
}

// A window manager counts as running when the root's _NET_SUPPORTING_WM_CHECK names a window whose
// own property of the same name names that window again. A missing property reads as 0 and gives
// false.
bool XSession::WindowManagerRuns() const
{
    if (!connection_)
        return false;
    const quint32 check = connection_->cardinals(connection_->root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).value(0);
    // One that ended may leave the root window's property behind, naming a window that is gone.
    return check && connection_->cardinals(check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).value(0) == check;
}

// Children are killed first, while processId still gives the window manager's pid to match
// against. Once it has ended, processId is 0 and WindowManagerChildren finds nothing. Then the
// window manager gets SIGTERM, and SIGKILL after 5 seconds.
void XSession::stopWindowManager()
{
    for (qint64 child : WindowManagerChildren())
        ::kill(static_cast<pid_t>(child), SIGKILL);
    if (windowManager_ && windowManager_->state() != QProcess::NotRunning) {
        windowManager_->terminate();
        // One that missed the signal while it went to sleep would wait for an event that may never come.
        if (!windowManager_->waitForFinished(5000)) {
            windowManager_->kill();
            windowManager_->waitForFinished();
        }
    }
    if (!connection_)
        return;
    // What it left on the root window (the active window, the current desktop...) would mislead the next one.
    xcb_connection_t* c = connection_->c;
    // Lists every property on the root and deletes those whose names start with _NET_ or _WIN_.
    // Others, such as those Xvfb or the application set, stay.
    const auto list = reply(xcb_list_properties_reply(c, xcb_list_properties(c, connection_->root), nullptr));
    if (!list)
        return;
    const xcb_atom_t* atoms = xcb_list_properties_atoms(list.get());
    for (int i = 0; i < xcb_list_properties_atoms_length(list.get()); ++i) {
        const QString name = connection_->atomName(atoms[i]);
        if (name.startsWith(QLatin1String("_NET_")) || name.startsWith(QLatin1String("_WIN_")))
            xcb_delete_property(c, connection_->root, atoms[i]);
    }
    // The deletions go out without replies, so they are flushed here before the next window
    // manager starts.
    xcb_flush(c);
}

// The window manager is stopped while the connection is still open, so its root properties can be
// cleared. Then the connection is closed, and Xvfb gets SIGTERM, then SIGKILL after 10 seconds.
XSession::~XSession()
{
    stopWindowManager();
    if (connection_) {
        xcb_disconnect(connection_->c);
        delete connection_;
    }
    if (server_ && server_->state() != QProcess::NotRunning) {
        server_->terminate();
        if (!server_->waitForFinished(10000)) {
            server_->kill();
            server_->waitForFinished();
        }
    }
}

// For example, "<dir>/launchers:/usr/bin:/bin". It is only the window manager's PATH; the test
// process keeps its own.
QString XSession::RecordingPath() const
{
    return dir_.filePath(QStringLiteral("launchers")) + u':' + qEnvironmentVariable("PATH");
}

// One entry per launch, "name arguments", in the order they were appended. The result is empty
// before any launch and after ForgetLaunched.
QStringList XSession::Launched() const
{
    QFile record(dir_.filePath(QStringLiteral("launched.txt")));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Kills what the window manager started, waits until none of them is listed as its child, and only
// then deletes the record, so the next Launched starts from an empty list.
void XSession::ForgetLaunched()
{
    for (qint64 child : WindowManagerChildren())
        ::kill(static_cast<pid_t>(child), SIGKILL);
    // Killed, they are gone from the list only once the window manager has reaped them.
    waitUntil([this] { return WindowManagerChildren().isEmpty(); });
    QFile::remove(dir_.filePath(QStringLiteral("launched.txt")));
}

// Scans /proc for live processes whose parent is the window manager, which finds direct children
// only. The result is empty when no window manager was started, or when it has ended and processId
// is 0.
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
        // For example, "123 (my prog) S 45 ..." becomes "S 45 ..." after the closing parenthesis
        // and blank. That gives fields[0]="S" as the state and fields[1]="45" as the parent pid.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // One that ended and is not yet reaped (a zombie) runs no more.
        if (fields.size() > 1 && fields[1].toLongLong() == parent && fields[0] != "Z")
            children << pid;
    }
    return children;
}

// Runs xdotool against the session's display. Returns true only for a normal exit with code 0
// within GuardMs; a tool that does not start also gives false.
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

namespace {

// The keysyms of the keys a test presses by name; a printable character is its own keysym.
xcb_keysym_t keysymOf(const QString& name)
{
    static const QHash<QString, xcb_keysym_t> named = {
        {QStringLiteral("BackSpace"), 0xff08}, {QStringLiteral("Tab"), 0xff09},      {QStringLiteral("Return"), 0xff0d},
        {QStringLiteral("Escape"), 0xff1b},    {QStringLiteral("Delete"), 0xffff},   {QStringLiteral("Home"), 0xff50},
        {QStringLiteral("Left"), 0xff51},      {QStringLiteral("Up"), 0xff52},       {QStringLiteral("Right"), 0xff53},
        {QStringLiteral("Down"), 0xff54},      {QStringLiteral("Prior"), 0xff55},    {QStringLiteral("Next"), 0xff56},
        {QStringLiteral("End"), 0xff57},       {QStringLiteral("Print"), 0xff61},    {QStringLiteral("Insert"), 0xff63},
        {QStringLiteral("Menu"), 0xff67},      {QStringLiteral("KP_Enter"), 0xff8d}, {QStringLiteral("space"), 0x20},
        {QStringLiteral("shift"), 0xffe1},     {QStringLiteral("ctrl"), 0xffe3},     {QStringLiteral("alt"), 0xffe9},
        {QStringLiteral("super"), 0xffeb},
    };
    if (const auto it = named.constFind(name); it != named.constEnd())
        return *it;
    // "F1" gives 0xffbe and "F12" gives 0xffbe+11. "F0", "F13" or "Fx" (which converts to 0) fall
    // through to the checks below and end as 0.
    if (name.size() >= 2 && name.size() <= 3 && name.startsWith(u'F') && name.mid(1).toInt() >= 1 &&
        name.mid(1).toInt() <= 12)
        return 0xffbe + static_cast<xcb_keysym_t>(name.mid(1).toInt() - 1);
    // "KP_7" gives 0xffb0+7. Only one digit is accepted after the prefix.
    if (name.size() == 4 && name.startsWith(QLatin1String("KP_")) && name[3].isDigit())
        return 0xffb0 + static_cast<xcb_keysym_t>(name[3].digitValue());
    // Printable ASCII from 0x20 to 0x7e is its own keysym, so "a" gives 0x61. Any other single
    // character, and any unknown name, gives 0, which keyCode treats as no key.
    if (name.size() == 1 && name[0].unicode() >= 0x20 && name[0].unicode() < 0x7f)
        return name[0].unicode();
    return 0;
}

} // namespace

// Returns the key code that carries the name's keysym, and true when that keysym sits in the
// second column, meaning it needs shift. The server's map is read once per session and cached, so
// later changes to the map are not seen here.
std::optional<std::pair<quint8, bool>> XSession::keyCode(const QString& name)
{
    if (!connection_)
        return std::nullopt;
    Connection& x = *connection_;
    if (x.keysyms.isEmpty()) {
        const xcb_setup_t* setup = xcb_get_setup(x.c);
        const auto r = reply(xcb_get_keyboard_mapping_reply(
            x.c,
            xcb_get_keyboard_mapping(x.c, setup->min_keycode,
                                     static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
            nullptr));
        if (!r)
            return std::nullopt;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(r.get());
        // A flat list: key code firstKeyCode+k owns entries k*keysymsPerKeyCode up to
        // (k+1)*keysymsPerKeyCode-1.
        x.keysyms = QList<xcb_keysym_t>(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(r.get()));
        x.firstKeyCode = setup->min_keycode;
        x.keysymsPerKeyCode = r->keysyms_per_keycode;
    }
    const xcb_keysym_t keysym = keysymOf(name);
    // Unknown names stop here. In the search below, with 4 keysyms per code and first code 8, a
    // match at i=40 on level 1 is key code 8+40/4=18, pressed with shift.
    if (!keysym || !x.keysymsPerKeyCode)
        return std::nullopt;
    // The unshifted place first, so that "1" is not found as the numeric keypad's.
    for (int level = 0; level < 2; ++level)
        for (qsizetype i = 0; i + level < x.keysyms.size(); i += x.keysymsPerKeyCode)
            if (x.keysyms[i + level] == keysym)
                return std::pair<quint8, bool>(static_cast<quint8>(x.firstKeyCode + i / x.keysymsPerKeyCode),
                                               level == 1);
    return std::nullopt;
}

// Sends one XTest event at the current time, relative to the root; point matters only for motion.
// The input-focus request that follows is only a round trip. Returns false if that round trip gets
// no reply.
bool XSession::fakeInput(quint8 type, quint8 detail, QPoint point)
{
    if (!connection_)
        return false;
    xcb_connection_t* c = connection_->c;
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, connection_->root, static_cast<int16_t>(point.x()),
                        static_cast<int16_t>(point.y()), 0);
    // The server handles requests in order: by the answer to this one it has taken the input.
    const auto r = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return r != nullptr;
}

// The code is moved to the end of keysDown_, so ReleaseAll lets go of keys in reverse order of
// pressing. Only the key is pressed: the shift flag from keyCode is not used here, and Type adds
// shift itself.
bool XSession::KeyDown(const QString& name)
{
    const auto code = keyCode(name);
    if (!code)
        return false;
    keysDown_.removeAll(code->first);
    keysDown_ << code->first;
    return fakeInput(XCB_KEY_PRESS, code->first);
}

bool XSession::KeyUp(const QString& name)
{
    const auto code = keyCode(name);
    if (!code)
        return false;
    keysDown_.removeAll(code->first);
    return fakeInput(XCB_KEY_RELEASE, code->first);
}

// "ctrl+alt+t" presses ctrl, then alt, then t, and releases t, alt, ctrl. Every key is tried even
// after one fails. The result is false if any press or release failed.
bool XSession::Keys(const QString& combination)
{
    // A lone "+" is the plus key itself; split would turn it into two empty names.
    const QStringList keys = combination == QLatin1String("+") ? QStringList{combination} : combination.split(u'+');
    bool sent = true;
    for (const QString& key : keys)
        sent = KeyDown(key) && sent;
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        sent = KeyUp(*it) && sent;
    return sent;
}

// Each character is sent as its own combination, with shift added when its keysym is in the
// shifted column. For example, "A" becomes "shift+A". A newline becomes Return. A character with
// no key makes the result false, but the rest are still typed.
bool XSession::Type(const QString& text)
{
    bool sent = true;
    for (const QChar c : text) {
        const QString name = c == u'\n' ? QStringLiteral("Return") : QString(c);
        const auto code = keyCode(name);
        if (!code) {
            sent = false;
            continue;
        }
        sent = Keys(code->second ? QStringLiteral("shift+") + name : name) && sent;
    }
    return sent;
}

// Pressed wherever the pointer is. The button number is moved to the end of buttonsDown_ for
// ReleaseAll.
bool XSession::ButtonDown(int button)
{
    buttonsDown_.removeAll(button);
    buttonsDown_ << button;
    return fakeInput(XCB_BUTTON_PRESS, static_cast<quint8>(button));
}

bool XSession::ButtonUp(int button)
{
    buttonsDown_.removeAll(button);
    return fakeInput(XCB_BUTTON_RELEASE, static_cast<quint8>(button));
}

// Moves to absolute root coordinates: detail 0 with the root window means no relative motion.
bool XSession::MovePointer(QPoint point) { return fakeInput(XCB_MOTION_NOTIFY, 0, point); }

// Releases buttons first, then keys, the last pressed first. Each one leaves its list whether or
// not the send succeeded, so both loops end.
bool XSession::ReleaseAll()
{
    bool sent = true;
    while (!buttonsDown_.isEmpty())
        sent = ButtonUp(buttonsDown_.last()) && sent;
    while (!keysDown_.isEmpty()) {
        // Only the code was kept, not the name, so the release goes straight to fakeInput instead
        // of KeyUp.
        const quint8 code = keysDown_.takeLast();
        sent = fakeInput(XCB_KEY_RELEASE, code) && sent;
    }
    return sent;
}

// Sees the test's marks come through the application's own connection, in order after what was sent before them.
class XSession::MarkFilter : public QAbstractNativeEventFilter {
public:
    // Installs itself on construction and stays installed for the session's life. It sees events
    // from the application's own connection to the display, not from the session's.
    explicit MarkFilter(xcb_atom_t type) : type_(type) { QCoreApplication::instance()->installNativeEventFilter(this); }
    // Consumes only client messages of the mark type, returning true so the application does not
    // handle them. All other events pass on untouched.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The mask drops the bit the server sets on events sent with SendEvent, which every mark
        // is.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* mark = static_cast<const xcb_client_message_event_t*>(message);
        if (mark->type != type_)
            return false;
        // Keeps the latest number. Marks carry increasing numbers, so a later one covers every
        // earlier one.
        seen = mark->data.data32[0];
        return true;
    }
    quint32 seen = 0;

private:
    xcb_atom_t type_;
};

// Sends the next numbered mark to window. With an empty event mask the server delivers it to the
// client that created the window, so window must be one of the application's own. The server
// queues it after the input it has already handled for that client. Returns 0 without a
// connection.
quint32 XSession::MarkInput(Window window)
{
    if (!connection_)
        return 0;
    if (!marks_)
        marks_ = std::make_unique<MarkFilter>(connection_->atom("KESTRUM_TEST_MARK"));
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = window;
    mark.type = connection_->atom("KESTRUM_TEST_MARK");
    mark.data.data32[0] = ++lastMark_;
    xcb_send_event(connection_->c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
    xcb_flush(connection_->c);
    return lastMark_;
}

// False before any mark has been sent, because there is no filter yet.
bool XSession::InputTaken(quint32 mark) const { return marks_ && marks_->seen >= mark; }

// Waits until the application has read a mark sent after the test's earlier input, then runs three
// rounds of events so the input read before it reaches the widgets.
bool XSession::SettleInput(Window window)
{
    const quint32 mark = MarkInput(window);
    if (!waitUntil([&] { return InputTaken(mark); }))
        return false;
    // What came before the mark has been read and queued for the windows; the next rounds deliver it.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    return true;
}

// Returns once the window manager has handled the requests sent before this call, which it shows
// by changing a property. Without a window manager, the server's round trip is enough.
bool XSession::SyncWithWindowManager()
{
    if (!connection_)
        return false;
    xcb_connection_t* c = connection_->c;
    if (!WindowManagerRuns()) {
        // Then a round trip through the server is all there is.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return true;
    }
    // Waits for the window manager's answer: a property of the window written.
    const auto answer = [&](xcb_window_t window, xcb_atom_t property, const std::function<bool()>& done) {
        bool answered = false;
        const QDeadlineTimer guard(GuardMs);
        while (!answered && !guard.hasExpired()) {
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, 50);
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    answered = answered || (change->window == window && change->atom == property && done());
                }
                std::free(event);
            }
        }
        return answered;
    };
    // Property changes on the watched window must reach the session's connection for answer to see
    // them.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (manager_ == WindowManager::Fluxbox) {
        // fluxbox answers no request for frame extents, but writes a window's states when they change: the bottom
        // window (another program's, under all of the lock's) is made sticky, or not, and back again.
        const Window bottom = Stacking().value(0);
        if (!bottom)
            return false;
        xcb_change_window_attributes(c, bottom, XCB_CW_EVENT_MASK, &mask);
        bool answered = true;
        // Two turns toggle the state and then restore it, so the window ends as it began. Each
        // turn waits until the state differs from what it read at the start of that turn.
        for (int turn = 0; turn < 2 && answered; ++turn) {
            const bool sticky = States(bottom).contains(QStringLiteral("STICKY"));
            RequestState(bottom, !sticky, "STICKY");
            answered = answer(bottom, connection_->atom("_NET_WM_STATE"),
                              [&] { return States(bottom).contains(QStringLiteral("STICKY")) != sticky; });
        }
        // Clears the mask again so no further property events for this window queue on the
        // session's connection.
        const quint32 none = 0;
        xcb_change_window_attributes(c, bottom, XCB_CW_EVENT_MASK, &none);
        xcb_flush(c);
        return answered;
    }
    // A window of no interest to anyone, whose frame extents the window manager is asked for: it answers by
    // setting a property, after everything that reached it before.
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, connection_->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    sendToWindowManager(probe, "_NET_REQUEST_FRAME_EXTENTS", {});
    // Any change to _NET_FRAME_EXTENTS on the probe counts as the answer.
    const bool answered = answer(probe, connection_->atom("_NET_FRAME_EXTENTS"), [] { return true; });
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return answered;
}

// With a window manager, the root's _NET_ACTIVE_WINDOW is used, or 0 when it is unset. Without
// one, the server's input focus is used, with PointerRoot and None both reported as 0.
XSession::Window XSession::ActiveWindow() const
{
    if (!connection_)
        return 0;
    if (WindowManagerRuns())
        return connection_->cardinals(connection_->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW).value(0);
    xcb_connection_t* c = connection_->c;
    const auto r = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    constexpr xcb_window_t PointerRoot = 1;
    return r && r->focus != PointerRoot ? r->focus : 0;
}

// A missing property reads as desktop 0, the same as the first desktop.
quint32 XSession::CurrentDesktop() const
{
    return connection_ ? connection_->cardinals(connection_->root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL).value(0)
                       : 0;
}

// Bottom first in both cases. With a window manager, this is its client list. Otherwise it is the
// root's children in server stacking order, keeping mapped, viewable ones that are not
// override-redirect, such as menus.
QList<XSession::Window> XSession::Stacking() const
{
    if (!connection_)
        return {};
    if (WindowManagerRuns())
        return connection_->cardinals(connection_->root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    QList<Window> shown;
    xcb_connection_t* c = connection_->c;
    for (Window window : rootChildren()) {
        const auto r = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (r && r->map_state == XCB_MAP_STATE_VIEWABLE && !r->override_redirect)
            shown << window;
    }
    return shown;
}

// Children of the root in stacking order, bottom first; empty if the query fails. Callers check
// connection_ before calling.
QList<XSession::Window> XSession::rootChildren() const
{
    QList<Window> children;
    xcb_connection_t* c = connection_->c;
    const auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, connection_->root), nullptr));
    if (tree)
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            children << xcb_query_tree_children(tree.get())[i];
    return children;
}

// Climbs parents until the child of the root. Under a reparenting window manager that is the
// frame, not the client window. The root itself, or a window the server does not know, gives 0.
XSession::Window XSession::topLevelOf(Window window) const
{
    xcb_connection_t* c = connection_->c;
    while (window) {
        const auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == connection_->root)
            return window;
        window = tree->parent;
    }
    return 0;
}

// Compares the positions of the two top-levels among the root's children, where a later position
// is higher. For example, with [a, b, c], a window inside c above one inside a gives 2>0, true. It
// is false when either is not found, or when both share a frame.
bool XSession::IsAbove(Window upper, Window lower) const
{
    if (!connection_)
        return false;
    const QList<Window> children = rootChildren();
    const qsizetype upperAt = children.indexOf(topLevelOf(upper));
    const qsizetype lowerAt = children.indexOf(topLevelOf(lower));
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

// Walks from the top of the stack down and returns the first mapped input-output child of the root
// whose frame contains point. Input-only windows are skipped. Returns 0 when none does.
XSession::Window XSession::TopLevelAt(QPoint point) const
{
    if (!connection_)
        return 0;
    xcb_connection_t* c = connection_->c;
    const QList<Window> children = rootChildren();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        const auto r = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *it), nullptr));
        if (r && r->map_state == XCB_MAP_STATE_VIEWABLE && r->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT &&
            Geometry(*it).contains(point))
            return *it;
    }
    return 0;
}

// The top-level's rectangle in root coordinates, with the border added on both sides. For example,
// width 100 with border 2 gives 104. A window that has no top-level gives an empty rectangle.
QRect XSession::Geometry(Window window) const
{
    if (!connection_)
        return {};
    xcb_connection_t* c = connection_->c;
    const Window topLevel = topLevelOf(window);
    const auto r = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, topLevel), nullptr));
    return r ? QRect(r->x, r->y, r->width + 2 * r->border_width, r->height + 2 * r->border_width) : QRect();
}

// The window's own origin in root coordinates, inside any frame, unlike Geometry.
QPoint XSession::ScreenOrigin(Window window) const
{
    if (!connection_)
        return {};
    xcb_connection_t* c = connection_->c;
    const auto r = reply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, connection_->root, 0, 0), nullptr));
    return r ? QPoint(r->dst_x, r->dst_y) : QPoint();
}

// The window's own size without border or frame, unlike Geometry.
QSize XSession::Size(Window window) const
{
    if (!connection_)
        return {};
    const auto r = reply(xcb_get_geometry_reply(connection_->c, xcb_get_geometry(connection_->c, window), nullptr));
    return r ? QSize(r->width, r->height) : QSize();
}

// Viewable means mapped with every ancestor mapped too, so a client whose frame is unmapped reads
// false.
bool XSession::Viewable(Window window) const
{
    if (!connection_)
        return false;
    xcb_connection_t* c = connection_->c;
    const auto r = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

// A missing property reads as desktop 0.
quint32 XSession::DesktopOf(Window window) const
{
    return connection_ ? connection_->cardinals(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL).value(0) : 0;
}

// Strips the prefix from each state atom's name. For example, _NET_WM_STATE_STICKY becomes
// "STICKY".
QStringList XSession::States(Window window) const
{
    QStringList names;
    if (!connection_)
        return names;
    for (quint32 state : connection_->cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM))
        names << connection_->atomName(state).remove(QStringLiteral("_NET_WM_STATE_"));
    return names;
}

// A missing _WIN_LAYER reads as 0.
quint32 XSession::Layer(Window window) const
{
    return connection_ ? connection_->cardinals(window, "_WIN_LAYER", XCB_ATOM_CARDINAL).value(0) : 0;
}

// Tries to grab the keyboard on the root. Success means nobody held it, and the grab is released
// at once. Only AlreadyGrabbed gives true; other statuses, or no reply, give false.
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

// Like KeyboardHeldByAnother, but a frozen pointer also counts as held.
bool XSession::PointerHeldByAnother() const
{
    if (!connection_)
        return false;
    xcb_connection_t* c = connection_->c;
    const auto r = reply(xcb_grab_pointer_reply(c,
                                                xcb_grab_pointer(c, 0, connection_->root, 0, XCB_GRAB_MODE_ASYNC,
                                                                 XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                                 XCB_CURRENT_TIME),
                                                nullptr));
    if (r && r->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c);
        return false;
    }
    return r && (r->status == XCB_GRAB_STATUS_ALREADY_GRABBED || r->status == XCB_GRAB_STATUS_FROZEN);
}

// Data: action 1 (add), the BELOW state, no second state, source 2.
void XSession::PutBelow(Window window) const
{
    if (connection_)
        sendToWindowManager(window, "_NET_WM_STATE",
                            {1, connection_->atom("_NET_WM_STATE_BELOW"), 0, 2});
}

// Data: the desktop number, then source 2.
void XSession::SendToDesktop(Window window, quint32 desktop) const
{
    sendToWindowManager(window, "_NET_WM_DESKTOP", {desktop, 2});
}

// The ICCCM request to iconify, with only the state as data.
void XSession::Minimise(Window window) const
{
    constexpr quint32 IconicState = 3;
    sendToWindowManager(window, "WM_CHANGE_STATE", {IconicState});
}

// Data: the source, a current timestamp, and 0 for the requester's own active window.
void XSession::Activate(Window window) const
{
    constexpr quint32 FromPager = 2;
    sendToWindowManager(window, "_NET_ACTIVE_WINDOW", {FromPager, XCB_CURRENT_TIME, 0});
}

// 1 asks the window manager to show the desktop. Without a connection the window is 0, and
// sendToWindowManager sends nothing.
void XSession::ShowDesktop() const
{
    sendToWindowManager(connection_ ? connection_->root : 0, "_NET_SHOWING_DESKTOP", {1});
}

// Data: the timestamp first, then the source, the reverse of Activate's order.
void XSession::Close(Window window) const
{
    constexpr quint32 FromPager = 2;
    sendToWindowManager(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, FromPager});
}

// Each value goes out as an unsigned 32-bit word, so a negative x or y is sent as its
// two's-complement bits.
void XSession::MoveResize(Window window, QRect geometry) const
{
    // Gravity of the window, and x, y, width and height given, from a pager.
    constexpr quint32 Flags = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11) | (2u << 12);
    sendToWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                        {Flags, quint32(geometry.x()), quint32(geometry.y()), quint32(geometry.width()),
                         quint32(geometry.height())});
}

// Acts as a pager, and can either add or remove the state.
void XSession::RequestState(Window window, bool add, const char* state) const
{
    requestState(window, add, state, RequestSource::Pager);
}

// Acts as the application itself, and only adds the state.
void XSession::AskForState(Window window, const char* state) const
{
    requestState(window, true, state, RequestSource::Application);
}

// Appends state to the prefix; for example, "ABOVE" gives _NET_WM_STATE_ABOVE. The action is 1 to
// add or 0 to remove, with no second state.
void XSession::requestState(Window window, bool add, const char* state, RequestSource source) const
{
    if (connection_)
        sendToWindowManager(window, "_NET_WM_STATE",
                            {add ? 1u : 0u, connection_->atom((QByteArray("_NET_WM_STATE_") + state).constData()), 0,
                             static_cast<quint32>(source)});
}


// Does nothing without a connection.
void XSession::sendToWindowManager(Window window, const char* type, std::initializer_list<quint32> data) const
{
    if (connection_)
        x11::SendToWindowManager(connection_->c, window, type, data);
}

} // namespace kestrum::testing

namespace kestrum::testing {

// A connection separate from the session's, so the thread's blocking wait never takes events meant
// for the session. The window is the selection owner.
struct SelectionOwner::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    // Looked up before the thread starts, which then only reads them.
    xcb_atom_t stop = 0, targets = 0, primary = 0, clipboard = 0;
    // Targets for the text, offered in this order after TARGETS. Each is answered with the same
    // bytes.
    QList<xcb_atom_t> texts;
    std::mutex mutex;
    std::optional<QByteArray> text; // under the mutex

    xcb_atom_t atom(const char* name) const
    {
        const auto r = reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
};

// Connects to the given display, interns the atoms, creates an input-only 1x1 owner window and
// starts the serving thread. On a connection error it returns with window 0 and no thread, so Own
// returns false and the destructor only disconnects.
SelectionOwner::SelectionOwner(const QString& display) : connection_(std::make_unique<Connection>())
{
    Connection& x = *connection_;
    x.c = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(x.c))
        return;
    x.stop = x.atom("KESTRUM_TEST_STOP");
    x.targets = x.atom("TARGETS");
    x.primary = x.atom("PRIMARY");
    x.clipboard = x.atom("CLIPBOARD");
    x.texts = {x.atom("UTF8_STRING"), XCB_ATOM_STRING, x.atom("TEXT"), x.atom("text/plain;charset=utf-8"),
               x.atom("text/plain")};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
    x.window = xcb_generate_id(x.c);
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, x.window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(x.c);
    // Started last, so that the atoms and window it reads without a lock are already set.
    server_ = std::thread([this] { serve(); });
}

// Sends the stop message and joins the thread before disconnecting, because the thread still uses
// the connection until it returns.
SelectionOwner::~SelectionOwner()
{
    Connection& x = *connection_;
    if (server_.joinable()) {
        // A message to its own window ends the thread's wait for the next request.
        xcb_client_message_event_t stop{};
        stop.response_type = XCB_CLIENT_MESSAGE;
        stop.format = 32;
        stop.window = x.window;
        stop.type = x.stop;
        xcb_send_event(x.c, 0, x.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&stop));
        xcb_flush(x.c);
        server_.join();
    }
    xcb_disconnect(x.c);
}

// The text is stored before the selections are taken, so a request that arrives right after is
// answered with it. nullopt gives up each selection still held by this window. An empty array
// still owns both, with empty text.
bool SelectionOwner::Own(const std::optional<QByteArray>& text)
{
    Connection& x = *connection_;
    if (!x.window)
        return false;
    {
        const std::lock_guard<std::mutex> lock(x.mutex);
        x.text = text;
    }
    bool owned = true;
    for (const xcb_atom_t selection : {x.primary, x.clipboard}) {
        const auto ownerOf = [&] {
            const auto r = reply(xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, selection), nullptr));
            return r ? r->owner : xcb_window_t(XCB_NONE);
        };
        if (text)
            xcb_set_selection_owner(x.c, x.window, selection, XCB_CURRENT_TIME);
        else if (ownerOf() == x.window) // another program may have taken it since
            xcb_set_selection_owner(x.c, XCB_NONE, selection, XCB_CURRENT_TIME);
        // Each owner query is a round trip, so the set or clear above has been handled before it
        // is checked. The result is true only if both selections ended as asked.
        owned = owned && (text ? ownerOf() == x.window : ownerOf() != x.window);
    }
    return owned;
}

// Serves until the stop message, or until xcb_wait_for_event returns null when the connection
// fails. PRIMARY and CLIPBOARD are answered alike. Every request gets a notify, and an unsupported
// target, or no text, gets property None.
void SelectionOwner::serve()
{
    Connection& x = *connection_;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x.c)) {
        const int type = event->response_type & 0x7f;
        // Sent to its own window by the destructor.
        if (type == XCB_CLIENT_MESSAGE && reinterpret_cast<xcb_client_message_event_t*>(event)->type == x.stop) {
            std::free(event);
            return;
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            std::optional<QByteArray> text;
            {
                const std::lock_guard<std::mutex> lock(x.mutex);
                text = x.text;
            }
            // An old client may name no property: the target is the property then.
            const xcb_atom_t property = request->property ? request->property : request->target;
            bool answered = false;
            if (text && request->target == x.targets) {
                QList<xcb_atom_t> offered = x.texts;
                offered.prepend(x.targets);
                // TARGETS is answered as a list of 32-bit atoms: TARGETS itself, then each text
                // target.
                xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                    static_cast<quint32>(offered.size()), offered.constData());
                answered = true;
            } else if (text && x.texts.contains(request->target)) {
                // Text is written 8 bits per item, with the requested target as the property's
                // type.
                xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                                    static_cast<quint32>(text->size()), text->constData());
                answered = true;
            }
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = answered ? property : xcb_atom_t(XCB_NONE);
            xcb_send_event(x.c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
            xcb_flush(x.c);
        }
        std::free(event);
    }
}

} // namespace kestrum::testing

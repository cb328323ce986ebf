/*
 * Draws a seeded random list of pointer, key, typing, selection and pointer-move events, then
 * replays them through the X session at one window, one at a time. Storm::Run spins the event loop
 * while tick, driven by a 5 ms timer, moves through phases: Storming sends events, Calming lets
 * keys go and closes what the storm opened, and Done ends the loop. Before each event, record
 * writes its description into a static buffer that the crash handlers print. Where names the seed,
 * so setting KESTRUM_STORM_SEED to it replays the same storm.
 */
#include "storm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace kestrum::testing {

namespace {

// What the program is in the middle of when it dies: written before each event, said by the crash handlers.
char flight[1024];
// Cleared before the buffer is rewritten and set after, so a handler firing mid-write prints
// nothing rather than half a line.
volatile sig_atomic_t flying = 0;
// Indexed by signal number: the handlers that were installed before ours, to be called on in turn.
struct sigaction previous[NSIG];

// Runs in a signal handler or the sanitizer's death callback, so it only calls strlen and write on
// the static buffer. Clearing the flag first keeps a second call, such as a signal after the
// sanitizer callback, from printing the line twice.
void sayWhereTheStormWas()
{
    if (!flying)
        return;
    flying = 0;
    const ssize_t written = ::write(STDERR_FILENO, flight, std::strlen(flight));
    (void)written;
}

// Prints where the storm was, then hands the signal to the earlier handler in the form its flags
// declare. It then restores the default action and raises again, so the process dies as it would
// have, with a core or a sanitizer report.
void onFatalSignal(int signal, siginfo_t* info, void* context)
{
    sayWhereTheStormWas();
    const struct sigaction& before = previous[signal];
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
        before.sa_sigaction(signal, info, context);
    } else if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Once per process: a crash while a storm runs says where it was, then goes on as it would have (the
// sanitizer's report, the core).
void installCrashReport()
{
    // A second install would record onFatalSignal itself as the previous handler, and the handler
    // would then call itself.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &previous[signal]);
    }
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer can end the process after its report without one of these signals reaching
    // the handler, so its death callback prints the same line.
    __sanitizer_set_death_callback(sayWhereTheStormWas);
#endif
}

constexpr int PaceMs = 5;        // the least time between two events
constexpr int LingerEvents = 20; // events on another window before the storm gives up on it
constexpr int StallMs = 60000;   // no event taken for this long: the storm is stuck

const char* const singleKeys[] = {
    "Return", "KP_Enter", "Escape", "Tab",  "space",  "BackSpace", "Delete", "Left", "Right", "Up", "Down",
    "Home",   "End",      "Prior",  "Next", "Insert", "Menu",      "Print",  "F1",   "F2",    "F3", "F4",
    "F5",     "F6",       "F7",     "F8",   "F9",     "F10",       "F11",    "F12",  "0",     "1",  "2",
    "5",      "9",        "KP_0",   "KP_7", "a",      "e",         "q",      "x",    "+",     "-"};
// The shortcuts of desktops, window managers and text boxes.
const char* const shortcuts[] = {"alt+F4",         "alt+Tab",      "alt+shift+Tab", "ctrl+alt+Left",
                                 "ctrl+alt+Right", "ctrl+alt+Up",  "ctrl+alt+Down", "shift+alt+Right",
                                 "shift+alt+Left", "ctrl+Escape",  "alt+Escape",    "alt+space",
                                 "alt+F1",         "alt+F2",       "alt+F3",        "alt+F5",
                                 "alt+F7",         "alt+F8",       "alt+F9",        "alt+F10",
                                 "alt+F11",        "super",        "super+d",       "super+e",
                                 "super+r",        "super+l",      "super+Tab",     "ctrl+w",
                                 "ctrl+q",         "ctrl+z",       "ctrl+a",        "ctrl+c",
                                 "ctrl+x",         "ctrl+alt+t",   "ctrl+alt+d",    "ctrl+alt+Delete",
                                 "shift+F10",      "ctrl+F4",      "ctrl+Tab",      "alt+Return",
                                 "ctrl+Return",    "shift+Return", "alt+Print",     "ctrl+shift+Escape",
                                 "alt+Down",       "alt+Up",       "shift+Tab"};
// Pasting brings in whatever the Select events last made another program's selection.
const char* const pastes[] = {"ctrl+v", "shift+Insert", "ctrl+shift+v", "ctrl+Insert"};
const char* const modifiers[] = {"shift", "ctrl", "alt", "super"};
const char* const selections[] = {
    "1234",    "1000\n",           "Employee 07 (8:00am)",
    "\t\n \n", "0000\n0000\n0000", "a very long line of text to paste, far longer than any passcode box holds"};

} // namespace

// Points are fractions of the area, shown to three decimals. For example, button 1 pressed twice
// at (0.5, 0.25) of the window reads "2 clicks in a row of button 1 at (0.500, 0.250) of the
// window". Newlines and tabs are escaped only where typed or selected text is shown.
QString StormEvent::Describe() const
{
    QStringList at;
    for (const QPointF& point : points)
        at << QStringLiteral("(%1, %2)").arg(point.x(), 0, 'f', 3).arg(point.y(), 0, 'f', 3);
    const QString where =
        at.join(QLatin1String(" to ")) + (anywhere ? QLatin1String(" of the screen") : QLatin1String(" of the window"));
    QString shown = text;
    shown.replace(u'\n', QLatin1String("\\n")).replace(u'\t', QLatin1String("\\t"));
    switch (kind) {
    case Kind::Click:
        return QStringLiteral("%1 of button %2 at %3")
            .arg(times == 1 ? QStringLiteral("a click") : QStringLiteral("%1 clicks in a row").arg(times))
            .arg(button)
            .arg(where);
    case Kind::Drag: return QStringLiteral("a drag with button %1 from %2").arg(button).arg(where);
    case Kind::Keys: return QStringLiteral("the keys %1").arg(text);
    case Kind::Type: return QStringLiteral("\"%1\" typed").arg(shown);
    case Kind::Hold: return QStringLiteral("%1 held down").arg(text);
    case Kind::LetGo: return QStringLiteral("every key and button let go");
    case Kind::Select:
        // A null text means the selection is dropped. pick never yields null, so a drawn text
        // always selects something.
        return text.isNull() ? QStringLiteral("the other program's selection dropped")
                             : QStringLiteral("another program selects \"%1\"").arg(shown);
    case Kind::Move: return QStringLiteral("the pointer to %1").arg(where);
    }
    return {};
}

// Only the mt19937_64 feeds the draw, so the same seed and count always give the same list. The
// value of below(100) picks the kind in bands: 28 clicks, 6 wheel turns, 8 drags, 14 single keys,
// 12 shortcuts, 5 pastes, 8 typed texts, 4 holds, 4 let-gos, 5 selections and 6 pointer moves.
QList<StormEvent> DrawStorm(quint64 seed, int count)
{
    std::mt19937_64 random(seed);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<quint64>(n)); };
    // Yields 0 to 1 inclusive in steps of 1/10000, so the window's far edge can be hit.
    const auto fraction = [&] { return static_cast<double>(random() % 10001) / 10000.0; };
    const auto pick = [&](const auto& list) { return QLatin1String(list[below(static_cast<int>(std::size(list)))]); };
    QList<StormEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        StormEvent event;
        // One event in five is placed on the whole screen rather than on the stormed window's
        // frame.
        event.anywhere = below(5) == 0;
        const auto addPoints = [&](int n) {
            for (int p = 0; p < n; ++p)
                event.points << QPointF(fraction(), fraction());
        };
        const int draw = below(100);
        if (draw < 28) {
            event.kind = StormEvent::Kind::Click;
            const int b = below(20);
            // Of b's 20 values, 0–9 give button 1, 10–13 button 3, 14–17 button 2, and 18–19
            // button 8 or 9.
            event.button = b < 10 ? 1 : b < 14 ? 3 : b < 18 ? 2 : 8 + below(2);
            // Two draws in three give one click; the rest give two or three.
            event.times = 1 + (below(3) == 0 ? 1 + below(2) : 0);
            addPoints(1);
        } else if (draw < 34) {
            event.kind = StormEvent::Kind::Click; // the wheel, up, down, left and right
            event.button = 4 + below(4);
            event.times = 1 + below(4);
            addPoints(1);
        } else if (draw < 42) {
            event.kind = StormEvent::Kind::Drag;
            const int b = below(10);
            event.button = b < 7 ? 1 : b < 9 ? 3 : 2;
            // The button goes down at the first point and the pointer passes through the other one
            // to three before it is let go.
            addPoints(2 + below(3));
        } else if (draw < 56) {
            event.kind = StormEvent::Kind::Keys;
            event.text = pick(singleKeys);
        } else if (draw < 68) {
            event.kind = StormEvent::Kind::Keys;
            event.text = pick(shortcuts);
        } else if (draw < 73) {
            event.kind = StormEvent::Kind::Keys;
            event.text = pick(pastes);
        } else if (draw < 81) {
            event.kind = StormEvent::Kind::Type;
            const int length = 1 + below(6);
            for (int c = 0; c < length; ++c)
                event.text += below(8) ? QChar(u'0' + below(10)) : QChar(u'a' + below(26));
            if (below(2))
                event.text += u'\n';
        } else if (draw < 85) {
            event.kind = StormEvent::Kind::Hold;
            event.text = pick(modifiers);
        } else if (draw < 89) {
            event.kind = StormEvent::Kind::LetGo;
        } else if (draw < 94) {
            event.kind = StormEvent::Kind::Select;
            // One selection event in three keeps a null text, which drops the selection.
            if (below(3))
                event.text = pick(selections);
        } else {
            event.kind = StormEvent::Kind::Move;
            addPoints(1);
        }
        events << event;
    }
    return events;
}

// A value that parses as an unsigned 64-bit number is used as given; anything else falls back to
// two 32-bit random_device draws joined into 64 bits.
quint64 StormSeed()
{
    bool given = false;
    const quint64 seed = qEnvironmentVariable("KESTRUM_STORM_SEED").toULongLong(&given);
    if (given)
        return seed;
    std::random_device device;
    return (static_cast<quint64>(device()) << 32) | device();
}

Storm::Storm(XSession& x, SelectionOwner& selection, QWidget& mainWindow, quint64 seed, Target target,
             QList<StormEvent> events)
    : x_(x), selection_(selection), seed_(seed), target_(std::move(target)), events_(std::move(events)),
      main_(&mainWindow)
{
    // Only wires the timer; nothing is sent until Run starts it.
    pace_.setInterval(PaceMs);
    connect(&pace_, &QTimer::timeout, this, &Storm::tick);
}

// Stops a crash after this storm from being reported as happening during it.
Storm::~Storm() { flying = 0; }

// The main window and the desktop cover are never closed or counted as windows the storm opened.
bool Storm::Kept(const QWidget* window, const QWidget* mainWindow)
{
    return window == mainWindow || window->objectName() == QLatin1String("DesktopCover");
}

// Blocks in this nested event loop until tick reaches Done, and returns false when the storm
// stalled. The record call before the first event makes an early crash read "before its first
// event".
bool Storm::Run()
{
    installCrashReport();
    record();
    progress_.setRemainingTime(StallMs);
    pace_.start();
    while (phase_ != Phase::Done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    pace_.stop();
    flying = 0;
    return !stalled_;
}

QString Storm::Where() const
{
    QString where =
        QStringLiteral("seed %1 (KESTRUM_STORM_SEED=%1 replays it), the storm on the %2").arg(seed_).arg(target_.name);
    if (next_ == 0)
        return where + QStringLiteral(", before its first event");
    where += QStringLiteral(", after event %1 of %2: %3")
                 .arg(next_ - 1)
                 .arg(events_.size())
                 .arg(events_[next_ - 1].Describe());
    // With next_ at 10, the line names event 9 and, before it, events 6, 7 and 8.
    QStringList before;
    for (qsizetype i = std::max<qsizetype>(0, next_ - 4); i < next_ - 1; ++i)
        before << QStringLiteral("%1: %2").arg(i).arg(events_[i].Describe());
    if (!before.isEmpty())
        where += QStringLiteral(" (before it %1)").arg(before.join(QLatin1String("; ")));
    return where;
}

void Storm::record()
{
    const QByteArray line = (QStringLiteral("\nThe kiosk storm ended the program: ") + Where() + u'\n').toUtf8();
    // Truncated to leave room for the terminator.
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(line.size()), sizeof flight - 1);
    flying = 0;
    std::memcpy(flight, line.constData(), length);
    flight[length] = '\0';
    flying = 1;
}

// Visible top-level windows other than the target, the main window, the cover, tooltips and the
// desktop widget: the windows the storm's events opened.
QList<QWidget*> Storm::others(const QWidget* target) const
{
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window != target && !Kept(window, main_) && window->windowType() != Qt::ToolTip &&
            window->windowType() != Qt::Desktop)
            windows << window;
    return windows;
}

// The one the user would meet first: an open menu, then the window that waits for an answer, then any other.
void Storm::closeTop(const QList<QWidget*>& windows)
{
    QWidget* top = windows.last();
    if (QWidget* popup = QApplication::activePopupWidget(); popup && windows.contains(popup))
        top = popup;
    else if (QWidget* modal = QApplication::activeModalWidget(); modal && windows.contains(modal))
        top = modal;
    // Counts ticks in a row spent on the same window. The first tick asks it to close; later ones
    // reject it if it is a dialog, or else hide it.
    closeTries_ = top == closing_ ? closeTries_ + 1 : 0;
    closing_ = top;
    // Asked once as the window manager's close button asks; a window that refuses is then sent away.
    if (closeTries_ == 0)
        top->close();
    else if (auto* dialog = qobject_cast<QDialog*>(top))
        dialog->reject();
    else
        top->hide();
}

void Storm::tick()
{
    if (phase_ == Phase::Done)
        return;
    // Stuck (a window that never comes up, an application that takes no input): the storm ends with what it
    // opened closed, from whatever event loop runs.
    if (progress_.hasExpired() && phase_ == Phase::Storming) {
        stalled_ = true;
        mark_ = 0;
        next_ = events_.size();
    }
    // Nothing happens until the main window has taken the input marked after the last event, so
    // events never pile up ahead of the application.
    if (mark_ && !x_.InputTaken(mark_))
        return;
    mark_ = 0;
    QWidget* target = target_.find();
    const QList<QWidget*> over = others(target);
    if (phase_ == Phase::Storming && next_ == events_.size()) {
        // Lets go of keys that Hold events left down before any window is closed.
        x_.ReleaseAll();
        phase_ = Phase::Calming;
    }
    // Closes one window per tick: the windows the storm opened first, then the target if it can be
    // reopened. It waits out a pending reopen before ending.
    if (phase_ == Phase::Calming) {
        if (!over.isEmpty())
            closeTop(over);
        else if (target && target_.open)
            closeTop({target});
        else if (!opening_)
            phase_ = Phase::Done;
        return;
    }
    // The events go to the stormed window or, while it is closed, to the window that stands in its place.
    QWidget* stormed = target ? target : over.value(over.size() - 1);
    if (!stormed) {
        // Reopens the target on the next turn of the event loop. The opening_ flag keeps a second
        // reopen from being queued meanwhile; reopened_ counts them.
        if (!opening_ && target_.open) {
            opening_ = true;
            ++reopened_;
            QTimer::singleShot(0, this, [this] {
                target_.open();
                opening_ = false;
            });
        }
        return;
    }
    const auto id = static_cast<XSession::Window>(stormed->internalWinId());
    // Waits for the window to be mapped before sending anything to it.
    if (!x_.Viewable(id))
        return;
    // Counts events sent while other windows stand open. After 20, the top one is closed so the
    // storm goes back to the target.
    lingering_ = over.isEmpty() ? 0 : lingering_ + 1;
    if (lingering_ > LingerEvents) {
        lingering_ = 0;
        closeTop(over);
        return;
    }
    const StormEvent& event = events_[next_++];
    progress_.setRemainingTime(StallMs);
    record();
    send(event, x_.Geometry(id));
    mark_ = x_.MarkInput(static_cast<XSession::Window>(main_->internalWinId()));
}

void Storm::send(const StormEvent& event, QRect frame)
{
    // A fraction maps to a pixel inside the area. For example, x 0.5 in an 800-wide area starting
    // at 100 gives 100 + qRound(399.5) = 500.
    const QRect area = event.anywhere ? QGuiApplication::primaryScreen()->geometry() : frame;
    const auto at = [&](const QPointF& point) {
        return area.topLeft() + QPoint(qRound(point.x() * (area.width() - 1)), qRound(point.y() * (area.height() - 1)));
    };
    switch (event.kind) {
    case StormEvent::Kind::Click:
        x_.MovePointer(at(event.points.first()));
        for (int i = 0; i < event.times; ++i) {
            x_.ButtonDown(event.button);
            x_.ButtonUp(event.button);
        }
        break;
    case StormEvent::Kind::Drag:
        x_.MovePointer(at(event.points.first()));
        x_.ButtonDown(event.button);
        for (qsizetype i = 1; i < event.points.size(); ++i)
            x_.MovePointer(at(event.points[i]));
        x_.ButtonUp(event.button);
        break;
    case StormEvent::Kind::Keys: x_.Keys(event.text); break;
    case StormEvent::Kind::Type: x_.Type(event.text); break;
    case StormEvent::Kind::Hold: x_.KeyDown(event.text); break;
    case StormEvent::Kind::LetGo: x_.ReleaseAll(); break;
    case StormEvent::Kind::Select:
        // A null text gives nullopt, which drops the selection instead of owning an empty one.
        selection_.Own(event.text.isNull() ? std::nullopt : std::optional<QByteArray>(event.text.toUtf8()));
        break;
    case StormEvent::Kind::Move: x_.MovePointer(at(event.points.first())); break;
    }
}

} // namespace kestrum::testing

/*
 * Routes every request to start another program through one path. Open, Print,
 * OpenDateTimeSettings and StartDetached each wrap their virtual do-step in a lambda and pass it
 * to handOn. handOn asks the process-wide gate first, runs the step, and tells the started
 * listener only when the step succeeded. instance() returns an installed override when there is
 * one, else a function-local DesktopShell. DesktopShell does the work through Qt desktop services
 * and detached processes, while RecordingShell makes itself the override for its lifetime, appends
 * each request to calls and answers with result.
 */
#include "platform/shell.h"

#include "platform/instanceslot.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <utility>

namespace kestrum {

Shell& Shell::instance()
{
    if (Shell* s = InstanceSlot<Shell>::override())
        return *s;
    static DesktopShell desktop;
    return desktop;
}

namespace {

// A function-local static, so the gate exists on first use whatever the order of static
// initialisation; it stays empty until SetGate installs one.
Shell::Gate& gate()
{
    static Shell::Gate current;
    return current;
}

Shell::Started& started()
{
    static Shell::Started current;
    return current;
}

// Runs the request when the gate lets it through, and tells who listens when it was handed on.
template <class Request> bool handOn(Shell::Request kind, Request request)
{
    // An empty gate lets everything through. A refusing gate short-circuits the test, so the
    // request lambda never runs. A step that fails returns false without the listener hearing of
    // it.
    if ((gate() && !gate()(kind)) || !request())
        return false;
    if (started())
        started()(kind);
    return true;
}

} // namespace

Shell::Gate Shell::SetGate(Gate newGate) { return std::exchange(gate(), std::move(newGate)); }

Shell::Started Shell::SetStarted(Started newStarted) { return std::exchange(started(), std::move(newStarted)); }

bool Shell::Open(const QString& fileOrAddress)
{
    return handOn(Request::Open, [&] { return doOpen(fileOrAddress); });
}

bool Shell::Print(const QString& fileName)
{
    return handOn(Request::Print, [&] { return doPrint(fileName); });
}

bool Shell::OpenDateTimeSettings()
{
    return handOn(Request::DateTimeSettings, [&] { return doOpenDateTimeSettings(); });
}

bool Shell::StartDetached(const QString& program, const QStringList& arguments)
{
    return handOn(Request::Start, [&] { return doStartDetached(program, arguments); });
}

bool DesktopShell::doOpen(const QString& fileOrAddress)
{
    // An existing path becomes a file URL, so a file name with spaces or '#' is not read as a web
    // address; anything else goes to fromUserInput, which turns a bare host name into a web
    // address.
    const QUrl url =
        QFileInfo::exists(fileOrAddress) ? QUrl::fromLocalFile(fileOrAddress) : QUrl::fromUserInput(fileOrAddress);
    return QDesktopServices::openUrl(url);
}

bool DesktopShell::doPrint(const QString& fileName)
{
    // The "--" ends lp's options, so a file name that starts with '-' is printed rather than read
    // as an option.
    return QProcess::startDetached(QStringLiteral("lp"), {QStringLiteral("--"), fileName});
}

bool DesktopShell::doOpenDateTimeSettings()
{
    const QList<QStringList> candidates{
        {QStringLiteral("gnome-control-center"), QStringLiteral("datetime")},
        {QStringLiteral("systemsettings"), QStringLiteral("kcm_clock")},
        {QStringLiteral("xfce4-datetime-settings")},
        {QStringLiteral("time-admin")},
    };
    for (const QStringList& candidate : candidates) {
        // Programs not on the search path are skipped; one that is found but fails to start lets
        // the next candidate try.
        if (QStandardPaths::findExecutable(candidate.first()).isEmpty())
            continue;
        if (QProcess::startDetached(candidate.first(), candidate.mid(1)))
            return true;
    }
    return false;
}

bool DesktopShell::doStartDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

// Keeps whatever override was installed and puts it back in the destructor, so recorders nested in
// scopes unwind in reverse order.
RecordingShell::RecordingShell() : previous_(InstanceSlot<Shell>::override()) { InstanceSlot<Shell>::set(this); }

RecordingShell::~RecordingShell() { InstanceSlot<Shell>::set(previous_); }

bool RecordingShell::doOpen(const QString& fileOrAddress)
{
    calls.append({QStringLiteral("open"), fileOrAddress, {}});
    return result;
}

bool RecordingShell::doPrint(const QString& fileName)
{
    calls.append({QStringLiteral("print"), fileName, {}});
    return result;
}

bool RecordingShell::doOpenDateTimeSettings()
{
    calls.append({QStringLiteral("datetime"), {}, {}});
    return result;
}

bool RecordingShell::doStartDetached(const QString& program, const QStringList& arguments)
{
    calls.append({QStringLiteral("start"), program, arguments});
    return result;
}

} // namespace kestrum

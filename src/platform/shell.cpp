#include "platform/shell.h"

#include "platform/instanceslot.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kestrum {

Shell& Shell::instance()
{
    if (Shell* s = InstanceSlot<Shell>::override())
        return *s;
    static DesktopShell desktop;
    return desktop;
}

bool DesktopShell::Open(const QString& fileOrAddress)
{
    const QUrl url =
        QFileInfo::exists(fileOrAddress) ? QUrl::fromLocalFile(fileOrAddress) : QUrl::fromUserInput(fileOrAddress);
    return QDesktopServices::openUrl(url);
}

bool DesktopShell::Print(const QString& fileName)
{
    return QProcess::startDetached(QStringLiteral("lp"), {QStringLiteral("--"), fileName});
}

bool DesktopShell::OpenDateTimeSettings()
{
    const QList<QStringList> candidates{
        {QStringLiteral("gnome-control-center"), QStringLiteral("datetime")},
        {QStringLiteral("systemsettings"), QStringLiteral("kcm_clock")},
        {QStringLiteral("xfce4-datetime-settings")},
        {QStringLiteral("time-admin")},
    };
    for (const QStringList& candidate : candidates) {
        if (QStandardPaths::findExecutable(candidate.first()).isEmpty())
            continue;
        if (QProcess::startDetached(candidate.first(), candidate.mid(1)))
            return true;
    }
    return false;
}

bool DesktopShell::StartDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

RecordingShell::RecordingShell() : previous_(InstanceSlot<Shell>::override()) { InstanceSlot<Shell>::set(this); }

RecordingShell::~RecordingShell() { InstanceSlot<Shell>::set(previous_); }

bool RecordingShell::Open(const QString& fileOrAddress)
{
    calls.append({QStringLiteral("open"), fileOrAddress, {}});
    return result;
}

bool RecordingShell::Print(const QString& fileName)
{
    calls.append({QStringLiteral("print"), fileName, {}});
    return result;
}

bool RecordingShell::OpenDateTimeSettings()
{
    calls.append({QStringLiteral("datetime"), {}, {}});
    return result;
}

bool RecordingShell::StartDetached(const QString& program, const QStringList& arguments)
{
    calls.append({QStringLiteral("start"), program, arguments});
    return result;
}

} // namespace kestrum

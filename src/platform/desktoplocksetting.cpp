#include "platform/desktoplocksetting.h"

#include "platform/adminpassword.h"
#include "platform/error.h"
#include "platform/keyvalue.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace kestrum {

namespace {

const QString Opt32 = QStringLiteral("opt32.dll");
const QString Opt64 = QStringLiteral("opt64.dll");
constexpr int PasswordLine = 2;

// The installation holding the file's folder as its Employees folder; empty when there is none. An option file
// counts when it is there at all, readable or not.
QString installationOf(const QString& employeesFile)
{
    const QFileInfo file(employeesFile);
    const QDir folder = file.absoluteDir();
    if (folder.dirName().compare(QLatin1String("Employees"), Qt::CaseInsensitive) != 0)
        return {};
    QDir installation = folder;
    if (!installation.cdUp())
        return {};
    const auto present = [&](const QString& name) {
        const QFileInfo option(installation.filePath(name));
        return option.exists() || option.isSymLink();
    };
    return present(Opt32) || present(Opt64) ? installation.absolutePath() : QString();
}

} // namespace

DesktopLockSetting DesktopLockSetting::ForFileIn(const QString& employeesFile)
{
    DesktopLockSetting setting;
    setting.installationDir = installationOf(employeesFile);
    if (setting.installationDir.isEmpty())
        return setting;
    try {
        // The clock writes a missing option file with the lock off.
        const std::optional<QStringList> lines = textfile::readOwnLines(setting.installationDir + u'/' + Opt64);
        setting.state = lines && keyvalue::Value(*lines, QStringLiteral("alcked")) == QLatin1String("1")
                            ? State::On
                            : State::Off;
    } catch (const FileError& error) {
        setting.state = State::Unknown;
        setting.reason = error.message();
    }
    return setting;
}

bool IsAdminPassword(const QString& installationDir, const QString& password)
{
    const QString path = installationDir + u'/' + Opt32;
    const std::optional<QStringList> lines = textfile::readOwnLines(path);
    if (!lines)
        throw FileError(QStringLiteral("Cannot open the file %1").arg(path));
    return adminpassword::Matches(password, lines->value(PasswordLine));
}

} // namespace kestrum

/*
 * Points the registry and XDG variables into a temporary directory for one test and puts them back
 * afterwards; TempInstallation then runs the real installer into a Kestrum folder there.
 */
#include "tempinstallation.h"

#include "platform/installer.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kestrum::testing {

TempEnvironment::TempEnvironment()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary directory");
    for (const char* sub : {"config", "data", "runtime"})
        QDir(root()).mkpath(QLatin1String(sub));
    // The runtime directory is limited to its owner, as the XDG specification requires of it.
    QFile::setPermissions(root() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    set("KESTRUM_REGISTRY", registryPath());
    set("XDG_CONFIG_HOME", root() + QStringLiteral("/config"));
    set("XDG_DATA_HOME", root() + QStringLiteral("/data"));
    set("XDG_RUNTIME_DIR", root() + QStringLiteral("/runtime"));
}

TempEnvironment::~TempEnvironment()
{
    // Restoring in reverse order leaves a variable that was set twice at the value it had before
    // the first set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second.first)
            qputenv(it->first.constData(), it->second.second);
        else
            qunsetenv(it->first.constData());
    }
}

void TempEnvironment::set(const char* name, const QString& value)
{
    // Whether the variable was set is saved apart from its value, so one that was unset is removed
    // again rather than left empty.
    saved_.push_back({name, {qEnvironmentVariableIsSet(name), qgetenv(name)}});
    qputenv(name, value.toUtf8());
}

TempInstallation::TempInstallation() { installer::Install({dir(), binDir()}); }

QString binDir() { return QStringLiteral(KESTRUM_BIN_DIR); }

QString helperPath() { return QStringLiteral(KESTRUM_TEST_HELPER); }

} // namespace kestrum::testing

/*
 * Reads the start-up's registry settings, the install path under the product key and whether the
 * Run entry is set, with each call opening its own Registry object.
 */
#include "clock/installation.h"

#include "platform/registry.h"

namespace kestrum {

std::optional<QString> Installation::ReadInstallDir()
{
    const Registry registry;
    const QString key = QLatin1String(Registry::KestrumKey);
    if (!registry.KeyExists(key))
        return std::nullopt;
    return registry.ReadString(key, QStringLiteral("InstallPath"));
}

bool Installation::ReadStartWithWindows()
{
    const Registry registry;
    return !registry.ReadString(QLatin1String(Registry::RunKey), QLatin1String(Registry::RunValue)).isEmpty();
}

} // namespace kestrum

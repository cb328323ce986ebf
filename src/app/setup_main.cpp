#include "platform/error.h"
#include "platform/installer.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // --installed: succeeds, printing the directory, when an installation is registered and present.
    if (args.size() == 2 && args.at(1) == QLatin1String("--installed")) {
        const QString dir =
            kestrum::Registry().ReadString(QLatin1String(kestrum::Registry::KestrumKey), QStringLiteral("InstallPath"));
        if (dir.isEmpty() || !QFileInfo::exists(dir + QStringLiteral("/opt32.dll")))
            return 1;
        QTextStream(stdout) << dir << '\n';
        return 0;
    }
    if (args.size() != 2) {
        err << "Usage: KestrumSetup DIR\n";
        return 2;
    }
    try {
        kestrum::installer::Install({args.at(1), QCoreApplication::applicationDirPath()});
    } catch (const kestrum::KestrumError& error) {
        err << error.message() << '\n';
        return 1;
    }
    QTextStream(stdout) << "Kestrum installed in " << args.at(1) << '\n';
    return 0;
}

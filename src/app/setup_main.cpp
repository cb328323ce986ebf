#include "platform/error.h"
#include "platform/installer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KestrumSetup"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRUM_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lays out a new Kestrum installation in DIRECTORY (the employee table, the report tables and "
                       "the option files) and registers it, with a launcher for Kestrum Desk.\n"
                       "It never changes an existing installation, and it never takes the registration from "
                       "another installation unless asked to."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption replace(
        QStringLiteral("replace-registration"),
        QStringLiteral("Register the new installation even though another one is registered. The other "
                       "installation's files stay as they are."));
    // Used by scripts: succeeds, printing the directory, when an installation is registered and present.
    const QCommandLineOption installed(QStringLiteral("installed"),
                                       QStringLiteral("Print the registered installation's directory; fail when "
                                                      "none is registered or it is gone."));
    const QCommandLineOption link(QStringLiteral("link-programs"),
                                  QStringLiteral("Point the registered installation's export tool link and the "
                                                 "launcher at these programs (after installing them anew)."));
    parser.addOption(replace);
    parser.addOption(installed);
    parser.addOption(link);
    parser.addPositionalArgument(QStringLiteral("DIRECTORY"), QStringLiteral("Where to lay out the installation."));

    // The help text names the program as it was called; the usage line names it plainly.
    QString usage = parser.helpText();
    usage = QStringLiteral("Usage: KestrumSetup [options] DIRECTORY") + usage.mid(usage.indexOf(QLatin1Char('\n')));
    const auto refuse = [&](const QString& reason) {
        err << reason << "\n\n" << usage;
        return 2;
    };
    if (!parser.parse(app.arguments()))
        return refuse(parser.errorText());
    if (parser.isSet(help)) {
        out << usage;
        return 0;
    }
    if (parser.isSet(version)) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    const QStringList directories = parser.positionalArguments();
    for (const QCommandLineOption* alone : {&installed, &link}) {
        if (parser.isSet(*alone) && (!directories.isEmpty() || parser.optionNames().size() > 1))
            return refuse(QStringLiteral("--%1 takes nothing else.").arg(alone->names().first()));
    }
    if (parser.isSet(installed)) {
        const QString dir = kestrum::installer::RegisteredInstallation();
        if (dir.isEmpty())
            return 1;
        out << dir << '\n';
        return 0;
    }
    if (!parser.isSet(link) && directories.size() != 1)
        return refuse(directories.isEmpty() ? QStringLiteral("Give one directory.")
                                            : QStringLiteral("Give only one directory."));

    try {
        if (parser.isSet(link)) {
            kestrum::installer::LinkPrograms(QCoreApplication::applicationDirPath());
            return 0;
        }
        kestrum::installer::Install(
            {directories.first(), QCoreApplication::applicationDirPath(), parser.isSet(replace)});
    } catch (const kestrum::KestrumError& error) {
        err << error.message() << '\n';
        return 1;
    }
    out << "Kestrum installed in " << directories.first() << '\n';
    return 0;
}

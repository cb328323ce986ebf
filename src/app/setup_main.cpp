/*
 * Command-line front end for the installer. It parses the options and refuses bad combinations
 * with status 2 and the usage text. It then prints the registered directory (--installed), relinks
 * the programs (--link-programs), or installs or registers DIRECTORY. Installer errors end with
 * status 1 and their message, as does a launcher that could not be written, after saying what was
 * done; only full success returns 0.
 */
#include "platform/error.h"
#include "platform/installer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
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
        QStringLiteral("Lays out a new Kestrum installation for DIRECTORY (the employee table, the report tables and "
                       "the option files) beside it, moves it into place whole and registers it, with a launcher for "
                       "Kestrum Desk. What a run cut short left is finished by the next run for the same DIRECTORY. "
                       "It exits 0 only when it did all it says.\n"
                       "When DIRECTORY already holds an installation, it only registers it (say, after the "
                       "registration was lost with a user profile) and changes none of its files. It does so when "
                       "no installation is registered or the registered one is gone; it never takes the "
                       "registration from another installation that still exists unless asked to. A directory that "
                       "holds only part of an installation, or a damaged one, is neither registered nor changed, "
                       "and the message names each fault."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption replace(
        QStringLiteral("replace-registration"),
        QStringLiteral("Register DIRECTORY, new or already there, even though another installation that still "
                       "exists is registered. The other installation's files stay as they are."));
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
    parser.addPositionalArgument(QStringLiteral("DIRECTORY"),
                                 QStringLiteral("Where to lay out the installation, or the installation to register."));

    // The help text names the program as it was called; the usage line names it plainly.
    QString usage = parser.helpText();
    // Swaps the first line for a fixed usage line; everything from the first newline on is kept.
    usage = QStringLiteral("Usage: KestrumSetup [options] DIRECTORY") + usage.mid(usage.indexOf(QLatin1Char('\n')));
    // Every usage error goes to standard error with the usage text and status 2, distinct from the
    // 1 of a failed run.
    const auto refuse = [&](const QString& reason) {
        err << reason << "\n\n" << usage;
        return 2;
    };
    // Unknown options and missing option values end here.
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
    // --installed and --link-programs each stand alone: a directory or any second option refuses
    // the run, for example --installed --replace-registration.
    for (const QCommandLineOption* alone : {&installed, &link}) {
        if (parser.isSet(*alone) && (!directories.isEmpty() || parser.optionNames().size() > 1))
            return refuse(QStringLiteral("--%1 takes nothing else.").arg(alone->names().first()));
    }
    // Every other run, --replace-registration included, needs exactly one directory.
    if (!parser.isSet(installed) && !parser.isSet(link) && directories.size() != 1)
        return refuse(directories.isEmpty() ? QStringLiteral("Give one directory.")
                                            : QStringLiteral("Give only one directory."));

    using kestrum::installer::Outcome;
    try {
        if (parser.isSet(installed)) {
            const QString dir = kestrum::installer::RegisteredInstallation();
            // Nothing registered, or the registered directory gone: status 1 and no output, for
            // scripts to test.
            if (dir.isEmpty())
                return 1;
            out << dir << '\n';
            return 0;
        }
        if (parser.isSet(link)) {
            // The programs are taken from this program's own directory.
            kestrum::installer::LinkPrograms(QCoreApplication::applicationDirPath());
            return 0;
        }
        // The arguments come decoded as text; the directory is checked as the bytes it was given as.
        QString dir = directories.first();
        // Searching from the last argument back, the first raw argument whose decoded text equals
        // the directory is passed on as bytes through DirectoryArgument. With no match, the
        // decoded text stays.
        for (int i = argc - 1; i > 0; --i) {
            if (QFile::decodeName(argv[i]) == dir) {
                dir = kestrum::installer::DirectoryArgument(argv[i]);
                break;
            }
        }
        const kestrum::installer::Result result = kestrum::installer::Install(
            {dir, QCoreApplication::applicationDirPath(), parser.isSet(replace)});
        const QString launcher = kestrum::installer::LauncherPath();
        // A launcher fault is reported before any outcome line and makes the status 1, though the
        // installation or registration stands.
        if (!result.launcherFault.isEmpty()) {
            // What was done stays done; the launcher is written by the next run.
            const QString done = result.outcome == Outcome::LaidOut
                                     ? QStringLiteral("Kestrum was installed in %1 and registered")
                                     : QStringLiteral("The Kestrum installation in %1 is registered");
            err << done.arg(result.dir) << ", but its launcher " << launcher << " was not written: "
                << result.launcherFault << "\nRun KestrumSetup \"" << result.dir
                << "\" again to write the launcher.\n";
            return 1;
        }
        switch (result.outcome) {
        // The laid-out case names the directory as given; the others name result.dir.
        case Outcome::LaidOut: out << "Kestrum installed in " << dir << '\n'; break;
        case Outcome::Registered:
            out << "The Kestrum installation in " << result.dir
                << " is now registered; none of its files was changed.\n";
            break;
        case Outcome::AlreadyRegistered:
            if (result.launcherDue)
                out << "The Kestrum installation in " << result.dir
                    << " is already registered; its missing launcher was written to " << launcher << ".\n";
            else
                out << "The Kestrum installation in " << result.dir
                    << " is already registered; nothing was changed.\n";
            break;
        }
        // Registered reports a newly written launcher here, after its main line; AlreadyRegistered
        // has its own wording above.
        if (result.launcherDue && result.outcome == Outcome::Registered)
            out << "Its missing launcher was written to " << launcher << ".\n";
    } catch (const kestrum::KestrumError& error) {
        err << error.message() << '\n';
        return 1;
    }
    return 0;
}

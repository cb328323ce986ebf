// A second process for the tests: holds an instance lock, the registry's lock, a table open or a table's write
// lock (as another program using the database file would) until its input closes, or posts a record and then waits to be
// killed. Built with KESTRUM_HELPER_ADMIN it also restores a backup or runs the archive and stops midway to be
// killed.
#ifdef KESTRUM_HELPER_ADMIN
#include "admin/backupjobs.h"
#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#endif
#include "platform/error.h"
#include "platform/instancelock.h"
#include "platform/registry.h"
#include "platform/table.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <iostream>
#include <sqlite3.h>
#include <string>

namespace {

// std::endl flushes, so the parent waiting for ready output receives the line at once and not when
// the process ends.
void report(const std::string& line) { std::cout << line << std::endl; }

// Returns only at end of input, when the parent closes its write channel; whatever lines arrive
// are discarded.
void waitForInputToClose()
{
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A missing argument yields an empty string, which matches no command and ends in "unknown
    // command".
    const QString command = args.value(1);
    try {
        if (command == QLatin1String("lock")) {
            // "busy" still waits, so the parent always decides when this process ends.
            kestrum::InstanceLock lock(args.value(2));
            report(lock.tryLock() ? "locked" : "busy");
            waitForInputToClose();
            return 0;
        }
        if (command == QLatin1String("registrylock")) {
            const kestrum::RegistryLock lock;
            report("locked");
            waitForInputToClose();
            return 0;
        }
        if (command == QLatin1String("open")) {
            kestrum::Table table(args.value(2));
            table.Open(args.value(3) == QLatin1String("exclusive") ? kestrum::Table::OpenMode::Exclusive
                                                                   : kestrum::Table::OpenMode::Shared);
            report("opened");
            waitForInputToClose();
            return 0;
        }
        if (command == QLatin1String("writelock")) {
            // BEGIN IMMEDIATE takes the database's write lock at once, so other connections cannot
            // write until the transaction ends.
            sqlite3* db = nullptr;
            const bool locked = sqlite3_open_v2(QFile::encodeName(args.value(2)).constData(), &db,
                                                SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                                sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            report(locked ? "locked" : "busy");
            waitForInputToClose();
            // Closing with the transaction still open ends it without committing, and
            // sqlite3_close accepts a null handle if the open never produced one.
            sqlite3_close(db);
            return 0;
        }
        if (command == QLatin1String("post")) {
            kestrum::Table table(args.value(2));
            // Posting completes before "posted" is reported, so a parent that kills the process
            // after that line finds the record written.
            table.Open(kestrum::Table::OpenMode::Exclusive);
            table.Append();
            table.SetFieldByName(QStringLiteral("Name"), args.value(3));
            table.SetFieldByName(QStringLiteral("Data"), args.value(4));
            table.Post();
            report("posted");
            waitForInputToClose();
            return 0;
        }
#ifdef KESTRUM_HELPER_ADMIN
        // restore APPDIR FILE PASSWORD STEP, archive APPDIR FROMDATE STEP: reports "paused" when the job reaches
        // the step and waits there.
        if (command == QLatin1String("restore") || command == QLatin1String("archive")) {
            kestrum::MainFormState state;
            kestrum::SetInstallPaths(state, args.value(2));
            state.employees.SetFileName(state.EmployeesDir + QStringLiteral("/trkddx.db"));
            state.employees.Open(kestrum::Table::OpenMode::Exclusive);
            const bool restore = command == QLatin1String("restore");
            // The step number is the fourth argument after the command for restore (APPDIR FILE
            // PASSWORD STEP) and the third for archive.
            const int pauseAt = args.value(restore ? 5 : 4).toInt();
            // Blocking inside the progress callback stops the job partway through with its work
            // half done, until input closes or the process is killed.
            const auto progress = [pauseAt](int done, int) {
                if (done == pauseAt) {
                    report("paused");
                    waitForInputToClose();
                }
            };
            if (!restore) {
                kestrum::backup::Archive(state, args.value(3), progress);
            } else {
                QFile file(args.value(3));
                if (!file.open(QIODevice::ReadOnly))
                    throw kestrum::FileError(file.errorString());
                // The backup is parsed against the fields of the open employee table.
                const auto parsed = kestrum::backupfile::Parse(file.readAll(), state.employees.Fields());
                if (!parsed.contents)
                    throw kestrum::FileError(parsed.error);
                kestrum::backup::Restore(state, *parsed.contents, args.value(4), progress);
            }
            report("done");
            waitForInputToClose();
            return 0;
        }
#endif
    } catch (const kestrum::KestrumError& error) {
        // A failure is also reported as a single first line and still waits for input to close,
        // then exits with status 1. Exceptions that are not KestrumError are not caught here.
        report("failed: " + error.message().toStdString());
        waitForInputToClose();
        return 1;
    }
    // Exits at once with status 2, without waiting for input to close.
    report("unknown command");
    return 2;
}

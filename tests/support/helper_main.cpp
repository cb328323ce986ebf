// A second process for the tests: holds an instance lock or a table open until its input closes,
// or posts a record and then waits to be killed.
#include "platform/error.h"
#include "platform/instancelock.h"
#include "platform/table.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void report(const std::string& line) { std::cout << line << std::endl; }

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
    const QString command = args.value(1);
    try {
        if (command == QLatin1String("lock")) {
            kestrum::InstanceLock lock(args.value(2));
            report(lock.tryLock() ? "locked" : "busy");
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
        if (command == QLatin1String("post")) {
            kestrum::Table table(args.value(2));
            table.Open(kestrum::Table::OpenMode::Exclusive);
            table.Append();
            table.SetFieldByName(QStringLiteral("Name"), args.value(3));
            table.SetFieldByName(QStringLiteral("Data"), args.value(4));
            table.Post();
            report("posted");
            waitForInputToClose();
            return 0;
        }
    } catch (const kestrum::KestrumError& error) {
        report("failed: " + error.message().toStdString());
        waitForInputToClose();
        return 1;
    }
    report("unknown command");
    return 2;
}

#pragma once

#include "nooverride.h"
#include "tempinstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <map>
#include <string>
#include <vector>

namespace kestrum::testing {

// Every entry under a directory as it stands: a file by its size and bytes, a link by its target, a directory by
// its name. changes() lists what was added, removed or changed since, by relative path, so a failure names it.
class TreeCopy {
public:
    explicit TreeCopy(const QString& dir, const QStringList& skipped = {}) : dir_(dir), skipped_(skipped)
    {
        entries_ = read();
    }

    std::vector<std::string> changes() const
    {
        const std::map<QString, QByteArray> now = read();
        std::vector<std::string> changed;
        for (const auto& [path, entry] : entries_) {
            const auto it = now.find(path);
            if (it == now.end())
                changed.push_back("removed " + path.toStdString());
            else if (it->second != entry)
                changed.push_back("changed " + path.toStdString());
        }
        for (const auto& [path, entry] : now)
            if (!entries_.count(path))
                changed.push_back("added " + path.toStdString());
        return changed;
    }

private:
    std::map<QString, QByteArray> read() const
    {
        std::map<QString, QByteArray> entries;
        QDirIterator it(dir_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(dir_).relativeFilePath(path);
            if (skipped_.contains(relative))
                continue;
            const QFileInfo info = it.fileInfo();
            QByteArray& entry = entries[relative];
            if (info.isSymLink()) {
                entry = "link to " + info.symLinkTarget().toUtf8();
            } else if (info.isDir()) {
                entry = "directory";
            } else {
                QFile file(path);
                entry = "file of " + QByteArray::number(info.size()) + " bytes: ";
                entry += file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
            }
        }
        return entries;
    }

    QString dir_;
    QStringList skipped_;
    std::map<QString, QByteArray> entries_;
};

inline const std::vector<std::string> unchanged;

struct SetupRun {
    int exitCode;
    QString out;
    QString err;
};

// The real KestrumSetup, without the file overrides of root: modes keep it out as they keep out a user.
inline void startSetup(QProcess& setup, const QStringList& arguments, const QString& workingDir)
{
    setup.setWorkingDirectory(workingDir);
    setup.setChildProcessModifier([] { DropFileOverridesForExec(); });
    setup.start(binDir() + QStringLiteral("/KestrumSetup"), arguments);
}

inline SetupRun finishSetup(QProcess& setup)
{
    setup.waitForFinished(60000);
    return {setup.exitCode(), QString::fromUtf8(setup.readAllStandardOutput()),
            QString::fromUtf8(setup.readAllStandardError())};
}

inline SetupRun runSetup(const QStringList& arguments, const QString& workingDir)
{
    QProcess setup;
    startSetup(setup, arguments, workingDir);
    return finishSetup(setup);
}

// The bytes as printf escapes, which a shell turns back into the bytes whatever they are.
inline QString printfEscaped(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes)
        text += QStringLiteral("\\%1").arg(static_cast<unsigned char>(c), 3, 8, QLatin1Char('0'));
    return text;
}

// The real KestrumSetup given arguments of any bytes, and started in a folder of any name, which text cannot carry
// (a name that is not UTF-8): a shell goes to the folder and makes each argument from its bytes written as printf
// escapes, and starts the program with them.
inline SetupRun runSetupWithBytes(const QList<QByteArray>& arguments, const QByteArray& workingDir)
{
    QStringList escaped;
    for (const QByteArray& argument : arguments)
        escaped.append(printfEscaped(argument));
    // An "x" after each keeps a line break at the end of an argument from going with the command substitution.
    const QString script = QStringLiteral(
        "folder=$(printf \"${1}x\"); cd \"${folder%x}\" || exit 125\n"
        "program=$2; shift 2; count=$#\n"
        "for escaped in \"$@\"; do argument=$(printf \"${escaped}x\"); set -- \"$@\" \"${argument%x}\"; done\n"
        "shift $count; exec \"$program\" \"$@\"\n");
    QProcess setup;
    setup.setChildProcessModifier([] { DropFileOverridesForExec(); });
    setup.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), printfEscaped(workingDir),
                            binDir() + QStringLiteral("/KestrumSetup")} +
                    escaped);
    return finishSetup(setup);
}

inline SetupRun runSetupWithBytes(const QList<QByteArray>& arguments, const QString& workingDir)
{
    return runSetupWithBytes(arguments, QFile::encodeName(workingDir));
}

} // namespace kestrum::testing

#include "export/destinationcheck.h"

#include "platform/desktoplocksetting.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {

namespace {

// Journals SQLite keeps beside a table, named after it.
const char* const kJournals[] = {"-wal", "-shm", "-journal"};

const QRegularExpression kTableName(QStringLiteral("\\.db$"), QRegularExpression::CaseInsensitiveOption);
const QRegularExpression kJournalName(QStringLiteral("\\.db-(wal|shm|journal)$"),
                                      QRegularExpression::CaseInsensitiveOption);
const QRegularExpression kOptionFileName(QStringLiteral("\\.dll$"), QRegularExpression::CaseInsensitiveOption);

struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> idOf(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

QString realPath(const QString& path)
{
    char buffer[PATH_MAX];
    if (path.isEmpty() || !::realpath(QFile::encodeName(path).constData(), buffer))
        return {};
    return QFile::decodeName(buffer);
}

// Where writing under the name puts the bytes: the links of its last part followed (a link that leads nowhere yet
// creates its target), its folder made canonical. A name whose folder is not there is only cleaned: it cannot be
// created.
QString resolved(const QString& fileName)
{
    QString path = QDir::current().absoluteFilePath(fileName);
    for (int hop = 0; hop < 40; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
        if (length <= 0)
            break;
        const QString next = QFile::decodeName(QByteArray(target, length));
        path = QDir::isAbsolutePath(next) ? next : path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + next;
    }
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return realPath(path).isEmpty() ? QDir::cleanPath(path) : realPath(path);
    const QString folder = realPath(cut == 0 ? QStringLiteral("/") : path.left(cut));
    if (folder.isEmpty())
        return QDir::cleanPath(path);
    return (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + name;
}

QString folderOf(const QString& path) { return path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 1)); }
QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The installations whose files an export must leave alone: the table's own, and the registered one.
QStringList installations(const QString& tablePath)
{
    QStringList dirs;
    const auto add = [&](const QString& dir) {
        const QString real = realPath(dir);
        if (!real.isEmpty() && !dirs.contains(real))
            dirs.append(real);
    };
    if (!tablePath.isEmpty()) {
        add(DesktopLockSetting::ForFileIn(tablePath).installationDir);
        add(DesktopLockSetting::ForFileIn(resolved(tablePath)).installationDir);
    }
    try {
        add(Registry().ReadString(QLatin1String(Registry::KestrumKey), QStringLiteral("InstallPath")));
    } catch (const KestrumError&) {
        // A registry that cannot be read names no installation; its own file is still kept.
    }
    return dirs;
}

} // namespace

QString destinationcheck::ReplaceQuestion(const QString& fileName)
{
    return fileName + QStringLiteral(" already exists.\nDo you want to replace it?");
}

DestinationCheck::DestinationCheck(const QString& tablePath) : tablePath_(tablePath) {}

QString DestinationCheck::Refusal(const QString& fileName) const
{
    if (fileName.isEmpty())
        return {};
    const QString target = resolved(fileName);
    const std::optional<FileId> targetId = idOf(fileName);
    QString found; // the protected file the name leads to
    const auto same = [&](const QString& path) {
        const QString real = resolved(path);
        const std::optional<FileId> id = idOf(path);
        if (real != target && !(targetId && id && *id == *targetId))
            return false;
        found = real;
        return true;
    };
    const auto refuse = [&](const QString& what) {
        const QString shown = found == fileName ? QString() : QStringLiteral(" (%1)").arg(found);
        return QStringLiteral("Kestrum Export does not write to \"%1\": it is %2%3. Choose another file.")
            .arg(fileName, what, shown);
    };

    if (!tablePath_.isEmpty()) {
        if (same(tablePath_))
            return refuse(QStringLiteral("the table being exported"));
        for (const char* journal : kJournals)
            if (same(tablePath_ + QLatin1String(journal)) || same(resolved(tablePath_) + QLatin1String(journal)))
                return refuse(QStringLiteral("a journal of the table being exported"));
    }
    if (same(Registry::filePath()))
        return refuse(QStringLiteral("Kestrum's registry"));

    for (const QString& dir : installations(tablePath_)) {
        const QString employees = realPath(dir + QStringLiteral("/Employees"));
        const auto tableWhat = [&](const QString& name) {
            return (kJournalName.match(name).hasMatch() ? QStringLiteral("a journal of a table of the Kestrum "
                                                                         "installation in %1")
                                                        : QStringLiteral("a table of the Kestrum installation in %1"))
                .arg(dir);
        };
        const QString optionWhat = QStringLiteral("an option file of the Kestrum installation in %1").arg(dir);
        const auto isTable = [](const QString& name) {
            return kTableName.match(name).hasMatch() || kJournalName.match(name).hasMatch();
        };
        // A file not there yet, named where the installation keeps its own.
        found = target;
        if (!employees.isEmpty() && folderOf(target) == employees && isTable(nameOf(target)))
            return refuse(tableWhat(nameOf(target)));
        if (folderOf(target) == dir && kOptionFileName.match(nameOf(target)).hasMatch())
            return refuse(optionWhat);
        // The same file under another name: a hard link, or a link the folder rules above do not see.
        if (!targetId)
            continue;
        const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
        if (!employees.isEmpty())
            for (const QString& name : QDir(employees).entryList(files))
                if (isTable(name) && same(employees + QLatin1Char('/') + name))
                    return refuse(tableWhat(name));
        for (const QString& name : QDir(dir).entryList(files))
            if (kOptionFileName.match(name).hasMatch() && same(dir + QLatin1Char('/') + name))
                return refuse(optionWhat);
    }
    return {};
}

bool DestinationCheck::Approve(const QString& fileName, bool askToReplace) const
{
    if (const QString why = Refusal(fileName); !why.isEmpty()) {
        Prompter::instance().ShowError(why);
        return false;
    }
    struct stat st {};
    // A folder is not replaced: the writer says it cannot create the file.
    if (!askToReplace || ::lstat(QFile::encodeName(fileName).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return true;
    return Prompter::instance().Show(Prompter::Icon::Warning, destinationcheck::ReplaceCaption,
                                     destinationcheck::ReplaceQuestion(fileName), Prompter::Buttons::YesNo,
                                     Prompter::Answer::No) == Prompter::Answer::Yes;
}

} // namespace kestrum

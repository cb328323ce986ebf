#include "export/destinationcheck.h"

#include "export/exportstream.h"
#include "platform/backupsignature.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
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

// What the installation keeps in its folder beside the option files, there or not yet.
const struct KeptFile {
    const char* name;
    const char* what;
} kKeptFiles[] = {
    {"admin.txt", "the activity log"},
    {"adminTemp.txt", "the copy of the activity log"},
    {"restore.journal", "the restore journal"},
};

// The link beside the tables that KestrumDesk starts the export tool through, there or not yet.
const QLatin1String kExportLink("KestrumExport");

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

// The file a name is itself, a symbolic link not followed.
std::optional<FileId> linkIdOf(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The first bytes of an ordinary file, reached by any name; nothing when it is no ordinary file or cannot be read.
std::optional<QByteArray> headOf(const QString& path, qsizetype size)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray head(size, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, size_t(head.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    head.truncate(got);
    return head;
}

// A program, reached by any name: a file with an execute bit that begins as one (an ELF executable or a script).
// On a stick or a share every file shows execute bits, so the bits alone say nothing; one that cannot be read
// cannot be told from a program and counts as one.
bool isProgram(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0)
        return false;
    const std::optional<QByteArray> head = headOf(path, 4);
    return !head || head->startsWith("\177ELF") || head->startsWith("#!");
}

// An ordinary file that begins as the backups KestrumDesk writes; one that cannot be read is not known as one.
bool isBackup(const QString& path)
{
    const std::optional<QByteArray> head = headOf(path, backupsignature::HeadSize);
    return head && backupsignature::BeginsBackup(*head);
}

QString realPath(const QString& path)
{
    char buffer[PATH_MAX];
    if (path.isEmpty() || !::realpath(QFile::encodeName(path).constData(), buffer))
        return {};
    return QFile::decodeName(buffer);
}

QString folderOf(const QString& path) { return path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 1)); }
QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

const char* const kOptionFiles[] = {"opt32.dll", "opt64.dll"};

// An installation whose files an export must leave alone. It is known by what is in its folder, not by the
// folder's name or path: a bind mount or hard links show the same folder and option files under other paths.
struct Installation {
    QString dir;
    std::optional<FileId> dirId;
    std::optional<FileId> optionIds[2]; // of opt32.dll and opt64.dll, a link that leads nowhere counted as itself
    std::optional<FileId> archiveId;
    QStringList tableFolders; // the folders its tables were found in

    // Whether the folder is this installation's folder, reached by any path.
    bool Is(const QString& folder) const
    {
        if (folder.isEmpty())
            return false;
        if (dirId && idOf(folder) == dirId)
            return true;
        for (int i = 0; i < 2; ++i) {
            struct stat st {};
            const QByteArray option = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kOptionFiles[i]));
            if (optionIds[i] && (::stat(option.constData(), &st) == 0 || ::lstat(option.constData(), &st) == 0) &&
                FileId{st.st_dev, st.st_ino} == *optionIds[i])
                return true;
        }
        return false;
    }
    // Whether the folder is the installation's Archive folder or one inside it, reached by any path.
    bool Archives(const QString& folder) const
    {
        if (!archiveId)
            return false;
        for (QString at = realPath(folder); !at.isEmpty(); at = at == QLatin1String("/") ? QString() : folderOf(at))
            if (idOf(at) == archiveId)
                return true;
        return false;
    }
    // Its links to programs, each as the link itself: a symbolic link in its folder or beside its tables that
    // leads to a program.
    QList<std::pair<QString, FileId>> ProgramLinks() const
    {
        QList<std::pair<QString, FileId>> links;
        for (const QString& folder : QStringList{dir} + tableFolders) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                const QString path = folder + QLatin1Char('/') + name;
                struct stat st {};
                if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode) && isProgram(path))
                    links.append({path, FileId{st.st_dev, st.st_ino}});
            }
        }
        return links;
    }
    bool HoldsTablesIn(const QString& folder) const
    {
        if (Is(folder) || Is(folderOf(folder)))
            return true;
        const std::optional<FileId> id = idOf(folder);
        return id && std::any_of(tableFolders.begin(), tableFolders.end(),
                                 [&](const QString& tables) { return idOf(tables) == id; });
    }
};

// The folder as an installation: one holding an option file, readable or not. A registered folder counts
// without one.
std::optional<Installation> installationIn(const QString& folder, bool registered = false)
{
    if (folder.isEmpty())
        return std::nullopt;
    Installation found;
    bool options = false;
    for (int i = 0; i < 2; ++i) {
        struct stat st {};
        const QByteArray option = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kOptionFiles[i]));
        if (::stat(option.constData(), &st) == 0 || ::lstat(option.constData(), &st) == 0) {
            found.optionIds[i] = FileId{st.st_dev, st.st_ino};
            options = true;
        }
    }
    found.dirId = idOf(folder);
    if ((!options && !registered) || !found.dirId)
        return std::nullopt;
    found.archiveId = idOf(folder + QStringLiteral("/Archive"));
    found.dir = realPath(folder);
    const QString employees = realPath(folder + QStringLiteral("/Employees"));
    if (!employees.isEmpty())
        found.tableFolders.append(employees);
    return found;
}

// The installations whose files an export must leave alone: the one the table belongs to (an option file beside
// the table or in the folder above it) and the registered one.
QList<Installation> installations(const QString& tablePath)
{
    QList<Installation> found;
    const auto add = [&](std::optional<Installation> installation, const QString& tableFolder) {
        if (!installation)
            return;
        Installation* known = nullptr;
        for (Installation& other : found)
            if (other.Is(installation->dir))
                known = &other;
        if (!known) {
            found.append(*installation);
            known = &found.last();
        }
        const QString tables = realPath(tableFolder);
        if (!tables.isEmpty() && !known->tableFolders.contains(tables))
            known->tableFolders.append(tables);
    };
    if (!tablePath.isEmpty()) {
        for (const QString& table : {QDir::current().absoluteFilePath(tablePath), WrittenFile(tablePath)}) {
            const QString folder = folderOf(table);
            add(installationIn(folder), folder);
            add(installationIn(folderOf(folder)), folder);
        }
    }
    try {
        add(installationIn(Registry().ReadString(QLatin1String(Registry::KestrumKey), QStringLiteral("InstallPath")),
                           true),
            {});
    } catch (const KestrumError&) {
        // A registry that cannot be read names no installation; its own file is still kept.
    }
    return found;
}

} // namespace

QString destinationcheck::ReplaceQuestion(const QString& fileName)
{
    return fileName + QStringLiteral(" already exists.\nDo you want to replace it?");
}

QString destinationcheck::ReplaceQuestion(const QStringList& fileNames)
{
    if (fileNames.size() == 1)
        return ReplaceQuestion(fileNames.first());
    // A long set of pages is named in part; the count says how many there are.
    constexpr qsizetype named = 10;
    QString list = fileNames.mid(0, named).join(QLatin1Char('\n'));
    if (fileNames.size() > named)
        list += QStringLiteral("\nand %1 more").arg(fileNames.size() - named);
    return QStringLiteral("%1 files already exist:\n%2\nDo you want to replace them?").arg(fileNames.size()).arg(list);
}

bool destinationcheck::Replaces(const QString& fileName)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(fileName).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

DestinationCheck::DestinationCheck(const QString& tablePath) : tablePath_(tablePath) {}

QString DestinationCheck::Refusal(const QString& fileName) const
{
    if (fileName.isEmpty())
        return {};
    const QString target = WrittenFile(fileName);
    const std::optional<FileId> targetId = idOf(fileName);
    QString found; // the protected file the name leads to
    const auto same = [&](const QString& path) {
        const QString real = WrittenFile(path);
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
            if (same(tablePath_ + QLatin1String(journal)) || same(WrittenFile(tablePath_) + QLatin1String(journal)))
                return refuse(QStringLiteral("a journal of the table being exported"));
    }
    if (same(Registry::filePath()))
        return refuse(QStringLiteral("Kestrum's registry"));

    const auto isTable = [](const QString& name) {
        return kTableName.match(name).hasMatch() || kJournalName.match(name).hasMatch();
    };
    const QString folder = folderOf(target);
    const QStringList chain = LinkChain(fileName);
    for (const Installation& installation : installations(tablePath_)) {
        const auto tableWhat = [&](const QString& name) {
            return (kJournalName.match(name).hasMatch() ? QStringLiteral("a journal of a table of the Kestrum "
                                                                         "installation in %1")
                                                        : QStringLiteral("a table of the Kestrum installation in %1"))
                .arg(installation.dir);
        };
        const QString optionWhat =
            QStringLiteral("an option file of the Kestrum installation in %1").arg(installation.dir);
        // A file not there yet, named where the installation keeps its own, by whatever path its folder is reached.
        found = target;
        if (isTable(nameOf(target)) && installation.HoldsTablesIn(folder))
            return refuse(tableWhat(nameOf(target)));
        if (kOptionFileName.match(nameOf(target)).hasMatch() && installation.Is(folder))
            return refuse(optionWhat);
        const auto keptWhat = [&](const KeptFile& kept) {
            return QStringLiteral("%1 of the Kestrum installation in %2")
                .arg(QLatin1String(kept.what), installation.dir);
        };
        if (installation.Is(folder)) {
            for (const KeptFile& kept : kKeptFiles)
                if (nameOf(target).compare(QLatin1String(kept.name), Qt::CaseInsensitive) == 0)
                    return refuse(keptWhat(kept));
        }
        const QString archiveWhat =
            QStringLiteral("in the Archive folder of the Kestrum installation in %1").arg(installation.dir);
        if (installation.Archives(folder))
            return refuse(archiveWhat);
        // A link to a program is the link itself, not only the program: each name on the way to the file counts,
        // and the export tool's own link counts by its name, also where it leads nowhere.
        const QString linkWhat =
            QStringLiteral("a link to a program of the Kestrum installation in %1").arg(installation.dir);
        const QList<std::pair<QString, FileId>> links = installation.ProgramLinks();
        for (const QString& hop : chain) {
            const QString hopFolder = realPath(folderOf(hop));
            if (hopFolder.isEmpty())
                continue;
            if (const std::optional<FileId> id = linkIdOf(hop)) {
                for (const auto& [link, linkId] : links) {
                    if (linkId == *id) {
                        found = link;
                        return refuse(linkWhat);
                    }
                }
            }
            if (nameOf(hop).compare(kExportLink, Qt::CaseInsensitive) == 0 && installation.HoldsTablesIn(hopFolder)) {
                found = (hopFolder == QLatin1String("/") ? QString() : hopFolder) + QLatin1Char('/') + nameOf(hop);
                return refuse(linkWhat);
            }
        }
        // The same file under another name: a hard link, or a link the folder rules above do not see.
        if (!targetId)
            continue;
        const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
        for (const QString& tables : installation.tableFolders)
            for (const QString& name : QDir(tables).entryList(files))
                if (isTable(name) && same(tables + QLatin1Char('/') + name))
                    return refuse(tableWhat(name));
        for (const QString& name : QDir(installation.dir).entryList(files))
            if (kOptionFileName.match(name).hasMatch() && same(installation.dir + QLatin1Char('/') + name))
                return refuse(optionWhat);
        for (const KeptFile& kept : kKeptFiles)
            if (same(installation.dir + QLatin1Char('/') + QLatin1String(kept.name)))
                return refuse(keptWhat(kept));
        const QString archives = installation.dir + QStringLiteral("/Archive");
        if (installation.archiveId && idOf(archives) == installation.archiveId) {
            for (const QString& name : QDir(archives).entryList(files))
                if (same(archives + QLatin1Char('/') + name))
                    return refuse(archiveWhat);
        }
    }
    // Anywhere: a program, and a backup whatever its name. A file an export wrote is neither.
    found = target;
    if (isProgram(fileName))
        return refuse(QStringLiteral("a program"));
    if (isBackup(fileName))
        return refuse(QStringLiteral("a Kestrum backup"));
    return {};
}

QString DestinationCheck::SharedFileRefusal(const QStringList& fileNames) const
{
    // Where each name is written, by its folder as the kernel knows it, so a bind mount of the folder is the same.
    struct Place {
        QString written;
        std::optional<FileId> folder;
        bool leadsElsewhere;
    };
    QList<Place> places;
    for (const QString& fileName : fileNames) {
        const QString written = WrittenFile(fileName);
        places.append({written, idOf(folderOf(written)), LinkChain(fileName).size() > 1});
    }
    for (qsizetype later = 0; later < places.size(); ++later) {
        for (qsizetype earlier = 0; earlier < later; ++earlier) {
            const Place& a = places[earlier];
            const Place& b = places[later];
            const bool same =
                a.written == b.written || (a.folder && a.folder == b.folder && nameOf(a.written) == nameOf(b.written));
            if (!same)
                continue;
            // The name that is a link to the other's file is the one said; else the later one.
            const bool earlierIsTheLink = a.leadsElsewhere && !b.leadsElsewhere;
            const QString& refused = fileNames[earlierIsTheLink ? earlier : later];
            const QString& other = fileNames[earlierIsTheLink ? later : earlier];
            const QString& written = places[earlierIsTheLink ? earlier : later].written;
            const QString shown = written == refused ? QString() : QStringLiteral(" (%1)").arg(written);
            return QStringLiteral("Kestrum Export does not write to \"%1\": it is the same file as \"%2\", which "
                                  "this export writes too%3. Choose another file.")
                .arg(refused, other, shown);
        }
    }
    return {};
}

bool DestinationCheck::Approve(const QString& fileName, bool askToReplace) const
{
    return Approve(QStringList{fileName}, askToReplace ? QString() : fileName);
}

bool DestinationCheck::Approve(const QStringList& fileNames, const QString& askedAlready) const
{
    QStringList replaced;
    for (const QString& fileName : fileNames) {
        if (const QString why = Refusal(fileName); !why.isEmpty()) {
            Prompter::instance().ShowError(why);
            return false;
        }
        if (fileName != askedAlready && destinationcheck::Replaces(fileName) && !replaced.contains(fileName))
            replaced.append(fileName);
    }
    if (replaced.isEmpty())
        return true;
    return Prompter::instance().Show(Prompter::Icon::Warning, destinationcheck::ReplaceCaption,
                                     destinationcheck::ReplaceQuestion(replaced), Prompter::Buttons::YesNo,
                                     Prompter::Answer::No) == Prompter::Answer::Yes;
}

} // namespace kestrum

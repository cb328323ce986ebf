#include "platform/installer.h"

#include "platform/error.h"
#include "platform/faultpoint.h"
#include "platform/installcheck.h"
#include "platform/physicalpath.h"
#include "platform/registry.h"
#include "platform/table.h"
#include "platform/textfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrum::installer {

namespace {

FieldDef text(const char* name, int size) { return {QLatin1String(name), FieldType::ftString, size, {}, true}; }
FieldDef memo(const char* name) { return {QLatin1String(name), FieldType::ftMemo, 0, {}, true}; }

// Report rows put the company name, the report title and the date range into the first column, so it is wide.
QList<FieldDef> reportColumns(std::initializer_list<const char*> names)
{
    QList<FieldDef> fields;
    for (const char* name : names)
        fields.append(text(name, fields.isEmpty() ? 100 : 60));
    return fields;
}

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    return xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : xdg;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString LauncherText(const QString& programDir, const QString& installDir)
{
    const QDir programs(programDir);
    // An installed program finds its icon in the prefix; elsewhere the icon theme is asked for it by name.
    const QString iconFile =
        programs.absoluteFilePath(QStringLiteral("../share/icons/hicolor/scalable/apps/kestrum.svg"));
    const QString icon = QFileInfo::exists(iconFile) ? QDir::cleanPath(iconFile) : QStringLiteral("kestrum");
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Kestrum\nComment=Time clock\nExec=%1\nPath=%2\n"
                          "Icon=%3\nTerminal=false\nCategories=Office;\n")
        .arg(quoteExecArgument(programs.absoluteFilePath(QStringLiteral("KestrumDesk"))), installDir, icon);
}

// Employees/KestrumExport, pointing at the export tool in programDir. The link is replaced in one rename, so the
// export tool is never missing.
void linkExportTool(const QString& programDir, const QString& installDir)
{
    const QString exportTool = QDir(programDir).absoluteFilePath(QStringLiteral("KestrumExport"));
    const QString exportLink = installDir + QStringLiteral("/Employees/KestrumExport");
    const QString newLink = exportLink + QStringLiteral(".new");
    QFile::remove(newLink);
    if (!QFile::link(exportTool, newLink) || ::rename(encoded(newLink), encoded(exportLink)) != 0) {
        QFile::remove(newLink);
        throw KestrumError(QStringLiteral("Cannot create %1.").arg(exportLink));
    }
    faultpoint::Step();
}

void writeLauncher(const QString& programDir, const QString& installDir)
{
    const QString launcher = LauncherPath();
    const QString folder = QFileInfo(launcher).absolutePath();
    if (!QDir().mkpath(folder)) {
        const QString why = ::access(encoded(QFileInfo(folder).absolutePath()), W_OK) != 0 ? errnoText()
                                                                                            : QString();
        throw KestrumError(QStringLiteral("Cannot create the directory %1%2.")
                               .arg(folder, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
    }
    textfile::removeStaleStagedFiles(launcher);
    textfile::writeBytes(launcher, LauncherText(programDir, installDir).toUtf8());
}

QString registeredPath()
{
    return Registry().ReadString(QLatin1String(Registry::KestrumKey), QStringLiteral("InstallPath"));
}

// The same directory, however it is written (a trailing "/", "..", a symbolic link on the way).
bool samePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

[[noreturn]] void refuseDir(const QString& dir, const QString& why)
{
    throw KestrumError(QStringLiteral("Cannot install Kestrum in %1: %2; nothing was changed.").arg(dir, why));
}

constexpr const char* kNotUtf8 = "its name is not valid UTF-8, the encoding of file names";

bool isControl(QChar ch) { return ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F); }

// A name as a message can show it: a control character or half a surrogate pair as its escape, so a line break
// cannot fake a line and the message stays text.
QString shown(const QString& name)
{
    QString text;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar ch = name.at(i);
        if (ch == QLatin1Char('\n')) {
            text += QStringLiteral("\\n");
        } else if (ch == QLatin1Char('\t')) {
            text += QStringLiteral("\\t");
        } else if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) {
            text += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QLatin1Char('0'));
        } else if (isControl(ch) || (ch.isSurrogate() && !(ch.isHighSurrogate() && i + 1 < name.size() &&
                                                           name.at(i + 1).isLowSurrogate()))) {
            text += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            text += ch;
            if (ch.isHighSurrogate())
                text += name.at(++i);
        }
    }
    return text;
}

// The length of the UTF-8 sequence at the start of the bytes; 0 when they do not start with a valid one.
qsizetype utf8SequenceLength(QByteArrayView bytes)
{
    const auto lead = static_cast<unsigned char>(bytes.front());
    if (lead < 0x80)
        return 1;
    const qsizetype length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
    if (length == 0 || bytes.size() < length)
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (qsizetype i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    return code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0 : length;
}

// Bytes as a message can show them: a byte that is not part of valid UTF-8 as its escape.
QString shownBytes(QByteArrayView bytes)
{
    QString text;
    while (!bytes.isEmpty()) {
        const qsizetype length = utf8SequenceLength(bytes);
        if (length == 0) {
            text += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(bytes.front()), 2, 16, QLatin1Char('0'));
            bytes = bytes.sliced(1);
        } else {
            text += shown(QString::fromUtf8(bytes.first(length)));
            bytes = bytes.sliced(length);
        }
    }
    return text;
}

bool isUtf8(const QByteArray& bytes) { return QFile::encodeName(QFile::decodeName(bytes)) == bytes; }

// The current folder as the file system names it, whatever its bytes; nothing when it cannot be named (it was
// removed, say).
std::optional<QByteArray> currentFolder()
{
    char* path = ::getcwd(nullptr, 0);
    if (!path)
        return std::nullopt;
    QByteArray bytes(path);
    std::free(path);
    return bytes;
}

// DIR as the registry keeps it: made absolute from the current folder's own bytes, with "." and ".." taken away.
// Read as text, a current folder whose name is not UTF-8 would name another folder, so such a DIR is refused.
QString absoluteName(const QString& given)
{
    QByteArray path = encoded(given);
    if (!path.startsWith('/')) {
        const auto current = currentFolder();
        if (!current)
            refuseDir(given, QStringLiteral("the current folder cannot be named (%1)").arg(errnoText()));
        path = *current + '/' + path;
    }
    // Byte for byte: only "/" and "." matter to it.
    path = QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
    if (!isUtf8(path))
        refuseDir(shownBytes(path), QLatin1String(kNotUtf8));
    return QFile::decodeName(path);
}

// The folder DIR leads to, through every link in its name: where the run lays out, stages and takes its turn,
// so that runs for one folder meet however each names it.
QString physicalName(const QString& dir)
{
    const auto path = PhysicalPath(encoded(dir));
    if (!path)
        refuseDir(dir, errnoText());
    if (!isUtf8(*path))
        refuseDir(dir, QStringLiteral("it leads to %1, whose name is not valid UTF-8, the encoding of file names")
                           .arg(shownBytes(*path)));
    return QFile::decodeName(*path);
}

// The registry holds the path on one line, as it is, and reads it back trimmed; the launcher and every message
// show it too. A name it would read back as another is refused before anything is written.
void refuseNamesNotHeld(const QString& dir)
{
    if (std::any_of(dir.begin(), dir.end(), isControl))
        refuseDir(shown(dir), QStringLiteral("its name holds a control character"));
    if (QFile::decodeName(encoded(dir)) != dir)
        refuseDir(shown(dir), QLatin1String(kNotUtf8));
    if (Registry::Holds(dir))
        return;
    if (dir.back().isSpace())
        refuseDir(dir,
                  QStringLiteral("its name ends in white space (U+%1), which the registry would not keep")
                      .arg(QString::number(dir.back().unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    refuseDir(dir, QStringLiteral("the registry would not keep its name as it is"));
}

// Refuses a DIR the installation cannot live in, naming the cause. False when there is nothing at DIR yet.
bool usableDir(const QString& folder, const QString& dir)
{
    struct stat st {};
    if (::stat(encoded(folder).constData(), &st) != 0) {
        if (errno == ENOENT)
            return false;
        refuseDir(dir, errnoText());
    }
    if (const QString why = installcheck::FolderFault(folder); !why.isEmpty())
        refuseDir(dir, why);
    if (::faccessat(AT_FDCWD, encoded(folder).constData(), W_OK, AT_EACCESS) != 0)
        refuseDir(dir, QStringLiteral("the folder is read-only (%1)").arg(errnoText()));
    return true;
}

// What an installation holds at its top; a folder holding any of them holds an installation, whole or in part.
const char* const kInstallationEntries[] = {"opt32.dll", "opt64.dll", "dept.dll", "rpMem.dll", "compinf.dll",
                                            "admin.txt", "adminTemp.txt", "Employees", "Archive"};
// What a layout puts there, in the order it is moved in: opt32.dll last, so an installation that has it is whole.
const char* const kLaidOutEntries[] = {"Archive", "Employees", "opt32.dll"};

bool holdsPartOfAnInstallation(const QString& dir)
{
    return std::any_of(std::begin(kInstallationEntries), std::end(kInstallationEntries),
                       [&](const char* entry) { return entryExists(dir + QLatin1Char('/') + QLatin1String(entry)); });
}

bool isEmptyFolder(const QString& dir)
{
    return QFileInfo(dir).isDir() && !QFileInfo(dir).isSymLink() &&
           QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}

// The random end mkdtemp gives a staged folder's name.
constexpr qsizetype kRandomEnd = 6;

// A new installation is laid out beside its place, in a hidden folder of the same parent: ".NAME.kestrum-layout.*"
// while it is made, renamed ".NAME.kestrum-ready.*" once it is whole and checked. It is then moved into place
// whole, in one rename where DIR is new or empty. A run cut short leaves one of these, which the next run for DIR
// takes away (a layout) or moves in (a ready one). The folder is locked while a run works in it, so a run never
// takes one from under another. A NAME too long for that is written ".START~HASH.kestrum-long-layout.*": its
// start, cut where a character begins, and a hash of the whole name, which no other name shares; the other ending
// keeps it from reading as a short name's.
QString stagedName(const QString& dir, const char* stage)
{
    const QString parent = QFileInfo(dir).absolutePath();
    const QByteArray name = encoded(QFileInfo(dir).fileName());
    const long pathMax = ::pathconf(encoded(parent).constData(), _PC_NAME_MAX);
    const qsizetype nameMax = pathMax > 0 ? pathMax : NAME_MAX;
    // The longer stage decides, so that both stages of one DIR take the same form.
    const QByteArray longest = ".kestrum-layout.";
    if (1 + name.size() + longest.size() + kRandomEnd <= nameMax)
        return parent + QStringLiteral("/.") + QFile::decodeName(name) + QStringLiteral(".kestrum-") +
               QLatin1String(stage) + QLatin1Char('.');
    const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(16);
    const QByteArray longestLong = ".kestrum-long-layout.";
    qsizetype start = std::max<qsizetype>(0, nameMax - 2 - hash.size() - longestLong.size() - kRandomEnd);
    while (start > 0 && (static_cast<unsigned char>(name.at(start)) & 0xC0) == 0x80)
        --start;
    return parent + QStringLiteral("/.") + QFile::decodeName(name.left(start)) + QLatin1Char('~') +
           QString::fromLatin1(hash) + QStringLiteral(".kestrum-long-") + QLatin1String(stage) + QLatin1Char('.');
}

// Whether a name in DIR's folder is one of DIR's staged folders: its prefix and mkdtemp's end, nothing else (a
// wildcard would read "[" or "*" in NAME as a pattern and match another DIR's).
bool isStagedFolderName(const QString& name, const QString& prefix)
{
    return name.size() == prefix.size() + kRandomEnd && name.startsWith(prefix) &&
           std::all_of(name.end() - kRandomEnd, name.end(),
                       [](QChar ch) { return ch.unicode() < 0x80 && ch.isLetterOrNumber(); });
}

class StagedFolder {
public:
    // Locks the folder for this run; false when another run holds it.
    bool lock(const QString& path)
    {
        fd_ = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~StagedFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_ = -1;
};

void removeFolder(const QString& path)
{
    if (!QDir(path).removeRecursively())
        throw KestrumError(QStringLiteral("Cannot remove %1, left by a run of KestrumSetup that was cut short.")
                               .arg(path));
}

// Moves a whole, checked layout into DIR: in one rename when DIR is not there or is empty, else entry by entry
// (opt32.dll last). Returns what to do to take it out again.
class MoveIn {
public:
    MoveIn(const QString& staged, const QString& dir) : staged_(staged), dir_(dir)
    {
        const QByteArray from = encoded(staged), to = encoded(dir);
        if (!entryExists(dir)) {
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
                fail();
            how_ = How::Renamed;
        } else if (isEmptyFolder(dir)) {
            // The empty folder keeps its mode; it comes out where the layout was, and goes.
            struct stat st {};
            if (::stat(to.constData(), &st) == 0)
                ::chmod(from.constData(), st.st_mode & 07777);
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0)
                fail();
            how_ = How::Exchanged;
            faultpoint::Step();
            ::rmdir(from.constData());
        } else {
            how_ = How::Entries;
            moveEntries(staged, dir, &moved_);
            ::rmdir(from.constData());
        }
        textfile::syncDirectory(QFileInfo(dir).absolutePath());
        faultpoint::Step();
    }
    // The registration failed: DIR is as it was before.
    void undo()
    {
        const QByteArray from = encoded(staged_), to = encoded(dir_);
        switch (how_) {
        case How::Renamed:
            if (::rename(to.constData(), from.constData()) == 0)
                QDir(staged_).removeRecursively();
            break;
        case How::Exchanged:
            if (::mkdir(from.constData(), 0700) == 0 &&
                ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
                struct stat st {};
                if (::stat(from.constData(), &st) == 0)
                    ::chmod(to.constData(), st.st_mode & 07777);
                QDir(staged_).removeRecursively();
            }
            break;
        case How::Entries:
            for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
                if (QFileInfo(*it).isDir() && !QFileInfo(*it).isSymLink())
                    QDir(*it).removeRecursively();
                else
                    QFile::remove(*it);
            }
            break;
        }
    }

    // Each entry the layout holds that DIR does not; an entry DIR already has is left where it is.
    static void moveEntries(const QString& staged, const QString& dir, std::vector<QString>* moved)
    {
        for (const char* entry : kLaidOutEntries) {
            const QString from = staged + QLatin1Char('/') + QLatin1String(entry);
            const QString to = dir + QLatin1Char('/') + QLatin1String(entry);
            if (!entryExists(from) || entryExists(to))
                continue;
            if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                            RENAME_NOREPLACE) != 0)
                throw KestrumError(QStringLiteral("Cannot move %1 to %2: %3.").arg(from, to, errnoText()));
            if (moved)
                moved->push_back(to);
            faultpoint::Step();
        }
    }

private:
    [[noreturn]] void fail() const
    {
        throw KestrumError(QStringLiteral("Cannot move the new installation from %1 to %2: %3; nothing was changed.")
                               .arg(staged_, dir_, errnoText()));
    }

    enum class How { Renamed, Exchanged, Entries };
    QString staged_;
    QString dir_;
    How how_ = How::Renamed;
    std::vector<QString> moved_;
};

// What a run for DIR that was cut short left beside it: a layout not yet whole is taken away, a whole one is
// moved in (or the rest of it, where it was being moved in entry by entry). True when an installation was moved
// in.
bool finishInterruptedRuns(const QString& dir)
{
    const QFileInfo info(dir);
    const QDir parent(info.absolutePath());
    if (!parent.exists())
        return false;
    bool movedIn = false;
    for (const char* stage : {"layout", "ready"}) {
        const QString prefix = QFileInfo(stagedName(dir, stage)).fileName();
        for (const QString& name : parent.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
            if (!isStagedFolderName(name, prefix))
                continue;
            const QString path = parent.absoluteFilePath(name);
            StagedFolder folder;
            if (!folder.lock(path))
                continue; // another run's, still at work
            if (QLatin1String(stage) == QLatin1String("ready") && !isEmptyFolder(path)) {
                if (!entryExists(dir) || isEmptyFolder(dir)) {
                    MoveIn{path, dir};
                    movedIn = true;
                    continue;
                }
                MoveIn::moveEntries(path, dir, nullptr);
                movedIn = true;
            }
            removeFolder(path);
        }
    }
    return movedIn;
}

QString faultList(const std::vector<installcheck::Fault>& faults)
{
    QString list;
    for (const installcheck::Fault& fault : faults)
        list += QStringLiteral("\n  %1: %2").arg(fault.part, fault.why);
    return list;
}

// Another program that did not wait for the lock could have written the registry in between.
void confirmRegistered(const QString& dir)
{
    const QString now = registeredPath();
    if (!samePath(now, dir))
        throw KestrumError(QStringLiteral("The registration of %1 did not hold: the registry %2 now names \"%3\".")
                               .arg(dir, Registry::filePath(), now));
}

// Lays out a new installation in a folder beside the folder DIR leads to, checks it and marks it ready. Returns
// the ready folder.
QString layOut(const QString& folder, const QString& dir, const QString& programDir, StagedFolder& lock)
{
    QByteArray name = encoded(stagedName(folder, "layout") + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(name.data()))
        throw KestrumError(QStringLiteral("Cannot create the folder %1: %2; nothing was changed.")
                               .arg(QFileInfo(folder).absolutePath(), errnoText()));
    const QString staged = QFile::decodeName(name);
    lock.lock(staged);
    faultpoint::Step();
    // What mkdir would have made.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(name.constData(), 0777 & ~mask);
    try {
        for (const char* part : {"/Employees", "/Archive"}) {
            if (::mkdir(encoded(staged + QLatin1String(part)).constData(), 0777) != 0)
                throw KestrumError(QStringLiteral("Cannot create the folder %1: %2; nothing was changed.")
                                       .arg(dir + QLatin1String(part), errnoText()));
            faultpoint::Step();
        }
        for (const TableLayout& table : Tables()) {
            Table::Create(staged + QStringLiteral("/Employees/") + table.fileName, table.fields, table.indexed);
            faultpoint::Step();
        }
        linkExportTool(programDir, staged);
        textfile::writeLines(staged + QStringLiteral("/opt32.dll"), NewOpt32Lines(), textfile::Access::OwnerOnly);
        if (const auto faults = installcheck::Check(staged); !faults.empty())
            throw KestrumError(
                QStringLiteral("The installation laid out for %1 failed its check and was taken away again:%2")
                    .arg(dir, faultList(faults)));
        textfile::syncDirectory(staged + QStringLiteral("/Employees"));
        textfile::syncDirectory(staged);
        const QString ready = stagedName(folder, "ready") + staged.right(kRandomEnd);
        if (::rename(name.constData(), encoded(ready).constData()) != 0)
            throw KestrumError(QStringLiteral("Cannot rename %1 to %2: %3; nothing was changed.")
                                   .arg(staged, ready, errnoText()));
        textfile::syncDirectory(QFileInfo(folder).absolutePath());
        faultpoint::Step();
        return ready;
    } catch (...) {
        QDir(staged).removeRecursively();
        throw;
    }
}

// Runs for the same folder take turns, whatever registry each writes and however each names it: each holds a lock
// on the folder that the folder DIR leads to is in, from its first look at DIR to its end. The folders above it
// that are missing are made first, and taken away again when the run does not finish; a run that waited on a
// folder that the run before it took away makes it anew, and one whose DIR leads elsewhere by then follows it.
class DirTurn {
public:
    explicit DirTurn(const QString& dir)
    {
        try {
            for (;;) {
                folder_ = physicalName(dir);
                const QString parent = QFileInfo(folder_).absolutePath();
                const QByteArray path = encoded(parent);
                makeParents(folder_);
                fd_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (fd_ < 0)
                    refuseDir(dir, errnoText());
                while (::flock(fd_, LOCK_EX) != 0) {
                    if (errno != EINTR)
                        refuseDir(dir, QStringLiteral("the folder %1 cannot be locked (%2)").arg(parent, errnoText()));
                }
                struct stat held {};
                struct stat now {};
                if (::fstat(fd_, &held) == 0 && ::stat(path.constData(), &now) == 0 && held.st_dev == now.st_dev &&
                    held.st_ino == now.st_ino && physicalName(dir) == folder_)
                    return;
                ::close(fd_);
                fd_ = -1;
            }
        } catch (...) {
            release();
            throw;
        }
    }
    // The folder DIR leads to, no link in its name.
    const QString& folder() const { return folder_; }
    ~DirTurn() { release(); }
    DirTurn(const DirTurn&) = delete;
    DirTurn& operator=(const DirTurn&) = delete;
    // The run finished: the folders it made stay.
    void keep() { made_.clear(); }

private:
    void release()
    {
        // Before the lock goes: the next run must not find a folder that is about to go.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            ::rmdir(encoded(*it).constData());
        made_.clear();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    void makeParents(const QString& dir)
    {
        QString path = QFileInfo(dir).absolutePath();
        std::vector<QString> missing;
        while (!entryExists(path) && path != QFileInfo(path).absolutePath()) {
            missing.push_back(path);
            path = QFileInfo(path).absolutePath();
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (::mkdir(encoded(*it).constData(), 0777) != 0) {
                if (errno == EEXIST)
                    continue; // made by another run just now
                throw KestrumError(
                    QStringLiteral("Cannot create the folder %1: %2; nothing was changed.").arg(*it, errnoText()));
            }
            made_.push_back(*it);
            faultpoint::Step();
        }
    }

    QString folder_;
    int fd_ = -1;
    std::vector<QString> made_;
};

// The registry as the run found it. A run that fails after writing it puts those bytes back, unless another
// program has written it since: a run that fails leaves the registry as it was.
class RegistryWrite {
public:
    RegistryWrite() : path_(Registry::writtenFilePath()), before_(textfile::readBytes(path_)) {}
    void registerPath(const QString& dir)
    {
        Registry().WriteString(QLatin1String(Registry::KestrumKey), QStringLiteral("InstallPath"), dir);
        written_ = textfile::readBytes(path_);
        wrote_ = true;
    }
    void undo() const
    {
        if (!wrote_)
            return;
        try {
            if (textfile::readBytes(path_) != written_)
                return;
            if (before_)
                textfile::writeBytes(path_, *before_);
            else
                QFile::remove(path_);
        } catch (const KestrumError&) {
            // What failed first is what the run says.
        }
    }

private:
    QString path_;
    std::optional<QByteArray> before_;
    std::optional<QByteArray> written_;
    bool wrote_ = false;
};

// The launcher is written when the run made the registration, or when it is missing. Its failure is told, not
// thrown: what was registered stays registered.
QString launcherFault(const QString& programDir, const QString& dir, bool always)
{
    if (!always && entryExists(LauncherPath()))
        return {};
    try {
        writeLauncher(programDir, dir);
    } catch (const KestrumError& error) {
        return error.message();
    }
    return {};
}

} // namespace

QList<FieldDef> EmployeeFields()
{
    return {text("Name", 60),       text("Passcode", 10), text("Address", 60), text("City", 40),     text("State", 20),
            text("Zip", 10),        text("Wage", 12),     text("OWage", 12),   text("Title", 40),    text("SSN", 11),
            text("Department", 40), text("Schedule", 70), text("SchOn", 3),    text("Vacation", 10), text("Sick", 10),
            text("InOut", 13),      memo("Data"),         memo("VacSic")};
}

QList<TableLayout> Tables()
{
    return {
        // Punches look employees up by passcode, reports by name, and the clocked-in list reads the in-punches.
        {QStringLiteral("trkddx.db"),
         EmployeeFields(),
         {QStringLiteral("Passcode"), QStringLiteral("Name"), QStringLiteral("InOut,Name")}},
        {QStringLiteral("reportData.DB"),
         reportColumns({"Weekday", "Date", "Time", "Action", "Breaks", "Notes", "Hours"}),
         {}},
        {QStringLiteral("reportDataS.DB"),
         reportColumns({"Name", "SSN", "Vacation/Sick", "Overtime", "Regular", "-", "Total"}),
         {}},
        {QStringLiteral("reportDataAB.DB"),
         reportColumns({"Weekday", "Date", "Action", "Scheduled Time", "Actual Time", "Notes", "Hours"}),
         {}},
        {QStringLiteral("reportDataVS.DB"), reportColumns({"Weekday", "Date", "Type", "Amount"}), {}},
        {QStringLiteral("reportDataOT.DB"), reportColumns({"Name", "SSN", "Overtime"}), {}},
    };
}

QStringList NewOpt32Lines()
{
    QStringList lines(14, QStringLiteral("0"));
    lines[2].clear();
    for (int i = 4; i <= 7; ++i)
        lines[i] = QStringLiteral("1");
    lines[11] = QStringLiteral("3243");
    return lines;
}

QString LauncherPath() { return dataHome() + QStringLiteral("/applications/kestrum-desk.desktop"); }

QString RegisteredInstallation()
{
    const QString dir = registeredPath();
    return !dir.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/opt32.dll")) ? dir : QString();
}

void LinkPrograms(const QString& programDir)
{
    // Another run writes the launcher only while it holds this too.
    const RegistryLock lock;
    const QString dir = RegisteredInstallation();
    if (dir.isEmpty())
        throw KestrumError(QStringLiteral("No Kestrum installation is registered."));
    linkExportTool(programDir, dir);
    writeLauncher(programDir, dir);
}

QString DirectoryArgument(const QByteArray& argument)
{
    const QString name = QFile::decodeName(argument);
    if (QFile::encodeName(name) != argument) {
        const auto current = currentFolder();
        refuseDir(shownBytes(argument.startsWith('/') || !current ? argument : *current + '/' + argument),
                  QLatin1String(kNotUtf8));
    }
    return name;
}

Result Install(const Options& options)
{
    if (options.installDir.isEmpty())
        throw KestrumError(QStringLiteral("Give the directory to install Kestrum in."));
    // DIR is registered by the name it was given, which the clock follows as the kernel does; the files are laid
    // out, staged and checked in the folder that name leads to.
    const QString dir = absoluteName(options.installDir);
    refuseNamesNotHeld(dir);

    // Taken in this order by every run, each held to its end: a run for the same folder, or for the same
    // registry, sees what this one laid out or registered.
    DirTurn turn(dir);
    const QString folder = turn.folder();
    const RegistryLock lock;
    textfile::removeStaleStagedFiles(Registry::writtenFilePath());
    textfile::removeStaleStagedFiles(LauncherPath());
    QString registered;
    std::optional<RegistryWrite> registry;
    try {
        registered = registeredPath();
        registry.emplace();
    } catch (const textfile::ReadError& error) {
        throw KestrumError(error.message() + QStringLiteral("; nothing was changed."));
    }
    const bool finished = finishInterruptedRuns(folder);

    const bool existing = usableDir(folder, dir) && holdsPartOfAnInstallation(folder);
    if (existing) {
        // Registering what the clock cannot start from would only move the failure to the next start.
        if (const auto faults = installcheck::Check(folder); !faults.empty())
            throw KestrumError(QStringLiteral("%1 does not hold a whole, sound Kestrum installation; it was neither "
                                              "registered nor changed:%2")
                                   .arg(dir, faultList(faults)));
        if (samePath(registered, dir)) {
            const bool hadLauncher = entryExists(LauncherPath());
            return {finished ? Outcome::LaidOut : Outcome::AlreadyRegistered, dir,
                    launcherFault(options.programDir, dir, false), !hadLauncher};
        }
    }
    if (!registered.isEmpty() && QFileInfo::exists(registered + QStringLiteral("/opt32.dll")) &&
        !options.replaceRegistration)
        throw KestrumError(
            QStringLiteral("Kestrum is already installed in %1, and that installation stays "
                           "registered; nothing was changed.\nTo register %2 in %3 instead, run: "
                           "KestrumSetup --replace-registration \"%3\"")
                .arg(registered, existing ? QStringLiteral("the installation") : QStringLiteral("a new installation"),
                     dir));
    Registry().CheckWritable();

    if (existing) {
        const bool hadLauncher = entryExists(LauncherPath());
        try {
            registry->registerPath(dir);
            confirmRegistered(dir);
        } catch (...) {
            registry->undo();
            throw;
        }
        return {finished ? Outcome::LaidOut : Outcome::Registered, dir, launcherFault(options.programDir, dir, false),
                !hadLauncher};
    }

    StagedFolder layoutLock;
    const QString ready = layOut(folder, dir, options.programDir, layoutLock);
    std::optional<MoveIn> moved;
    try {
        moved.emplace(ready, folder);
        registry->registerPath(dir);
        confirmRegistered(dir);
    } catch (...) {
        registry->undo();
        if (moved)
            moved->undo();
        QDir(ready).removeRecursively();
        throw;
    }
    turn.keep();
    return {Outcome::LaidOut, dir, launcherFault(options.programDir, dir, true), true};
}

} // namespace kestrum::installer

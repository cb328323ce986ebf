/*
 * Judges each part of an installation folder and gives a short reason for each failure, where an
 * empty string means the part can serve. The single-part checks (folder, write access, table,
 * option-file values) each stand alone. Check runs them in layout order and gathers the non-empty
 * reasons as Fault records. Before Table is asked to open a table, a table that another process
 * holds is recognised by its lock and its header. With Depth::Start the checks stop after the
 * tables, without opening them, and the export link and Archive go unjudged.
 */
#include "platform/installcheck.h"

#include "platform/error.h"
#include "platform/filekind.h"
#include "platform/format.h"
#include "platform/installer.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "platform/visibletext.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum::installcheck {

namespace {

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

const QString kMissing = QStringLiteral("missing");

// A table another program holds exclusively (the clock holds its employee table while it runs) cannot be opened
// here; the clock opened it as its table, and the file's header still shows it is one.
std::optional<QString> heldElsewhere(const QString& path)
{
    // O_NOFOLLOW refuses a link and O_NONBLOCK keeps a FIFO from hanging the open. Any failure to
    // open gives nullopt, so TableFault goes on and its own open reports why.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QString> fault;
    // Only a conflicting exclusive lock counts as held elsewhere. A shared lock that is granted is
    // dropped by the close below.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        char header[16] = {};
        const bool table = ::pread(fd, header, sizeof header, 0) == sizeof header &&
                           std::memcmp(header, "SQLite format 3", sizeof header) == 0;
        // An engaged empty string means the held table is sound as far as this check can tell, so
        // TableFault reports nothing for it.
        fault = table ? QString() : QStringLiteral("the file holds no table");
    }
    ::close(fd);
    return fault;
}

} // namespace

QString WriteFault(const QString& path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // A missing entry, or one that is not a regular file, has no write fault here; other checks
    // report those.
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // The start-up makes the user's own file writable before it opens it; another user's stays as it is.
    if (st.st_uid == ::geteuid() || ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0)
        return {};
    return QStringLiteral("it cannot be written (%1)").arg(errnoText());
}

QString FolderFault(const QString& path)
{
    struct stat st {};
    // An empty path or ENOENT reads as "missing", and other stat errors give their own text. stat
    // follows links, so a link to a folder passes.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return path.isEmpty() || errno == ENOENT ? kMissing : errnoText();
    if (!S_ISDIR(st.st_mode))
        return S_ISREG(st.st_mode) ? QStringLiteral("it is a file, not a folder")
                                   : QStringLiteral("it is not a folder");
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("the folder cannot be read (%1)").arg(errnoText());
    return {};
}

QStringList RequiredFields(const QString& tableFileName)
{
    // The clocked-in list asks for InOut first.
    if (tableFileName == QLatin1String("trkddx.db"))
        return {QStringLiteral("InOut"), QStringLiteral("Name"), QStringLiteral("Passcode"), QStringLiteral("Data")};
    QStringList fields;
    // Any other name yields every field of its layout in Tables(), in declared order. A name not
    // in the layout yields an empty list.
    for (const installer::TableLayout& table : installer::Tables())
        if (table.fileName == tableFileName)
            for (const FieldDef& field : table.fields)
                fields.append(field.name);
    return fields;
}

QString TableFault(const QString& path, const QStringList& requiredFields)
{
    struct stat st {};
    // lstat does not follow a link, so the mode judged is the entry's own, never its target's.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? kMissing : errnoText();
    if (const QString notAFile = NotAFileReason(st.st_mode); !notAFile.isEmpty())
        return notAFile;
    if (st.st_size == 0)
        return QStringLiteral("it is empty");
    if (const auto held = heldElsewhere(path))
        return *held;
    try {
        Table table(path);
        table.Open(Table::OpenMode::SharedReadOnly, requiredFields);
    } catch (const TableError& error) {
        // Strips Table's own lead so the reason reads like the other faults: "Cannot open the
        // table /d/x.db: bad header" gives "bad header".
        const QString opening = QStringLiteral("Cannot open the table %1: ").arg(path);
        return error.message().startsWith(opening) ? error.message().mid(opening.size()) : error.message();
    }
    return {};
}

QString Opt32ValuesFault(const QByteArray& bytes)
{
    if (!textfile::holdsOnlyText(bytes))
        return QStringLiteral("it holds bytes that are not text");
    const QStringList lines = textfile::decodeLines(bytes);
    const auto wholeNumber = [](const QString& text) -> std::optional<int> {
        try {
            return format::StrToInt(text);
        } catch (const ConvertError&) {
            return std::nullopt;
        }
    };
    // Lines not there yet are "0" to the clock.
    const QString port = lines.value(11, QStringLiteral("0"));
    if (const auto number = wholeNumber(port); !number || *number < 0 || *number > 65535)
        return QStringLiteral("line 12, the clock server's port, is %1, not a port number from 0 to 65535")
            .arg(QuotedText(port));
    const QString gettingStarted = lines.value(13, QStringLiteral("0"));
    if (!wholeNumber(gettingStarted))
        return QStringLiteral("line 14, the getting-started setting, is %1, not a whole number")
            .arg(QuotedText(gettingStarted));
    return {};
}

std::vector<Fault> Check(const QString& dir, Depth depth)
{
    std::vector<Fault> faults;
    const auto note = [&](const QString& part, const QString& why) {
        if (!why.isEmpty())
            faults.push_back({part, why});
    };
    // The clock writes option files, table journals and archives into its folders.
    const auto folderFault = [](const QString& path) {
        // Adds write access to FolderFault's read-and-list check, and only once the folder itself
        // is sound.
        QString why = FolderFault(path);
        if (why.isEmpty() && ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
            why = QStringLiteral("the folder is read-only (%1)").arg(errnoText());
        return why;
    };

    const QString opt32 = QStringLiteral("opt32.dll");
    try {
        // When no bytes are read the part is "missing"; a file that is there but unreadable
        // reports the ReadError's reason.
        if (const auto bytes = textfile::readOwnBytes(dir + QLatin1Char('/') + opt32))
            note(opt32, Opt32ValuesFault(*bytes));
        else
            note(opt32, kMissing);
    } catch (const textfile::ReadError& error) {
        note(opt32, error.reason());
    }

    const QString employees = QStringLiteral("Employees");
    if (const QString why = folderFault(dir + QLatin1Char('/') + employees); !why.isEmpty()) {
        // Nothing inside can be judged.
        note(employees, why);
    } else {
        for (const installer::TableLayout& table : installer::Tables()) {
            const QString part = employees + QLatin1Char('/') + table.fileName;
            const QString path = dir + QLatin1Char('/') + part;
            // Under Start the table is not opened. The write check runs only when the table is
            // sound, so each table gets at most one reason.
            const QString why = depth == Depth::Whole ? TableFault(path, RequiredFields(table.fileName)) : QString();
            note(part, why.isEmpty() ? WriteFault(path) : why);
        }
        // The reports start the export tool through it; a link that leads nowhere is pointed at the programs
        // again with --link-programs.
        const QString link = employees + QStringLiteral("/KestrumExport");
        struct stat st {};
        if (depth == Depth::Whole) {
            // lstat lets a link that leads nowhere pass; only a missing entry, or one that is
            // neither a link nor a regular file, is a fault.
            if (::lstat(QFile::encodeName(dir + QLatin1Char('/') + link).constData(), &st) != 0)
                note(link, errno == ENOENT ? kMissing : errnoText());
            else if (!S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode))
                note(link, NotAFileReason(st.st_mode));
        }
    }
    if (depth == Depth::Start)
        return faults;

    const QString archive = QStringLiteral("Archive");
    note(archive, folderFault(dir + QLatin1Char('/') + archive));
    return faults;
}

} // namespace kestrum::installcheck

/*
 * Keeps Kestrum's machine registry in one INI file, read whole when a Registry is built and
 * rewritten whole on every change. Keys are trimmed of outer backslashes before reaching the
 * IniFile. A write is refused before anything changes when the value would not read back unchanged
 * or the file is read-only. The Run value also mirrors into an XDG autostart desktop entry.
 * RegistryLock serialises whole read-modify-write cycles across processes with flock on a file
 * beside the registry.
 */
#include "platform/registry.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {

namespace {

// The file a write replaces: through a symbolic link, its target, so the link stays a link.
QString writtenPath(const QString& path)
{
    QString target = path;
    // Follows at most 40 links; past that the last target reached is returned as it stands.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    return target;
}

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or empty XDG_CONFIG_HOME falls back to ~/.config.
    return xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : xdg;
}

IniFile readRegistry(const QString& path)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = textfile::readBytes(path);
    } catch (const textfile::ReadError& error) {
        // Rethrown with the registry's path so the message names the file; the underlying reason
        // is kept.
        throw textfile::ReadError(QStringLiteral("Cannot read the registry %1: %2"), path, error.reason());
    }
    // Read as text, a binary file would be written back as something else again.
    if (bytes && !textfile::holdsOnlyText(*bytes))
        throw textfile::ReadError(QStringLiteral("Cannot read the registry %1: %2"), path,
                                  QStringLiteral("it is not a text file"));
    // No bytes, as for a missing file, gives an empty registry. The IniFile is given the link's
    // target as its name, so its later writes replace the target and leave the link in place.
    return IniFile::fromBytes(writtenPath(path), bytes.value_or(QByteArray()));
}

// Reads errno as it stands, so it must be called right after the failing call.
QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A value is one line of the file: a line break in it would end the line early and make the rest a line of its own.
bool holdsAControlCharacter(const QString& value)
{
    // Tab counts as a control character, as does DEL.
    return std::any_of(value.begin(), value.end(),
                       [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7F; });
}

void refuseValuesNotHeld(const QString& name, const QString& value)
{
    if (holdsAControlCharacter(value))
        throw FileError(QStringLiteral("Cannot write the registry value %1: it holds a control character.").arg(name));
    if (!Registry::Holds(value))
        throw FileError(
            QStringLiteral("Cannot write the registry value %1: it would not read back as it is written.").arg(name));
}

} // namespace

QString quoteExecArgument(const QString& argument)
{
    QString quoted = argument;
    // Backslash is escaped first; escaped later, it would double the backslashes the other escapes
    // add. For example a$b becomes a\$b.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('`'), QLatin1String("\\`"))
        .replace(QLatin1Char('$'), QLatin1String("\\$"));
    // A percent sign is doubled so the desktop entry does not take it for a field code: 100%
    // becomes 100%%.
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Registry::filePath()
{
    const QString path = qEnvironmentVariable("KESTRUM_REGISTRY");
    // A non-empty KESTRUM_REGISTRY overrides the default location.
    return path.isEmpty() ? configHome() + QStringLiteral("/kestrum/registry.ini") : path;
}

QString Registry::writtenFilePath() { return writtenPath(filePath()); }

QString Registry::autostartEntryPath() { return configHome() + QStringLiteral("/autostart/kestrum.desktop"); }

Registry::Registry() : file_(readRegistry(filePath())) {}

QString Registry::normalKey(const QString& key)
{
    QString k = key;
    // Only leading and trailing backslashes go; for example "\software\KestrumDesk\" becomes
    // "software\KestrumDesk", with the inner backslash kept.
    while (k.startsWith(QLatin1Char('\\')))
        k.remove(0, 1);
    while (k.endsWith(QLatin1Char('\\')))
        k.chop(1);
    return k;
}

bool Registry::KeyExists(const QString& key) const { return file_.SectionExists(normalKey(key)); }

bool Registry::ValueExists(const QString& key, const QString& name) const
{
    return file_.ValueExists(normalKey(key), name);
}

QString Registry::ReadString(const QString& key, const QString& name) const
{
    return file_.ReadString(normalKey(key), name);
}

bool Registry::Holds(const QString& value)
{
    if (holdsAControlCharacter(value))
        return false;
    IniFile probe;
    // Round-trips the value through a throwaway IniFile in memory, so whatever reading drops or
    // changes is caught without touching the disk.
    probe.WriteString(QStringLiteral("key"), QStringLiteral("value"), value);
    return IniFile::fromBytes({}, probe.toBytes()).ReadString(QStringLiteral("key"), QStringLiteral("value")) == value;
}

void Registry::CheckWritable() const
{
    const QByteArray path = QFile::encodeName(file_.FileName());
    struct stat st {};
    // A missing file passes here; whether it can be made is left to the write itself.
    if (::stat(path.constData(), &st) != 0)
        return; // made anew by the write, which says what keeps it from being made
    // Read-only is read-only for root too.
    if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        throw FileError(QStringLiteral("Cannot write the registry %1: it is read-only%2")
                            .arg(filePath(), (st.st_mode & 0222) == 0 ? QString()
                                                                        : QStringLiteral(" (%1)").arg(errnoText())));
}

void Registry::WriteString(const QString& key, const QString& name, const QString& value)
{
    // Both checks come before the in-memory file changes, so a refused write leaves this Registry
    // as it was.
    refuseValuesNotHeld(name, value);
    CheckWritable();
    file_.WriteString(normalKey(key), name, value);
    // The folder may not exist yet on the first write.
    QDir().mkpath(QFileInfo(file_.FileName()).absolutePath());
    textfile::removeStaleStagedFiles(file_.FileName());
    file_.UpdateFile();
    // The autostart entry is written only after the registry file has been rewritten.
    if (isAutostartValue(key, name))
        writeAutostartEntry(value);
}

void Registry::DeleteValue(const QString& key, const QString& name)
{
    file_.DeleteKey(normalKey(key), name);
    // A missing file is not created just to record a deletion.
    if (QFileInfo::exists(file_.FileName())) {
        CheckWritable();
        textfile::removeStaleStagedFiles(file_.FileName());
        file_.UpdateFile();
    }
    // The autostart entry is removed whether or not the registry file exists.
    if (isAutostartValue(key, name))
        QFile::remove(autostartEntryPath());
}

bool Registry::isAutostartValue(const QString& key, const QString& name)
{
    // Key and name are compared without regard to case, the key after trimming its outer
    // backslashes.
    return normalKey(key).compare(QLatin1String(RunKey), Qt::CaseInsensitive) == 0 &&
           name.compare(QLatin1String(RunValue), Qt::CaseInsensitive) == 0;
}

// The Run value is "<program> autorun"; a program path in double quotes may hold blanks.
void Registry::writeAutostartEntry(const QString& command)
{
    QString program = command.trimmed();
    QString arguments;
    if (program.startsWith(QLatin1Char('"'))) {
        const qsizetype close = program.indexOf(QLatin1Char('"'), 1);
        // For "\"/opt/My App/kestrum\" autorun" the program is /opt/My App/kestrum and the
        // arguments are "autorun". With no closing quote, everything after the opening quote is
        // the program and there are no arguments.
        arguments = close > 0 ? program.mid(close + 1).trimmed() : QString();
        program = close > 0 ? program.mid(1, close - 1) : program.mid(1);
    } else if (program.endsWith(QLatin1String(" autorun"))) {
        // Eight characters is the length of " autorun". An unquoted command that does not end this
        // way is taken whole as the program, blanks included.
        program.chop(8);
        arguments = QStringLiteral("autorun");
    }
    QString exec = quoteExecArgument(program);
    // Each argument is quoted on its own, giving for example "/opt/My App/kestrum" "autorun".
    for (const QString& argument : arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        exec += QLatin1Char(' ') + quoteExecArgument(argument);
    const QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Kestrum"),
        QStringLiteral("Exec=") + exec,
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    const QString path = autostartEntryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    textfile::writeBytes(path, bytes);
}

RegistryLock::RegistryLock()
{
    const QString path = Registry::filePath() + QStringLiteral(".lock");
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Reading is enough to lock, so a lock file another user made still serves.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        throw FileError(QStringLiteral("Cannot lock the registry: the lock file %1 cannot be made (%2)")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // flock blocks until the lock is free; a signal interrupting the wait only restarts it.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // The reason is taken before close, which may change errno.
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd_);
            throw FileError(QStringLiteral("Cannot lock the registry with %1: %2").arg(path, why));
        }
    }
}

// Closing the descriptor releases the flock.
RegistryLock::~RegistryLock() { ::close(fd_); }

} // namespace kestrum

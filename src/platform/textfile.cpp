/*
 * Reads, decodes and writes the program's text files. Bytes decode as UTF-8 or, when that fails,
 * as Windows-1252, whole or line by line. Reads take only an ordinary file and treat only a name
 * that leads nowhere as no file. Whole-file writes go through StagedFile, which writes and flushes
 * a hidden file beside the target and renames it into place on Commit, then flushes the directory.
 * rewriteLines keeps the bytes of unchanged lines, and appendLine writes in place, cutting the
 * file back to its old size when the write fails.
 */
#include "platform/textfile.h"

#include "platform/error.h"
#include "platform/faultpoint.h"
#include "platform/filekind.h"
#include "platform/filesystemcalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrum::textfile {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; unassigned bytes map to themselves as C1 controls.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Bytes outside 0x80-0x9F become the code point of the same value, so 0x41 gives U+0041 and 0xE9
// gives U+00E9; the 32 bytes in that range are looked up in the table.
QString decodeWindows1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

constexpr QByteArrayView kBom("\xEF\xBB\xBF");

QByteArrayView withoutBom(QByteArrayView bytes) { return bytes.startsWith(kBom) ? bytes.sliced(kBom.size()) : bytes; }

QString decodeBytes(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A single invalid sequence anywhere sends the whole range to Windows-1252, so one text is
    // never decoded half one way and half the other.
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

// A line as it stands in the file: its bytes and its line end (CR LF, LF, or none for a last line without one).
struct RawLine {
    QByteArrayView content;
    QByteArrayView end;
};

// Split as splitLines splits text: at LF, with a CR before it part of the line end.
std::vector<RawLine> rawLines(QByteArrayView bytes)
{
    std::vector<RawLine> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            lines.push_back({bytes.sliced(start), {}});
            break;
        }
        // Only a CR right before the LF joins the line end: "a\rb\n" gives the content "a\rb" with
        // the end "\n", and a last "c" without LF gets an empty end.
        const qsizetype contentEnd = lf > start && bytes[lf - 1] == '\r' ? lf - 1 : lf;
        lines.push_back({bytes.sliced(start, contentEnd - start), bytes.sliced(contentEnd, lf + 1 - contentEnd)});
        start = lf + 1;
    }
    return lines;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

void syncDirectory(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

namespace {

void fail(const QString& path, const QString& why)
{
    throw FileError(QStringLiteral("Cannot write the file %1: %2").arg(path, why));
}

} // namespace

QString decode(const QByteArray& bytes) { return decodeBytes(withoutBom(bytes)); }

QStringList decodeLines(const QByteArray& bytes)
{
    QStringList lines;
    for (const RawLine& line : rawLines(withoutBom(bytes)))
        lines.append(decodeBytes(line.content));
    return lines;
}

char windows1252HighByte(char16_t u)
{
    // A unit found at index i gives the byte 0x80 + i; any unit not in the table gives '?'.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u)
            return static_cast<char>(0x80 + i);
    return '?';
}

QByteArray encodeWindows1252(const QString& text)
{
    // One byte per UTF-16 unit, so a character outside the BMP, stored as a surrogate pair,
    // becomes two question marks.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar ch : text)
        *out++ = windows1252Byte(ch.unicode());
    return bytes;
}

bool fitsWindows1252(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar ch) {
        const char16_t u = ch.unicode();
        // The same three cases windows1252Byte writes without falling back to '?'.
        return u < 0x80 || (u >= 0xA0 && u <= 0xFF) ||
               std::find(std::begin(kCp1252High), std::end(kCp1252High), u) != std::end(kCp1252High);
    });
}

bool holdsOnlyText(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 and Windows-1252 letters count as text; only DEL and
        // the C0 controls other than tab, CR and LF fail.
        return (b >= 0x20 && b != 0x7F) || b == '\t' || b == '\r' || b == '\n';
    });
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            lines.append(text.mid(start));
            break;
        }
        qsizetype lineEnd = end;
        // A CR counts only before an LF: "a\r\n\nb\r" gives "a", "" and "b\r".
        if (lineEnd > start && text.at(lineEnd - 1) == QLatin1Char('\r'))
            --lineEnd;
        lines.append(text.mid(start, lineEnd - start));
        start = end + 1;
    }
    return lines;
}

QByteArray joinLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes.append(line.toUtf8());
        bytes.append("\r\n", 2);
    }
    return bytes;
}

bool exists(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

ReadError::ReadError(const QString& path, const QString& reason)
    : ReadError(QStringLiteral("Cannot open the file %1: %2"), path, reason)
{}

ReadError::ReadError(const QString& message, const QString& path, const QString& reason)
    : FileError(QString(message).arg(path, reason)), path_(path), reason_(reason)
{}

namespace {

enum class Links { Follow, Refuse };

std::optional<QByteArray> readBytes(const QString& path, Links links)
{
    // With Refuse, O_NOFOLLOW makes opening a symbolic link fail with ELOOP, reported as a link;
    // with Follow, a dangling link gives ENOENT and reads as no file.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        // Only a name that leads nowhere is a missing file; any other failure keeps a file from us.
        if (errno == ENOENT)
            return std::nullopt;
        throw ReadError(path, errno == ELOOP && links == Links::Refuse ? NotAFileReason(S_IFLNK) : errnoText());
    }
    QByteArray bytes;
    struct stat st {};
    QString why;
    if (::fstat(fd, &st) != 0) {
        why = errnoText();
    } else if (why = NotAFileReason(st.st_mode); why.isEmpty()) {
        char buffer[65536];
        for (;;) {
            // Reads until read returns 0 at the end; a read cut short by a signal is retried, any
            // other error ends the loop and is thrown once the descriptor is closed.
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                why = errnoText();
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
    }
    ::close(fd);
    if (!why.isEmpty())
        throw ReadError(path, why);
    return bytes;
}

} // namespace

std::optional<QByteArray> readOwnBytes(const QString& path) { return readBytes(path, Links::Refuse); }

std::optional<QByteArray> readBytes(const QString& path) { return readBytes(path, Links::Follow); }

std::vector<ByteLine> byteLines(const QByteArray& bytes)
{
    std::vector<ByteLine> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        // Unlike rawLines, a lone CR ends a line too: "a\rb\r\nc\n" gives "a" with "\r", "b" with
        // "\r\n" and "c" with "\n"; a CR as the last byte is an end of its own.
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < bytes.size())
            next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2 : 1;
        lines.push_back({bytes.mid(start, end - start), bytes.mid(end, next - end)});
        start = next;
    }
    return lines;
}

QString decodeLine(QByteArrayView bytes) { return decodeBytes(withoutBom(bytes)); }

void removeStaleStagedFiles(const QString& path)
{
    const QFileInfo info(path);
    // ".name." plus six more characters is the shape of the names StagedFile's mkstemp template
    // makes for the same path.
    const QString prefix = QLatin1Char('.') + info.fileName() + QLatin1Char('.');
    QDir dir(info.absolutePath());
    for (const QString& name : dir.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden |
                                                                                      QDir::System)) {
        const QString full = dir.absoluteFilePath(name);
        struct stat st {};
        // mkstemp's own names only, and never anything but an ordinary file.
        if (name.size() == prefix.size() + 6 && ::lstat(QFile::encodeName(full).constData(), &st) == 0 &&
            S_ISREG(st.st_mode))
            ::unlink(QFile::encodeName(full).constData());
    }
}

std::optional<QStringList> readOwnLines(const QString& path)
{
    if (auto bytes = readOwnBytes(path))
        return decodeLines(*bytes);
    return std::nullopt;
}

std::optional<QString> readText(const QString& path)
{
    if (auto bytes = readBytes(path, Links::Follow))
        return decode(*bytes);
    return std::nullopt;
}

std::optional<QStringList> readLines(const QString& path)
{
    if (auto bytes = readBytes(path, Links::Follow))
        return decodeLines(*bytes);
    return std::nullopt;
}

StagedFile::StagedFile(const QString& path, const QByteArray& bytes, Access access) : path_(path)
{
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    // Replacing a regular file keeps its permission bits; a new file gets 0666 less the umask, as
    // a plain create would. The umask can only be read by setting it, so it is set to 0 and put
    // back at once.
    mode_t mode = 0666;
    struct stat existing {};
    // A symbolic link put in the file's place lends it no mode.
    if (::lstat(QFile::encodeName(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (access == Access::OwnerOnly)
        mode = S_IRUSR | S_IWUSR;

    QByteArray tempName = QFile::encodeName(dir + QLatin1String("/.") + info.fileName() + QLatin1String(".XXXXXX"));
    // In the target's own directory, so the later rename stays on one file system.
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0)
        fail(path, errnoText());
    faultpoint::Step();
    // Every failure once the temporary file exists closes and removes it before throwing, so a
    // failed constructor leaves nothing on disk.
    auto discard = [&](const QString& why) {
        ::close(fd);
        ::unlink(tempName.constData());
        fail(path, why);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            discard(errnoText());
        }
        written += n;
    }
    // Mode and data reach the disk before any rename can make the name point at the bytes.
    if (filesystemcalls::SetNewFileMode(fd, mode) != 0 || ::fsync(fd) != 0)
        discard(errnoText());
    if (::close(fd) != 0) {
        ::unlink(tempName.constData());
        fail(path, errnoText());
    }
    // Set only after every step succeeded, so the destructor removes only a complete staged file
    // that was never committed.
    tempName_ = tempName;
    faultpoint::Step();
}

// The name is taken with exchange, leaving the source empty so that only the new object removes or
// commits the file.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), tempName_(std::exchange(other.tempName_, QByteArray()))
{}

QString StagedFile::StagedPath() const { return QFile::decodeName(tempName_); }

StagedFile::~StagedFile()
{
    if (!tempName_.isEmpty())
        ::unlink(tempName_.constData());
}

void StagedFile::Commit(Existing existing)
{
    const QByteArray target = QFile::encodeName(path_);
    int rc = 0;
    if (existing == Existing::Replace) {
        rc = ::rename(tempName_.constData(), target.constData());
    } else {
        rc = filesystemcalls::RenameNoReplace(tempName_.constData(), target.constData());
    }
    if (rc != 0)
        fail(path_, errno == EEXIST ? QStringLiteral("a file of that name already exists") : errnoText());
    // Cleared only once the rename succeeded: a failed commit throws with the name still set, and
    // the destructor then removes the staged file.
    tempName_.clear();
    // The rename itself must survive a power cut too.
    syncDirectory(QFileInfo(path_).absolutePath());
}

void writeBytes(const QString& path, const QByteArray& bytes, Access access)
{
    StagedFile(path, bytes, access).Commit();
}

void writeLines(const QString& path, const QStringList& lines, Access access)
{
    writeBytes(path, joinLines(lines), access);
}

void rewriteLines(const QString& path, const QStringList& lines, Access access)
{
    // A missing file reads as no bytes and every line is written new; a file that cannot be read
    // throws from readOwnBytes before anything is written.
    const QByteArray old = readOwnBytes(path).value_or(QByteArray());
    const QByteArrayView body = withoutBom(old);
    const std::vector<RawLine> oldLines = rawLines(body);
    std::vector<QString> oldTexts;
    for (const RawLine& line : oldLines)
        oldTexts.push_back(decodeBytes(line.content));

    // old.size() - body.size() is 3 when withoutBom dropped a BOM and 0 otherwise, so the BOM is
    // carried over as it stood.
    QByteArray bytes = QByteArrayView(old).first(old.size() - body.size()).toByteArray(); // the BOM, if any
    size_t next = 0; // old lines before this one are used or dropped
    for (qsizetype i = 0; i < lines.size(); ++i) {
        size_t same = next;
        while (same < oldLines.size() && oldTexts[same] != lines[i])
            ++same;
        if (same == oldLines.size()) {
            bytes += lines[i].toUtf8() + "\r\n";
            continue;
        }
        const RawLine& kept = oldLines[same];
        bytes += kept.content;
        // A last line without a line end keeps having none, unless lines now follow it.
        bytes += !kept.end.isEmpty() ? kept.end : (i + 1 < lines.size() ? QByteArrayView("\r\n") : QByteArrayView());
        next = same + 1;
    }
    writeBytes(path, bytes, access);
}

void appendLine(const QString& path, const QString& line, Access access)
{
    const QByteArray name = QFile::encodeName(path);
    const mode_t mode = access == Access::OwnerOnly ? (S_IRUSR | S_IWUSR) : 0666;
    struct stat before {};
    // Looked at before the open, since O_CREAT makes the file exist either way afterwards; it
    // decides whether the directory must be flushed.
    const bool existed = ::lstat(name.constData(), &before) == 0;
    // A link is never followed, a dangling one included (it would create its target).
    const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        fail(path, errno == ELOOP || errno == EISDIR ? NotAFileReason(path) : errnoText());
    struct stat st {};
    // Starts as LF so an empty or new file gets no line end first; otherwise the last byte
    // decides. "x" becomes "x\r\nline\r\n"; "x\r" also gets a CR LF first, since only an LF
    // counts.
    char last = '\n';
    QString why;
    if (::fstat(fd, &st) != 0)
        why = errnoText();
    else if (why = NotAFileReason(st.st_mode); why.isEmpty() && st.st_size > 0 &&
                                                 ::pread(fd, &last, 1, st.st_size - 1) != 1)
        why = errnoText();
    if (!why.isEmpty()) {
        ::close(fd);
        fail(path, why);
    }
    QByteArray bytes = last == '\n' ? QByteArray() : QByteArray("\r\n");
    bytes += line.toUtf8() + "\r\n";
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    if (written < bytes.size() || ::fsync(fd) != 0) {
        // No half line stays behind.
        const QString why = errnoText();
        if (::ftruncate(fd, st.st_size) == 0)
            ::fsync(fd);
        ::close(fd);
        fail(path, why);
    }
    ::close(fd);
    // A new file's name must survive a power cut too.
    if (!existed)
        syncDirectory(QFileInfo(path).absolutePath());
}

} // namespace kestrum::textfile

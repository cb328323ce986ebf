#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kestrum::textfile {

// Files holding passcodes, wages or social security numbers are readable by their owner only.
enum class Access { Normal, OwnerOnly };

// UTF-8 when the bytes are valid UTF-8 (a leading BOM is dropped), otherwise Windows-1252,
// so files written by older installations still load.
QString decode(const QByteArray& bytes);
// The lines of a file's bytes (see splitLines), each decoded on its own as decode does: a file of older lines
// in Windows-1252 and newer ones in UTF-8 reads right throughout.
QStringList decodeLines(const QByteArray& bytes);
QByteArray encodeWindows1252(const QString& text);
// The byte encodeWindows1252 writes for a UTF-16 unit outside Latin-1's printable ranges.
char windows1252HighByte(char16_t u);
// The byte encodeWindows1252 writes for one UTF-16 unit.
inline char windows1252Byte(char16_t u)
{
    return u < 0x80 || (u >= 0xA0 && u <= 0xFF) ? static_cast<char>(u) : windows1252HighByte(u);
}
// True when encodeWindows1252 keeps every character of the text (writes no "?" in place of one).
bool fitsWindows1252(QStringView text);

// No control characters but tab, CR and LF: text, not binary data.
bool holdsOnlyText(QByteArrayView bytes);

// Lines separated by CR LF or LF; a final line break does not add an empty line.
QStringList splitLines(const QString& text);
// Every line followed by CR LF; no lines give no bytes.
QByteArray joinLines(const QStringList& lines);

// A line as it stands in a file: its bytes and its line end (CR LF, LF, CR, or none for a last line without one).
struct ByteLine {
    QByteArray content;
    QByteArray end;
};
// Split at CR LF, LF or a CR alone, as files from any system end their lines; each keeps the end it had. A leading
// BOM stays in the first line.
std::vector<ByteLine> byteLines(const QByteArray& bytes);
// One line's bytes as decode decodes them.
QString decodeLine(QByteArrayView bytes);

// True when the file can be opened for reading. Never waits: a named pipe with no writer counts too.
bool exists(const QString& path);
// Makes the creation, renaming or removal of the directory's entries survive a power cut.
void syncDirectory(const QString& dir);

// A file that is there but cannot be read: no permission, a folder, pipe or device in its place, an I/O error.
// Taken for a missing or empty file, it would be written over by the next save.
class ReadError : public FileError {
public:
    ReadError(const QString& path, const QString& reason);
    // The same failure told in the caller's words: `message` takes the path as %1 and the reason as %2.
    ReadError(const QString& message, const QString& path, const QString& reason);
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

// The file's lines (see decodeLines) or text (see decode); nothing only when there is no file at the path. Only
// an ordinary file is read, through a symbolic link too; anything else throws ReadError with the reason.
std::optional<QStringList> readLines(const QString& path);
std::optional<QString> readText(const QString& path);
std::optional<QByteArray> readBytes(const QString& path);
// The lines of a file of the installation (see decodeLines), read only from an ordinary file and never through a
// symbolic link: a link could lead out of the installation, a named pipe would hold the program forever.
// Nothing when there is no such file; throws ReadError naming the file, and what it is, when it cannot be read.
std::optional<QStringList> readOwnLines(const QString& path);
std::optional<QByteArray> readOwnBytes(const QString& path);

// Removes what a writer killed before its rename left beside the file (".name.XXXXXX", see StagedFile): call it
// only while no other program can be writing the same file.
void removeStaleStagedFiles(const QString& path);

// Replaces the file whole: a temporary file in the same directory, flushed to disk and renamed over the old
// one, so a crash or a full disk never leaves half a file. Throws FileError.
void writeBytes(const QString& path, const QByteArray& bytes, Access access = Access::Normal);
void writeLines(const QString& path, const QStringList& lines, Access access = Access::Normal);
// Replaces the lines of a file the program keeps (an option file) as writeLines does, except that a line whose
// text the file already holds keeps its bytes and its line end: only changed and new lines are written anew,
// as UTF-8 with CR LF. The old lines are read as readOwnLines reads them.
void rewriteLines(const QString& path, const QStringList& lines, Access access = Access::Normal);
// Adds one line, with CR LF, at the end of the file (creating it when missing) and flushes it to disk before
// returning; the bytes already there are not touched. A last line without a line end gets one first. Only an
// ordinary file is appended to, never through a symbolic link. Throws FileError, leaving the file as it was.
void appendLine(const QString& path, const QString& line, Access access = Access::Normal);

// The same write in two steps, for a file that must change together with other things: the bytes go to a
// temporary file beside the target at once, flushed to disk; Commit renames it into place. Dropped without a
// commit, it leaves nothing behind. Throws FileError.
class StagedFile {
public:
    enum class Existing { Replace, Keep };

    StagedFile(const QString& path, const QByteArray& bytes, Access access = Access::Normal);
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    // With Keep, a file already at the path stays and the commit fails instead.
    void Commit(Existing existing = Existing::Replace);
    // Where the bytes wait until the commit: a hidden name beside the path (".name.XXXXXX").
    QString StagedPath() const;

private:
    QString path_;
    QByteArray tempName_;
};

} // namespace kestrum::textfile

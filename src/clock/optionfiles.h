#pragma once

#include "platform/keyvalue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace kestrum {

struct MainFormState;

// A whole number as format::StrToInt reads it, or nothing when the text holds none.
std::optional<int> TryWholeNumber(const QString& text);

// Files restored from a read-only medium must still be writable; failures, a missing file included, are ignored.
// Only an ordinary file is changed, never the target of a symbolic link.
void ClearFileAttributes(const QString& path);
// A directory counts as present when it can be listed (the check KestrumSetup makes too), a file when it can be
// opened for reading.
bool DirectoryPresent(const QString& path);
bool FilePresent(const QString& path);
// The file's lines, or nothing when there is no such file. A file that is there but cannot be read throws
// FileError: taking it for missing would replace it and lose what it holds. A symbolic link, a named pipe or a
// device is refused with what it is (see textfile::readOwnLines).
std::optional<QStringList> ReadLinesIfPresent(const QString& path);
// The file's lines; throws FileError when it cannot be read, missing included.
QStringList ReadLinesOrFail(const QString& path);
// Creates an empty file when there is none; throws FileError when it cannot be read or written. Returns the
// file's lines, none for a file it created.
QStringList CreateEmptyIfMissing(const QString& path);

// The installation directory and the paths of its files, as main-form members.
void SetInstallPaths(MainFormState& state, const QString& appDir);

// opt64.dll: twelve key=value settings.
class Opt64File {
public:
    struct Key {
        QString name;
        QString defaultValue; // for fdte and trkday, the start date
    };
    // The twelve keys in the order missing ones are appended, with their defaults for a start on startDate.
    static QList<Key> Keys(const QString& startDate);

    // Creates the file with its first eight keys when there is none, appends each missing key and writes the
    // file back. Returns the completed lines. Throws FileError.
    static QStringList Complete(const QString& path, const QString& startDate);
    // Loads the file, sets each key (a missing one is appended) and writes all lines back; a line that did not
    // change keeps its bytes. Throws FileError.
    static void WriteKeys(const QString& path, const QList<std::pair<QString, QString>>& values);
    // Writes the lines back; a line that did not change keeps its bytes. Throws FileError.
    static void Write(const QString& path, const QStringList& lines);

    // Sets the members the file decides, from completed lines. Switches no lock on. Throws ConvertError for a
    // hrrnd (other than "0") or dysleft that is not a whole number.
    static void Read(const QStringList& lines, MainFormState& state);
};

// opt32.dll: lines addressed by number.
class Opt32File {
public:
    static constexpr int LineCount = 14;
    static constexpr int PasswordLine = 2;
    static constexpr int SerialPortLine = 8;
    static constexpr int ServerPortLine = 11;

    // Pads to 14 lines with "0", except a missing password line, which stays empty: a padded "0" must never
    // become a password nobody can type.
    static QStringList Padded(QStringList lines);
    // The first run is due when the password line is missing or empty in the lines as read.
    static bool FirstRunDue(const QStringList& linesAsRead);
    // Sets the protect flags, CommPortName, ServerPort and ShowGettingStarted from padded lines. Throws
    // ConvertError when line 13 is not a whole number.
    static void Read(const QStringList& padded, MainFormState& state);

    // What every writer does: load, pad, set one line, write all lines back; a line that did not change keeps
    // its bytes. Throws FileError.
    static void WriteLine(const QString& path, int index, const QString& value);
    static void WriteLines(const QString& path, const QList<std::pair<int, QString>>& values);
    static void Write(const QString& path, const QStringList& lines);
};

// The company name from the lines of compinf.dll: the value of "name", empty when missing.
QString CompanyNameOf(const QStringList& companyLines);

// The TCP port the clock server listens on: ServerPort as a whole number from 1 to 65535, else nothing.
std::optional<quint16> ListenPortOf(const QString& serverPort);

} // namespace kestrum

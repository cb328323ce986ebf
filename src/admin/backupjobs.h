#pragma once

#include "admin/backupfile.h"
#include "platform/error.h"

#include <QString>
#include <functional>
#include <optional>

namespace kestrum {

struct MainFormState;

// The jobs of the backup window without the window: the manual backup, the automatic archive and the restore.
// Each works on the installation named by the main form's paths and on its open employee table, and leaves
// the table's current record anywhere.
namespace backup {

// Called as the work goes on: `done` of `total` steps. The total may grow once the job knows its size.
using Progress = std::function<void(int done, int total)>;

// The option files and every employee with every line of the time card and of the vacation/sick list. Changes
// nothing. Throws FileError, TableError.
backupfile::Contents Collect(MainFormState& main, const Progress& progress = {});

// The manual backup: Collect's contents written to the path, replacing a file there. The file is staged beside
// the path and read back as the restore reads it; only when it gives back exactly what was collected is it
// renamed into place; otherwise the path keeps what it held. Throws FileError (naming the option file and line,
// or the employee and field, that the format or a restore cannot hold, or what the read-back found), TableError.
void WriteBackup(MainFormState& main, const QString& path, const Progress& progress = {});

// An archived line whose month is "00": "001 Invalid Time Entry for " + name (a time-card line after the
// first), "002 ..." (the first vacation/sick line) or "004 ..." (a later one).
class InvalidEntry : public KestrumError {
public:
    using KestrumError::KestrumError;
};

// The automatic archive of the period that begins on fromDate (MMDDYYYY): every time-card and vacation/sick
// line from the start of each list up to the first one dated after the period's last day. First everything is
// read and checked, then the archive file Archive/<from>_<last day>.bck is written whole (the directory made
// if missing; an existing file is never replaced, unless it already holds exactly this archive, as a run
// stopped before the records changed leaves it) and read back as WriteBackup reads its file, and only then are
// the lines taken out of every record in one transaction. When no record holds a line of the period and a whole
// archive file of it is there (a run stopped after its commit), the archive is done already and nothing is
// written. Any throw leaves every record as it was. Returns the archive file's path.
// Throws InvalidEntry, ConvertError (a date that is not one, fromDate too), FileError, TableError.
QString Archive(MainFormState& main, const QString& fromDate, const Progress& progress = {});

// Why the option files a restore would write from the contents keep the clock from starting or the administrator
// from getting in: what its start-up refuses in opt32.dll and opt64.dll as the restore writes them, no
// administrator password in line 3 of opt32.dll, or one that no password matches. `why` names the line and its
// value, counted in the section's lines, with control characters shown as escapes ("line 12, the clock server's
// port, is ..."); nothing when the clock can start with them and the administrator get in.
struct StartFault {
    int section = 0; // in backupfile::Sections()
    // "would keep Kestrum from starting: ...", "holds no administrator password: ..." or "holds an administrator
    // password that no password matches: ..."
    QString why;
};
std::optional<StartFault> FindStartFault(const backupfile::Contents& contents);

// A backup whose option files the clock could not start with: "its OPT32 section would keep ...".
class Unrestorable : public KestrumError {
public:
    using KestrumError::KestrumError;
};

// The contents' administrator password (line 3 of the OPT32 section) does not match the password the restore was
// given, so nobody has shown it is theirs: the password was changed after the backup, or the line is damaged in a
// way that keeps its form.
class PasswordNotShown : public KestrumError {
public:
    using KestrumError::KestrumError;
};

// The records were restored, but an option file could not be put in place after them.
class RestoreIncomplete : public FileError {
public:
    using FileError::FileError;
};

// Replaces the four option files and every employee record with a parsed backup. Contents with a StartFault are
// refused first, with Unrestorable, then contents whose administrator password `password` does not match, with
// PasswordNotShown: a restore writes only a password line that the one restoring has just shown they know. Either
// way nothing changes. The option files are staged first and renamed into place after the records are committed in
// one transaction, so a failure before that commit changes nothing. A journal written before the commit lets
// FinishInterrupted complete or undo a run that stopped in between. Empty lines are dropped from every option file
// except opt32.dll, whose lines are addressed by number. Throws Unrestorable, PasswordNotShown, FileError,
// TableError, and RestoreIncomplete after the commit.
void Restore(MainFormState& main, const backupfile::Contents& contents, const QString& password,
             const Progress& progress = {});

// For the start-up, before anything reads the option files or opens the employee table: a restore that stopped
// after its records were committed gets the rest of its option files, one that stopped before gets none, and
// the hidden staged files that a stopped write of an option file or an archive leaves are removed. Throws
// FileError, TableError; the stopped restore then stays as it is for a later start.
void FinishInterrupted(MainFormState& main);

} // namespace backup
} // namespace kestrum

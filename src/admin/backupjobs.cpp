#include "admin/backupjobs.h"

#include "admin/restorejournal.h"
#include "clock/archivecountdown.h"
#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "platform/adminpassword.h"
#include "platform/installcheck.h"
#include "platform/keyvalue.h"
#include "platform/systemclock.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "platform/visibletext.h"
#include "records/employeefile.h"
#include "timecard/timecard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace kestrum::backup {

namespace {

// The sections of opt32.dll and opt64.dll in backupfile::Sections().
constexpr int Opt32Section = 0;
constexpr int Opt64Section = 1;

const QString DataField = QStringLiteral("Data");
const QString VacSicField = QStringLiteral("VacSic");

void report(const Progress& progress, int done, int total)
{
    if (progress)
        progress(done, total);
}

std::array<QString, backupfile::SectionCount> optionPaths(const MainFormState& main)
{
    return {main.Opt32Path, main.Opt64Path, main.CompanyInfoPath, main.DepartmentsPath};
}

struct StoredEmployee {
    qint64 id = -1;
    QStringList fields;
    QString data;
    QString vacSic;
};

std::vector<StoredEmployee> readEmployees(Table& table)
{
    Table::ReadSnapshot snapshot(table);
    std::vector<StoredEmployee> employees;
    for (table.First(); !table.Eof(); table.Next()) {
        StoredEmployee employee;
        employee.id = table.RecordId();
        for (const QString& name : employeefile::FieldNames())
            employee.fields.append(table.FieldByName(name));
        employee.data = table.FieldByName(DataField);
        employee.vacSic = table.FieldByName(VacSicField);
        employees.push_back(std::move(employee));
    }
    return employees;
}

// The option files' lines and the records, read before anything is written.
struct Snapshot {
    std::array<QStringList, backupfile::SectionCount> optionFiles;
    std::vector<StoredEmployee> employees;
};

Snapshot readInstallation(MainFormState& main)
{
    Snapshot snapshot;
    const auto paths = optionPaths(main);
    for (int s = 0; s < backupfile::SectionCount; ++s)
        snapshot.optionFiles[s] = ReadLinesOrFail(paths[s]);
    snapshot.employees = readEmployees(main.employees);
    return snapshot;
}

enum class List { Card, VacSic };

// A line's date from its fixed places: month, day and year at characters 6-7, 8-9 and 10-13.
QDate lineDate(const QStringList& lines, int index, List list, const QString& name)
{
    const QString& line = lines[index];
    const QDate date = timecard::CivilDate(QStringView(line).mid(5, 8));
    if (!date.isValid()) {
        throw ConvertError(
            QStringLiteral("'%1/%2/%3' is not a valid date (line %4 of the %5 of %6)")
                .arg(EscapedText(line.mid(5, 2)), EscapedText(line.mid(7, 2)), EscapedText(line.mid(9, 4)))
                .arg(index + 1)
                .arg(list == List::Card ? QStringLiteral("time card") : QStringLiteral("vacation/sick list"), name));
    }
    return date;
}

void checkMonth(const QString& line, const char* code, const QString& name)
{
    if (QStringView(line).mid(5, 2) == u"00")
        throw InvalidEntry(QLatin1String(code) + QStringLiteral(" Invalid Time Entry for ") + name);
}

// How many lines from the top of the list are dated on or before the cut-off: the walk stops at the first
// line dated after it, at an empty line or at the end. The line after the last one taken is checked too.
int linesUpTo(const QStringList& lines, const QDate& cutOff, List list, const QString& name)
{
    if (lines.isEmpty() || lines[0].isEmpty())
        return 0;
    if (list == List::VacSic)
        checkMonth(lines[0], "002", name);
    QDate date = lineDate(lines, 0, list, name);
    int taken = 0;
    while (date <= cutOff && taken < lines.size() && !lines[taken].isEmpty()) {
        ++taken;
        if (taken < lines.size() && !lines[taken].isEmpty()) {
            checkMonth(lines[taken], list == List::Card ? "001" : "004", name);
            date = lineDate(lines, taken, list, name);
        }
    }
    return taken;
}

// The memo text without its first lines; what follows keeps its bytes.
QString withoutFirstLines(const QString& text, int count)
{
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'), at);
        if (lineBreak < 0)
            return {};
        at = lineBreak + 1;
    }
    return text.mid(at);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file as written, read back as the restore reads it, must give back what was meant to be in it.
void checkReadsBack(const QString& written, const backupfile::Contents& meant, const QList<FieldDef>& fields)
{
    QFile file(written);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("The backup file could not be read back: %1").arg(file.errorString()));
    const QString why = backupfile::ReadBackMismatch(bytes, meant, fields);
    if (!why.isEmpty())
        throw FileError(QStringLiteral("The backup file did not read back as written: %1").arg(why));
}

// An option file as the restore writes it: opt32.dll, read by line number, keeps its empty lines; the others
// lose theirs. `sectionLine` tells each written line's line in the section, counted from 1.
struct WrittenOptionFile {
    QByteArray bytes;
    std::vector<int> sectionLine;
};

WrittenOptionFile writtenOptionFile(const QStringList& sectionLines, int section)
{
    WrittenOptionFile written;
    QStringList kept;
    for (int i = 0; i < sectionLines.size(); ++i) {
        if (section == Opt32Section || !sectionLines[i].isEmpty()) {
            kept.append(sectionLines[i]);
            written.sectionLine.push_back(i + 1);
        }
    }
    written.bytes = textfile::joinLines(kept);
    return written;
}

// The section's marker name: "OPT32" of "<*OPT32*".
QString sectionName(int section) { return backupfile::Sections()[section].start.mid(2).chopped(1); }

// What the start-up's own readings of opt64.dll (the options into the main form, then the archive countdown's
// last start) find wrong in the file, completed as the start-up completes it; nothing when they read it.
std::optional<QString> startupReadingFault(QStringList lines)
{
    for (const Opt64File::Key& key : Opt64File::Keys(timecard::PunchDate(SystemClock::Now().date()))) {
        if (keyvalue::IndexOfName(lines, key.name) < 0)
            lines.append(key.name + QLatin1Char('=') + key.defaultValue);
    }
    try {
        MainFormState scratch;
        Opt64File::Read(lines, scratch);
        DateFromMmddyyyy(keyvalue::Value(lines, QStringLiteral("trkday")));
    } catch (const ConvertError& error) {
        return error.message();
    }
    return std::nullopt;
}

// The values the start-up converts, each tried on its own so that the refusal names its line; then the file
// whole.
std::optional<QString> opt64Fault(const WrittenOptionFile& opt64)
{
    const QStringList lines = textfile::decodeLines(opt64.bytes);
    const struct {
        const char* key;
        const char* what;
    } readings[] = {
        {"hrrnd", "a whole number"},
        {"dysleft", "a whole number"},
        {"trkday", "a date of the form MMDDYYYY"},
    };
    for (const auto& reading : readings) {
        const QString key = QLatin1String(reading.key);
        // A missing key gets its default at the start.
        const int at = keyvalue::IndexOfName(lines, key);
        if (at < 0 || !startupReadingFault({lines[at]}))
            continue;
        const int line = at < int(opt64.sectionLine.size()) ? opt64.sectionLine[at] : at + 1;
        return QStringLiteral("line %1, %2, is %3, not %4")
            .arg(line)
            .arg(key, QuotedText(keyvalue::Value(lines, key)), QLatin1String(reading.what));
    }
    return startupReadingFault(lines);
}

// A backup the restore would refuse is not written.
void checkRestorable(const backupfile::Contents& contents)
{
    if (const auto fault = FindStartFault(contents)) {
        throw FileError(QStringLiteral("%1 cannot go into a backup: restored, it %2")
                            .arg(backupfile::Sections()[fault->section].fileName, fault->why));
    }
}

QString archiveDirOf(const MainFormState& main) { return main.AppDir + QStringLiteral("/Archive"); }

// Every field of every record, in table order: two tables with the same digest hold the same records.
QByteArray recordsDigest(const Table& table)
{
    QStringList names;
    for (const FieldDef& field : table.Fields())
        names.append(field.name);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::vector<QString>& row : table.ReadColumns(names)) {
        for (const QString& value : row) {
            const QByteArray bytes = value.toUtf8();
            hash.addData(QByteArray::number(bytes.size()) + ':');
            hash.addData(bytes);
        }
        hash.addData(QByteArrayView("\n"));
    }
    return hash.result().toHex();
}

// A restore stopped before its journal was removed: the staged option files go into place when the records
// were committed, and are dropped otherwise.
void finishRestore(MainFormState& main)
{
    const QString journalPath = restorejournal::PathIn(main.AppDir);
    const std::optional<restorejournal::Journal> journal = restorejournal::Read(journalPath);
    if (!journal)
        return;
    QStringList targets;
    for (const QString& path : optionPaths(main))
        targets.append(QFileInfo(path).fileName());
    for (const auto& file : journal->files) {
        if (!targets.contains(file.second))
            throw FileError(QStringLiteral("The unfinished restore's journal %1 names %2, which a restore does not "
                                           "write")
                                .arg(journalPath, file.second));
    }
    bool committed = false;
    {
        Table table(main.EmployeesDir + QStringLiteral("/trkddx.db"));
        table.Open(Table::OpenMode::Shared);
        committed = recordsDigest(table) == journal->recordsDigest;
    }
    for (const auto& [staged, target] : journal->files) {
        const QByteArray stagedPath = QFile::encodeName(main.AppDir + QLatin1Char('/') + staged);
        const QString targetPath = main.AppDir + QLatin1Char('/') + target;
        // A file put in place before the stop is no longer there; a failed rename leaves the rest for later.
        if (!committed) {
            ::unlink(stagedPath.constData());
            continue;
        }
        if (::rename(stagedPath.constData(), QFile::encodeName(targetPath).constData()) != 0 && errno != ENOENT) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            throw FileError(QStringLiteral("Cannot write the file %1: %2").arg(targetPath, why));
        }
    }
    textfile::syncDirectory(main.AppDir);
    restorejournal::Remove(journalPath);
}

// Removes the hidden files that a write stopped midway leaves beside its target.
void removeStaged(const QString& dir, const QString& targetPattern)
{
    const QRegularExpression staged(QStringLiteral("^\\.(%1)\\.[A-Za-z0-9]{6}$").arg(targetPattern));
    const QDir folder(dir);
    bool removed = false;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (staged.match(name).hasMatch())
            removed = QFile::remove(folder.filePath(name)) || removed;
    }
    if (removed)
        textfile::syncDirectory(dir);
}

} // namespace

std::optional<StartFault> FindStartFault(const backupfile::Contents& contents)
{
    const QString wouldNotStart = QStringLiteral("would keep Kestrum from starting: ");
    // The check the start-up makes of opt32.dll, on the bytes the restore would write.
    const WrittenOptionFile opt32 = writtenOptionFile(contents.optionFiles[Opt32Section], Opt32Section);
    if (const QString why = installcheck::Opt32ValuesFault(opt32.bytes); !why.isEmpty())
        return StartFault{Opt32Section, wouldNotStart + why};
    // Without it the start asks for a new password: whatever was stored is lost.
    const QStringList opt32Lines = textfile::decodeLines(opt32.bytes);
    const int passwordLine = Opt32File::PasswordLine + 1;
    if (Opt32File::FirstRunDue(opt32Lines)) {
        return StartFault{Opt32Section, QStringLiteral("holds no administrator password: ") +
                                            (opt32Lines.size() < passwordLine
                                                 ? QStringLiteral("it has no line %1").arg(passwordLine)
                                                 : QStringLiteral("line %1 is empty").arg(passwordLine))};
    }
    // The gate reads the line from the file at every check: one no password matches locks the administrator out.
    const QString password = opt32Lines[Opt32File::PasswordLine];
    if (const QString why = adminpassword::StoredFormFault(password); !why.isEmpty()) {
        return StartFault{Opt32Section,
                          QStringLiteral("holds an administrator password that no password matches: line %1, %2, %3")
                              .arg(passwordLine)
                              .arg(QuotedText(password), why)};
    }
    if (const auto why = opt64Fault(writtenOptionFile(contents.optionFiles[Opt64Section], Opt64Section)))
        return StartFault{Opt64Section, wouldNotStart + *why};
    return std::nullopt;
}

backupfile::Contents Collect(MainFormState& main, const Progress& progress)
{
    Snapshot snapshot = readInstallation(main);
    backupfile::Contents contents;
    contents.optionFiles = std::move(snapshot.optionFiles);
    const int total = static_cast<int>(snapshot.employees.size());
    for (const StoredEmployee& stored : snapshot.employees) {
        contents.employees.push_back(
            {stored.fields, textfile::splitLines(stored.data), textfile::splitLines(stored.vacSic)});
        report(progress, static_cast<int>(contents.employees.size()), total);
    }
    return contents;
}

void WriteBackup(MainFormState& main, const QString& path, const Progress& progress)
{
    const backupfile::Contents contents = Collect(main, progress);
    const QByteArray bytes = backupfile::Bytes(contents, main.employees.Fields());
    checkRestorable(contents);
    textfile::StagedFile staged = backupfile::Stage(path, bytes);
    checkReadsBack(staged.StagedPath(), contents, main.employees.Fields());
    staged.Commit();
}

QString Archive(MainFormState& main, const QString& fromDate, const Progress& progress)
{
    // The date names the file: nothing but a real MMDDYYYY date may go into the path.
    if (!timecard::CivilDate(fromDate).isValid()) {
        throw ConvertError(
            QStringLiteral("The archive period's first day %1 (fdte in opt64.dll) is not a date of the form MMDDYYYY")
                .arg(QuotedText(fromDate)));
    }
    const QString lastDay = ArchiveEndDate(fromDate);
    const QDate cutOff = timecard::CivilDate(lastDay);
    const QString dir = archiveDirOf(main);
    const QString path = dir + QLatin1Char('/') + fromDate + QLatin1Char('_') + lastDay + QStringLiteral(".bck");

    Snapshot snapshot = readInstallation(main);
    backupfile::Contents contents;
    contents.optionFiles = std::move(snapshot.optionFiles);
    struct Cut {
        const StoredEmployee* stored;
        QString name;
        QString data;
        QString vacSic;
    };
    std::vector<Cut> cuts;
    int done = 0;
    int total = 2 * static_cast<int>(snapshot.employees.size());
    QStringList names;
    for (const StoredEmployee& stored : snapshot.employees)
        names.append(stored.fields[0]);
    names = backupfile::RecordNames(names);
    for (qsizetype e = 0; e < names.size(); ++e) {
        const StoredEmployee& stored = snapshot.employees[size_t(e)];
        const QString& name = names[e];
        const QStringList card = textfile::splitLines(stored.data);
        const QStringList vacSic = textfile::splitLines(stored.vacSic);
        const int cardLines = linesUpTo(card, cutOff, List::Card, name);
        const int vacSicLines = linesUpTo(vacSic, cutOff, List::VacSic, name);
        contents.employees.push_back({stored.fields, card.mid(0, cardLines), vacSic.mid(0, vacSicLines)});
        if (cardLines > 0 || vacSicLines > 0)
            cuts.push_back({&stored, name, withoutFirstLines(stored.data, cardLines),
                            withoutFirstLines(stored.vacSic, vacSicLines)});
        report(progress, ++done, total);
    }
    // Then: the file staged, the file in place, each record, the commit.
    total = done + 2 + static_cast<int>(cuts.size()) + 1;

    const QByteArray bytes = backupfile::Bytes(contents, main.employees.Fields());
    checkRestorable(contents);
    if (!QDir().mkpath(dir))
        throw FileError(QStringLiteral("Cannot make the directory %1").arg(dir));
    // A run stopped after its commit (while its completion box was open) left nothing in the records to take
    // and its whole archive in place.
    if (cuts.empty() && backupfile::Parse(bytesOf(path), main.employees.Fields()).contents) {
        report(progress, total, total);
        return path;
    }
    const bool written = bytesOf(path) != bytes;
    if (written) {
        textfile::StagedFile staged = backupfile::Stage(path, bytes);
        checkReadsBack(staged.StagedPath(), contents, main.employees.Fields());
        report(progress, ++done, total);
        staged.Commit(textfile::StagedFile::Existing::Keep);
        report(progress, ++done, total);
    } else {
        checkReadsBack(path, contents, main.employees.Fields());
        done += 2;
        report(progress, done, total);
    }

    Table& table = main.employees;
    try {
        Table::Transaction transaction(table);
        for (const Cut& cut : cuts) {
            // Nothing else runs while the archive does; this only guards the lines against a change unseen.
            if (!table.GotoRecord(cut.stored->id) || table.FieldByName(DataField) != cut.stored->data ||
                table.FieldByName(VacSicField) != cut.stored->vacSic)
                throw TableError(QStringLiteral("The record of %1 changed while it was archived").arg(cut.name));
            table.Edit();
            table.SetFieldByName(DataField, cut.data);
            table.SetFieldByName(VacSicField, cut.vacSic);
            table.Post();
            report(progress, ++done, total);
        }
        transaction.Commit();
    } catch (...) {
        // The lines are still in the records; an archive file holding them too would block the next run.
        if (written)
            QFile::remove(path);
        throw;
    }
    report(progress, ++done, total);
    return path;
}

void Restore(MainFormState& main, const backupfile::Contents& contents, const QString& password,
             const Progress& progress)
{
    const int employees = static_cast<int>(contents.employees.size());
    // Each option file staged, each record, the journal, the commit, each option file in place.
    const int total = backupfile::SectionCount + employees + 2 + backupfile::SectionCount;
    int done = 0;
    if (const auto fault = FindStartFault(contents))
        throw Unrestorable(QStringLiteral("its %1 section %2").arg(sectionName(fault->section), fault->why));
    // A damaged key, salt or count keeps a hash's form, so only a password that matches it shows the line is sound.
    const WrittenOptionFile opt32 = writtenOptionFile(contents.optionFiles[Opt32Section], Opt32Section);
    if (!adminpassword::Matches(password, textfile::decodeLines(opt32.bytes).value(Opt32File::PasswordLine)))
        throw PasswordNotShown(QStringLiteral("the password typed is not its administrator password"));
    const auto paths = optionPaths(main);
    std::vector<textfile::StagedFile> staged;
    restorejournal::Journal journal;
    for (int s = 0; s < backupfile::SectionCount; ++s) {
        // opt32.dll holds the administrator password.
        staged.emplace_back(paths[s], writtenOptionFile(contents.optionFiles[s], s).bytes,
                            s == Opt32Section ? textfile::Access::OwnerOnly : textfile::Access::Normal);
        journal.files.emplace_back(QFileInfo(staged.back().StagedPath()).fileName(), QFileInfo(paths[s]).fileName());
        report(progress, ++done, total);
    }

    Table& table = main.employees;
    const QString journalPath = restorejournal::PathIn(main.AppDir);
    {
        Table::Transaction transaction(table);
        table.EmptyTable();
        for (const backupfile::Employee& employee : contents.employees) {
            table.Append();
            for (int i = 0; i < backupfile::FieldCount; ++i)
                table.SetFieldByName(employeefile::FieldNames()[i], employee.fields[i]);
            table.SetFieldByName(DataField, employeefile::CardText(employee.card));
            table.SetFieldByName(VacSicField, employeefile::CardText(employee.vacSic));
            table.Post();
            report(progress, ++done, total);
        }
        // A stop from here on is finished or undone at the next start, by whether the commit took place.
        journal.recordsDigest = recordsDigest(table);
        restorejournal::Write(journalPath, journal);
        report(progress, ++done, total);
        try {
            transaction.Commit();
        } catch (...) {
            restorejournal::Remove(journalPath);
            throw;
        }
        report(progress, ++done, total);
    }

    try {
        for (textfile::StagedFile& file : staged) {
            file.Commit();
            report(progress, ++done, total);
        }
    } catch (const FileError& error) {
        restorejournal::Remove(journalPath);
        throw RestoreIncomplete(
            QStringLiteral("The employee records were restored, but not every option file: %1").arg(error.message()));
    }
    restorejournal::Remove(journalPath);
}

void FinishInterrupted(MainFormState& main)
{
    finishRestore(main);
    QStringList optionFiles;
    for (const QString& path : optionPaths(main))
        optionFiles.append(QRegularExpression::escape(QFileInfo(path).fileName()));
    optionFiles.append(QRegularExpression::escape(QFileInfo(restorejournal::PathIn(main.AppDir)).fileName()));
    removeStaged(main.AppDir, optionFiles.join(QLatin1Char('|')));
    removeStaged(archiveDirOf(main), QStringLiteral("\\d{8}_\\d{8}\\.bck"));
}

} // namespace kestrum::backup

#include "../clock/recordinghost.h"
#include "alteredpasswords.h"
#include "backupfixture.h"
#include "clock/startupsequence.h"
#include "deskfixture.h"
#include "faultvfs.h"
#include "records/employeetable.h"
#include "unmatchablepasswords.h"

#include <sqlite3.h>

#include <functional>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

class BackupJobs : public ::testing::Test, protected BackupInstallation {
protected:
    QString backupPath() const { return install.root() + QStringLiteral("/Kestrum_03072005.bck"); }
    // The backup and any file staged for it.
    QStringList backupsLeft() const
    {
        return QDir(install.root()).entryList({QStringLiteral("*Kestrum_*")}, QDir::Files | QDir::Hidden);
    }
    backupfile::Contents parse(const QByteArray& bytes) const
    {
        const auto parsed = backupfile::Parse(bytes, main.employees.Fields());
        EXPECT_TRUE(parsed.contents) << parsed.error;
        return parsed.contents.value_or(backupfile::Contents{});
    }
    // Starts the clock on the installation as a restart does: no message and no first run; then `check` on what
    // it started with.
    void restartStartsCleanly(const std::function<void(MainFormState&)>& check = {})
    {
        main.employees.Close();
        {
            ManualClock clock{QDateTime(QDate(2005, 3, 7), QTime(17, 4, 9))};
            ScriptedPrompter prompter;
            MainFormState state;
            RecordingHost host{state};
            EXPECT_EQ(StartupSequence(state, host).Run(), StartupSequence::Result::Running);
            EXPECT_EQ(prompter.messages(), QStringList());
            EXPECT_FALSE(host.calls.contains(QStringLiteral("first run"))) << "the password is kept";
            if (check)
                check(state);
        }
        main.employees.Open(Table::OpenMode::Exclusive);
    }
    // The restore of `spoilt`, given `password`, is refused with `message`, and the records, the files and the table
    // stay as they were.
    template <class Refusal = backup::Unrestorable>
    void restoreIsRefused(const backupfile::Contents& spoilt, const QString& message,
                          const QString& password = adminPassword)
    {
        const Rows before = rows();
        const QStringList files = filesBesideTheTables();
        const QByteArray table = fileBytes(main.employees.FileName());
        try {
            backup::Restore(main, spoilt, password);
            ADD_FAILURE() << "restored";
        } catch (const Refusal& error) {
            EXPECT_EQ(error.message(), message);
        }
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(filesBesideTheTables(), files);
        EXPECT_EQ(fileBytes(main.employees.FileName()), table);
    }
    // The restart above, after which the password gate lets exactly this password in.
    void restartLetsIn(const QString& password)
    {
        restartStartsCleanly([&](MainFormState& state) {
            EXPECT_FALSE(CheckAdminPassword(state, password + QLatin1Char('X')));
            EXPECT_TRUE(CheckAdminPassword(state, password));
        });
    }
};

TEST_F(BackupJobs, ABackupTakesEveryLineAndChangesNothing)
{
    addStaff();
    const Rows before = rows();
    const QByteArray table = fileBytes(main.employees.FileName());
    const backupfile::Contents contents = backup::Collect(main);

    ASSERT_EQ(contents.employees.size(), 3u);
    EXPECT_EQ(contents.employees[0].card,
              (QStringList{"i080003302004", "o170003302004", "i220003312004", "o060004012004", "i080004022004"}));
    EXPECT_EQ(contents.employees[0].vacSic, (QStringList{"v080003312004", "s040004012004"}));
    // Out of order or dated in the future, every line is in it.
    EXPECT_EQ(contents.employees[1].card,
              (QStringList{"i080004052004", "o170004052004", "i080003012004", "o170003012004"}));
    EXPECT_EQ(contents.employees[2].card, QStringList());
    EXPECT_EQ(contents.employees[0].fields.mid(0, 2), (QStringList{"Ann  Lee", "1234"}));
    EXPECT_EQ(contents.optionFiles[0].value(2), passwordHash);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(fileBytes(main.employees.FileName()), table);
}

TEST_F(BackupJobs, RestoringABackupGivesBackTheFilesAndRecords)
{
    addStaff();
    const Rows backedUp = rows();
    const auto files = optionBytes();
    const QByteArray bytes = backupfile::Bytes(backup::Collect(main), main.employees.Fields());

    // Everything changes after the backup.
    writeOptionFiles({"0\r\n0\r\nnew\r\n", "alcked=1\r\n", "name=Other\r\n", "Sales\r\n"});
    main.employees.First();
    main.employees.Delete();
    add(QStringLiteral("Di  Ross"), QStringLiteral("3456"), QStringLiteral("i090003072005\r\n"));

    std::vector<int> steps;
    backup::Restore(main, parse(bytes), adminPassword,
                    [&](int done, int total) { steps.push_back(done * 100 + total); });
    EXPECT_EQ(optionBytes(), files);
    EXPECT_EQ(rows(), backedUp);
    // Four option files staged, three records, the journal, the commit, four option files in place.
    std::vector<int> expectedSteps;
    for (int done = 1; done <= 13; ++done)
        expectedSteps.push_back(done * 100 + 13);
    EXPECT_EQ(steps, expectedSteps);
    EXPECT_TRUE(ownerOnly(main.Opt32Path));
    EXPECT_EQ(QDir(install.dir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".dll.")), QStringList())
        << "no staged file left";
    EXPECT_FALSE(QFile::exists(install.path(QStringLiteral("restore.journal"))));
}

// What is in place at the path after a backup reads back, and restores into another installation unchanged.
TEST_F(BackupJobs, ABackupRestoresIntoAFreshInstallation)
{
    addStaff();
    backup::WriteBackup(main, backupPath());
    EXPECT_TRUE(ownerOnly(backupPath()));

    BackupInstallation fresh;
    fresh.add(QStringLiteral("Di  Ross"), QStringLiteral("3456"), QStringLiteral("i090003072005\r\n"));
    backup::Restore(fresh.main, parse(fileBytes(backupPath())), adminPassword);
    EXPECT_EQ(fresh.rows(), rows());
    EXPECT_EQ(fresh.optionBytes(), optionBytes());
}

// Read back, such a line would end its section early or break the next; the backup names it and writes nothing.
TEST_F(BackupJobs, AnOptionLineReadingAsAMarkerIsRefusedByFileAndLine)
{
    addStaff();
    const struct {
        int file;
        QByteArray bytes;
        const char* where;
        const char* why;
    } cases[] = {
        {3, "Kitchen\r\n*OPT64*>\r\nFront\r\n", "Line 2 of dept.dll", "reads as the section marker \"*OPT64*>\""},
        {3, "<*departments*\r\n", "Line 1 of dept.dll", "reads as the section marker \"<*DEPARTMENTS*\""},
        {3, "Front\r\n*Departments*>\r\n", "Line 2 of dept.dll", "reads as the section marker \"*DEPARTMENTS*>\""},
        {1, "alcked=0\r\n\r\n*CompanyInfo*>\r\n", "Line 3 of opt64.dll",
         "reads as the section marker \"*COMPANYINFO*>\""},
        {2, "name=Acme\r\n<*opt32*\r\n", "Line 2 of compinf.dll", "reads as the section marker \"<*OPT32*\""},
        {0, opt32 + "*oPt32*>\r\n", "Line 15 of opt32.dll", "reads as the section marker \"*OPT32*>\""},
        {3,
         "Front\r\nBack\x1B"
         "office\r\n",
         "Line 2 of dept.dll", "holds a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::array<QByteArray, 4> files{opt32, opt64, compinf, dept};
        files[static_cast<std::size_t>(c.file)] = c.bytes;
        writeOptionFiles(files);
        try {
            backup::WriteBackup(main, backupPath());
            ADD_FAILURE() << "backed up";
        } catch (const FileError& error) {
            EXPECT_EQ(
                error.message(),
                QStringLiteral("%1 cannot go into a backup: it %2").arg(QLatin1String(c.where), QLatin1String(c.why)));
        }
        EXPECT_EQ(backupsLeft(), QStringList()) << "nothing written";
    }
}

// What the table's file may hold but the backup file could not give back (a name longer than its field, written
// by another program): the backup and the archive name the employee and the field, and keep nothing.
TEST_F(BackupJobs, ARecordTheFileCannotHoldIsRefusedByEmployeeAndField)
{
    addStaff();
    putBytes(backupPath(), "an older backup\r\n");
    const QString longName(61, QLatin1Char('N'));
    const struct {
        const char* name;
        const char* column;
        QString value;
        QString message;
        bool archived; // the archive takes the record too
    } cases[] = {
        {"a name longer than its field", "Name", longName,
         QStringLiteral("The Name of %1 cannot go into a backup: it is 61 characters long; the Name field holds 60")
             .arg(longName),
         true},
        {"a line break in the address", "Address", QStringLiteral("1 Elm St\nApt 2"),
         QStringLiteral("The Address of Bo  Chan cannot go into a backup: it holds a line break"), true},
        {"a card line that reads as the card's end", "Data", QStringLiteral("i080004052004\r\nDONEDATA\r\n"),
         QStringLiteral("Line 2 of the time card of Bo  Chan cannot go into a backup: it reads as \"DONEDATA\""),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows before = rows();
        putRaw(QStringLiteral("5678"), c.column, c.value);
        try {
            backup::WriteBackup(main, backupPath());
            ADD_FAILURE() << "backed up";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(fileBytes(backupPath()), QByteArray("an older backup\r\n"));
        EXPECT_EQ(backupsLeft(), QStringList{"Kestrum_03072005.bck"});
        if (c.archived) {
            const Rows spoilt = rows();
            try {
                backup::Archive(main, QStringLiteral("01012004"));
                ADD_FAILURE() << "archived";
            } catch (const FileError& error) {
                EXPECT_EQ(error.message(), c.message);
            }
            EXPECT_EQ(rows(), spoilt);
            EXPECT_EQ(archiveFiles(), QStringList());
        }
        putRaw(QStringLiteral("5678"), c.column,
               before.at(1).at(static_cast<std::size_t>(main.employees.FieldIndex(QLatin1String(c.column)))));
    }
}

// The clock's start-up refuses opt32.dll and opt64.dll with such values, and asks for a new password without one:
// the restore refuses them first, naming the section, the line and the value, and changes nothing.
TEST_F(BackupJobs, ARestoreTheClockCouldNotStartWithIsRefused)
{
    addStaff();
    const backupfile::Contents good = backup::Collect(main);
    // Since the backup, one employee has gone: a restore that went through would bring him back.
    main.employees.First();
    main.employees.Delete();

    const auto line = [](int index, const char* text) {
        return [index, text](QStringList& lines) { lines[index] = QLatin1String(text); };
    };
    const struct {
        const char* name;
        int section;
        std::function<void(QStringList&)> spoil;
        const char* message;
    } cases[] = {
        {"a port that is no number", 0, line(11, "abc"),
         "its OPT32 section would keep Kestrum from starting: line 12, the clock server's port, is \"abc\", not a port "
         "number from 0 to 65535"},
        {"a port out of range", 0, line(11, "70000"),
         "its OPT32 section would keep Kestrum from starting: line 12, the clock server's port, is \"70000\", not a "
         "port number from 0 to 65535"},
        {"a port ending in a lone CR", 0, line(11, "59479\r"),
         "its OPT32 section would keep Kestrum from starting: line 12, the clock server's port, is \"59479\\r\", not a "
         "port number from 0 to 65535"},
        {"a getting-started line that is no number", 0, line(13, "yes"),
         "its OPT32 section would keep Kestrum from starting: line 14, the getting-started setting, is \"yes\", not a "
         "whole number"},
        {"an empty section", 0, [](QStringList& lines) { lines.clear(); },
         "its OPT32 section holds no administrator password: it has no line 3"},
        {"an empty password line", 0, line(2, ""),
         "its OPT32 section holds no administrator password: line 3 is empty"},
        {"an empty port line, which the restore keeps", 0, line(11, ""),
         "its OPT32 section would keep Kestrum from starting: line 12, the clock server's port, is \"\", not a port "
         "number from 0 to 65535"},
        {"a countdown that is no number", 1, line(10, "dysleft=soon"),
         "its OPT64 section would keep Kestrum from starting: line 11, dysleft, is \"soon\", not a whole number"},
        {"a countdown ending in a tab", 1, line(10, "dysleft=-2\t"),
         "its OPT64 section would keep Kestrum from starting: line 11, dysleft, is \"-2\\t\", not a whole number"},
        {"a last start that is no date", 1, line(9, "TrkDay=02302004"),
         "its OPT64 section would keep Kestrum from starting: line 10, trkday, is \"02302004\", not a date of the "
         "form MMDDYYYY"},
        // The restore drops the empty line; the message counts the section's lines.
        {"a rounding step that is no number", 1,
         [](QStringList& lines) {
             lines.insert(1, QString());
             lines[5] = QStringLiteral("hrrnd=quarter");
         },
         "its OPT64 section would keep Kestrum from starting: line 6, hrrnd, is \"quarter\", not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backupfile::Contents spoilt = good;
        c.spoil(spoilt.optionFiles[static_cast<std::size_t>(c.section)]);
        restoreIsRefused(spoilt, QLatin1String(c.message));
    }
    restartStartsCleanly();

    backup::Restore(main, good, adminPassword);
    EXPECT_EQ(rows().size(), 3u);
    restartStartsCleanly();
}

// The gate reads line 3 of opt32.dll at every check; a line no password matches would lock the administrator out
// for good. The restore refuses it, naming the section and line, and changes nothing; the backup and the archive
// do not write it.
TEST_F(BackupJobs, APasswordLineNoPasswordMatchesIsRefusedByEveryJob)
{
    addStaff();
    const backupfile::Contents good = backup::Collect(main);
    // Since the backup, one employee has gone: a restore that went through would bring him back.
    main.employees.First();
    main.employees.Delete();

    std::vector<UnmatchablePassword> cases = UnmatchablePasswords();
    cases.insert(
        cases.end(),
        {
            {"an older line with a CR after it", adminpassword::LegacyScramble(QStringLiteral("Secret1")) + u'\r',
             QStringLiteral(R"(line 3, "%1\r", )").arg(adminpassword::LegacyScramble(QStringLiteral("Secret1"))) +
                 NotAHash() + R"("\r")"},
            {"a hash whose key is cut short", passwordHash.chopped(4),
             QStringLiteral(R"(line 3, "%1", begins as a stored hash, but its key "%2" is not Base64 of 32 bytes)")
                 .arg(passwordHash.chopped(4), passwordHash.chopped(4).section(u'$', 4))},
        });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString why = QStringLiteral("holds an administrator password that no password matches: ") + c.why;
        backupfile::Contents spoilt = good;
        spoilt.optionFiles[0][2] = c.line;
        restoreIsRefused(spoilt, QStringLiteral("its OPT32 section ") + why);
        const Rows before = rows();

        // The installation itself holds such a line: a backup or an archive of it would be refused at its restore.
        writeOptionFiles({textfile::joinLines(spoilt.optionFiles[0]), opt64, compinf, dept});
        const QStringList spoiltFiles = filesBesideTheTables();
        const QString refused = QStringLiteral("opt32.dll cannot go into a backup: restored, it ") + why;
        try {
            backup::WriteBackup(main, backupPath());
            ADD_FAILURE() << "backed up";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message(), refused);
        }
        EXPECT_EQ(backupsLeft(), QStringList());
        try {
            backup::Archive(main, QStringLiteral("01012004"));
            ADD_FAILURE() << "archived";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message(), refused);
        }
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(filesBesideTheTables(), spoiltFiles) << "no archive";
        writeOptionFiles({opt32, opt64, compinf, dept});
    }

    backup::Restore(main, good, adminPassword);
    EXPECT_EQ(rows().size(), 3u);
    restartLetsIn(QStringLiteral("Secret1"));
}

// A password line of the right form that the password given does not match: one damaged where its form does not
// show it, or another password's. The restore refuses it and changes nothing; given the backup's own password, it
// restores, and after a restart that password lets the administrator in.
TEST_F(BackupJobs, ARestoreWritesOnlyAPasswordLineThePasswordGivenMatches)
{
    addStaff();
    const backupfile::Contents good = backup::Collect(main);
    // Since the backup, one employee has gone: a restore that went through would bring him back.
    main.employees.First();
    main.employees.Delete();

    const QString other = QStringLiteral("Other1");
    struct Case {
        const char* name;
        QString line;
        std::optional<QString> owner; // whose password the line is, when anybody knows it
    };
    std::vector<Case> cases;
    for (const AlteredPassword& altered : AlteredPasswords(passwordHash, adminPassword))
        cases.push_back({altered.name, altered.line, std::nullopt});
    cases.push_back(
        {"a hash of a password set after the backup", adminpassword::Hash(adminpassword::Fold(other), 1000), other});
    cases.push_back(
        {"an older scrambled line of a password set after the backup", adminpassword::LegacyScramble(other), other});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backupfile::Contents spoilt = good;
        spoilt.optionFiles[0][2] = c.line;
        for (const QString& given : {adminPassword, QString()}) {
            restoreIsRefused<backup::PasswordNotShown>(
                spoilt, QStringLiteral("the password typed is not its administrator password"), given);
        }
        if (!c.owner)
            continue;
        backup::Restore(main, spoilt, *c.owner);
        EXPECT_EQ(rows().size(), 3u);
        EXPECT_EQ(ReadLinesOrFail(main.Opt32Path).value(2), c.line);
        restartLetsIn(*c.owner);
        main.employees.First();
        main.employees.Delete();
    }
}

// Every form a password line can have today goes through each job, and after the restart the password it holds
// lets the administrator in.
TEST_F(BackupJobs, EveryPasswordLineInUseIsBackedUpAndRestored)
{
    addStaff();
    const struct {
        const char* name;
        QString line;
    } cases[] = {
        {"a hash", passwordHash},
        {"an older scrambled line", adminpassword::LegacyScramble(QStringLiteral("Secret1"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = textfile::splitLines(QString::fromLatin1(opt32));
        lines[2] = c.line;
        const QByteArray withLine = textfile::joinLines(lines);
        writeOptionFiles({withLine, opt64, compinf, dept});
        backup::WriteBackup(main, backupPath());
        const QString archive = backup::Archive(main, QStringLiteral("01012004"));
        EXPECT_EQ(parse(fileBytes(archive)).optionFiles[0], lines);
        ASSERT_TRUE(QFile::remove(archive));
        // The password changes after the backup; the restore brings the backed-up one back.
        writeOptionFiles({opt32, opt64, compinf, dept});
        backup::Restore(main, parse(fileBytes(backupPath())), adminPassword);
        EXPECT_EQ(fileBytes(main.Opt32Path), withLine);
        restartLetsIn(QStringLiteral("Secret1"));
    }
}

// A record is named so that the administrator finds it: by its name alone when that is the only one, and by its
// place in the list of Edit Employee when it has no name, a name another record has too, or an invisible character.
TEST(BackupRefusals, NameTheRecordByItsPlaceInTheListWhenTheNameDoesNotTellIt)
{
    const struct {
        const char* name;
        QStringList more;   // added after the staff, passcodes 1111, 2222, ...
        const char* spoilt; // the passcode whose address holds a line break
        int listPlace;      // in the Edit Employee list; 0 when the name alone is used
        const char* named;
    } cases[] = {
        {"a unique name", {}, "5678", 0, "Bo  Chan"},
        {"an empty name", {QString()}, "1111", 1, "the employee with no name (number 1 in the Edit Employee list)"},
        {"a blank name",
         {QStringLiteral("Ed  Fox"), QStringLiteral("  ")},
         "2222",
         1,
         "the employee with no name (number 1 in the Edit Employee list)"},
        {"the later of a shared name",
         {QStringLiteral("Ann  Lee")},
         "1111",
         1,
         "Ann  Lee (number 1 in the Edit Employee list)"},
        {"the earlier of a shared name",
         {QStringLiteral("Ann  Lee")},
         "1234",
         2,
         "Ann  Lee (number 2 in the Edit Employee list)"},
        {"a name in another case is another name", {QStringLiteral("ann  lee")}, "1111", 0, "ann  lee"},
        {"a tab in the name",
         {QStringLiteral("Zed\tYoung")},
         "1111",
         4,
         R"("Zed\tYoung" (number 4 in the Edit Employee list))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackupInstallation in;
        in.addStaff();
        for (qsizetype i = 0; i < c.more.size(); ++i)
            in.add(c.more[i], QString(4, QChar(char16_t(u'1' + i))), QString());
        in.putRaw(QLatin1String(c.spoilt), "Address", QStringLiteral("1 Elm St\nApt 2"));
        if (c.listPlace > 0) {
            // The place is the one the administrator sees.
            const std::vector<NamedRecord> listed = SortedNames(in.main.employees);
            ASSERT_GE(listed.size(), size_t(c.listPlace));
            ASSERT_TRUE(in.main.employees.GotoRecord(listed[size_t(c.listPlace - 1)].id));
            EXPECT_EQ(in.main.employees.FieldByName(QStringLiteral("Passcode")), QLatin1String(c.spoilt));
        }
        const QString message = QStringLiteral("The Address of %1 cannot go into a backup: it holds a line break")
                                    .arg(QString::fromUtf8(c.named));
        const QString path = in.install.root() + QStringLiteral("/Kestrum_03072005.bck");
        try {
            backup::WriteBackup(in.main, path);
            ADD_FAILURE() << "backed up";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message(), message);
        }
        EXPECT_FALSE(QFile::exists(path));
        try {
            backup::Archive(in.main, QStringLiteral("01012004"));
            ADD_FAILURE() << "archived";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message(), message);
        }
        EXPECT_EQ(in.archiveFiles(), QStringList());
    }
}

TEST_F(BackupJobs, RestoreDropsEmptyLinesExceptInTheNumberedOptionFile)
{
    const QByteArray numbered = "0\r\n\r\n" + passwordHash.toLatin1() + "\r\n\r\n";
    writeOptionFiles({numbered, "alcked=0\r\n\r\nhdpscd=0\r\n", "\r\nname=Acme\r\n", "Kitchen\r\n\r\nFront\r\n"});
    const QByteArray bytes = backupfile::Bytes(backup::Collect(main), main.employees.Fields());
    backup::Restore(main, parse(bytes), adminPassword);
    EXPECT_EQ(optionBytes(), (std::array<QByteArray, 4>{numbered, "alcked=0\r\nhdpscd=0\r\n", "name=Acme\r\n",
                                                        "Kitchen\r\nFront\r\n"}));
}

TEST_F(BackupJobs, TheArchiveMovesExactlyTheLinesUpToThePeriodsLastDay)
{
    addStaff();
    const Rows before = rows();
    const QString path = backup::Archive(main, QStringLiteral("01012004"));

    EXPECT_EQ(path, archiveDir() + QStringLiteral("/01012004_03312004.bck"));
    EXPECT_TRUE(ownerOnly(path));
    const backupfile::Contents archived = parse(fileBytes(path));
    ASSERT_EQ(archived.employees.size(), 3u);
    // The night shift of the last day is split: its in-punch goes, its out-punch stays.
    EXPECT_EQ(archived.employees[0].card, (QStringList{"i080003302004", "o170003302004", "i220003312004"}));
    EXPECT_EQ(archived.employees[0].vacSic, QStringList{"v080003312004"});
    EXPECT_EQ(archived.employees[1].card, QStringList()) << "its first line is after the period";
    EXPECT_EQ(archived.employees[2].card, QStringList());
    EXPECT_EQ(archived.optionFiles[1], textfile::splitLines(QString::fromLatin1(opt64)));

    Rows expected = before;
    const int data = main.employees.FieldIndex(QStringLiteral("Data"));
    const int vacSic = main.employees.FieldIndex(QStringLiteral("VacSic"));
    expected[0][data] = QStringLiteral("o060004012004\r\ni080004022004\r\n");
    expected[0][vacSic] = QStringLiteral("s040004012004\r\n");
    EXPECT_EQ(rows(), expected);
}

TEST_F(BackupJobs, AnArchiveAlreadyTakenFromTheRecordsIsDone)
{
    addStaff();
    const QString path = backup::Archive(main, QStringLiteral("01012004"));
    const QByteArray archive = fileBytes(path);
    const Rows after = rows();
    // Stopped after its commit, the archive comes again: the records hold nothing of the period any more.
    writeOptionFiles({opt32, opt64 + "extra=1\r\n", compinf, dept});
    EXPECT_EQ(backup::Archive(main, QStringLiteral("01012004")), path);
    EXPECT_EQ(fileBytes(path), archive);
    EXPECT_EQ(rows(), after);
}

TEST_F(BackupJobs, TheStartUpRemovesOnlyWhatStoppedWritesLeave)
{
    const QStringList leftovers{".opt32.dll.Zx81Qa",       ".opt64.dll.a1B2c3",
                                ".compinf.dll.000000",     ".dept.dll.QQQQQQ",
                                ".restore.journal.Ab12Cd", "Archive/.01012004_03312004.bck.Ab12Cd"};
    const QStringList others{".opt64.dll.bak",
                             ".profile",
                             "opt64.dll.Zx81Qa",
                             ".rpMem.dll.Zx81Qa",
                             "Archive/.notes.bck.Ab12Cd",
                             "Archive/01012004_03312004.bck"};
    for (const QString& name : leftovers + others)
        putBytes(install.path(name), "x");
    const auto files = optionBytes();
    main.employees.Close();
    backup::FinishInterrupted(main);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(install.path(name))) << name;
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(install.path(name))) << name;
    EXPECT_EQ(optionBytes(), files);
}

// A journal this program did not write is never acted on: the start-up stops with its reason.
TEST_F(BackupJobs, AJournalNamingOtherFilesIsRefused)
{
    const QString journal = install.path(QStringLiteral("restore.journal"));
    const struct {
        const char* name;
        QByteArray bytes;
        QString why;
    } cases[] = {
        {"another file", "Kestrum restore\r\nrecords=00\r\n.admin.txt.Ab12Cd\tadmin.txt\r\n",
         "names admin.txt, which a restore does not write"},
        {"a path", "Kestrum restore\r\nrecords=00\r\n../.opt32.dll.Ab12Cd\topt32.dll\r\n",
         "cannot be used: line 3 names no staged file"},
        {"no journal", "hello\r\n", "cannot be used: it is not a restore journal"},
    };
    main.employees.Close();
    putBytes(install.path(QStringLiteral(".admin.txt.Ab12Cd")), "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putBytes(journal, c.bytes);
        try {
            backup::FinishInterrupted(main);
            ADD_FAILURE() << "went on";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("The unfinished restore's journal %1 %2").arg(journal, c.why));
        }
        EXPECT_EQ(fileBytes(journal), c.bytes);
    }
    EXPECT_TRUE(QFile::exists(install.path(QStringLiteral(".admin.txt.Ab12Cd"))));
}

// Each fault stops the archive before a record changes, and leaves no archive behind.
TEST(ArchiveFaults, EachFailureLeavesEveryRecordAsItWas)
{
    const QString archiveName = QStringLiteral("01012004_03312004.bck");
    struct Case {
        const char* name;
        QString fromDate;
        std::function<void(BackupInstallation&)> spoil;
        QString message; // empty: any failure
    } cases[] = {
        {"a period start that is no date", QStringLiteral("../../x"), nullptr,
         "The archive period's first day \"../../x\" (fdte in opt64.dll) is not a date of the form MMDDYYYY"},
        {"Archive is a plain file",
         QStringLiteral("01012004"),
         [](BackupInstallation& in) {
             QDir(in.archiveDir()).removeRecursively();
             putBytes(in.archiveDir(), "not a directory");
         },
         {}},
        {"month 00 in a time card", QStringLiteral("01012004"),
         [](BackupInstallation& in) { in.add("Ed  Fox", "1111", "i080001052004\r\no170000052004\r\n"); },
         "001 Invalid Time Entry for Ed  Fox"},
        {"month 00 in the time card of an employee with no name", QStringLiteral("01012004"),
         [](BackupInstallation& in) { in.add("", "1111", "i080001052004\r\no170000052004\r\n"); },
         "001 Invalid Time Entry for the employee with no name (number 1 in the Edit Employee list)"},
        {"a day that does not exist, with a CR", QStringLiteral("01012004"),
         [](BackupInstallation& in) { in.add("Ann  Lee", "1111", "i080002\r02004\r\n"); },
         "'02/\\r0/2004' is not a valid date (line 1 of the time card of Ann  Lee (number 1 in the Edit Employee "
         "list))"},
        {"month 00 on the first vacation/sick line", QStringLiteral("01012004"),
         [](BackupInstallation& in) { in.add("Ed  Fox", "1111", "", "v080000052004\r\n"); },
         "002 Invalid Time Entry for Ed  Fox"},
        {"month 00 on a later vacation/sick line", QStringLiteral("01012004"),
         [](BackupInstallation& in) { in.add("Ed  Fox", "1111", "", "v080001052004\r\ns080000062004\r\n"); },
         "004 Invalid Time Entry for Ed  Fox"},
        {"a day that does not exist", QStringLiteral("01012004"),
         [](BackupInstallation& in) { in.add("Ed  Fox", "1111", "i080002302004\r\n"); },
         "'02/30/2004' is not a valid date (line 1 of the time card of Ed  Fox)"},
        {"a vacation/sick day that does not exist", QStringLiteral("01012004"),
         [](BackupInstallation& in) { in.add("Ed  Fox", "1111", "", "v080001052004\r\ns080013012004\r\n"); },
         "'13/01/2004' is not a valid date (line 2 of the vacation/sick list of Ed  Fox)"},
        {"another archive of the same name",
         QStringLiteral("01012004"),
         [archiveName](BackupInstallation& in) { putBytes(in.archiveDir() + u'/' + archiveName, "older\r\n"); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupInstallation in;
        in.addStaff();
        if (c.spoil)
            c.spoil(in);
        const BackupInstallation::Rows before = in.rows();
        const QStringList files = in.filesBesideTheTables();
        try {
            backup::Archive(in.main, c.fromDate);
            ADD_FAILURE() << "archived";
        } catch (const KestrumError& error) {
            if (!c.message.isEmpty()) {
                EXPECT_EQ(error.message(), c.message);
            }
        }
        EXPECT_EQ(in.rows(), before);
        EXPECT_EQ(in.filesBesideTheTables(), files);
    }
}

// A commit that fails at the disk rolls everything back, on either job.
TEST(BackupFaults, ACommitThatFailsChangesNothing)
{
    for (const bool archive : {true, false}) {
        SCOPED_TRACE(archive ? "archive" : "restore");
        FaultVfs vfs;
        BackupInstallation in;
        in.addStaff();
        const backupfile::Contents contents = backup::Collect(in.main);
        if (!archive) {
            in.main.employees.First();
            in.main.employees.Delete();
        }
        const BackupInstallation::Rows before = in.rows();
        const QStringList files = in.filesBesideTheTables();

        vfs.failNth(FaultVfs::Op::Sync, 1);
        if (archive)
            EXPECT_THROW(backup::Archive(in.main, QStringLiteral("01012004")), TableError);
        else
            EXPECT_THROW(backup::Restore(in.main, contents, BackupInstallation::adminPassword), TableError);
        vfs.disarm();
        EXPECT_TRUE(vfs.fired());
        EXPECT_EQ(in.rows(), before);
        EXPECT_EQ(in.filesBesideTheTables(), files) << "no archive and no staged file left";
        in.main.employees.Close();
    }
}

} // namespace

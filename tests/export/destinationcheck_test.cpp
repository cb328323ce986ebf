#include "export/destinationcheck.h"
#include "export/exportfieldpages.h"
#include "export/exportlock.h"
#include "export/exportoptionpages.h"
#include "export/exportshell.h"
#include "platform/filesystemcalls.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "platform/textfile.h"
#include "removablemedia.h"
#include "tempinstallation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {
namespace {

using enum ExportKind;

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool hardLink(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void writeBytes(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    if (permissions) {
        ASSERT_TRUE(file.setPermissions(permissions));
    }
}

// A destination and why the check must refuse it; with no reason, it may be written.
struct Destination {
    const char* name;
    QString file;
    QString why;
};

// The check lets the destination be written, or refuses it naming the file and saying why.
void ExpectRefusal(const DestinationCheck& check, const Destination& destination)
{
    SCOPED_TRACE(destination.name);
    const QString refusal = check.Refusal(destination.file);
    if (destination.why.isEmpty()) {
        EXPECT_EQ(refusal, QString());
        return;
    }
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Kestrum Export does not write to \"%1\": ").arg(destination.file)))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(destination.why)) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(QStringLiteral(". Choose another file."))) << refusal.toStdString();
}

// The start of a backup as KestrumDesk writes it, a manual one or an archive: an empty line, then the option
// files' sections, each closed by an empty line.
const QByteArray kBackup =
    "\r\n<*OPT32*\r\n0\r\n0\r\n\r\n\r\n*OPT32*>\r\n\r\n<*OPT64*\r\nalcked=0\r\n\r\n*OPT64*>\r\n\r\n"
    "<*COMPANYINFO*\r\n\r\n*COMPANYINFO*>\r\n\r\n<*DEPARTMENTS*\r\n\r\n*DEPARTMENTS*>\r\n\r\n";

// A real installation laid out by the installer and registered, its report table, and a folder for exports.
class ExportDestination : public ::testing::Test {
protected:
    QString table() const { return installation.employeesDir() + QStringLiteral("/reportData.DB"); }
    QString employeeTable() const { return installation.employeesDir() + QStringLiteral("/trkddx.db"); }
    QString out(const QString& name) const { return outDir.filePath(name); }

    // The real tool on the report table; the actions play the user in the open dialog, which is then closed.
    void runTool(const std::function<void(ExportForm&)>& actions, const QString& tablePath = {})
    {
        ExportWindow window({tablePath.isEmpty() ? table() : tablePath});
        window.ExecuteDialog = [&](ExportLauncher& launcher) {
            QTimer::singleShot(0, [&] {
                ExportForm* form = launcher.Form();
                ASSERT_NE(form, nullptr);
                actions(*form);
                if (launcher.Form() && launcher.Form()->isVisible())
                    launcher.Form()->btCancel->click();
            });
            launcher.Execute();
        };
        window.show();
    }

    static void choose(ExportForm& form, ExportKind kind)
    {
        form.rgExpTypeItems->button(static_cast<int>(kind))->click();
    }

    // What an installation in use keeps besides its tables and option files: its activity log, an archive, and its
    // link to the export program, led here to a program of the test's own so that no run can harm the built one.
    QString log() const { return installation.path(QStringLiteral("admin.txt")); }
    QString archive() const { return installation.path(QStringLiteral("Archive/01012024_03312024.bck")); }
    QString exportLink() const { return installation.employeesDir() + QStringLiteral("/KestrumExport"); }
    QString program() const { return out(QStringLiteral("bin/KestrumExport")); }
    void keepAsAnInstallationInUse()
    {
        textfile::writeLines(log(), {QStringLiteral("Kestrum opened at: 08:00:00 on 01/02/2024")});
        writeBytes(archive(), kBackup);
        ASSERT_TRUE(QDir().mkdir(out(QStringLiteral("bin"))));
        writeBytes(program(), "#!/bin/sh\nexit 0\n",
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                       QFileDevice::ExeOther);
        ASSERT_TRUE(QFile::remove(exportLink()));
        ASSERT_TRUE(QFile::link(program(), exportLink()));
    }

    // Rows "Row 1", "Row 2"... added to the report table.
    void addRows(int count) const
    {
        Table filling(table());
        filling.Open(Table::OpenMode::Exclusive);
        for (int row = 1; row <= count; ++row) {
            filling.Append();
            filling.SetFieldByName(filling.Fields().first().name, QStringLiteral("Row %1").arg(row));
            filling.Post();
        }
    }

    void exportEveryKindIn(const QString& folder, bool soundDriver);

    testing::TempInstallation installation;
    QTemporaryDir outDir;
    ScriptedPrompter prompter;
};

// Every name that leads to the installation's tables, option files or registry is refused, naming the file and
// why; other files may be written.
TEST_F(ExportDestination, RefusesTheInstallationsFilesUnderAnyName)
{
    ASSERT_TRUE(QDir().mkdir(installation.employeesDir() + QStringLiteral("/x")));
    ASSERT_TRUE(QFile::link(employeeTable(), out(QStringLiteral("link.csv"))));
    ASSERT_TRUE(QFile::link(installation.employeesDir() + QStringLiteral("/trkddx.db-journal"),
                            out(QStringLiteral("dangling.csv"))));
    ASSERT_TRUE(QFile::copy(table(), out(QStringLiteral("copy.DB"))));
    ASSERT_EQ(::link(QFile::encodeName(installation.path(QStringLiteral("opt32.dll"))).constData(),
                     QFile::encodeName(out(QStringLiteral("hard.txt"))).constData()),
              0);
    textfile::writeLines(out(QStringLiteral("old.csv")), {QStringLiteral("keep")});

    const QString ofInstallation = QStringLiteral("of the Kestrum installation in ");
    struct Case {
        const char* name;
        QString table; // the table being exported
        QString file;
        QString why; // empty: it may be written
    } cases[] = {
        {"the table itself", table(), table(), QStringLiteral("it is the table being exported.")},
        {"the table as ./x/../", table(), installation.employeesDir() + QStringLiteral("/./x/../reportData.DB"),
         QStringLiteral("it is the table being exported (%1)").arg(table())},
        {"the table's WAL", table(), table() + QStringLiteral("-wal"),
         QStringLiteral("it is a journal of the table being exported")},
        {"the employee table", table(), employeeTable(), QStringLiteral("it is a table ") + ofInstallation},
        {"the employee table through x/..", table(), installation.employeesDir() + QStringLiteral("/x/../trkddx.db"),
         QStringLiteral("it is a table ") + ofInstallation},
        {"the employee table through a link", table(), out(QStringLiteral("link.csv")),
         QStringLiteral("it is a table ") + ofInstallation},
        {"the employee table's journal not there yet", table(), out(QStringLiteral("dangling.csv")),
         QStringLiteral("it is a journal of a table ") + ofInstallation},
        {"opt32.dll", table(), installation.path(QStringLiteral("opt32.dll")),
         QStringLiteral("it is an option file ") + ofInstallation},
        {"opt32.dll through a hard link", table(), out(QStringLiteral("hard.txt")),
         QStringLiteral("it is an option file ") + ofInstallation},
        {"an option file not there yet", table(), installation.path(QStringLiteral("dept.dll")),
         QStringLiteral("it is an option file ") + ofInstallation},
        {"the registry", table(), installation.registryPath(), QStringLiteral("it is Kestrum's registry")},
        {"the registered installation, for a table outside it", out(QStringLiteral("copy.DB")), employeeTable(),
         QStringLiteral("it is a table ") + ofInstallation},
        {"a new file", table(), out(QStringLiteral("new.csv")), {}},
        {"a file that is there", table(), out(QStringLiteral("old.csv")), {}},
        {"a table beside the exported copy", out(QStringLiteral("copy.DB")), out(QStringLiteral("other.db")), {}},
    };
    for (const Case& c : cases)
        ExpectRefusal(DestinationCheck(c.table), {c.name, c.file, c.why});
}

// Besides its tables and option files the installation keeps its activity log, its archives and its links to the
// programs: each is refused under every name that leads to it, as are a backup KestrumDesk wrote and a program,
// wherever they are. A file an earlier export wrote may be written, also in the installation's folders and also
// when it is named like a backup.
TEST_F(ExportDestination, RefusesTheLogTheArchivesBackupsAndProgramsUnderAnyName)
{
    ASSERT_NO_FATAL_FAILURE(keepAsAnInstallationInUse());
    ASSERT_TRUE(QFile::link(log(), out(QStringLiteral("log.csv"))));
    ASSERT_TRUE(hardLink(log(), out(QStringLiteral("hardlog.csv"))));
    ASSERT_TRUE(QFile::link(archive(), out(QStringLiteral("archive.csv"))));
    ASSERT_TRUE(hardLink(archive(), out(QStringLiteral("hardarchive.txt"))));
    ASSERT_TRUE(QFile::link(installation.path(QStringLiteral("Archive")), out(QStringLiteral("archives"))));
    ASSERT_TRUE(QFile::link(installation.employeesDir(), out(QStringLiteral("employees"))));
    ASSERT_TRUE(QFile::link(exportLink(), out(QStringLiteral("tool.csv"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sh"), out(QStringLiteral("sh.csv"))));
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    writeBytes(out(QStringLiteral("run.csv")), "a,b\r\n", everyone);
    writeBytes(out(QStringLiteral("others.sh")), "#!/bin/sh\n",
               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
    writeBytes(out(QStringLiteral("plain.sh")), "#!/bin/sh\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), out(QStringLiteral("true.csv"))));
    ASSERT_TRUE(QFile::setPermissions(out(QStringLiteral("true.csv")), everyone));
    writeBytes(out(QStringLiteral("Kestrum_03312024.bck")), kBackup);
    QByteArray edited = kBackup;
    edited.replace("\r\n", "\n").replace("<*OPT32*", "<*opt32*");
    writeBytes(out(QStringLiteral("monday.txt")), edited);
    writeBytes(out(QStringLiteral("earlier.bck")), "\"Weekday\",\"Date\"\r\n");
    writeBytes(out(QStringLiteral("notes.txt")), "Notes\r\n" + kBackup);
    writeBytes(installation.path(QStringLiteral("week.csv")), "\"Weekday\",\"Date\"\r\n");
    writeBytes(installation.employeesDir() + QStringLiteral("/week.csv"), "\"Weekday\",\"Date\"\r\n");
    writeBytes(out(QStringLiteral("admin.txt")), "mine\r\n");
    writeBytes(out(QStringLiteral("KestrumExport")), "mine\r\n");

    const QString ofInstallation = QStringLiteral(" of the Kestrum installation in ");
    const QString theLog = QStringLiteral("it is the activity log") + ofInstallation;
    const QString inArchive = QStringLiteral("it is in the Archive folder") + ofInstallation;
    const QString programLink = QStringLiteral("it is a link to a program") + ofInstallation;
    const QString aProgram = QStringLiteral("it is a program");
    const QString aBackup = QStringLiteral("it is a Kestrum backup");
    const Destination cases[] = {
        {"the activity log", log(), theLog},
        {"the activity log through a symbolic link", out(QStringLiteral("log.csv")), theLog},
        {"the activity log through a hard link", out(QStringLiteral("hardlog.csv")), theLog},
        {"the activity log's copy, not there yet", installation.path(QStringLiteral("adminTemp.txt")),
         QStringLiteral("it is the copy of the activity log") + ofInstallation},
        {"the restore's journal, not there yet", installation.path(QStringLiteral("restore.journal")),
         QStringLiteral("it is the restore journal") + ofInstallation},
        {"an archive", archive(), inArchive},
        {"an archive through a symbolic link", out(QStringLiteral("archive.csv")), inArchive},
        {"an archive through a hard link", out(QStringLiteral("hardarchive.txt")), inArchive},
        {"a new file in Archive through a linked folder", out(QStringLiteral("archives/new.csv")), inArchive},
        {"the link to the export program", exportLink(), programLink},
        {"the link to the export program through a linked folder", out(QStringLiteral("employees/KestrumExport")),
         programLink},
        {"the link to the export program through a link to it", out(QStringLiteral("tool.csv")), programLink},
        {"the program the link leads to", program(), aProgram},
        {"a copy of a program", out(QStringLiteral("true.csv")), aProgram},
        {"a script only others may run", out(QStringLiteral("others.sh")), aProgram},
        {"a report with every execute bit, as on a stick or a share", out(QStringLiteral("run.csv")), {}},
        {"a script nobody may run", out(QStringLiteral("plain.sh")), {}},
        {"a system program through a link", out(QStringLiteral("sh.csv")), aProgram},
        {"a backup saved elsewhere", out(QStringLiteral("Kestrum_03312024.bck")), aBackup},
        {"a backup under another name, edited to LF line ends and a lower-case marker",
         out(QStringLiteral("monday.txt")), aBackup},
        {"an earlier export named like a backup", out(QStringLiteral("earlier.bck")), {}},
        {"a text holding the backup's marker below its first line", out(QStringLiteral("notes.txt")), {}},
        {"an earlier export in the installation's folder", installation.path(QStringLiteral("week.csv")), {}},
        {"an earlier export beside the tables", installation.employeesDir() + QStringLiteral("/week.csv"), {}},
        {"a file named admin.txt elsewhere", out(QStringLiteral("admin.txt")), {}},
        {"a file named KestrumExport elsewhere", out(QStringLiteral("KestrumExport")), {}},
    };
    for (const Destination& c : cases)
        ExpectRefusal(DestinationCheck(table()), c);
    // A name that leads elsewhere is said with the file it leads to.
    EXPECT_EQ(DestinationCheck(table()).Refusal(out(QStringLiteral("archive.csv"))),
              QStringLiteral("Kestrum Export does not write to \"%1\": it is in the Archive folder of the Kestrum "
                             "installation in %2 (%3). Choose another file.")
                  .arg(out(QStringLiteral("archive.csv")), installation.dir(), archive()));
    // The registered installation's files are refused for a table outside it too.
    ASSERT_TRUE(QFile::copy(table(), out(QStringLiteral("copy.DB"))));
    EXPECT_TRUE(DestinationCheck(out(QStringLiteral("copy.DB"))).Refusal(log()).contains(theLog));
}

// Through the real tool, answering Yes: what the installation keeps, a backup and a program stay as they were and
// only the refusal is said; a file an earlier export wrote is replaced after the question.
TEST_F(ExportDestination, StartKeepsWhatTheInstallationKeepsAfterYesAndReplacesAnEarlierExport)
{
    ASSERT_NO_FATAL_FAILURE(keepAsAnInstallationInUse());
    ASSERT_TRUE(QFile::link(archive(), out(QStringLiteral("archive.csv"))));
    ASSERT_TRUE(QFile::link(exportLink(), out(QStringLiteral("tool.csv"))));
    writeBytes(out(QStringLiteral("Kestrum_03312024.bck")), kBackup);
    writeBytes(out(QStringLiteral("tool.sh")), "#!/bin/sh\n",
               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto exportTo = [&](const QString& file) {
        runTool([&](ExportForm& form) {
            choose(form, aeCSV);
            form.cbShowFile->setChecked(false);
            form.edFileName->setText(file);
            form.btStart->click();
        });
    };
    const auto inode = [](const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const struct Case {
        const char* name;
        QString file;
        bool earlierExport = false; // written by an export first, then replaced
    } cases[] = {
        {"the activity log", log()},
        {"an archive", archive()},
        {"an archive through a symbolic link", out(QStringLiteral("archive.csv"))},
        {"the link to the export program", exportLink()},
        {"the link to the export program through a symbolic link", out(QStringLiteral("tool.csv"))},
        {"a backup saved elsewhere", out(QStringLiteral("Kestrum_03312024.bck"))},
        {"a program elsewhere", out(QStringLiteral("tool.sh"))},
        {"an earlier export in the installation's folder", installation.path(QStringLiteral("week.csv")), true},
        {"an earlier export named like a backup", out(QStringLiteral("earlier.bck")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.earlierExport) {
            ScriptedPrompter first;
            exportTo(c.file);
            ASSERT_EQ(first.messages(), QStringList{QStringLiteral("0 record(s) are exported!")});
        }
        const QByteArray before = bytesOf(c.file);
        const ino_t inodeBefore = inode(c.file);
        ScriptedPrompter asked;
        asked.answerNext(Prompter::Answer::Yes);
        exportTo(c.file);
        if (c.earlierExport) {
            EXPECT_EQ(asked.messages(), (QStringList{destinationcheck::ReplaceQuestion(c.file),
                                                     QStringLiteral("0 record(s) are exported!")}));
            EXPECT_NE(inode(c.file), inodeBefore); // a new file took its place
            continue;
        }
        const QString refusal = DestinationCheck(table()).Refusal(c.file);
        EXPECT_FALSE(refusal.isEmpty());
        EXPECT_EQ(asked.messages(), QStringList{refusal});
        EXPECT_EQ(bytesOf(c.file), before);
        EXPECT_EQ(inode(c.file), inodeBefore);
    }
    EXPECT_EQ(QFileInfo(exportLink()).symLinkTarget(), program());
    EXPECT_TRUE(QFileInfo(program()).isExecutable());
}

// Start checks the destination as typed: a refused file is said and left as it was, any other file that is there
// is replaced only on Yes, and a name the save dialog gave, which asked already, is not asked about again.
TEST_F(ExportDestination, StartRefusesOrAsksBeforeItWritesOverAFile)
{
    const QString old = out(QStringLiteral("old.csv"));
    const QByteArray kept = "keep\r\n";
    struct Case {
        const char* name;
        QString file;
        std::optional<Prompter::Answer> answer; // to the question
        bool throughSelect = false;
        bool written = false;
    } cases[] = {
        {"the employee table", employeeTable(), std::nullopt},
        {"the table being exported", table(), std::nullopt},
        {"opt32.dll", installation.path(QStringLiteral("opt32.dll")), std::nullopt},
        {"the registry", installation.registryPath(), std::nullopt},
        {"a WAL companion", employeeTable() + QStringLiteral("-wal"), std::nullopt},
        {"a file that is there, Yes", old, Prompter::Answer::Yes, false, true},
        {"a file that is there, No", old, Prompter::Answer::No},
        {"a file that is there, Escape", old, Prompter::Answer::Cancel},
        {"a file the save dialog gave", old, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textfile::writeLines(old, {QStringLiteral("keep")});
        const QByteArray before = bytesOf(c.file);
        prompter.clear();
        runTool([&](ExportForm& form) {
            choose(form, aeCSV);
            form.cbShowFile->setChecked(false);
            if (c.throughSelect) {
                prompter.textNext(c.file);
                form.btSelectFile->click();
            } else {
                form.edFileName->setText(c.file);
            }
            if (c.answer)
                prompter.answerNext(*c.answer);
            form.btStart->click();
        });
        const QStringList shown = prompter.messages();
        if (c.answer) {
            const ScriptedPrompter::Record& asked = prompter.records().constFirst();
            EXPECT_EQ(asked.text, destinationcheck::ReplaceQuestion(old));
            EXPECT_EQ(asked.caption, QStringLiteral("Save As"));
            EXPECT_EQ(asked.icon, Prompter::Icon::Warning);
            EXPECT_EQ(asked.buttons, Prompter::Buttons::YesNo);
            EXPECT_EQ(asked.defaultButton, Prompter::Answer::No);
        }
        if (c.written) {
            EXPECT_NE(bytesOf(c.file), kept);
            ASSERT_EQ(shown.size(), c.answer ? 2 : 1) << shown.join(u'\n').toStdString();
            EXPECT_TRUE(shown.last().endsWith(QStringLiteral("record(s) are exported!")));
            continue;
        }
        EXPECT_EQ(bytesOf(c.file), before);
        const QString expected =
            c.answer ? destinationcheck::ReplaceQuestion(old) : DestinationCheck(table()).Refusal(c.file);
        EXPECT_EQ(shown, QStringList{expected});
        if (!c.answer) {
            EXPECT_EQ(prompter.records().constFirst().icon, Prompter::Icon::Error);
        }
    }
}

// The options buttons save every choice and load it back; a loaded destination is checked as a typed one.
TEST_F(ExportDestination, OptionsRoundTripAndALoadedDestinationIsChecked)
{
    const QString options = out(QStringLiteral("week.cfg"));
    const QString destination = out(QStringLiteral("week.csv"));
    ASSERT_TRUE(QFile::link(employeeTable(), out(QStringLiteral("employees.csv"))));
    const QByteArray employeesBefore = bytesOf(employeeTable());
    struct Choices {
        ExportKind kind;
        QString file;
        bool open;
        QStringList formats;
        QStringList fields;
        bool operator==(const Choices&) const = default;
    };
    const auto read = [](const ExportForm& form) {
        const FormatsPage& f = *form.tsFormats;
        return Choices{form.GetExportType(),
                       form.edFileName->text(),
                       form.cbShowFile->isChecked(),
                       {f.eIntFormat->text(), f.eFloatFormat->text(), f.eDateFormat->text(), f.eTimeFormat->text(),
                        f.eDateTimeFormat->text(), f.eCurFormat->text()},
                       form.tsFields->ExportedLabels()};
    };
    runTool([&](ExportForm& form) {
        choose(form, aeCSV);
        form.edFileName->setText(destination);
        form.cbShowFile->setChecked(false);
        FormatsPage& f = *form.tsFormats;
        QLineEdit* boxes[] = {f.eIntFormat,  f.eFloatFormat,    f.eDateFormat,
                              f.eTimeFormat, f.eDateTimeFormat, f.eCurFormat};
        for (int i = 0; i < 6; ++i)
            boxes[i]->setText(QStringLiteral("f%1").arg(i));
        form.tsFields->SetExportedLabels({QStringLiteral("Date"), QStringLiteral("Hours")});
        const Choices saved = read(form);
        prompter.textNext(out(QStringLiteral("week")));
        form.btSaveOptions->click();

        choose(form, aeHTML);
        form.edFileName->setText(out(QStringLiteral("other.html")));
        form.cbShowFile->setChecked(true);
        for (QLineEdit* box : boxes)
            box->setText(QStringLiteral("changed"));
        form.tsFields->SetExportedLabels({});
        ASSERT_NE(read(form), saved);

        prompter.textNext(options);
        form.btLoadOptions->click();
        EXPECT_EQ(read(form), saved);

        // The same file naming the employee table through a link: Start refuses it.
        QString text = *textfile::readText(options);
        text.replace(destination, out(QStringLiteral("employees.csv")));
        textfile::writeLines(options, text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        prompter.textNext(options);
        form.btLoadOptions->click();
        EXPECT_EQ(form.edFileName->text(), out(QStringLiteral("employees.csv")));
        prompter.clear();
        form.btStart->click();
    });
    EXPECT_EQ(prompter.messages(),
              QStringList{DestinationCheck(table()).Refusal(out(QStringLiteral("employees.csv")))});
    EXPECT_TRUE(prompter.messages().value(0).contains(QStringLiteral("it is a table of the Kestrum installation")));
    EXPECT_EQ(bytesOf(employeeTable()), employeesBefore);
}

// The style sheet is a file the export writes: under the lock its name is chosen only through its password-guarded
// dialog, and like the destination it is never an installation's file and replaces a file only on Yes.
TEST_F(ExportDestination, TheStyleSheetIsNamedAndCheckedAsTheDestinationIs)
{
    const QString opt64 = installation.path(QStringLiteral("opt64.dll"));
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked);
        textfile::writeLines(opt64, {locked ? QStringLiteral("alcked=1") : QStringLiteral("alcked=0")});
        prompter.clear();
        runTool([&](ExportForm& form) {
            choose(form, aeHTML);
            HtmlOptionsPage& html = *form.tsHTMLOptions;
            html.rbCSSExternal->setChecked(true);
            EXPECT_EQ(html.edHTMLCSS->isReadOnly(), locked);
            EXPECT_EQ(form.edFileName->isReadOnly(), locked);
            EXPECT_TRUE(html.btHTMLCSS->isEnabled());
            prompter.textNext(std::nullopt); // the password prompt, or the dialog, cancelled
            html.btHTMLCSS->click();
        });
        ASSERT_FALSE(prompter.records().isEmpty());
        EXPECT_EQ(prompter.records()[0].kind,
                  locked ? ScriptedPrompter::Kind::Input : ScriptedPrompter::Kind::OpenFile);
        if (locked) {
            EXPECT_EQ(prompter.records()[0].text, exportlock::Prompt);
        }
    }

    textfile::writeLines(opt64, {QStringLiteral("alcked=0")});
    const QString page = out(QStringLiteral("week.html"));
    const QString sheet = out(QStringLiteral("week.css"));
    struct Case {
        const char* name;
        QString sheet; // typed into "CSS file name"; empty: beside the page
        std::optional<Prompter::Answer> answer;
        bool written;
    } cases[] = {
        {"over opt64.dll", opt64, std::nullopt, false},
        {"over the employee table's journal", employeeTable() + QStringLiteral("-journal"), std::nullopt, false},
        {"beside the page, over a file, No", QString(), Prompter::Answer::No, false},
        {"beside the page, over a file, Yes", QString(), Prompter::Answer::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(page);
        textfile::writeLines(sheet, {QStringLiteral("keep")});
        const QString target = c.sheet.isEmpty() ? sheet : c.sheet;
        const QByteArray before = bytesOf(target);
        prompter.clear();
        runTool([&](ExportForm& form) {
            choose(form, aeHTML);
            form.cbShowFile->setChecked(false);
            form.edFileName->setText(page);
            form.tsHTMLOptions->rbCSSExternal->setChecked(true);
            form.tsHTMLOptions->edHTMLCSS->setText(c.sheet);
            if (c.answer)
                prompter.answerNext(*c.answer);
            form.btStart->click();
        });
        EXPECT_EQ(QFile::exists(page), c.written);
        if (c.written) {
            EXPECT_TRUE(bytesOf(target).startsWith("  BODY {"));
            continue;
        }
        EXPECT_EQ(bytesOf(target), before);
        const QString said = prompter.messages().value(0);
        EXPECT_EQ(said,
                  c.answer ? destinationcheck::ReplaceQuestion(sheet) : DestinationCheck(table()).Refusal(target));
    }
}

// The table reached through other names: hard links in a folder not named Employees, beside a hard link of opt32.dll,
// with no installation registered. The installation is known by its files, so its tables and option files are
// refused under the names they have there and under the names the view gives them, new ones too.
TEST_F(ExportDestination, KnowsTheInstallationByItsFilesNotByItsFolderNames)
{
    ASSERT_TRUE(QFile::remove(installation.registryPath()));
    const QString view = out(QStringLiteral("view"));
    ASSERT_TRUE(QDir().mkpath(view + QStringLiteral("/Tables")));
    ASSERT_TRUE(hardLink(installation.path(QStringLiteral("opt32.dll")), view + QStringLiteral("/opt32.dll")));
    const QString viewedTable = view + QStringLiteral("/Tables/reportData.DB");
    ASSERT_TRUE(hardLink(table(), viewedTable));

    const QString aTable = QStringLiteral("it is a table of the Kestrum installation in ");
    const QString anOption = QStringLiteral("it is an option file of the Kestrum installation in ");
    const Destination cases[] = {
        {"the employee table by its own name", employeeTable(), aTable},
        {"a new table beside it", installation.employeesDir() + QStringLiteral("/new.db"), aTable},
        {"a new table beside the exported one", view + QStringLiteral("/Tables/trkddx.db"), aTable},
        {"an option file by its own name", installation.path(QStringLiteral("opt64.dll")), anOption},
        {"a new option file in the view", view + QStringLiteral("/dept.dll"), anOption},
        {"a report beside the exported table", view + QStringLiteral("/Tables/week.csv"), {}},
        {"a table elsewhere", out(QStringLiteral("other.db")), {}},
    };
    for (const Destination& c : cases)
        ExpectRefusal(DestinationCheck(viewedTable), c);

    // The user's Yes to a question changes nothing: there is no question, only the refusal.
    const QByteArray employeesBefore = bytesOf(employeeTable());
    runTool(
        [&](ExportForm& form) {
            choose(form, aeCSV);
            form.cbShowFile->setChecked(false);
            form.edFileName->setText(employeeTable());
            prompter.answerNext(Prompter::Answer::Yes);
            form.btStart->click();
        },
        viewedTable);
    EXPECT_EQ(prompter.messages(), QStringList{DestinationCheck(viewedTable).Refusal(employeeTable())});
    EXPECT_EQ(bytesOf(employeeTable()), employeesBefore);
}

// An HTML export in pages writes each page and the index: the pages there are asked about in one question with
// the index, each page is held to the refusals, and nothing is written before all of them may be.
TEST_F(ExportDestination, AnExportInPagesAsksAboutEveryPageThereAndRefusesAnyProtectedOne)
{
    addRows(3);
    const QString index = out(QStringLiteral("rep.html"));
    const QStringList pages{out(QStringLiteral("rep01.html")), out(QStringLiteral("rep02.html")),
                            out(QStringLiteral("rep03.html"))};
    const QByteArray employeesBefore = bytesOf(employeeTable());
    enum class There { TwoPages, IndexOnly, PageLinkedToTheEmployeeTable };
    const struct Case {
        const char* name;
        There there;
        std::optional<Prompter::Answer> answer; // to the one question
        bool throughSelect = false;
        bool written = false;
    } cases[] = {
        {"two pages there, No", There::TwoPages, Prompter::Answer::No},
        {"two pages there, Yes", There::TwoPages, Prompter::Answer::Yes, false, true},
        {"the index the save dialog gave", There::IndexOnly, std::nullopt, true, true},
        {"a page that is the employee table", There::PageLinkedToTheEmployeeTable, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& file : pages + QStringList{index})
            QFile::remove(file);
        QStringList old;
        switch (c.there) {
        case There::TwoPages: old = pages.mid(0, 2); break;
        case There::IndexOnly: old = {index}; break;
        case There::PageLinkedToTheEmployeeTable:
            old = {pages[0]};
            ASSERT_TRUE(QFile::link(employeeTable(), pages[1]));
            break;
        }
        for (const QString& file : old)
            textfile::writeLines(file, {QStringLiteral("keep")});
        prompter.clear();
        runTool([&](ExportForm& form) {
            choose(form, aeHTML);
            form.cbShowFile->setChecked(false);
            form.tsHTMLOptions->cbHTMLMaxRecords->setChecked(true);
            form.tsHTMLOptions->seHTMLMaxRecords->setText(QStringLiteral("1"));
            if (c.throughSelect) {
                prompter.textNext(index);
                form.btSelectFile->click();
            } else {
                form.edFileName->setText(index);
            }
            if (c.answer)
                prompter.answerNext(*c.answer);
            form.btStart->click();
        });
        QStringList expected;
        if (c.answer)
            expected.append(destinationcheck::ReplaceQuestion(old));
        if (c.there == There::PageLinkedToTheEmployeeTable)
            expected.append(DestinationCheck(table()).Refusal(pages[1]));
        if (c.written)
            expected.append(QStringLiteral("3 record(s) are exported!"));
        EXPECT_EQ(prompter.messages(), expected);
        for (const QString& file : pages + QStringList{index}) {
            SCOPED_TRACE(file.toStdString());
            if (c.written) {
                EXPECT_TRUE(bytesOf(file).startsWith("<HTML>"));
            } else if (old.contains(file)) {
                EXPECT_EQ(bytesOf(file), QByteArray("keep\r\n"));
            } else if (file != pages[1] || c.there != There::PageLinkedToTheEmployeeTable) {
                EXPECT_FALSE(QFileInfo::exists(file));
            }
        }
        EXPECT_EQ(bytesOf(employeeTable()), employeesBefore);
    }
    EXPECT_EQ(destinationcheck::ReplaceQuestion(pages.mid(0, 2)),
              QStringLiteral("2 files already exist:\n%1\n%2\nDo you want to replace them?").arg(pages[0], pages[1]));
}

// The names an export in pages writes (its pages, its index, its style sheet) never lead to one file: one would be
// written over another and its rows lost. Hard links are no such name, as each name gets a file of its own.
TEST_F(ExportDestination, NamesThatLeadToOneFileAreRefusedTogether)
{
    const QString index = out(QStringLiteral("rep.html"));
    const QString page1 = out(QStringLiteral("rep01.html"));
    const QString page2 = out(QStringLiteral("rep02.html"));
    const QString page3 = out(QStringLiteral("rep03.html"));
    textfile::writeLines(page1, {QStringLiteral("keep")});
    ASSERT_TRUE(QFile::link(QStringLiteral("rep01.html"), page2));
    ASSERT_TRUE(QFile::link(index, page3));
    ASSERT_TRUE(QFile::link(QStringLiteral("rep02.html"), out(QStringLiteral("rep04.html"))));
    ASSERT_TRUE(hardLink(page1, out(QStringLiteral("hard.html"))));
    const QString realIndex = WrittenFile(index);
    const QString realPage1 = WrittenFile(page1);
    const auto refusal = [](const QString& refused, const QString& other, const QString& written) {
        return QStringLiteral("Kestrum Export does not write to \"%1\": it is the same file as \"%2\", which this "
                              "export writes too (%3). Choose another file.")
            .arg(refused, other, written);
    };
    const struct Case {
        const char* name;
        QStringList files;
        QString why; // empty: each name has a file of its own
    } cases[] = {
        {"a page that is a link to an earlier page", {page1, page2, index}, refusal(page2, page1, realPage1)},
        {"a page that is a link to the index after it", {page1, page3, index}, refusal(page3, index, realIndex)},
        {"a page two links away from another",
         {page1, out(QStringLiteral("rep04.html"))},
         refusal(out(QStringLiteral("rep04.html")), page1, realPage1)},
        {"the style sheet named as the index",
         {page1, index, index},
         QStringLiteral("Kestrum Export does not write to \"%1\": it is the same file as \"%1\", which this "
                        "export writes too. Choose another file.")
             .arg(index)},
        {"a hard link of a page", {page1, out(QStringLiteral("hard.html")), index}, {}},
        {"pages of their own", {page1, out(QStringLiteral("new02.html")), index}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DestinationCheck(table()).SharedFileRefusal(c.files), c.why);
    }
}

// Through the real tool: an older export in pages one of whose pages was made a link to another page or to the
// index. Written over, rows of the new export would be in no file; the export is refused before anything is
// written, and every page, the index and the link stay as they were.
TEST_F(ExportDestination, AnExportInPagesIsRefusedWhenTwoOfItsNamesLeadToOneFile)
{
    addRows(25);
    const QString index = out(QStringLiteral("rep.html"));
    const QStringList pages{out(QStringLiteral("rep01.html")), out(QStringLiteral("rep02.html")),
                            out(QStringLiteral("rep03.html"))};
    const struct Case {
        const char* name;
        QString link;
        QString target;
        bool styleSheet = false;
    } cases[] = {
        {"page 2 a link to page 1", pages[1], QStringLiteral("rep01.html")},
        {"page 3 a link to the index", pages[2], QStringLiteral("rep.html")},
        {"the style sheet a link to page 1", out(QStringLiteral("rep.css")), QStringLiteral("rep01.html"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files = pages + QStringList{index, out(QStringLiteral("rep.css"))};
        for (const QString& file : files)
            QFile::remove(file);
        for (const QString& file : files)
            if (file != c.link)
                textfile::writeLines(file, {QStringLiteral("earlier ") + QFileInfo(file).fileName()});
        ASSERT_TRUE(QFile::link(c.target, c.link));
        QStringList written = pages + QStringList{index};
        if (c.styleSheet)
            written.append(out(QStringLiteral("rep.css")));
        QMap<QString, QByteArray> before;
        for (const QString& file : files)
            before[file] = bytesOf(file);
        prompter.clear();
        runTool([&](ExportForm& form) {
            choose(form, aeHTML);
            form.cbShowFile->setChecked(false);
            form.edFileName->setText(index);
            form.tsHTMLOptions->cbHTMLMaxRecords->setChecked(true);
            form.tsHTMLOptions->seHTMLMaxRecords->setText(QStringLiteral("10"));
            if (c.styleSheet)
                form.tsHTMLOptions->rbCSSExternal->setChecked(true);
            form.btStart->click();
        });
        EXPECT_EQ(prompter.messages(), QStringList{DestinationCheck(table()).SharedFileRefusal(written)});
        EXPECT_TRUE(prompter.messages().value(0).contains(QFileInfo(c.link).fileName()));
        for (const QString& file : files) {
            SCOPED_TRACE(file.toStdString());
            EXPECT_EQ(bytesOf(file), before[file]);
        }
        EXPECT_EQ(QFileInfo(c.link).symLinkTarget(), out(c.target));
        QFile::remove(c.link);
    }
}

// Every kind exported to a file in the folder, as it is written on the disk the tests run on; then again to the same
// name after Yes over what is there, which it replaces. The export options are saved over their file the same way.
// Programs there are still refused. A driver that is not sound (fusefat: it loses a write over bytes already
// written, such as the dBase header's count, and hangs in a rename over a file) has each file written once and
// only checked to be there.
void ExportDestination::exportEveryKindIn(const QString& folder, bool soundDriver)
{
    const ManualClock clock(QDateTime(QDate(2024, 3, 4), QTime(9, 30)));
    // What a stick or a share shows for every file; on one it is so already, and FAT through fusefat refuses it.
    const auto showAsOnAStick = [](const QString& file) {
        QFile::setPermissions(file, QFileDevice::Permissions(0x7777));
    };
    const ExportKind kinds[] = {aeExcel, aeWord, aeRTF,  aeHTML, aeText,  aeXML,
                                aeDBF,   aeCSV,  aeDIFF, aeSylk, aeLaTeX, aeSQL};
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const ExportKind kind : kinds) {
        const QString name = QStringLiteral("report%1.out").arg(static_cast<int>(kind));
        const QString file = folder + QLatin1Char('/') + name;
        SCOPED_TRACE(file.toStdString());
        const auto exportTo = [&](const QString& to, std::optional<Prompter::Answer> answer) {
            prompter.clear();
            runTool([&](ExportForm& form) {
                choose(form, kind);
                form.cbShowFile->setChecked(false);
                form.edFileName->setText(to);
                if (answer)
                    prompter.answerNext(*answer);
                form.btStart->click();
            });
        };
        const QString reference = out(QStringLiteral("reference-") + name);
        exportTo(reference, std::nullopt);
        exportTo(file, std::nullopt);
        EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("3 record(s) are exported!")});
        if (!soundDriver) {
            EXPECT_EQ(QFileInfo(file).size(), QFileInfo(reference).size());
            continue;
        }
        EXPECT_EQ(bytesOf(file), bytesOf(reference));
        showAsOnAStick(file);
        {
            QFile earlier(file);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            earlier.write("an earlier report\r\n");
        }
        exportTo(file, Prompter::Answer::Yes);
        EXPECT_EQ(prompter.messages(),
                  (QStringList{destinationcheck::ReplaceQuestion(file), QStringLiteral("3 record(s) are exported!")}));
        EXPECT_EQ(bytesOf(file), bytesOf(reference));
    }

    const QString options = folder + QStringLiteral("/week.cfg");
    QStringList destinations{folder + QStringLiteral("/a.csv")};
    if (soundDriver)
        destinations.append(folder + QStringLiteral("/b.csv"));
    for (const QString& destination : destinations) {
        prompter.clear();
        runTool([&](ExportForm& form) {
            choose(form, aeCSV);
            form.edFileName->setText(destination);
            prompter.textNext(options);
            form.btSaveOptions->click();
        });
        EXPECT_EQ(prompter.messages(), QStringList{});
        EXPECT_TRUE(bytesOf(options).contains(QFile::encodeName(destination))) << bytesOf(options).constData();
        showAsOnAStick(options);
    }

    const QString script = folder + QStringLiteral("/tool.sh");
    const QString program = folder + QStringLiteral("/true.csv");
    writeBytes(script, "#!/bin/sh\nexit 0\n");
    writeBytes(program, bytesOf(QStringLiteral("/bin/true")));
    for (const QString& file : {script, program}) {
        showAsOnAStick(file);
        ExpectRefusal(DestinationCheck(table()), {"a program", file, QStringLiteral("it is a program")});
    }
}

// A file system that keeps no permissions and makes no hard links, where every file shows execute bits: FAT through
// fusefat, as the calls it refuses are made to fail.
TEST_F(ExportDestination, AnExportReplacesItsEarlierOneWhereTheFileSystemKeepsNoPermissions)
{
    addRows(3);
    filesystemcalls::ActAsFatForTests(true);
    const struct Back {
        ~Back() { filesystemcalls::ActAsFatForTests(false); }
    } back;
    exportEveryKindIn(out(QStringLiteral("stick")), true);
}

// The same on sticks as Linux mounts them through their FUSE drivers.
TEST_F(ExportDestination, AnExportReplacesItsEarlierOneOnRealSticks)
{
    if (!testing::InOwnMountNamespace(QStringLiteral("ExportDestination.AnExportReplacesItsEarlierOneOnRealSticks")))
        return;
    addRows(3);
    QStringList notMounted;
    for (const testing::Medium medium : testing::AllMedia) {
        SCOPED_TRACE(testing::NameOf(medium));
        const testing::MountedMedium stick(medium);
        if (!stick.failure().isEmpty()) {
            notMounted << QStringLiteral("%1: %2").arg(QLatin1String(testing::NameOf(medium)), stick.failure());
            continue;
        }
        exportEveryKindIn(stick.path() + QStringLiteral("/reports"), medium != testing::Medium::Fat);
    }
    if (!notMounted.isEmpty())
        GTEST_SKIP() << "not mounted here: " << notMounted.join(QStringLiteral("; ")).toStdString();
}

// The installation seen through a bind mount of its folder, with no installation registered: a file created through
// the mount is refused as the same name typed directly is, and the other way round. Mounting needs a user and
// mount namespace of the test's own (no root), so the test runs itself again inside one.
TEST(ExportDestinationBound, AFileCreatedThroughABindMountIsRefusedAsTheSameNameTypedDirectly)
{
    const char* const inside = "KESTRUM_TEST_IN_OWN_MOUNTS";
    if (qEnvironmentVariableIsEmpty(inside)) {
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("true")}) != 0)
            FAIL() << "this system lets no user make a mount namespace of their own (unshare -Urm, util-linux)";
        QProcess self;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(inside), QStringLiteral("1"));
        self.setProcessEnvironment(environment);
        self.start(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QCoreApplication::applicationFilePath(),
                                               QStringLiteral("--gtest_filter=ExportDestinationBound.*")});
        ASSERT_TRUE(self.waitForFinished(120000));
        const QByteArray output = self.readAllStandardOutput() + self.readAllStandardError();
        EXPECT_EQ(self.exitCode(), 0) << output.constData();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
        return;
    }

    testing::TempInstallation installation;
    ASSERT_TRUE(QFile::remove(installation.registryPath()));
    QTemporaryDir out;
    const QString view = out.filePath(QStringLiteral("view"));
    ASSERT_TRUE(QDir().mkdir(view));
    ASSERT_EQ(::mount(QFile::encodeName(installation.dir()).constData(), QFile::encodeName(view).constData(), nullptr,
                      MS_BIND, nullptr),
              0)
        << std::strerror(errno);
    const struct Unmount {
        QString view;
        ~Unmount() { ::umount2(QFile::encodeName(view).constData(), MNT_DETACH); }
    } unmount{view};

    const QString direct = installation.dir();
    const struct Case {
        const char* name;
        QString table; // exported
        QString file;
        const char* why;
    } cases[] = {
        {"a new table, typed directly", view + QStringLiteral("/Employees/reportData.DB"),
         direct + QStringLiteral("/Employees/new.db"), "it is a table of the Kestrum installation in "},
        {"a new table, through the mount", direct + QStringLiteral("/Employees/reportData.DB"),
         view + QStringLiteral("/Employees/new.db"), "it is a table of the Kestrum installation in "},
        {"a new option file, typed directly", view + QStringLiteral("/Employees/reportData.DB"),
         direct + QStringLiteral("/dept2.dll"), "it is an option file of the Kestrum installation in "},
        {"a new option file, through the mount", direct + QStringLiteral("/Employees/reportData.DB"),
         view + QStringLiteral("/dept2.dll"), "it is an option file of the Kestrum installation in "},
        {"a report beside the installation", view + QStringLiteral("/Employees/reportData.DB"),
         out.filePath(QStringLiteral("week.csv")), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = DestinationCheck(c.table).Refusal(c.file);
        EXPECT_EQ(refusal.isEmpty(), *c.why == '\0') << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QLatin1String(c.why))) << refusal.toStdString();
    }
}

} // namespace
} // namespace kestrum

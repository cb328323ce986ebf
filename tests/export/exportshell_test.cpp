/*
 * Checks how a table argument is split into folder and table name, how the export form behaves
 * inside this process, and how the built KestrumExport program behaves when run as a child
 * process. The Shell fixture builds a two-record table in a temporary folder and sets the
 * application's display name. Its run() swaps the form's ExecuteDialog for a lambda that records
 * what the dialog was given, then shows the form and processes events so the form's queued close
 * takes effect. The ExportTool tests start the real binary with a script file named in its
 * environment and compare its exit code and standard output with what is expected.
 */
#include "export/exportshell.h"
#include "export/tablepath.h"
#include "helperprocess.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "tempinstallation.h"
#include "writersample.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kestrum {
namespace {

// The cases show the rules: databaseName runs up to and including the last '/' or '\\', and
// tableName is what follows. FileName() rebuilds the path with every backslash turned into '/', so
// "/srv/a\\b/report Data.DB" gives "/srv/a/b/report Data.DB". With no separator, the whole
// argument becomes databaseName. When nothing follows the last separator, tableName is empty and
// so is FileName().
TEST(TablePath, SplitsAtTheLastSeparator)
{
    struct Case {
        const char* argument;
        const char* databaseName;
        const char* tableName;
        const char* fileName;
    } cases[] = {
        {"/opt/Kestrum/Employees/reportData.DB", "/opt/Kestrum/Employees/", "reportData.DB",
         "/opt/Kestrum/Employees/reportData.DB"},
        {"C:\\App\\Employees\\reportData.DB", "C:\\App\\Employees\\", "reportData.DB",
         "C:/App/Employees/reportData.DB"},
        {"C:\\reportDataOT.DB", "C:\\", "reportDataOT.DB", "C:/reportDataOT.DB"},
        {"/srv/a\\b/report Data.DB", "/srv/a\\b/", "report Data.DB", "/srv/a/b/report Data.DB"},
        {"/srv/a/b\\reportDataS.DB", "/srv/a/b\\", "reportDataS.DB", "/srv/a/b/reportDataS.DB"},
        {"/reportDataVS.DB", "/", "reportDataVS.DB", "/reportDataVS.DB"},
        {"reportData.DB", "reportData.DB", "", ""},
        {"/opt/Kestrum/Employees/", "/opt/Kestrum/Employees/", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // Labels each failure with the argument that caused it, since every case runs inside one
        // test.
        SCOPED_TRACE(c.argument);
        const TablePath path = TablePath::Split(QString::fromUtf8(c.argument));
        EXPECT_EQ(path.databaseName, QString::fromUtf8(c.databaseName));
        EXPECT_EQ(path.tableName, QString::fromUtf8(c.tableName));
        EXPECT_EQ(path.FileName(), QString::fromUtf8(c.fileName));
    }
}

// The shell form run in this process, its dialog replaced by a recorder.
class Shell : public ::testing::Test {
protected:
    // The display name is process-wide, so SetUp saves it and TearDown puts it back. Setting it to
    // ExportApplicationTitle gives the error captions checked below a known value.
    void SetUp() override
    {
        savedTitle = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QLatin1String(ExportApplicationTitle));
        // The folder and table names contain blanks, so paths with spaces are exercised every
        // time.
        reportDir = dir.filePath(QStringLiteral("Report tables"));
        QDir().mkpath(reportDir);
        tablePath = reportDir + QStringLiteral("/report Data S.DB");
        // The second field's name contains a '/', and the table is filled with exactly two
        // records, which the dialog's record count is checked against.
        Table::Create(tablePath, {{QStringLiteral("Name"), FieldType::ftString, 100, {}, true},
                                  {QStringLiteral("Vacation/Sick"), FieldType::ftString, 60, {}, true}});
        Table table(tablePath);
        // The exclusive handle is a local variable and ends with SetUp, so the form can open the
        // table afterwards.
        table.Open(Table::OpenMode::Exclusive);
        for (const char* name : {"Summary Payroll", "Berg, Anna"}) {
            table.Append();
            table.SetFieldByName(QStringLiteral("Name"), QLatin1String(name));
            table.Post();
        }
    }

    void TearDown() override { QGuiApplication::setApplicationDisplayName(savedTitle); }

    // Shows the form as the program does and lets its queued close run.
    void run(ExportWindow& form)
    {
        // Records what the dialog receives and does not show anything, so tests can check the
        // table, title and default currency format the form prepared.
        form.ExecuteDialog = [this](ExportLauncher& dialog) {
            Table& table = *dialog.Dataset;
            const ExportLauncher& settings = dialog;
            ++dialogRuns;
            dialogTable = table.FileName();
            dialogTableActive = table.Active();
            dialogRecords = table.RecordCount();
            dialogTitle = settings.Title;
            dialogCurrency = settings.DefaultFormats.CurrencyFormat();
            // Opened shared: a second shared open goes, an exclusive one does not.
            Table other(table.FileName());
            other.Open(Table::OpenMode::Shared);
            Table exclusive(table.FileName());
            EXPECT_THROW(exclusive.Open(Table::OpenMode::Exclusive), TableError);
        };
        form.show();
        // Without this the form's queued close would not run, and isVisible() and ExitStatus()
        // would still show the form as open.
        QCoreApplication::processEvents();
    }

    // Collects the messages the code would show. It is cleared between cases, and an empty record
    // list means no message was shown.
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    QString reportDir;
    QString tablePath;
    QString savedTitle;
    int dialogRuns = 0;
    QString dialogTable;
    bool dialogTableActive = false;
    // Starts at -1 so that a dialog that never ran cannot be confused with a table that has no
    // records.
    int dialogRecords = -1;
    QString dialogTitle;
    QString dialogCurrency;
};

TEST_F(Shell, OpensTheNamedTableRunsTheDialogAndCloses)
{
    // Only the first argument names the table; the second must not change the result.
    ExportWindow form({tablePath, QStringLiteral("ignored")});
    run(form);
    // On failure, prints every message shown, joined with '|', to show why the dialog did not run
    // cleanly.
    EXPECT_TRUE(prompter.records().isEmpty()) << prompter.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_EQ(dialogTable, tablePath);
    EXPECT_TRUE(dialogTableActive);
    EXPECT_EQ(dialogRecords, 2);
    EXPECT_EQ(dialogTitle, QStringLiteral("Export data"));
    EXPECT_EQ(dialogCurrency, QStringLiteral("00.00$"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.ExitStatus(), 0);
}

// Said first, then the program ends with a failure: nobody is left waiting on the small window.
TEST_F(Shell, AFailedOpenIsShownAndEndsTheProgramWithAFailure)
{
    // One handle serves every case. It is locked only for the "table in use" case and then stays
    // open, which does not affect the later cases because they name other paths.
    Table locked(tablePath);
    const QString folder = reportDir + QStringLiteral("/folder.DB");
    const QString pipe = reportDir + QStringLiteral("/pipe.DB");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Creates a FIFO with mode 0600, so the "named pipe" case has a real pipe to reject.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        const char* name;
        QStringList arguments;
        QString message;
        bool lock = false;
    } cases[] = {
        {"no argument", {}, QStringLiteral("No table name was given.")},
        {"no separator", {QStringLiteral("reportData.DB")}, QStringLiteral("No table name was given.")},
        {"directory only", {reportDir + QLatin1Char('/')}, QStringLiteral("No table name was given.")},
        {"missing table",
         {reportDir + QStringLiteral("/reportData.DB")},
         QStringLiteral("Cannot open the table %1/reportData.DB: the file does not exist.").arg(reportDir)},
        {"table in use", {tablePath}, QStringLiteral("Cannot open the table %1: it is in use.").arg(tablePath), true},
        {"a folder", {folder}, QStringLiteral("Cannot open the table %1: it is a folder, not a file.").arg(folder)},
        {"a named pipe", {pipe}, QStringLiteral("Cannot open the table %1: it is a named pipe, not a file.").arg(pipe)},
        {"a device",
         {QStringLiteral("/dev/null")},
         QStringLiteral("Cannot open the table /dev/null: it is a device, not a file.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lock)
            locked.Open(Table::OpenMode::Exclusive);
        // Clears the previous case's messages so that the check for exactly one record applies to
        // this case alone.
        prompter.clear();
        ExportWindow form(c.arguments);
        run(form);
        ASSERT_EQ(prompter.records().size(), 1);
        const ScriptedPrompter::Record& shown = prompter.records().first();
        EXPECT_EQ(shown.icon, Prompter::Icon::Error);
        EXPECT_EQ(shown.caption, QStringLiteral("Kestrum Export"));
        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(dialogRuns, 0);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.ExitStatus(), 1);
        // A failed open must leave the form's table closed.
        EXPECT_FALSE(form.table.Active());
    }
}

TEST_F(Shell, AnErrorInTheDialogIsShownAndEndsTheProgramWithAFailure)
{
    ExportWindow form({tablePath});
    // The exception's text is shown with a period added, "Broken" becoming "Broken.", and the exit
    // status becomes 1.
    form.ExecuteDialog = [](ExportLauncher&) { throw KestrumError(QStringLiteral("Broken")); };
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Broken.")});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.ExitStatus(), 1);
}

TEST_F(Shell, TheFormIsTheSmallBorderlessWindow)
{
    ExportWindow form({});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Exporting Data..."));
    // The form is a 298 by 45 frameless window.
    EXPECT_EQ(form.size(), QSize(298, 45));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.titleLabel->text(), QStringLiteral("Exporting Kestrum Data"));
    const CircleShape* shapes[] = {form.leftLargeCircle,  form.leftMediumCircle,  form.leftSmallCircle,
                                   form.rightLargeCircle, form.rightMediumCircle, form.rightSmallCircle};
    // The widths go with the shapes in order: large 10, medium 7, small 4, the same on both sides.
    const int diameters[] = {10, 7, 4, 10, 7, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shapes[i]->width(), diameters[i]) << i;
    // On each side, circles get smaller toward the outer edge: on the left the small circle has
    // the lowest x, on the right the highest.
    EXPECT_LT(form.leftSmallCircle->x(), form.leftMediumCircle->x());
    EXPECT_LT(form.leftMediumCircle->x(), form.leftLargeCircle->x());
    EXPECT_GT(form.rightSmallCircle->x(), form.rightMediumCircle->x());
    EXPECT_GT(form.rightMediumCircle->x(), form.rightLargeCircle->x());
}

// The real program on a report table of a real installation, as KestrumDesk starts it, driven by a script
// through the export dialog to every kind, then closed.
TEST(ExportTool, ExportsAReportTableToEveryKindAndEnds)
{
    // Uses an installed layout in which reportDataS.DB already exists in the employees folder, so
    // the table is opened here without being created.
    testing::TempInstallation installation;
    const QString path = installation.employeesDir() + QStringLiteral("/reportDataS.DB");
    {
        Table table(path);
        table.Open(Table::OpenMode::Exclusive);
        // Each row has seven values and is written field by field through row[i], so it must hold
        // one value for each field in the table.
        const QStringList rows[] = {{"Summary Payroll Report", "", "", "", "", "", ""},
                                    {"Berg, Anna", "123-45-6789", "08:00", "02:30", "40:00", "", "50:30"}};
        const QList<FieldDef>& fields = table.Fields();
        for (const QStringList& row : rows) {
            table.Append();
            for (int i = 0; i < fields.size(); ++i)
                table.SetFieldByName(fields[i].name, row[i]);
            table.Post();
        }
    }
    QTemporaryDir out;
    const QStringList extensions{"xls", "doc", "rtf", "html", "txt", "xml", "dbf", "csv", "dif", "slk", "tex", "sql"};
    // The script sets the output name, turns off showing the file, selects each allowed kind by
    // its item text and starts it. It then runs CSV a second time with showing turned on and
    // finally cancels to close the tool.
    QStringList script{QStringLiteral("set edFileName %1/report.xls").arg(out.path()),
                       QStringLiteral("check cbShowFile 0")};
    for (int kind = 0; kind < AllowedExportCount; ++kind)
        script << QStringLiteral("kind %1").arg(QLatin1String(KindInfo(static_cast<ExportKind>(kind)).itemText))
               << QStringLiteral("click btStart");
    script << QStringLiteral("kind CSV file") << QStringLiteral("check cbShowFile 1") << QStringLiteral("click btStart")
           << QStringLiteral("click btCancel");
    const QString scriptFile = out.filePath(QStringLiteral("script.txt"));
    textfile::writeLines(scriptFile, script);

    QProcess tool;
    tool.setProcessEnvironment(writertest::ScriptedToolEnvironment(scriptFile));
    tool.start(testing::binDir() + QStringLiteral("/KestrumExport"), {path});
    ASSERT_TRUE(tool.waitForStarted());
    // Waits up to 90 s. If the tool hangs, it is killed so the child process does not outlive the
    // test.
    const bool finished = tool.waitForFinished(90000);
    if (!finished) {
        tool.kill();
        tool.waitForFinished();
    }
    ASSERT_TRUE(finished) << "KestrumExport did not end; the dialog may still be open";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    // The tool must report no "script: " problems on standard error.
    EXPECT_FALSE(tool.readAllStandardError().contains("script: "));

    QStringList expected;
    // One "exported" message for each kind. Then the second CSV run's replace question, shown as
    // two output lines, and finally the request to open the CSV file.
    for (int kind = 0; kind < AllowedExportCount; ++kind)
        expected << QStringLiteral("message\tKestrum Export\t2 record(s) are exported!");
    // The second CSV export replaces the first one's file, once asked (and answered with the first button, Yes).
    expected << QStringLiteral("message\tSave As\t%1/report.csv already exists.").arg(out.path())
             << QStringLiteral("Do you want to replace it?");
    expected << QStringLiteral("open\t%1/report.csv").arg(out.path());
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    // Every extension listed must have produced a non-empty file next to report.xls.
    for (const QString& extension : extensions)
        EXPECT_GT(QFileInfo(out.filePath(QStringLiteral("report.") + extension)).size(), 0) << extension.toStdString();

    // The tool only read the table and let it go.
    Table table(path);
    // An exclusive open can only succeed if the tool has released the table, and the count must
    // still be 2 because the tool only read it.
    table.Open(Table::OpenMode::Exclusive);
    EXPECT_EQ(table.RecordCount(), 2);
}

// The real program on a table another program holds, and with no table named: it says why, and ends by itself
// with a failure status.
TEST(ExportTool, ATableItCannotOpenIsSaidAndTheProgramEndsWithAFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reportData.DB"));
    Table::Create(path, {{QStringLiteral("Name"), FieldType::ftString, 100, {}, true}});
    const QString scriptFile = dir.filePath(QStringLiteral("script.txt"));
    textfile::writeLines(scriptFile, {QStringLiteral("click btCancel")});
    // A separate process holds the table exclusively. When the holder is another program, the
    // message says "in use by another program".
    const testing::HelperProcess holder(testing::helperPath(),
                                        {QStringLiteral("open"), path, QStringLiteral("exclusive")});
    // Waits for the helper to report "opened", so the lock is in place before the tool starts.
    ASSERT_EQ(holder.firstLine, QStringLiteral("opened"));
    const struct Case {
        const char* name;
        QStringList arguments;
        QString message;
    } cases[] = {
        {"a table in use",
         {path},
         QStringLiteral("Cannot open the table %1: it is in use by another program.").arg(path)},
        {"no table named", {}, QStringLiteral("No table name was given.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess tool;
        tool.setProcessEnvironment(writertest::ScriptedToolEnvironment(scriptFile));
        tool.start(testing::binDir() + QStringLiteral("/KestrumExport"), c.arguments);
        // The tool must end on its own within 60 s. A timeout means it is waiting on its window,
        // and the child is killed.
        const bool finished = tool.waitForFinished(60000);
        if (!finished) {
            tool.kill();
            tool.waitForFinished();
        }
        ASSERT_TRUE(finished) << "KestrumExport did not end";
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 1);
        // Standard output must hold exactly one message line with the program's caption and the
        // case's text.
        EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()),
                  QStringLiteral("message\tKestrum Export\t%1\n").arg(c.message));
    }
}

} // namespace
} // namespace kestrum

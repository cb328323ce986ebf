/*
 * Tests the export tool's password lock from outside and from inside. The fixture runs the real
 * KestrumExport binary on a temporary installation's report table under an X session. A
 * DialogScript file answers its dialogs, and the test compares the lines the tool prints with the
 * files the recording opener was handed. The fixture's constructor writes the stored password
 * once, so every run in a test accepts the same password. The last test drives ExportWindow in
 * process with a ScriptedPrompter and changes opt64.dll during the dialog, to show that the lock
 * state read at start holds for the whole run.
 */
#include "export/dialogscript.h"
#include "export/exportlock.h"
#include "export/exportshell.h"
#include "platform/prompter.h"
#include "platform/adminpassword.h"
#include "platform/desktoplocksetting.h"
#include "platform/textfile.h"
#include "tempinstallation.h"
#include "xsession.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using testing::XSession;

const QString password = QStringLiteral("Secret1");
// The line the tool prints each time it asks for the password: kind, caption and prompt, separated
// by tabs, as every other printed line is.
const QString asked = QStringLiteral("input\t%1\t%2").arg(exportlock::PromptCaption, exportlock::Prompt);

// The real KestrumExport on the report table of an installation, on a real X server, driven by a script. A file
// opened after an export goes to the desktop's opener, a recording one first in the PATH.
class ExportUnderTheLock : public ::testing::Test {
protected:
    ExportUnderTheLock()
    {
        // The third line of opt32.dll is replaced with the hash of the folded password, which
        // makes "Secret1" the answer the prompt accepts while every other answer is refused.
        QStringList opt32 = *textfile::readLines(installation.path(QStringLiteral("opt32.dll")));
        opt32[2] = adminpassword::Hash(adminpassword::Fold(password), 1000);
        textfile::writeLines(installation.path(QStringLiteral("opt32.dll")), opt32);
    }

    // The tool's only argument; it is also the path the lock setting is looked up from.
    QString table() const { return installation.employeesDir() + QStringLiteral("/reportData.DB"); }

    // Runs the tool to its end; its standard output's lines.
    QStringList run(const QStringList& script)
    {
        QStringList lines;
        // The loop variable is a copy, so replacing %OUT% with the output folder leaves the
        // caller's script unchanged.
        for (QString line : script)
            lines << line.replace(QLatin1String("%OUT%"), out.path());
        const QString scriptFile = out.filePath(QStringLiteral("script.txt"));
        textfile::writeLines(scriptFile, lines);
        QProcess tool;
        // Every variable below overrides the inherited environment: the test's X display, the xcb
        // platform, a PATH whose first opener records what it is given, no leak report, and the
        // script file the tool reads its answers from.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), x.Display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("PATH"), x.RecordingPath());
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        environment.insert(QLatin1String(DialogScript::EnvironmentVariable), scriptFile);
        tool.setProcessEnvironment(environment);
        tool.start(testing::binDir() + QStringLiteral("/KestrumExport"), {table()});
        // A run that does not start, or does not end within 90 seconds, is killed and reaped, so
        // no tool outlives the test.
        const bool finished = tool.waitForStarted() && tool.waitForFinished(90000);
        if (!finished) {
            tool.kill();
            tool.waitForFinished();
        }
        EXPECT_TRUE(finished) << "KestrumExport did not end";
        EXPECT_EQ(tool.exitCode(), 0);
        // Any "script: " text on standard error fails the run, even when the exit code is 0.
        EXPECT_FALSE(tool.readAllStandardError().contains("script: "));
        // SkipEmptyParts drops the empty piece after the final newline, so the output of a run
        // that printed nothing is an empty list.
        return QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The installation is built before the constructor body runs, and the constructor body edits
    // it.
    testing::TempInstallation installation;
    QTemporaryDir out;
    XSession x;
};

TEST_F(ExportUnderTheLock, FileDialogsAndTheOpenerWaitForThePasswordWhileTheLockIsOn)
{
    ASSERT_TRUE(x.Running());
    struct Case {
        const char* name;
        // Written as "alcked=" followed by this value into opt64.dll before the run: "1" puts the
        // lock on, "0" takes it off.
        const char* alcked;
        QStringList script;
        QStringList output;
        QStringList opened; // files handed to the desktop's opener
    };
    const QString saveAs = QStringLiteral("savefile\tSave As");
    const QString incorrect = QStringLiteral("message\tKestrum Export\tIncorrect Password!");
    const QString noneOpened = QStringLiteral("message\tKestrum Export\t0 record(s) are exported!");
    // In the fourth case, the first Start has its prompt cancelled, reports 0 records and opens
    // nothing; the second Start gets the password, so only given.csv reaches the opener.
    const Case cases[] = {
        {"a cancelled prompt opens no dialog", "1",
         {"cancel", "click btSelectFile", "click btCancel"}, {asked}, {}},
        {"a wrong password opens no dialog", "1",
         {"input Nope1", "click btSelectFile", "click btCancel"}, {asked, incorrect}, {}},
        {"the password opens the dialog, and is asked again for the next", "1",
         {"input Secret1", "cancel", "click btSelectFile", "cancel", "click btLoadOptions", "click btCancel"},
         {asked, saveAs, asked}, {}},
        {"the file is opened only with the password", "1",
         {"opener desktop", "set edFileName %OUT%/refused.csv", "kind CSV file", "check cbShowFile 1", "cancel",
          "click btStart", "set edFileName %OUT%/given.csv", "input Secret1", "click btStart", "click btCancel"},
         {asked, noneOpened, asked}, {"given.csv"}},
        {"with the lock off nothing is asked", "0",
         {"opener desktop", "cancel", "click btSelectFile", "set edFileName %OUT%/free.csv", "kind CSV file",
          "check cbShowFile 1", "click btStart", "click btCancel"},
         {saveAs}, {"free.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture and its installation are shared by all cases, so each case rewrites the lock
        // option before its run.
        textfile::writeLines(installation.path(QStringLiteral("opt64.dll")),
                             {QStringLiteral("alcked=") + QLatin1String(c.alcked)});
        // The X session's launch list also spans all cases, so only the entries added after this
        // count belong to this case.
        const int openedBefore = x.Launched().size();
        EXPECT_EQ(run(c.script), c.output);
        QStringList expected;
        for (const QString& file : c.opened)
            expected << QStringLiteral("xdg-open file://%1/%2").arg(out.path(), file);
        // Started without waiting: the opener may write its line after the tool has ended.
        EXPECT_TRUE(testing::waitUntil([&] { return x.Launched().size() >= openedBefore + expected.size(); }));
        EXPECT_EQ(x.Launched().mid(openedBefore), expected);
    }
}

// A lock that cannot be read may be on: the tool says why and asks as if it were.
TEST_F(ExportUnderTheLock, ALockThatCannotBeReadIsTakenForOn)
{
    ASSERT_TRUE(x.Running());
    // A folder in place of opt64.dll cannot be read as a file, which leaves the lock state
    // Unknown.
    ASSERT_TRUE(QDir().mkdir(installation.path(QStringLiteral("opt64.dll"))));
    const DesktopLockSetting setting = DesktopLockSetting::ForFileIn(table());
    ASSERT_EQ(setting.state, DesktopLockSetting::State::Unknown);
    QStringList expected =
        (QStringLiteral("message\tKestrum Export\t") + exportlock::UnknownMessage(setting)).split(u'\n');
    expected << asked;
    EXPECT_EQ(run({"cancel", "click btSelectFile", "click btCancel"}), expected);
}

// Under the lock the destination is named only through Select..., and a lock seen on stays on for the run whatever
// the option file says later: an export to a typed name could have written over that file.
TEST(ExportLockOfOneRun, NamesTheFileOnlyThroughTheDialogAndStaysOn)
{
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked);
        testing::TempInstallation installation;
        const QString opt64 = installation.path(QStringLiteral("opt64.dll"));
        textfile::writeLines(opt64, {locked ? QStringLiteral("alcked=1") : QStringLiteral("alcked=0")});
        ScriptedPrompter prompter;
        ExportWindow window({installation.employeesDir() + QStringLiteral("/reportData.DB")});
        // ExecuteDialog overwrites this with the launcher's FileNameEditable, which must be false
        // exactly when the lock was on.
        bool editable = !locked;
        window.ExecuteDialog = [&](ExportLauncher& launcher) {
            editable = launcher.FileNameEditable;
            textfile::writeLines(opt64, {QStringLiteral("alcked=0")});
            Prompter::instance().SaveFileName(QStringLiteral("Save As"), QString(), QString());
        };
        window.show();
        EXPECT_EQ(editable, !locked);
        QStringList kinds;
        for (const ScriptedPrompter::Record& record : prompter.records())
            kinds << (record.kind == ScriptedPrompter::Kind::Input ? QStringLiteral("asked") : record.caption);
        EXPECT_EQ(kinds, locked ? QStringList{QStringLiteral("asked")} : QStringList{QStringLiteral("Save As")});
    }
}

} // namespace
} // namespace kestrum

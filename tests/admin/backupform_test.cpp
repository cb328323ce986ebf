#include "admin/backupfile.h"
#include "admin/backupform.h"
#include "admin/gettingstarted.h"
#include "admin/optionsform.h"
#include "admin/optionspage.h"
#include "alteredpasswords.h"
#include "clock/optionfiles.h"
#include "deskfixture.h"
#include "helperprocess.h"
#include "unmatchablepasswords.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QToolButton>
#include <optional>
#include <sqlite3.h>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

class BackupWindow : public Desk {
protected:
    QString tablePath() const { return install.employeesDir() + QStringLiteral("/trkddx.db"); }
    QString archivePath() const { return install.path(QStringLiteral("Archive/01012004_03312004.bck")); }

    // Before the start-up, which opens the table for itself.
    void addBeforeStart(const QString& name, const QString& card)
    {
        Table table(tablePath());
        table.Open(Table::OpenMode::Exclusive);
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), name);
        table.SetFieldByName(QStringLiteral("Passcode"), QStringLiteral("1234"));
        table.SetFieldByName(QStringLiteral("Data"), card);
        table.Post();
    }
    QString card() const { return form.employees.ReadColumns({QStringLiteral("Data")}).at(0).at(0); }
    QStringList opt64() const { return *textfile::readLines(install.path(QStringLiteral("opt64.dll"))); }
    // How often the backup's password was asked for since the prompter was cleared.
    qsizetype backupPasswordPrompts() const
    {
        qsizetype asked = 0;
        for (const ScriptedPrompter::Record& record : prompter.records())
            asked += record.kind == ScriptedPrompter::Kind::Input && record.text == backupmessages::BackupPasswordAsked;
        return asked;
    }

    // The next backup window: checks its texts, then runs `act` on it.
    void onWindow(const QString& caption, const QString& text, std::function<void(BackupForm&)> act)
    {
        modal.then([caption, text, act](QWidget* window) {
            auto* backup = qobject_cast<BackupForm*>(window);
            ASSERT_NE(backup, nullptr) << "expected the backup window";
            EXPECT_EQ(backup->windowTitle(), caption);
            EXPECT_EQ(backup->messageLabel->text(), text);
            act(*backup);
            if (backup->isVisible())
                backup->close();
        });
    }
    // Starts the clock with Ann Lee on the card and backs it up through File > Backup, as the administrator does;
    // the file as it reads back.
    std::optional<backupfile::Contents> startWithAGoodBackup()
    {
        addBeforeStart(QStringLiteral("Ann  Lee"), QStringLiteral("i080003072005\r\n"));
        start();
        const QString good = install.root() + QStringLiteral("/good.bck");
        answerPrompt(password);
        onWindow(backupmessages::BackupCaption, backupmessages::BackupText, [&](BackupForm& window) {
            prompter.textNext(good);
            window.startButton->click();
        });
        trigger("backupAction");
        EXPECT_EQ(prompter.messages(), QStringList{backupmessages::Completed});
        const auto parsed = backupfile::Parse(fileBytes(good), form.employees.Fields());
        EXPECT_TRUE(parsed.contents) << parsed.error;
        return parsed.contents;
    }
};

TEST_F(BackupWindow, BackupAndRestoreFromTheFileMenu)
{
    addBeforeStart(QStringLiteral("Ann  Lee"), QStringLiteral("i080003072005\r\n"));
    start();
    const QByteArray opt32 = fileBytes(opt32Path());
    const QString file = install.root() + QStringLiteral("/monday");

    answerPrompt(password);
    onWindow(backupmessages::BackupCaption, backupmessages::BackupText, [&](BackupForm& window) {
        prompter.textNext(file);
        window.startButton->click();
        EXPECT_FALSE(window.isVisible()) << "done, the window closes";
    });
    trigger("backupAction");
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(prompter.records().at(0).caption, QStringLiteral("Save As"));
    EXPECT_EQ(prompter.records().at(0).text, QStringLiteral("Backup (*.bck)"));
    EXPECT_EQ(prompter.messages(), QStringList{backupmessages::Completed});
    EXPECT_TRUE(ownerOnly(file + QStringLiteral(".bck")));

    // Later the card grows and the password changes; the restore, given the backup's password, brings both back.
    form.employees.First();
    form.employees.Edit();
    form.employees.SetFieldByName(QStringLiteral("Data"), QStringLiteral("i080003072005\r\no170003072005\r\n"));
    form.employees.Post();
    setOpt32Line(2, adminpassword::Hash(adminpassword::Fold(QStringLiteral("Other1")), 1000));
    const QString junk = install.root() + QStringLiteral("/junk.bck");
    putBytes(junk, "no backup\r\n");
    prompter.clear();
    answerPrompt(QStringLiteral("Other1"));
    onWindow(backupmessages::RestoreCaption, backupmessages::RestoreText, [&](BackupForm& window) {
        prompter.textNext(junk);
        window.startButton->click();
        EXPECT_TRUE(window.isVisible()) << "a refused file leaves the window open";
        prompter.textNext(file + QStringLiteral(".bck"));
        prompter.textNext(password);
        window.startButton->click();
        EXPECT_FALSE(window.isVisible());
    });
    trigger("restoreAction");
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(prompter.messages(),
              (QStringList{backupmessages::RestoreRefused(junk, QStringLiteral("line 1 should be \"<*OPT32*\"")),
                           backupmessages::Restored}));
    EXPECT_EQ(backupPasswordPrompts(), 1);
    EXPECT_EQ(fileBytes(opt32Path()), opt32);
    EXPECT_EQ(card(), QStringLiteral("i080003072005\r\n"));
}

// A name longer than its field, as another program may leave in the table: the restore would refuse the file.
// The message names the employee and the field.
TEST_F(BackupWindow, ABackupThatWouldNotRestoreIsNotCalledCompleted)
{
    addBeforeStart(QStringLiteral("Ann  Lee"), QStringLiteral("i080003072005\r\n"));
    const QString longName(61, QLatin1Char('N'));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(tablePath()).constData(), &db), SQLITE_OK);
        const QByteArray update = "UPDATE data SET Name = '" + longName.toLatin1() + "'";
        EXPECT_EQ(sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    start();
    const QString file = install.root() + QStringLiteral("/monday.bck");
    answerPrompt(password);
    onWindow(backupmessages::BackupCaption, backupmessages::BackupText, [&](BackupForm& window) {
        prompter.textNext(file);
        window.startButton->click();
        EXPECT_TRUE(window.isVisible()) << "a failed backup leaves the window open";
        EXPECT_EQ(window.progressBar->value(), 0);
    });
    trigger("backupAction");
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(prompter.messages(),
              QStringList{backupmessages::BackupFailed(
                  QStringLiteral("The Name of %1 cannot go into a backup: it is 61 characters long; the Name field "
                                 "holds 60")
                      .arg(longName))});
    EXPECT_EQ(QDir(install.root()).entryList({QStringLiteral("*monday*")}, QDir::Files | QDir::Hidden), QStringList());
}

// Backups the file's format allows but the clock could not start with, or that would lose the administrator
// password: the restore names the section, the line and the value, and every file and record stays as it was.
TEST_F(BackupWindow, ARestoreTheClockCouldNotStartWithChangesNothing)
{
    const auto parsed = startWithAGoodBackup();
    ASSERT_TRUE(parsed);
    backupfile::Contents badPort = *parsed;
    badPort.optionFiles[0][11] = QStringLiteral("abc");
    backupfile::Contents noOpt32 = *parsed;
    noOpt32.optionFiles[0].clear();
    const QString badPortFile = install.root() + QStringLiteral("/port.bck");
    const QString noOpt32File = install.root() + QStringLiteral("/empty.bck");
    putBytes(badPortFile, backupfile::Bytes(badPort, {}));
    putBytes(noOpt32File, backupfile::Bytes(noOpt32, {}));
    // The card grows after the backup: a restore that went through would take the new line away.
    form.employees.First();
    form.employees.Edit();
    form.employees.SetFieldByName(QStringLiteral("Data"), QStringLiteral("i080003072005\r\no170003072005\r\n"));
    form.employees.Post();
    const auto installationFiles = [this] {
        return snapshot(install.dir()).filter(QRegularExpression(QStringLiteral("^/(?!Employees/)")));
    };
    const QStringList files = installationFiles();

    prompter.clear();
    answerPrompt(password);
    onWindow(backupmessages::RestoreCaption, backupmessages::RestoreText, [&](BackupForm& window) {
        for (const QString& file : {badPortFile, noOpt32File}) {
            prompter.textNext(file);
            window.startButton->click();
            EXPECT_TRUE(window.isVisible()) << "a refused file leaves the window open";
            EXPECT_EQ(window.progressBar->value(), 0);
        }
    });
    trigger("restoreAction");
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(
        prompter.messages(),
        (QStringList{
            backupmessages::RestoreRefused(
                badPortFile, QStringLiteral("its OPT32 section would keep Kestrum from starting: line 12, "
                                            "the clock server's port, is \"abc\", not a port number "
                                            "from 0 to 65535")),
            backupmessages::RestoreRefused(
                noOpt32File, QStringLiteral("its OPT32 section holds no administrator password: it has no line 3"))}));
    EXPECT_EQ(installationFiles(), files);
    EXPECT_EQ(card(), QStringLiteral("i080003072005\r\no170003072005\r\n"));
}

// A password line no password matches would lock the administrator out of Backup, Restore and the options for
// good. File > Restore refuses each, naming the section and the line, without asking for the backup's password,
// and leaves the window open with everything as it was; a backup whose password line is an older scrambled one
// restores, given that password, and it lets in.
TEST_F(BackupWindow, ARestoreNeverLocksTheAdministratorOut)
{
    const auto parsed = startWithAGoodBackup();
    ASSERT_TRUE(parsed);

    // The last one restores: an older scrambled password.
    std::vector<UnmatchablePassword> cases = UnmatchablePasswords();
    cases.push_back({"older", adminpassword::LegacyScramble(QStringLiteral("Other1")), QString()});
    QStringList files;
    QStringList expected;
    for (const auto& c : cases) {
        backupfile::Contents contents = *parsed;
        contents.optionFiles[0][2] = c.line;
        files.append(install.root() + QStringLiteral("/case%1.bck").arg(files.size() + 1));
        putBytes(files.last(), backupfile::Bytes(contents, {}));
        expected.append(
            c.why.isEmpty()
                ? backupmessages::Restored
                : backupmessages::RestoreRefused(
                      files.last(), QStringLiteral("its OPT32 section holds an administrator password that no password "
                                                   "matches: ") +
                                        c.why));
    }
    // The card grows after the backup: a restore that went through would take the new line away.
    form.employees.First();
    form.employees.Edit();
    form.employees.SetFieldByName(QStringLiteral("Data"), QStringLiteral("i080003072005\r\no170003072005\r\n"));
    form.employees.Post();
    const QStringList installation =
        snapshot(install.dir()).filter(QRegularExpression(QStringLiteral("^/(?!Employees/)")));

    prompter.clear();
    answerPrompt(password);
    onWindow(backupmessages::RestoreCaption, backupmessages::RestoreText, [&](BackupForm& window) {
        for (qsizetype i = 0; i < files.size(); ++i) {
            const bool restored = i == files.size() - 1;
            prompter.textNext(files[i]);
            if (restored)
                prompter.textNext(QStringLiteral("Other1"));
            window.startButton->click();
            EXPECT_EQ(window.isVisible(), !restored) << "a refused file leaves the window open";
            if (!restored) {
                EXPECT_EQ(snapshot(install.dir()).filter(QRegularExpression(QStringLiteral("^/(?!Employees/)"))),
                          installation);
                EXPECT_EQ(card(), QStringLiteral("i080003072005\r\no170003072005\r\n"));
            }
        }
    });
    trigger("restoreAction");
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(prompter.messages(), expected);
    EXPECT_EQ(backupPasswordPrompts(), 1) << "only the restorable backup asks for its password";
    EXPECT_EQ(card(), QStringLiteral("i080003072005\r\n"));

    // The restored password is the one the gate asks for now.
    for (const QString& answer : {password, QStringLiteral("other1")}) {
        answerPrompt(answer);
        EXPECT_EQ(AskAdminPassword(form), answer != password) << answer;
    }
}

// The password line of a backup, made from the backed-up line (the hash of the password typed at the gate) and
// that password.
using PasswordLine = std::function<QString(const QString& backedUp, const QString& typed)>;

struct BackupPasswordCase {
    const char* name;
    PasswordLine line;
    // Whose password the line is when it is not the one typed at the gate and anybody knows it.
    std::optional<QString> owner;
    bool asked; // the restore asks for the backup's password
};

void PrintTo(const BackupPasswordCase& c, std::ostream* out) { *out << c.name; }

class BackupPassword : public BackupWindow, public ::testing::WithParamInterface<BackupPasswordCase> {};

// A restore writes only a password line that the one restoring has just shown they know. One that the password typed
// at the gate matches restores without a word more. Any other asks, masked, for the backup's password, saying why;
// a cancel changes nothing and says nothing, a wrong password is refused with nothing changed, and only the line's
// own password restores. After a restart, the gate lets in with the restored line's password and no other.
TEST_P(BackupPassword, ARestoreWritesOnlyAPasswordLineSomebodyHasJustShownTheyKnow)
{
    const BackupPasswordCase& c = GetParam();
    const auto parsed = startWithAGoodBackup();
    ASSERT_TRUE(parsed);
    const QString backedUp = opt32().at(2);
    backupfile::Contents contents = *parsed;
    const QString line = c.line(backedUp, password);
    contents.optionFiles[0][2] = line;
    const QString file = install.root() + QStringLiteral("/other.bck");
    putBytes(file, backupfile::Bytes(contents, {}));
    // The card grows after the backup: a restore that went through would take the new line away.
    const QString grown = QStringLiteral("i080003072005\r\no170003072005\r\n");
    form.employees.First();
    form.employees.Edit();
    form.employees.SetFieldByName(QStringLiteral("Data"), grown);
    form.employees.Post();
    const auto installationFiles = [this] {
        return snapshot(install.dir()).filter(QRegularExpression(QStringLiteral("^/(?!Employees/)")));
    };
    const QStringList installation = installationFiles();

    // Asked, the backup's password prompt is cancelled, then answered with the gate's password, then with the
    // line's own when anybody knows it.
    std::vector<std::optional<QString>> answers{std::nullopt};
    if (c.asked) {
        answers = {std::nullopt, password};
        if (c.owner)
            answers.push_back(c.owner);
    }
    bool restored = false;
    prompter.clear();
    answerPrompt(password);
    onWindow(backupmessages::RestoreCaption, backupmessages::RestoreText, [&](BackupForm& window) {
        for (const std::optional<QString>& answer : answers) {
            SCOPED_TRACE(!c.asked ? "(not asked)" : answer.value_or(QStringLiteral("(cancelled)")).toStdString());
            prompter.clear();
            prompter.textNext(file);
            if (c.asked)
                prompter.textNext(answer);
            window.startButton->click();
            const QList<ScriptedPrompter::Record>& records = prompter.records();
            ASSERT_GE(records.size(), 1);
            EXPECT_EQ(records[0].kind, ScriptedPrompter::Kind::OpenFile);
            EXPECT_EQ(backupPasswordPrompts(), c.asked ? 1 : 0);
            if (c.asked) {
                ASSERT_GE(records.size(), 2);
                EXPECT_EQ(records[1].kind, ScriptedPrompter::Kind::Input);
                EXPECT_EQ(records[1].caption, backupmessages::BackupPasswordCaption);
                EXPECT_EQ(records[1].text, backupmessages::BackupPasswordAsked);
                EXPECT_TRUE(records[1].masked);
            }
            restored = !c.asked || (answer && answer == c.owner);
            if (restored) {
                EXPECT_EQ(prompter.messages(), QStringList{backupmessages::Restored});
            } else if (!answer) {
                EXPECT_EQ(prompter.messages(), QStringList());
            } else {
                EXPECT_EQ(prompter.messages(),
                          QStringList{backupmessages::RestoreRefused(
                              file, QStringLiteral("the password typed is not its administrator password"))});
            }
            EXPECT_EQ(window.isVisible(), !restored);
            if (!restored) {
                EXPECT_EQ(window.progressBar->value(), 0);
                EXPECT_EQ(installationFiles(), installation);
                EXPECT_EQ(card(), grown);
            }
        }
    });
    trigger("restoreAction");
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(restored, !c.asked || c.owner.has_value());
    EXPECT_EQ(opt32().at(2), restored ? line : backedUp);
    EXPECT_EQ(card(), restored ? QStringLiteral("i080003072005\r\n") : grown);

    // A restart reads the password line from the file, as the gate does at every check.
    const QString lettingIn = restored && c.owner ? *c.owner : password;
    MainFormState restarted;
    SetInstallPaths(restarted, install.dir());
    for (const QString& tried : {password, QStringLiteral("Other1"), QStringLiteral("Secret2")})
        EXPECT_EQ(CheckAdminPassword(restarted, tried), tried == lettingIn) << tried;
}

INSTANTIATE_TEST_SUITE_P(
    Restore, BackupPassword,
    ::testing::Values(
        BackupPasswordCase{"TheBackedUpLine", [](const QString& backedUp, const QString&) { return backedUp; },
                           std::nullopt, false},
        BackupPasswordCase{
            "AnotherHashOfTheTypedPassword",
            [](const QString&, const QString& typed) { return adminpassword::Hash(adminpassword::Fold(typed), 1000); },
            std::nullopt, false},
        BackupPasswordCase{"AnOlderScrambledLineOfTheTypedPassword",
                           [](const QString&, const QString& typed) { return adminpassword::LegacyScramble(typed); },
                           std::nullopt, false},
        BackupPasswordCase{"AHashOfAPasswordSetAfterTheBackup",
                           [](const QString&, const QString&) {
                               return adminpassword::Hash(adminpassword::Fold(QStringLiteral("Other1")), 1000);
                           },
                           QStringLiteral("Other1"), true},
        BackupPasswordCase{
            "AnOlderScrambledLineOfAPasswordSetAfterTheBackup",
            [](const QString&, const QString&) { return adminpassword::LegacyScramble(QStringLiteral("Other1")); },
            QStringLiteral("Other1"), true},
        BackupPasswordCase{"AnIterationCountOneHigher",
                           [](const QString& backedUp, const QString&) {
                               return WithOneCharacterChanged(backedUp, HashPart::Iterations);
                           },
                           std::nullopt, true},
        BackupPasswordCase{
            "ASaltWithOneCharacterChanged",
            [](const QString& backedUp, const QString&) { return WithOneCharacterChanged(backedUp, HashPart::Salt); },
            std::nullopt, true},
        BackupPasswordCase{
            "AKeyWithOneCharacterChanged",
            [](const QString& backedUp, const QString&) { return WithOneCharacterChanged(backedUp, HashPart::Key); },
            std::nullopt, true},
        BackupPasswordCase{"AnOlderScrambledLineWithOneCharacterChanged",
                           [](const QString&, const QString& typed) {
                               return ScrambledWithOneCharacterChanged(adminpassword::LegacyScramble(typed));
                           },
                           std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every way to the restore hands it the password typed at its gate, held until that action ends: a backup whose
// password line that password matches restores without asking for it again.
TEST_F(BackupWindow, EveryWayToTheRestoreHandsItThePasswordTypedAtTheGate)
{
    ASSERT_TRUE(startWithAGoodBackup());
    const QString good = install.root() + QStringLiteral("/good.bck");
    const auto restoreOnTheBackupPage = [](QWidget* window) {
        auto* options = qobject_cast<AdminOptionsForm*>(window);
        ASSERT_NE(options, nullptr) << "expected the options form";
        options->Backup->findChild<QPushButton*>(QStringLiteral("restoreButton"))->click();
        options->close();
    };
    const struct {
        const char* name;
        bool throughOptions;
        std::function<void()> open;
    } routes[] = {
        {"File > Restore", false, [this] { trigger("restoreAction"); }},
        {"Edit > Administrative Options", true, [this] { trigger("adminOptionsAction"); }},
        {"the getting-started screen's options step", true, [] { gettingStartedForm->optionsStepButton->click(); }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        // The card grows after the backup; the restore takes the new line away.
        form.employees.First();
        form.employees.Edit();
        form.employees.SetFieldByName(QStringLiteral("Data"), QStringLiteral("i080003072005\r\no170003072005\r\n"));
        form.employees.Post();
        prompter.clear();
        answerPrompt(password);
        if (route.throughOptions)
            modal.then(restoreOnTheBackupPage);
        onWindow(backupmessages::RestoreCaption, backupmessages::RestoreText, [&](BackupForm& window) {
            prompter.textNext(good);
            window.startButton->click();
        });
        route.open();
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_EQ(backupPasswordPrompts(), 0);
        EXPECT_EQ(prompter.messages(), QStringList{backupmessages::Restored});
        EXPECT_EQ(card(), QStringLiteral("i080003072005\r\n"));
    }
}

// A restore killed between its commit and its option files is finished before the start-up reads them.
TEST_F(BackupWindow, TheStartUpFinishesARestoreStoppedAfterItsCommit)
{
    addBeforeStart(QStringLiteral("Ann  Lee"), QStringLiteral("i080003072005\r\n"));
    backupfile::Contents contents;
    contents.optionFiles = {opt32(), {QStringLiteral("hdpscd=1")}, {QStringLiteral("name=Restored Bakery")}, {}};
    QStringList fields(backupfile::FieldCount);
    fields[0] = QStringLiteral("Bo  Chan");
    fields[1] = QStringLiteral("5678");
    contents.employees.push_back({fields, {QStringLiteral("i080003012005")}, {}});
    const QString file = install.root() + QStringLiteral("/old.bck");
    putBytes(file, backupfile::Bytes(contents, {}));
    {
        // Four option files staged, one record, the journal, the commit.
        HelperProcess restore(QStringLiteral(KESTRUM_ADMIN_HELPER),
                              {QStringLiteral("restore"), install.dir(), file, password, QStringLiteral("7")});
        ASSERT_EQ(restore.firstLine, QStringLiteral("paused"));
        restore.killHard();
    }
    ASSERT_TRUE(QFile::exists(install.path(QStringLiteral("restore.journal"))));

    start();
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(form.CompanyName, QStringLiteral("Restored Bakery"));
    EXPECT_EQ(form.HidePasscodes, QStringLiteral("1"));
    EXPECT_EQ(card(), QStringLiteral("i080003012005\r\n"));
    EXPECT_EQ(QDir(install.dir())
                  .entryList(QDir::Files | QDir::Hidden)
                  .filter(QRegularExpression(QStringLiteral("^\\.|journal"))),
              QStringList());
}

// Stopped while its completion box was open, the archive comes again at the next start and is done already.
TEST_F(BackupWindow, AnArchiveDoneBeforeACrashFinishesAtTheNextStart)
{
    addBeforeStart(QStringLiteral("Ann  Lee"), QStringLiteral("o060004012004\r\n"));
    putBytes(install.path(QStringLiteral("opt64.dll")), "fdte=01012004\r\ntrkday=03012005\r\ndysleft=-2\r\n");
    const QByteArray archive = backupfile::Bytes({}, {});
    putBytes(archivePath(), archive);
    onWindow(backupmessages::ArchiveCaption, backupmessages::ArchiveText,
             [](BackupForm& window) { window.startButton->click(); });
    form.show();
    ASSERT_TRUE(form.StartupDone());
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(prompter.messages(), QStringList{backupmessages::Completed});
    EXPECT_EQ(opt64().mid(0, 3), (QStringList{"fdte=12072004", "trkday=03072005", "dysleft=-90"}));
    EXPECT_EQ(card(), QStringLiteral("o060004012004\r\n"));
    EXPECT_EQ(fileBytes(archivePath()), archive);
}

TEST_F(BackupWindow, TheBackupPageOpensTheWindowInEachMode)
{
    start();
    AdminOptionsForm options(form, form);
    const std::pair<const char*, const QString*> buttons[] = {{"backupButton", &backupmessages::BackupCaption},
                                                              {"restoreButton", &backupmessages::RestoreCaption}};
    for (const auto& [button, caption] : buttons) {
        onWindow(*caption,
                 *caption == backupmessages::BackupCaption ? backupmessages::BackupText : backupmessages::RestoreText,
                 [](BackupForm& window) { window.cancelButton->click(); });
        options.Backup->findChild<QPushButton*>(QLatin1String(button))->click();
        EXPECT_EQ(modal.pending(), 0) << button;
    }
    EXPECT_EQ(prompter.messages(), QStringList());
}

struct StartUpCase {
    const char* name;
    bool archiveDirIsAFile;
    bool pressStart;
    QStringList opt64;
    QString card;
};

class ArchiveAtStartUp : public BackupWindow, public ::testing::WithParamInterface<StartUpCase> {};

// The countdown starts its next period only after a finished archive or Cancel; a failed one comes again.
TEST_P(ArchiveAtStartUp, TheCountdownRestartsOnlyAfterAFinishedArchiveOrCancel)
{
    const StartUpCase& c = GetParam();
    addBeforeStart(QStringLiteral("Ann  Lee"), QStringLiteral("i220003312004\r\no060004012004\r\n"));
    putBytes(install.path(QStringLiteral("opt64.dll")), "fdte=01012004\r\ntrkday=03012005\r\ndysleft=-2\r\n");
    if (c.archiveDirIsAFile) {
        QDir(install.path(QStringLiteral("Archive"))).removeRecursively();
        putBytes(install.path(QStringLiteral("Archive")), "");
    }
    onWindow(backupmessages::ArchiveCaption, backupmessages::ArchiveText,
             [&](BackupForm& window) { (c.pressStart ? window.startButton : window.cancelButton)->click(); });
    form.show();
    ASSERT_TRUE(form.StartupDone());
    EXPECT_EQ(modal.pending(), 0);
    const bool archived = c.pressStart && !c.archiveDirIsAFile;
    const QStringList messages = prompter.messages();
    if (archived) {
        EXPECT_EQ(messages, QStringList{backupmessages::Completed});
    } else if (c.pressStart) {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].endsWith(backupmessages::ArchiveFailed(QString()))) << messages[0];
    } else {
        EXPECT_EQ(messages, QStringList());
    }
    EXPECT_EQ(opt64().mid(0, 3), c.opt64);
    EXPECT_EQ(card(), c.card);
    EXPECT_EQ(QFile::exists(archivePath()), archived);
}

INSTANTIATE_TEST_SUITE_P(
    Backup, ArchiveAtStartUp,
    ::testing::Values(
        StartUpCase{"Archived", false, true, {"fdte=12072004", "trkday=03072005", "dysleft=-90"}, "o060004012004\r\n"},
        StartUpCase{"FailedThenClosed",
                    true,
                    true,
                    {"fdte=01012004", "trkday=03072005", "dysleft=4"},
                    "i220003312004\r\no060004012004\r\n"},
        StartUpCase{"Cancelled",
                    false,
                    false,
                    {"fdte=12072004", "trkday=03072005", "dysleft=-90"},
                    "i220003312004\r\no060004012004\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

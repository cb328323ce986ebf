#include "admin/backupform.h"

#include "admin/backupfile.h"
#include "admin/backupjobs.h"
#include "admin/formparts.h"
#include "clock/clockwidgets.h"
#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "timecard/timecard.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kestrum {

TForm15* Form15 = nullptr;

namespace backupmessages {

QString ArchiveFailed(const QString& reason)
{
    return reason + QStringLiteral("\n\nNothing was archived: every time card and vacation/sick list is as it was.");
}

QString RestoreRefused(const QString& fileName, const QString& reason)
{
    return QStringLiteral("\"%1\" cannot be restored: %2.\n\nNothing was changed.").arg(fileName, reason);
}

QString RestoreFailed(const QString& reason)
{
    return reason + QStringLiteral("\n\nNothing was restored: the option files and the employee records are as "
                                   "they were.");
}

QString ReplaceFile(const QString& fileName)
{
    return fileName + QStringLiteral(" already exists.\nDo you want to replace it?");
}

} // namespace backupmessages

namespace {

const QString BackupFilter = QStringLiteral("Backup (*.bck)");

} // namespace

TForm15::TForm15(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("Auto-Archive"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(427, 121);
    setAttribute(Qt::WA_QuitOnClose, false);

    Label1 = named(new QLabel(backupmessages::ArchiveText, this), "Label1");
    Label1->setGeometry(8, 8, 411, 40);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setGeometry(8, 56, 411, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Button1 = named(new QPushButton(QStringLiteral("Start"), this), "Button1");
    Button1->setGeometry(256, 86, 75, 25);
    Button2 = named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
    Button2->setGeometry(344, 86, 75, 25);
    for (QPushButton* button : {Button1, Button2})
        button->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([&] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TForm15::Outcome TForm15::Execute()
{
    outcome_ = Outcome::None;
    exec();
    return outcome_;
}

void TForm15::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    FormShow();
}

void TForm15::FormShow()
{
    struct Texts {
        const char* mode;
        const QString& text;
        const QString& caption;
    };
    const Texts modes[] = {{"BACKUP", backupmessages::BackupText, backupmessages::BackupCaption},
                           {"AUTO", backupmessages::ArchiveText, backupmessages::ArchiveCaption},
                           {"RESTORE", backupmessages::RestoreText, backupmessages::RestoreCaption}};
    for (const Texts& texts : modes) {
        if (main_.ArchiveMode == QLatin1String(texts.mode)) {
            Label1->setText(texts.text);
            setWindowTitle(texts.caption);
        }
    }
}

void TForm15::Button1Click()
{
    RunDate = timecard::PunchDate(SystemClock::Now().date());
    if (main_.ArchiveMode == QLatin1String("AUTO"))
        runArchive();
    else if (main_.ArchiveMode == QLatin1String("BACKUP"))
        runBackup();
    else if (main_.ArchiveMode == QLatin1String("RESTORE"))
        runRestore();
}

void TForm15::Button2Click()
{
    outcome_ = Outcome::Cancelled;
    reject();
}

void TForm15::showProgress(int done, int total)
{
    ProgressBar1->setMaximum(total);
    ProgressBar1->setValue(done);
}

void TForm15::finish(const QString& message)
{
    ProgressBar1->setValue(0);
    Prompter::instance().ShowMessage(message);
    outcome_ = Outcome::Finished;
    accept();
}

// The records are read after the file is chosen, so a punch made while the dialog was open is in the backup.
void TForm15::runBackup()
{
    Prompter& prompter = Prompter::instance();
    std::optional<QString> path =
        prompter.SaveFileName(QStringLiteral("Save As"), QStringLiteral("Kestrum_") + RunDate, BackupFilter);
    if (!path || path->isEmpty()) {
        reject();
        return;
    }
    // The dialog asked about the name as typed; the extension added here may name another file.
    if (QFileInfo(*path).suffix().isEmpty()) {
        *path += QStringLiteral(".bck");
        if (QFileInfo::exists(*path) &&
            !prompter.AskYesNo(backupmessages::ReplaceFile(*path), QStringLiteral("Confirm Save As")))
            return;
    }
    const auto progress = [this](int done, int total) { showProgress(done, total); };
    try {
        backupfile::Stage(*path, backupfile::Bytes(backup::Collect(main_, progress))).Commit();
    } catch (...) {
        ProgressBar1->setValue(0);
        throw;
    }
    finish(backupmessages::Completed);
}

void TForm15::runArchive()
{
    try {
        backup::Archive(main_, main_.ArchiveFromDate, [this](int done, int total) { showProgress(done, total); });
    } catch (const backup::InvalidEntry& error) {
        ProgressBar1->setValue(0);
        Prompter::instance().ShowMessage(error.message());
        return;
    } catch (const KestrumError& error) {
        ProgressBar1->setValue(0);
        Prompter::instance().ShowMessage(backupmessages::ArchiveFailed(error.message()));
        return;
    }
    finish(backupmessages::Completed);
}

void TForm15::runRestore()
{
    Prompter& prompter = Prompter::instance();
    const std::optional<QString> path = prompter.OpenFileName(QStringLiteral("Open"), QString(), BackupFilter);
    if (!path || path->isEmpty())
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter.ShowMessage(
            backupmessages::RestoreRefused(*path, QStringLiteral("it cannot be read (%1)").arg(file.errorString())));
        return;
    }
    const backupfile::ParseResult parsed = backupfile::Parse(file.readAll(), main_.employees.Fields());
    if (!parsed.contents) {
        prompter.ShowMessage(backupmessages::RestoreRefused(*path, parsed.error));
        return;
    }
    try {
        backup::Restore(main_, *parsed.contents, [this](int done, int total) { showProgress(done, total); });
    } catch (const backup::RestoreIncomplete& error) {
        ProgressBar1->setValue(0);
        prompter.ShowMessage(error.message());
        return;
    } catch (const KestrumError& error) {
        ProgressBar1->setValue(0);
        prompter.ShowMessage(backupmessages::RestoreFailed(error.message()));
        return;
    }
    finish(backupmessages::Restored);
}

bool ShowBackupWindow(MainFormState& main, const QString& mode)
{
    main.ArchiveMode = mode;
    return Form15 && Form15->Execute() != TForm15::Outcome::None;
}

} // namespace kestrum

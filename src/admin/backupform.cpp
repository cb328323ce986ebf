/*
 * Runs one of three jobs, the manual backup, the automatic archive or the restore, chosen by the
 * main form's ArchiveMode string. onShow sets the label and title for that mode, and Start stamps
 * RunDate and hands off to the matching run method. Each job reports into showProgress. On
 * success, finish shows the message, records Finished and closes the window. On failure, the bar
 * is reset and the reason shown, and the window stays open for another try. Execute clears
 * outcome_ before each modal run, so every showing reports only how that showing ended.
 */
#include "admin/backupform.h"

#include "admin/backupfile.h"
#include "admin/backupjobs.h"
#include "admin/formparts.h"
#include "admin/passwordgate.h"
#include "clock/clockwidgets.h"
#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "platform/visibletext.h"
#include "timecard/timecard.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kestrum {

// ShowBackupWindow dereferences this pointer, so it must hold a form before that is called.
BackupForm* backupForm = nullptr;

namespace backupmessages {

QString BackupFailed(const QString& reason)
{
    // A period is added only when missing: "Disk full" and "Disk full." both become "Disk full."
    // before the closing sentence.
    return reason + (reason.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) +
           QStringLiteral("\n\nNo backup was written.");
}

QString ArchiveFailed(const QString& reason)
{
    return reason + QStringLiteral("\n\nNothing was archived: every time card and vacation/sick list is as it was.");
}

QString RestoreRefused(const QString& fileName, const QString& reason)
{
    // The reason is set into a sentence that adds its own period, so callers pass a lowercase
    // clause without one, e.g. "it cannot be read (...)".
    return QStringLiteral("%1 cannot be restored: %2.\n\nNothing was changed.").arg(QuotedText(fileName), reason);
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

BackupForm::BackupForm(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("backupForm"));
    setWindowTitle(QStringLiteral("Auto-Archive"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(427, 121);
    // Closing this dialog does not count toward quitting the application when it is the last
    // window shown.
    setAttribute(Qt::WA_QuitOnClose, false);

    messageLabel = named(new QLabel(backupmessages::ArchiveText, this), "messageLabel");
    messageLabel->setGeometry(8, 8, 411, 40);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    QFont bold = messageLabel->font();
    bold.setBold(true);
    messageLabel->setFont(bold);
    progressBar = named(new QProgressBar(this), "progressBar");
    progressBar->setGeometry(8, 56, 411, 16);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    startButton = named(new QPushButton(QStringLiteral("Start"), this), "startButton");
    startButton->setGeometry(256, 86, 75, 25);
    cancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton");
    cancelButton->setGeometry(344, 86, 75, 25);
    // With auto-default off, Enter does not press whichever button has focus, so a job never
    // starts by accident.
    for (QPushButton* button : {startButton, cancelButton})
        button->setAutoDefault(false);
    connect(startButton, &QPushButton::clicked, this, [this] { Guarded([&] { onStartClicked(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelClicked(); });
}

BackupForm::Outcome BackupForm::Execute()
{
    // Reset on every showing; otherwise a Finished left from an earlier run would be reported for
    // a window closed by its close box.
    outcome_ = Outcome::None;
    exec();
    return outcome_;
}

void BackupForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    onShow();
}

void BackupForm::onShow()
{
    struct Texts {
        const char* mode;
        const QString& text;
        const QString& caption;
    };
    // The references point at the namespace-level strings, which outlive the loop. A mode matching
    // none of the three leaves the label and title as they were.
    const Texts modes[] = {{"BACKUP", backupmessages::BackupText, backupmessages::BackupCaption},
                           {"AUTO", backupmessages::ArchiveText, backupmessages::ArchiveCaption},
                           {"RESTORE", backupmessages::RestoreText, backupmessages::RestoreCaption}};
    for (const Texts& texts : modes) {
        if (main_.ArchiveMode == QLatin1String(texts.mode)) {
            messageLabel->setText(texts.text);
            setWindowTitle(texts.caption);
        }
    }
}

void BackupForm::onStartClicked()
{
    // Taken at Start, so the suggested backup name carries the day the job ran rather than the day
    // the window opened. A mode matching no branch makes Start do nothing.
    RunDate = timecard::PunchDate(SystemClock::Now().date());
    if (main_.ArchiveMode == QLatin1String("AUTO"))
        runArchive();
    else if (main_.ArchiveMode == QLatin1String("BACKUP"))
        runBackup();
    else if (main_.ArchiveMode == QLatin1String("RESTORE"))
        runRestore();
}

void BackupForm::onCancelClicked()
{
    outcome_ = Outcome::Cancelled;
    reject();
}

void BackupForm::showProgress(int done, int total)
{
    // The maximum is set first because QProgressBar ignores a value outside its current range; for
    // example, 150 of 300 would be dropped under the old maximum of 100.
    progressBar->setMaximum(total);
    progressBar->setValue(done);
}

void BackupForm::finish(const QString& message)
{
    // The bar is cleared before the message box, so a full bar is not left showing behind it;
    // accept then lets Execute return Finished.
    progressBar->setValue(0);
    Prompter::instance().ShowMessage(message);
    outcome_ = Outcome::Finished;
    accept();
}

// The records are read after the file is chosen, so a punch made while the dialog was open is in the backup.
void BackupForm::runBackup()
{
    Prompter& prompter = Prompter::instance();
    std::optional<QString> path =
        prompter.SaveFileName(QStringLiteral("Save As"), QStringLiteral("Kestrum_") + RunDate, BackupFilter);
    // Cancelling the save dialog closes the window with the outcome still None, so
    // ShowBackupWindow returns false.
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
    try {
        backup::WriteBackup(main_, *path, [this](int done, int total) { showProgress(done, total); });
    } catch (const KestrumError& error) {
        progressBar->setValue(0);
        prompter.ShowMessage(backupmessages::BackupFailed(error.message()));
        return;
    }
    finish(backupmessages::Completed);
}

void BackupForm::runArchive()
{
    try {
        backup::Archive(main_, main_.ArchiveFromDate, [this](int done, int total) { showProgress(done, total); });
    } catch (const backup::InvalidEntry& error) {
        progressBar->setValue(0);
        Prompter::instance().ShowMessage(error.message());
        return;
    } catch (const KestrumError& error) {
        progressBar->setValue(0);
        Prompter::instance().ShowMessage(backupmessages::ArchiveFailed(error.message()));
        return;
    }
    finish(backupmessages::Completed);
}

void BackupForm::runRestore()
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
    // A file that does not parse is refused before any password is asked for or anything is
    // touched.
    const backupfile::ParseResult parsed = backupfile::Parse(file.readAll(), main_.employees.Fields());
    if (!parsed.contents) {
        prompter.ShowMessage(backupmessages::RestoreRefused(*path, parsed.error));
        return;
    }
    // Captures the parsed contents by reference, so the retry with a typed password restores the
    // same contents.
    const auto restore = [&](const QString& password) {
        backup::Restore(main_, *parsed.contents, password, [this](int done, int total) { showProgress(done, total); });
    };
    try {
        // Only the first PasswordNotShown, raised for the password given at the gate, is caught
        // inside. A second one, raised for the typed password, reaches the outer handler and
        // refuses the file.
        try {
            restore(AdminAction::GivenPassword());
        } catch (const backup::PasswordNotShown&) {
            // Nothing was written; the backup's own password, typed now, lets it in. A cancel changes nothing.
            const std::optional<QString> typed = prompter.InputText(
                backupmessages::BackupPasswordCaption, backupmessages::BackupPasswordAsked, QString(), true);
            // Cancelling the prompt leaves the window open with the outcome unchanged.
            if (!typed)
                return;
            restore(*typed);
        }
    } catch (const backup::PasswordNotShown& error) {
        progressBar->setValue(0);
        prompter.ShowMessage(backupmessages::RestoreRefused(*path, error.message()));
        return;
    } catch (const backup::Unrestorable& error) {
        progressBar->setValue(0);
        prompter.ShowMessage(backupmessages::RestoreRefused(*path, error.message()));
        return;
    } catch (const backup::RestoreIncomplete& error) {
        progressBar->setValue(0);
        // Shown without RestoreFailed's tail, because the records were already restored and
        // "Nothing was restored" would be false.
        prompter.ShowMessage(error.message());
        return;
    } catch (const KestrumError& error) {
        progressBar->setValue(0);
        prompter.ShowMessage(backupmessages::RestoreFailed(error.message()));
        return;
    }
    finish(backupmessages::Restored);
}

bool ShowBackupWindow(MainFormState& main, const QString& mode)
{
    main.ArchiveMode = mode;
    // The result is false only for None, which covers the close box and a backup whose save dialog
    // was cancelled.
    return backupForm->Execute() != BackupForm::Outcome::None;
}

} // namespace kestrum

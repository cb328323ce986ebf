#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestrum {

struct MainFormState;

namespace backupmessages {
inline const QString BackupText = QStringLiteral("Please click start to perform the backup.");
inline const QString BackupCaption = QStringLiteral("Kestrum Backup...");
inline const QString ArchiveText = QStringLiteral(
    "Please stand by while Kestrum automatically archives your history.  This will only take a few moments.");
inline const QString ArchiveCaption = QStringLiteral("Auto-Archive...");
inline const QString RestoreText =
    QStringLiteral("Please be aware that performing a restore will overwrite all your existing data.  Please click "
                   "start to perform the restore.");
inline const QString RestoreCaption = QStringLiteral("Restore...");
inline const QString Completed = QStringLiteral("Kestrum backup successfully completed.");
inline const QString Restored =
    QStringLiteral("Restore was successful.  For all changes to take place, \nyou must close and restart Kestrum.");
// Asked, masked, when the backup's administrator password is not the one typed to get to the restore.
inline const QString BackupPasswordCaption = QStringLiteral("Backup's Administrator Password");
inline const QString BackupPasswordAsked =
    QStringLiteral("The administrator password in this backup is not the one you typed: the password was changed "
                   "after this backup was made, or the backup is damaged.\n\nTo restore it, type the backup's "
                   "administrator password:");
QString BackupFailed(const QString& reason);
QString ArchiveFailed(const QString& reason);
QString RestoreRefused(const QString& fileName, const QString& reason);
QString RestoreFailed(const QString& reason);
QString ReplaceFile(const QString& fileName);
} // namespace backupmessages

// "Auto-Archive": one window for the manual backup ("BACKUP"), the restore ("RESTORE") and the automatic
// archive ("AUTO"), chosen by the main form's ArchiveMode. Start runs the job and closes the window when it is
// done; a job that fails says so and leaves the window open.
class BackupForm : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { None, Finished, Cancelled };

    explicit BackupForm(MainFormState& main, QWidget* parent = nullptr);

    // Shows the window modally in the mode ArchiveMode holds and tells how it ended: a finished job, Cancel, or
    // neither (the close box, a cancelled file dialog).
    Outcome Execute();

    void onShow();
    void onStartClicked();  // Start
    void onCancelClicked(); // Cancel

    QLabel* messageLabel;
    QProgressBar* progressBar;
    QPushButton* startButton;
    QPushButton* cancelButton;
    // Today as MMDDYYYY, taken when Start is pressed.
    QString RunDate;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runBackup();
    void runArchive();
    void runRestore();
    void showProgress(int done, int total);
    void finish(const QString& message);

    MainFormState& main_;
    Outcome outcome_ = Outcome::None;
};

extern BackupForm* backupForm;

// Sets ArchiveMode and shows the backup window modally. True when the job finished or the user pressed Cancel.
bool ShowBackupWindow(MainFormState& main, const QString& mode);

} // namespace kestrum

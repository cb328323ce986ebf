#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTabWidget;
class QTimer;

namespace kestrum {

struct MainFormState;
class StartupHost;
class GeneralPage;
class SecurityPage;
class PasswordPage;
class TimeEditPage;
class OptionsPage;

// The administrative options form "Administrative Options...": a notebook of five pages with Exit and Cancel
// under it. Made once at start-up; every showing reads the main form's members and the option files again.
// It asks for no password: every way in runs the administrator gate first.
class AdminOptionsForm : public QDialog {
    Q_OBJECT
public:
    // `window` is the main window, which puts the desktop lock and the passcode mask in force.
    AdminOptionsForm(MainFormState& main, StartupHost& window, QWidget* parent = nullptr);
    ~AdminOptionsForm() override;

    // Fills every page and shows the form modally; returns when it closes. A page that cannot be filled (an
    // option file gone) throws before anything is shown.
    void Execute();

    void onShow();
    void onClose();
    void onClockTick();
    void onEditDateTimeClicked(); // open the system date and time settings
    void onExitClicked();         // Exit
    void onCancelClicked();       // Cancel

    void SelectPage(const QString& caption);
    QString CurrentPage() const;

    // Set when this showing lifted the clock lock to let the administrator set the time; the close restores it.
    bool LockLifted = false;
    // The employee editor's hand-over to the Time Edit page; consumed by the next showing.
    QString TimeEditEmployee;
    qint64 TimeEditRecord = -1;

    QTabWidget* pages;
    GeneralPage* General;
    SecurityPage* Security;
    PasswordPage* Password;
    TimeEditPage* TimeEdit;
    OptionsPage* Backup;
    QPushButton* exitButton;   // Exit
    QPushButton* cancelButton; // Cancel
    QTimer* clockTimer;

protected:
    void done(int result) override;

private:
    MainFormState& main_;
};

extern AdminOptionsForm* adminOptionsForm;

namespace optionsmessages {
inline const QString ApplyPassword = QStringLiteral("Please apply new password first.");
inline const QString ApplySecurity = QStringLiteral("Please apply security changes first.");
inline const QString ApplyGeneral = QStringLiteral("Please apply changes first.");
// Where no date and time settings of the desktop are installed.
inline const QString NoDateTimeSettings =
    QStringLiteral("No date and time settings were found on this desktop. Set the date and time in the system "
                   "settings of this computer, as its administrator (for example with timedatectl).");
} // namespace optionsmessages

} // namespace kestrum

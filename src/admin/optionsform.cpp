/*
 * Builds the modal "Administrative Options..." dialog, a notebook of five pages with Exit and
 * Cancel below it, and runs each showing of it. Execute calls onShow, and only then does exec
 * block. onShow opens on General, sets the clock labels and has every page refill itself. It then
 * uses up two hand-overs set from outside: the main form's DateTimeRequest, and the
 * TimeEditEmployee and TimeEditRecord pair. A 750 ms timer keeps the General page's time and date
 * current. Every way out passes through done, which puts back a clock lock lifted by the
 * date-and-time button.
 */
#include "admin/optionsform.h"

#include "admin/backuppage.h"
#include "admin/generalpage.h"
#include "admin/passwordpage.h"
#include "admin/securitypage.h"
#include "clock/clockwidgets.h"
#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "platform/systemclock.h"
#include "records/timeeditpage.h"
#include "timecard/punchline.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace kestrum {

// The destructor resets this only while it still points at the form being destroyed.
AdminOptionsForm* adminOptionsForm = nullptr;

AdminOptionsForm::AdminOptionsForm(MainFormState& main, StartupHost& window, QWidget* parent)
    : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("adminOptionsForm"));
    setWindowTitle(QStringLiteral("Administrative Options..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(636, 411);
    setAttribute(Qt::WA_QuitOnClose, false);

    // The notebook is 374 pixels high, which leaves a strip from y 374 to 411 for the
    // 25-pixel-high buttons placed at y 380.
    pages = named(new QTabWidget(this), "pages");
    pages->setGeometry(0, 0, 636, 374);
    General = named(new GeneralPage(main, pages), "General");
    Security = named(new SecurityPage(main, window, pages), "Security");
    Password = named(new PasswordPage(main, pages), "Password");
    TimeEdit = named(new TimeEditPage(main, pages), "TimeEdit");
    Backup = named(new BackupPage(main, pages), "Backup");
    // These captions are what SelectPage and CurrentPage match, so the fourth page is found as
    // "Time Edit", not by its object name "TimeEdit".
    pages->addTab(General, QStringLiteral("General"));
    pages->addTab(Security, QStringLiteral("Security"));
    pages->addTab(Password, QStringLiteral("Password"));
    pages->addTab(TimeEdit, QStringLiteral("Time Edit"));
    pages->addTab(Backup, QStringLiteral("Backup"));

    exitButton = named(new QPushButton(QStringLiteral("Exit"), this), "exitButton");
    exitButton->setGeometry(466, 380, 75, 25);
    cancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton");
    cancelButton->setGeometry(551, 380, 75, 25);
    // Enter in a box must not press a button of its own accord.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);

    // The timer starts here and is not stopped anywhere in this file, so onClockTick also runs
    // while the form is hidden. At 750 ms a new minute shows within a second.
    clockTimer = new QTimer(this);
    clockTimer->setInterval(750);
    clockTimer->start();

    connect(clockTimer, &QTimer::timeout, this, [this] { Guarded([&] { onClockTick(); }); });
    connect(General->editDateTimeButton, &QPushButton::clicked, this,
            [this] { Guarded([&] { onEditDateTimeClicked(); }); });
    connect(exitButton, &QPushButton::clicked, this, [this] { Guarded([&] { onExitClicked(); }); });
    // Unlike the other handlers, Cancel is connected without Guarded, since onCancelClicked only
    // calls reject.
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelClicked(); });
}

AdminOptionsForm::~AdminOptionsForm()
{
    if (adminOptionsForm == this)
        adminOptionsForm = nullptr;
}

void AdminOptionsForm::Execute()
{
    // A page whose option file cannot be read throws from onShow. The hand-overs are then dropped
    // and the error rethrown, so exec never runs.
    try {
        onShow();
    } catch (...) {
        // Nothing is left pending for a later showing.
        main_.DateTimeRequest = false;
        TimeEditEmployee.clear();
        TimeEditRecord = -1;
        throw;
    }
    exec();
}

void AdminOptionsForm::onShow()
{
    // This is reset on each showing, so a lock lifted during an earlier showing is not restored a
    // second time.
    LockLifted = false;
    SelectPage(QStringLiteral("General"));
    // This is called directly so the labels are right before the first timer tick, up to 750 ms
    // later.
    onClockTick();
    General->onShow();
    Security->onShow();
    Password->onShow();
    TimeEdit->onShow();
    Backup->onShow();

    // The flag is cleared only after the settings were opened. If opening them throws, Execute's
    // handler clears it instead.
    if (main_.DateTimeRequest) {
        onEditDateTimeClicked();
        main_.DateTimeRequest = false;
    }
    // The Time Edit page replaces General as the open page only when an employee was handed over.
    // Clearing the pair makes the next showing open on General again.
    if (!TimeEditEmployee.isEmpty()) {
        SelectPage(QStringLiteral("Time Edit"));
        TimeEdit->OpenEmployee(TimeEditEmployee, TimeEditRecord);
        TimeEditEmployee.clear();
        TimeEditRecord = -1;
    }
}

void AdminOptionsForm::onClockTick()
{
    const QDateTime now = SystemClock::Now();
    // The time is passed as four 24-hour digits, for example 2:05 pm as "1405".
    General->timeLabel->setText(punchline::FormatTime12(now.toString(QStringLiteral("HHmm"))));
    General->dateLabel->setText(now.toString(QStringLiteral("MM/dd/yyyy")));
}

// The clock lock would set the administrator's change back; it is lifted until the form closes.
void AdminOptionsForm::onEditDateTimeClicked()
{
    // If the lock was already "0", LockLifted stays false and closing leaves the lock off. A
    // second click in the same showing finds "0" but keeps the true set by the first.
    if (main_.LockSystemTime == QLatin1String("1")) {
        LockLifted = true;
        main_.LockSystemTime = QStringLiteral("0");
    }
    // When the settings cannot be opened, the lock still stays lifted until the form closes.
    if (!Shell::instance().OpenDateTimeSettings())
        Prompter::instance().ShowMessage(optionsmessages::NoDateTimeSettings);
}

void AdminOptionsForm::onClose()
{
    if (LockLifted)
        main_.LockSystemTime = QStringLiteral("1");
}

// Every way out (Exit, Cancel, the close box, Escape) ends here.
void AdminOptionsForm::done(int result)
{
    // The lock is restored before QDialog::done, so it is back in force by the time exec returns
    // to Execute.
    onClose();
    QDialog::done(result);
}

void AdminOptionsForm::onExitClicked()
{
    // Only the first page with pending changes is named and shown, in the order Password,
    // Security, General. Time Edit and Backup are not checked.
    if (Password->applyButton->isEnabled()) {
        Prompter::instance().ShowMessage(optionsmessages::ApplyPassword);
        SelectPage(QStringLiteral("Password"));
        return;
    }
    if (Security->applyButton->isEnabled()) {
        Prompter::instance().ShowMessage(optionsmessages::ApplySecurity);
        SelectPage(QStringLiteral("Security"));
        return;
    }
    if (General->applyButton->isEnabled()) {
        Prompter::instance().ShowMessage(optionsmessages::ApplyGeneral);
        SelectPage(QStringLiteral("General"));
        return;
    }
    accept();
}

void AdminOptionsForm::onCancelClicked() { reject(); }

void AdminOptionsForm::SelectPage(const QString& caption)
{
    // The loop does not stop at a match, so if two tabs share a caption the later one wins. An
    // unknown caption leaves the current page as it is.
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->tabText(i) == caption)
            pages->setCurrentIndex(i);
    }
}

// With no current page the index is -1, and tabText gives an empty string.
QString AdminOptionsForm::CurrentPage() const { return pages->tabText(pages->currentIndex()); }

} // namespace kestrum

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

TForm8* Form8 = nullptr;

TForm8::TForm8(MainFormState& main, StartupHost& window, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Administrative Options..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(636, 411);
    setAttribute(Qt::WA_QuitOnClose, false);

    TabbedNotebook1 = named(new QTabWidget(this), "TabbedNotebook1");
    TabbedNotebook1->setGeometry(0, 0, 636, 374);
    General = named(new GeneralPage(main, TabbedNotebook1), "General");
    Security = named(new SecurityPage(main, window, TabbedNotebook1), "Security");
    Password = named(new PasswordPage(main, TabbedNotebook1), "Password");
    TimeEdit = named(new TimeEditPage(main, TabbedNotebook1), "TimeEdit");
    Backup = named(new BackupPage(main, TabbedNotebook1), "Backup");
    TabbedNotebook1->addTab(General, QStringLiteral("General"));
    TabbedNotebook1->addTab(Security, QStringLiteral("Security"));
    TabbedNotebook1->addTab(Password, QStringLiteral("Password"));
    TabbedNotebook1->addTab(TimeEdit, QStringLiteral("Time Edit"));
    TabbedNotebook1->addTab(Backup, QStringLiteral("Backup"));

    Button4 = named(new QPushButton(QStringLiteral("Exit"), this), "Button4");
    Button4->setGeometry(466, 380, 75, 25);
    Button2 = named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
    Button2->setGeometry(551, 380, 75, 25);
    // Enter in a box must not press a button of its own accord.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);

    Timer1 = new QTimer(this);
    Timer1->setInterval(750);
    Timer1->start();

    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([&] { Timer1Timer(); }); });
    connect(General->Button6, &QPushButton::clicked, this, [this] { Guarded([&] { Button6Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { Guarded([&] { Button4Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TForm8::~TForm8()
{
    if (Form8 == this)
        Form8 = nullptr;
}

void TForm8::Execute()
{
    try {
        FormShow();
    } catch (...) {
        // Nothing is left pending for a later showing.
        main_.DateTimeRequest = false;
        TimeEditEmployee.clear();
        TimeEditRecord = -1;
        throw;
    }
    exec();
}

void TForm8::FormShow()
{
    LockLifted = false;
    SelectPage(QStringLiteral("General"));
    Timer1Timer();
    General->FormShow();
    Security->FormShow();
    Password->FormShow();
    TimeEdit->onShow();
    Backup->FormShow();

    if (main_.DateTimeRequest) {
        Button6Click();
        main_.DateTimeRequest = false;
    }
    if (!TimeEditEmployee.isEmpty()) {
        SelectPage(QStringLiteral("Time Edit"));
        TimeEdit->OpenEmployee(TimeEditEmployee, TimeEditRecord);
        TimeEditEmployee.clear();
        TimeEditRecord = -1;
    }
}

void TForm8::Timer1Timer()
{
    const QDateTime now = SystemClock::Now();
    General->Label15->setText(punchline::FormatTime12(now.toString(QStringLiteral("HHmm"))));
    General->Label17->setText(now.toString(QStringLiteral("MM/dd/yyyy")));
}

// The clock lock would set the administrator's change back; it is lifted until the form closes.
void TForm8::Button6Click()
{
    if (main_.LockSystemTime == QLatin1String("1")) {
        LockLifted = true;
        main_.LockSystemTime = QStringLiteral("0");
    }
    if (!Shell::instance().OpenDateTimeSettings())
        Prompter::instance().ShowMessage(optionsmessages::NoDateTimeSettings);
}

void TForm8::FormClose()
{
    if (LockLifted)
        main_.LockSystemTime = QStringLiteral("1");
}

// Every way out (Exit, Cancel, the close box, Escape) ends here.
void TForm8::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TForm8::Button4Click()
{
    if (Password->Button3->isEnabled()) {
        Prompter::instance().ShowMessage(optionsmessages::ApplyPassword);
        SelectPage(QStringLiteral("Password"));
        return;
    }
    if (Security->Button1->isEnabled()) {
        Prompter::instance().ShowMessage(optionsmessages::ApplySecurity);
        SelectPage(QStringLiteral("Security"));
        return;
    }
    if (General->Button8->isEnabled()) {
        Prompter::instance().ShowMessage(optionsmessages::ApplyGeneral);
        SelectPage(QStringLiteral("General"));
        return;
    }
    accept();
}

void TForm8::Button2Click() { reject(); }

void TForm8::SelectPage(const QString& caption)
{
    for (int i = 0; i < TabbedNotebook1->count(); ++i) {
        if (TabbedNotebook1->tabText(i) == caption)
            TabbedNotebook1->setCurrentIndex(i);
    }
}

QString TForm8::CurrentPage() const { return TabbedNotebook1->tabText(TabbedNotebook1->currentIndex()); }

} // namespace kestrum

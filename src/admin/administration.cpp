#include "admin/administration.h"

#include "admin/aboutbox.h"
#include "admin/backupform.h"
#include "admin/backupjobs.h"
#include "admin/desktopcover.h"
#include "admin/firstrun.h"
#include "admin/gettingstarted.h"
#include "admin/menus.h"
#include "admin/menuspot.h"
#include "admin/optionsform.h"
#include "admin/passwordgate.h"
#include "admin/shutdownsignals.h"
#include "clock/deskservices.h"
#include "clock/mainform.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "records/recordsservices.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <memory>

namespace kestrum {

namespace {

using Handler = void (*)(ClockWindow&);

struct Item {
    const char* name;
    const char* caption; // "-" for a separator
    Handler handler;
};

// The end of the desktop session reaches the application as a request to quit, which a window may refuse;
// no window may refuse this one, the locks included.
class SessionEnd : public QObject {
public:
    SessionEnd(QObject* parent, std::function<void()> onEnd) : QObject(parent), onEnd_(std::move(onEnd))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != qApp || event->type() != QEvent::Quit)
            return false;
        onEnd_();
        return true;
    }

private:
    std::function<void()> onEnd_;
};

// Owns what administration adds to the main window, and empties the slots it filled when the window goes.
class AdminDesk : public QObject {
public:
    explicit AdminDesk(ClockWindow& form) : QObject(&form), form_(form)
    {
        setObjectName(QStringLiteral("Administration"));
        prompt_ = std::make_unique<PasswordPrompt>();
        firstRun_ = std::make_unique<FirstRunForm>(form);
        gettingStarted_ = std::make_unique<GettingStartedForm>(form);
        about_ = std::make_unique<AboutBox>(form);
        options_ = std::make_unique<AdminOptionsForm>(form, form);
        backup_ = std::make_unique<BackupForm>(form);
        passwordPrompt = prompt_.get();
        firstRunForm = firstRun_.get();
        gettingStartedForm = gettingStarted_.get();
        aboutBox = about_.get();
        adminOptionsForm = options_.get();
        backupForm = backup_.get();
        cover_ = new DesktopCover(this);
        cover_->SetMainWindow(&form);

        QMenu* file = menu("File", {{"importAction", "Import", onImportClicked},
                                    {"saveEmployeeAction", "Save Employee", onSaveEmployeeClicked},
                                    {"beforeBackupSeparator", "-", nullptr},
                                    {"backupAction", "Backup", onBackupClicked},
                                    {"restoreAction", "Restore", onRestoreClicked},
                                    {"beforeExitSeparator", "-", nullptr},
                                    {"exitAction", "Exit", onExitClicked}});
        QMenu* edit = menu("Edit", {{"addEmployeeAction", "Add Employee", onAddEmployeeClicked},
                                    {"editEmployeeAction", "Edit Employee", onEditEmployeeClicked},
                                    {"removeEmployeeAction", "Remove Employee", onRemoveEmployeeClicked},
                                    {"beforeEntryMethodSeparator", "-", nullptr},
                                    {"entryMethodAction", "Entry Method", onEntryMethodClicked},
                                    {"adminOptionsAction", "Administrative Options", onAdminOptionsClicked}});
        edit->addAction(form.changePortAction);
        connect(form.changePortAction, &QAction::triggered, this, [this] { act(onChangePortClicked); });
        QMenu* report =
            menu("Report", {{"payrollReportAction", "Detailed Payroll Report", onPayrollReportClicked},
                            {"summaryPayrollReportAction", "Summary Payroll Report", onSummaryPayrollReportClicked},
                            {"beforeAbsenceReportSeparator", "-", nullptr},
                            {"absenceReportAction", "Absence Report", onAbsenceReportClicked},
                            {"overtimeReportAction", "Overtime Report", onOvertimeReportClicked},
                            {"passcodeReportAction", "Passcode Report", onPasscodeReportClicked},
                            {"activityLogAction", "System Activity Log", onActivityLogClicked},
                            {"vacationSickReportAction", "Vacation/Sick Report", onVacationSickReportClicked}});
        QMenu* help = menu("Help", {{"helpContentsAction", "Kestrum Desk Help", onHelpContentsClicked}});
        help->addAction(form.setupNetworkAction);
        connect(form.setupNetworkAction, &QAction::triggered, this, [this] { act(onSetupNetworkClicked); });
        addItems(help, {{"beforeHomePageSeparator", "-", nullptr},
                        {"homePageAction", "Kestrum Home Page", onHomePageClicked},
                        {"beforeAboutSeparator", "-", nullptr},
                        {"aboutAction", "About", onAboutClicked}});

        dropDown("fileMenuSpot", {6, 15, 42, 17}, file);
        dropDown("editMenuSpot", {49, 15, 43, 17}, edit);
        dropDown("reportMenuSpot", {94, 15, 57, 17}, report);
        dropDown("helpMenuSpot", {153, 15, 43, 17}, help);
        spot("closeSpot", MenuSpot::Look::Close, QStringLiteral("Close"), {304, 4, 17, 18}, onCloseSpotClicked);
        spot("minimizeSpot", MenuSpot::Look::Minimise, QStringLiteral("Minimize"), {265, 3, 17, 18},
             onMinimizeSpotClicked);
        spot("homePageLink", MenuSpot::Look::Link, QStringLiteral("Kestrum Home Page"), {7, 252, 104, 15},
             onHomePageLinkClicked);

        clockCaption_ = form.clockCaption;
        clockCaption_->installEventFilter(this);

        DeskServices& services = deskServices();
        services.setDesktopLock = [this](bool on) {
            SetDesktopLock(*cover_, on);
            // At start the administrator learns what the lock cannot hold here; the Security page says it too.
            if (on && form_.StartingUp() && !DesktopLockLimitation().isEmpty())
                Prompter::instance().Show(Prompter::Icon::Warning, Prompter::applicationTitle(),
                                          DesktopLockLimitation(), Prompter::Buttons::Ok);
        };
        services.bringWindowsBack = [this](bool focus) {
            if (focus)
                cover_->BringBack();
            else
                cover_->BringBackWithoutFocus();
        };
        services.showFirstRunForm = [this] { ShowFirstRunForm(form_); };
        services.finishInterruptedJobs = [this] { backup::FinishInterrupted(form_); };
        services.showArchiveForm = [this](const QString& mode) { return ShowBackupWindow(form_, mode); };
        services.showGettingStarted = [this] { gettingStartedForm->show(); };
        services.askAdminPassword = [this] { return AskAdminPassword(form_); };
        previousFileDialogGate_ = Prompter::SetFileDialogGate([this] { return MayOpenFileDialog(form_); });
        // Under the lock every way to another program asks for the password first, so one that started was let
        // in by the administrator. A print shows no window, and the export tool is the system's own.
        previousShellStarted_ = Shell::SetStarted([this](Shell::Request request) {
            if (form_.DesktopLocked && (request == Shell::Request::Open || request == Shell::Request::DateTimeSettings))
                cover_->LetOtherProgramsIn();
        });
        // Every way into the options form asks for the password, the employee editor's Time Edit button too.
        recordsServices().showTimeEdit = [this](const QString& name, qint64 recordId) {
            if (AskAdminPassword(form_))
                OpenTimeEdit(form_, name, recordId);
        };

        // The signals and the end of the session leave the event loop; the shut-down runs on the way out.
        auto* shutdownSignals = new ShutdownSignals(this);
        connect(shutdownSignals, &ShutdownSignals::received, this, [this] { requestExit(); });
        new SessionEnd(this, [this] { requestExit(); });
        exitAgain_.setInterval(50);
        connect(&exitAgain_, &QTimer::timeout, [] { QCoreApplication::exit(0); });
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { Guarded([&] { endOnQuit(); }); });
    }

    ~AdminDesk() override
    {
        DeskServices& services = deskServices();
        services.setDesktopLock = nullptr;
        services.bringWindowsBack = nullptr;
        services.showFirstRunForm = nullptr;
        services.finishInterruptedJobs = nullptr;
        services.showArchiveForm = nullptr;
        services.showGettingStarted = nullptr;
        services.askAdminPassword = nullptr;
        Prompter::SetFileDialogGate(std::move(previousFileDialogGate_));
        Shell::SetStarted(std::move(previousShellStarted_));
        recordsServices().showTimeEdit = nullptr;
        passwordPrompt = nullptr;
        firstRunForm = nullptr;
        gettingStartedForm = nullptr;
        aboutBox = nullptr;
        adminOptionsForm = nullptr;
        backupForm = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The caption is compared by its own pointer: the filter also sees events while the window is destroyed.
        if (watched == clockCaption_ && event->type() == QEvent::MouseButtonDblClick)
            act(onClockCaptionDoubleClicked);
        return QObject::eventFilter(watched, event);
    }

private:
    // Runs a menu item, image area or caption handler as one action of its own.
    void act(Handler handler)
    {
        Guarded([&] {
            AdminAction action;
            handler(form_);
        });
    }

    QMenu* menu(const char* name, std::initializer_list<Item> items)
    {
        auto* popup = new QMenu(&form_);
        popup->setObjectName(QLatin1String(name));
        addItems(popup, items);
        return popup;
    }

    void addItems(QMenu* popup, std::initializer_list<Item> items)
    {
        for (const Item& item : items) {
            QAction* action = QLatin1String(item.caption) == QLatin1String("-")
                                  ? popup->addSeparator()
                                  : popup->addAction(QLatin1String(item.caption));
            action->setObjectName(QLatin1String(item.name));
            if (item.handler)
                connect(action, &QAction::triggered, this, [this, h = item.handler] { act(h); });
        }
    }

    MenuSpot* spot(const char* name, MenuSpot::Look look, const QString& caption, QRect bounds, Handler handler)
    {
        auto* area = new MenuSpot(look, caption, &form_);
        area->setObjectName(QLatin1String(name));
        area->setGeometry(bounds);
        area->show();
        if (handler)
            connect(area, &MenuSpot::clicked, this, [this, handler] { act(handler); });
        return area;
    }

    // The menu hangs under its image area, aligned with the area's left edge.
    void dropDown(const char* name, QRect bounds, QMenu* popup)
    {
        MenuSpot* area = spot(name, MenuSpot::Look::Caption, popup->objectName(), bounds, nullptr);
        connect(area, &MenuSpot::clicked, this, [this, bounds, popup] {
            popup->popup(form_.mapToGlobal(QPoint(bounds.left(), bounds.top() + bounds.height())));
        });
    }

    // Leaves every event loop, modal ones included. A request during the start-up, before the main loop runs,
    // is repeated until the main loop has left too.
    void requestExit()
    {
        QCoreApplication::exit(0);
        exitAgain_.start();
    }

    // A desktop lock never outlives the program, and a program that started shuts down.
    void endOnQuit()
    {
        exitAgain_.stop();
        if (form_.DesktopLocked || cover_->Covering()) {
            SetDesktopLock(*cover_, false);
            form_.DesktopLocked = false;
        }
        if (form_.StartupDone())
            form_.onClose();
    }

    ClockWindow& form_;
    QObject* clockCaption_ = nullptr;
    std::unique_ptr<PasswordPrompt> prompt_;
    std::unique_ptr<FirstRunForm> firstRun_;
    std::unique_ptr<GettingStartedForm> gettingStarted_;
    std::unique_ptr<AboutBox> about_;
    std::unique_ptr<AdminOptionsForm> options_;
    std::unique_ptr<BackupForm> backup_;
    DesktopCover* cover_;
    QTimer exitAgain_;
    Prompter::FileDialogGate previousFileDialogGate_;
    Shell::Started previousShellStarted_;
};

} // namespace

void InstallAdministration(ClockWindow& form) { new AdminDesk(form); }

} // namespace kestrum

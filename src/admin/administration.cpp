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
        prompt_ = std::make_unique<TForm9>();
        firstRun_ = std::make_unique<TForm12>(form);
        gettingStarted_ = std::make_unique<TForm6>(form);
        about_ = std::make_unique<TAboutBox>(form);
        options_ = std::make_unique<TForm8>(form, form);
        backup_ = std::make_unique<TForm15>(form);
        Form9 = prompt_.get();
        Form12 = firstRun_.get();
        Form6 = gettingStarted_.get();
        AboutBox = about_.get();
        Form8 = options_.get();
        Form15 = backup_.get();
        cover_ = new DesktopCover(this);

        QMenu* file = menu("File", {{"Import2", "Import", Import2Click},
                                    {"SaveEmployee2", "Save Employee", SaveEmployee2Click},
                                    {"N3", "-", nullptr},
                                    {"Backup1", "Backup", Backup1Click},
                                    {"Restore1", "Restore", Restore1Click},
                                    {"N1", "-", nullptr},
                                    {"Exit2", "Exit", Exit2Click}});
        QMenu* edit = menu("Edit", {{"AddEmployee2", "Add Employee", AddEmployee2Click},
                                    {"EditEmployee2", "Edit Employee", EditEmployee2Click},
                                    {"RemoveEmployee1", "Remove Employee", RemoveEmployee1Click},
                                    {"N4", "-", nullptr},
                                    {"EntryMethod2", "Entry Method", EntryMethod2Click},
                                    {"AdministrativeOptions1", "Administrative Options", AdministrativeOptions1Click}});
        edit->addAction(form.changePortAction);
        connect(form.changePortAction, &QAction::triggered, this,
                [this] { Guarded([&] { ChangePort1Click(form_); }); });
        QMenu* report = menu("Report", {{"PayrollReport1", "Detailed Payroll Report", PayrollReport1Click},
                                        {"SummaryPayrollReport1", "Summary Payroll Report", SummaryPayrollReport1Click},
                                        {"N7", "-", nullptr},
                                        {"TardyReport1", "Absence Report", TardyReport1Click},
                                        {"OvertimeReport1", "Overtime Report", OvertimeReport1Click},
                                        {"PasscodeReport1", "Passcode Report", PasscodeReport1Click},
                                        {"SystemActivityLog1", "System Activity Log", SystemActivityLog1Click},
                                        {"VacationSickReport1", "Vacation/Sick Report", VacationSickReport1Click}});
        QMenu* help = menu("Help", {{"Contents2", "Kestrum Desk Help", Contents2Click}});
        help->addAction(form.setupNetworkAction);
        connect(form.setupNetworkAction, &QAction::triggered, this,
                [this] { Guarded([&] { SetupNetwork1Click(form_); }); });
        addItems(help, {{"N2", "-", nullptr},
                        {"OrlanexHomePage1", "Kestrum Home Page", OrlanexHomePage1Click},
                        {"N5", "-", nullptr},
                        {"About2", "About", About2Click}});

        dropDown("Image2", {6, 15, 42, 17}, file);
        dropDown("Image3", {49, 15, 43, 17}, edit);
        dropDown("Image4", {94, 15, 57, 17}, report);
        dropDown("Image5", {153, 15, 43, 17}, help);
        spot("Image6", MenuSpot::Look::Close, QStringLiteral("Close"), {304, 4, 17, 18}, Image6Click);
        spot("Image7", MenuSpot::Look::Minimise, QStringLiteral("Minimize"), {265, 3, 17, 18}, Image7Click);
        spot("Image8", MenuSpot::Look::Link, QStringLiteral("Kestrum Home Page"), {7, 252, 104, 15}, Image8Click);

        clockCaption_ = form.clockCaption;
        clockCaption_->installEventFilter(this);

        DeskServices& services = deskServices();
        services.setDesktopLock = [this](bool on) { SetDesktopLock(*cover_, on); };
        services.showFirstRunForm = [this] { ShowFirstRunForm(form_); };
        services.finishInterruptedJobs = [this] { backup::FinishInterrupted(form_); };
        services.showArchiveForm = [this](const QString& mode) { return ShowBackupWindow(form_, mode); };
        services.showGettingStarted = [this] { Form6->show(); };
        services.askAdminPassword = [this] { return AskAdminPassword(form_); };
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
        services.showFirstRunForm = nullptr;
        services.finishInterruptedJobs = nullptr;
        services.showArchiveForm = nullptr;
        services.showGettingStarted = nullptr;
        services.askAdminPassword = nullptr;
        recordsServices().showTimeEdit = nullptr;
        Form9 = nullptr;
        Form12 = nullptr;
        Form6 = nullptr;
        AboutBox = nullptr;
        Form8 = nullptr;
        Form15 = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The caption is compared by its own pointer: the filter also sees events while the window is destroyed.
        if (watched == clockCaption_ && event->type() == QEvent::MouseButtonDblClick)
            Guarded([&] { Label1DblClick(form_); });
        return QObject::eventFilter(watched, event);
    }

private:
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
                connect(action, &QAction::triggered, this, [this, h = item.handler] { Guarded([&] { h(form_); }); });
        }
    }

    MenuSpot* spot(const char* name, MenuSpot::Look look, const QString& caption, QRect bounds, Handler handler)
    {
        auto* area = new MenuSpot(look, caption, &form_);
        area->setObjectName(QLatin1String(name));
        area->setGeometry(bounds);
        area->show();
        if (handler)
            connect(area, &MenuSpot::clicked, this, [this, handler] { Guarded([&] { handler(form_); }); });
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
    std::unique_ptr<TForm9> prompt_;
    std::unique_ptr<TForm12> firstRun_;
    std::unique_ptr<TForm6> gettingStarted_;
    std::unique_ptr<TAboutBox> about_;
    std::unique_ptr<TForm8> options_;
    std::unique_ptr<TForm15> backup_;
    DesktopCover* cover_;
    QTimer exitAgain_;
};

} // namespace

void InstallAdministration(ClockWindow& form) { new AdminDesk(form); }

} // namespace kestrum

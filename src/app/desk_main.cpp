#include "admin/administration.h"
#include "clock/mainform.h"
#include "clock/splashform.h"
#include "netserver/deskclockserver.h"
#include "platform/application.h"
#include "platform/descriptorlimit.h"
#include "platform/heapretention.h"
#include "records/recordforms.h"
#include "reports/reportform.h"

#include <QEventLoop>
#include <QTimer>
#include <exception>

int main(int argc, char** argv)
{
    kestrum::RetainFreedMemory();
    kestrum::RaiseDescriptorLimit();
    kestrum::KestrumApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    try {
        kestrum::splashForm = new kestrum::SplashForm;
        kestrum::splashForm->show();
        kestrum::splashForm->repaint();
        QEventLoop pause;
        QTimer::singleShot(500, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);

        kestrum::ClockWindow window;
        kestrum::clockWindow = &window;
        kestrum::CreateRecordForms(window);
        kestrum::CreateReportForm(window);
        kestrum::InstallClockServer(window);
        kestrum::InstallAdministration(window);
        window.show(); // runs the start-up
        if (!window.StartupEnded())
            app.exec();
        kestrum::FreeReportForm();
        kestrum::FreeRecordForms();
    } catch (const std::exception& error) {
        kestrum::ReportException(error);
    }
    delete kestrum::splashForm;
    kestrum::splashForm = nullptr;
    return 0;
}

#include "admin/administration.h"
#include "clock/mainform.h"
#include "clock/splashform.h"
#include "netserver/deskclockserver.h"
#include "platform/application.h"
#include "platform/heapretention.h"
#include "records/recordforms.h"
#include "reports/reportform.h"

#include <QEventLoop>
#include <QTimer>
#include <exception>

int main(int argc, char** argv)
{
    kestrum::RetainFreedMemory();
    kestrum::KestrumApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    try {
        kestrum::SplashForm = new kestrum::TSplashForm;
        kestrum::SplashForm->show();
        kestrum::SplashForm->repaint();
        QEventLoop pause;
        QTimer::singleShot(500, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);

        kestrum::TForm1 form1;
        kestrum::Form1 = &form1;
        kestrum::CreateRecordForms(form1);
        kestrum::CreateReportForm(form1);
        kestrum::InstallClockServer(form1);
        kestrum::InstallAdministration(form1);
        form1.show(); // runs the start-up
        if (!form1.StartupEnded())
            app.exec();
        kestrum::FreeReportForm();
        kestrum::FreeRecordForms();
    } catch (const std::exception& error) {
        kestrum::ReportException(error);
    }
    delete kestrum::SplashForm;
    kestrum::SplashForm = nullptr;
    return 0;
}

#include "admin/administration.h"
#include "clock/mainform.h"
#include "clock/splashform.h"
#include "netserver/deskclockserver.h"
#include "platform/application.h"
#include "platform/descriptorlimit.h"
#include "platform/heapretention.h"
#include "platform/prompter.h"
#include "records/recordforms.h"
#include "reports/reportform.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

void endRefusal(int) { ::_exit(1); }

// Too low a limit on open files ends the program before it opens a table or waits on the display: a thread
// without its wake-up would abort it, a file it cannot open would be blamed on the file. Said on standard error
// and, where the limit still leaves room for one, in a message box; a signal ends it as OK does, whenever it comes.
int RefuseToStart(int& argc, char** argv, qint64 limit, int cores)
{
    struct sigaction action {};
    action.sa_handler = endRefusal;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
    const QString message = kestrum::startupmessages::TooFewFiles(limit, kestrum::DescriptorFloor(cores));
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (limit >= kestrum::MessageDescriptorFloor()) {
        kestrum::KestrumApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Kestrum"));
        kestrum::Prompter::instance().ShowMessage(message);
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    kestrum::RetainFreedMemory();
    const int cores = QThread::idealThreadCount();
    if (const qint64 limit = kestrum::RaiseDescriptorLimit(); limit < kestrum::DescriptorFloor(cores))
        return RefuseToStart(argc, argv, limit, cores);
    kestrum::KestrumApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    // A start-up that ended the program refused to start: that is a failure, whatever the message said.
    int status = 1;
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
            status = app.exec();
        kestrum::FreeReportForm();
        kestrum::FreeRecordForms();
    } catch (const std::exception& error) {
        kestrum::ReportException(error);
        status = 1;
    }
    delete kestrum::splashForm;
    kestrum::splashForm = nullptr;
    return status;
}

/*
 * Runs the export window on the arguments after the program name. A nonzero status from the event
 * loop wins; otherwise the window's own ExitStatus is returned.
 */
#include "export/dialogscript.h"
#include "export/exportshell.h"
#include "platform/application.h"
#include "platform/error.h"

#include <cstdio>

int main(int argc, char** argv)
{
    kestrum::KestrumApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(kestrum::ExportApplicationTitle));
    // Only a test's environment names a script.
    std::unique_ptr<kestrum::DialogScript> script;
    try {
        script = kestrum::DialogScript::FromEnvironment();
    } catch (const kestrum::FileError& error) {
        std::fprintf(stderr, "script: %s\n", qPrintable(error.message()));
        return 1;
    }
    kestrum::ExportWindow form(QApplication::arguments().mid(1));
    form.show();
    const int status = app.exec();
    return status != 0 ? status : form.ExitStatus();
}

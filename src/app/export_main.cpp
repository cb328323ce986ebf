#include "export/dialogscript.h"
#include "export/exportshell.h"
#include "platform/application.h"

int main(int argc, char** argv)
{
    kestrum::KestrumApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(kestrum::ExportApplicationTitle));
    // Only a test's environment names a script.
    const std::unique_ptr<kestrum::DialogScript> script = kestrum::DialogScript::FromEnvironment();
    kestrum::ExportWindow form(QApplication::arguments().mid(1));
    form.show();
    app.exec();
    return 0;
}

#include "platform/application.h"

#include <QMainWindow>

int main(int argc, char** argv)
{
    kestrum::KestrumApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum Export"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Exporting Data..."));
    window.show();
    return app.exec();
}

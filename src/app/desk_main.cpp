#include "platform/application.h"

#include <QMainWindow>

int main(int argc, char** argv)
{
    kestrum::KestrumApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrum"));
    window.show();
    return app.exec();
}

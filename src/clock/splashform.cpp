#include "clock/splashform.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QScreen>

namespace kestrum {

TSplashForm* SplashForm = nullptr;

TSplashForm::TSplashForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(452, 211);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setAutoFillBackground(true);

    Image1 = new QLabel(QStringLiteral("Kestrum"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 452, 200);
    Image1->setAlignment(Qt::AlignCenter);
    QFont title = Image1->font();
    title.setPointSize(36);
    title.setBold(true);
    Image1->setFont(title);

    Label1 = new QLabel(QStringLiteral("Loading system properties..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 197, 253, 14);
    QFont status(QStringLiteral("News Gothic MT"), 8);
    status.setBold(true);
    Label1->setFont(status);

    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashForm::ShowStatus(const QString& text)
{
    Label1->setText(text);
    repaint();
}

} // namespace kestrum

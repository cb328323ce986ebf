/*
 * Builds the fixed-size, frameless start-up splash: a black window with white text, a large bold
 * title across the top 200 pixels and a small bold status line at the bottom, centred on the
 * primary screen.
 */
#include "clock/splashform.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QScreen>

namespace kestrum {

SplashForm* splashForm = nullptr;

SplashForm::SplashForm(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("splashForm"));
    setFixedSize(452, 211);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setAutoFillBackground(true);

    picture = new QLabel(QStringLiteral("Kestrum"), this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setGeometry(0, 0, 452, 200);
    picture->setAlignment(Qt::AlignCenter);
    QFont title = picture->font();
    title.setPointSize(36);
    title.setBold(true);
    picture->setFont(title);

    statusLabel = new QLabel(QStringLiteral("Loading system properties..."), this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // The status label runs from y 197 to 211, so it overlaps the title's last three pixels and
    // ends at the window's bottom edge.
    statusLabel->setGeometry(12, 197, 253, 14);
    QFont status(QStringLiteral("News Gothic MT"), 8);
    status.setBold(true);
    statusLabel->setFont(status);

    // Without a primary screen the splash keeps its default position.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashForm::ShowStatus(const QString& text)
{
    statusLabel->setText(text);
    repaint();
}

} // namespace kestrum

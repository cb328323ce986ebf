#include "clock/clockwidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestrum {

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT mouseDown();
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    Q_EMIT mouseUp();
    event->accept();
}

PictureSpot::PictureSpot(Look look, QWidget* parent) : QWidget(parent), look_(look)
{
    setAttribute(Qt::WA_NoSystemBackground);
    if (look != Look::ClockFace)
        setCursor(Qt::PointingHandCursor);
}

void PictureSpot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    switch (look_) {
    case Look::ClockFace: {
        QLinearGradient face(0, 0, 0, height());
        face.setColorAt(0, QColor(70, 78, 92));
        face.setColorAt(1, QColor(24, 28, 36));
        painter.fillRect(rect(), face);
        painter.setPen(QPen(QColor(150, 156, 168), 2));
        painter.drawRoundedRect(area, 8, 8);
        break;
    }
    case Look::RefreshSpot: {
        painter.setPen(QPen(QColor(0, 255, 0), 2));
        painter.drawArc(area.adjusted(3, 3, -3, -3), 30 * 16, 300 * 16);
        break;
    }
    case Look::FullScreenSpot: {
        painter.setPen(QPen(QColor(0, 255, 0), 2));
        painter.drawRect(area.adjusted(3, 3, -3, -3));
        break;
    }
    }
}

void PictureSpot::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT mouseDown(event->globalPosition().toPoint(), event->buttons());
    event->accept();
}

void PictureSpot::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT mouseMove(event->globalPosition().toPoint(), event->buttons());
    event->accept();
}

void PictureSpot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    event->accept();
}

} // namespace kestrum

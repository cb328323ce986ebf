/*
 * A fixed 9 by 9 widget that paints an outlined circle in its brush colour; setting a new colour
 * schedules a repaint.
 */
#include "clock/statusdot.h"

#include <QPainter>

namespace kestrum {

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(9, 9); }

void StatusDot::SetBrushColor(const QColor& color)
{
    color_ = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(color_);
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
}

} // namespace kestrum

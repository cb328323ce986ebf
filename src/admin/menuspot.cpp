/*
 * Paints a small clickable spot as text (a bold caption or an underlined link), a close cross or a
 * minimise bar, and emits clicked() the way a button does.
 */
#include "admin/menuspot.h"

#include <QMouseEvent>
#include <QPainter>

namespace kestrum {

MenuSpot::MenuSpot(Look look, const QString& caption, QWidget* parent) : QWidget(parent), look_(look), caption_(caption)
{
    // The spot paints no background of its own, so whatever lies beneath it shows around the
    // drawing.
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    setToolTip(caption);
}

void MenuSpot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(220, 224, 232);
    // Shapes keep a 4-pixel margin: a 20 by 20 spot draws its cross from (4,4) to (16,16).
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    switch (look_) {
    case Look::Caption:
    case Look::Link: {
        QFont font = painter.font();
        font.setPixelSize(look_ == Look::Caption ? 12 : 10);
        font.setBold(look_ == Look::Caption);
        font.setUnderline(look_ == Look::Link);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, caption_);
        break;
    }
    case Look::Close:
        painter.setPen(QPen(ink, 2));
        painter.drawLine(area.topLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomLeft());
        break;
    case Look::Minimise:
        painter.setPen(QPen(ink, 2));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        break;
    }
}

// Accepting the press keeps the matching release coming to this widget.
void MenuSpot::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MenuSpot::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the spot counts as cancelled, as on a push button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    event->accept();
}

} // namespace kestrum

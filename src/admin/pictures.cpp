/*
 * Draws the pictures of the administration forms into pixmaps of the asked size. Each picture
 * starts from a dark vertical gradient with a 6-pixel margin around the inner area. The Key
 * picture draws a gold key on it, and three pictures draw a white caption. The three step pictures
 * instead cover it with a white box that has a navy border and a numbered line of text.
 */
#include "admin/pictures.h"

#include "clock/clockwidgets.h"

#include <QLinearGradient>
#include <QPainter>

namespace kestrum {

namespace {

void drawKey(QPainter& p, const QRectF& r)
{
    // The key is measured in quarters of the inner area's shorter side. The prompt's 72 by 134
    // label gives an inner area of 60 by 122, so s is 15: a ring of radius 15 drawn with a pen 6
    // wide, centred a third of the way down.
    const qreal s = std::min(r.width(), r.height()) / 4;
    const QPointF c(r.center().x(), r.top() + r.height() / 3);
    p.setPen(QPen(QColor(200, 160, 40), s / 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, s, s);
    const QPointF shaftTop(c.x(), c.y() + s);
    const QPointF shaftEnd(c.x(), r.bottom() - s / 2);
    p.drawLine(shaftTop, shaftEnd);
    // These lines are the two bits: one of 0.8 s going right at the shaft's end, and one of 0.6 s
    // going right from 0.8 s higher up.
    p.drawLine(shaftEnd, shaftEnd + QPointF(s * 0.8, 0));
    p.drawLine(shaftEnd - QPointF(0, s * 0.8), shaftEnd - QPointF(-s * 0.6, s * 0.8));
}

void drawCaption(QPainter& p, const QRectF& r, const QString& text, int pixels)
{
    QFont font = p.font();
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace

QPixmap DrawPicture(Picture picture, QSize size)
{
    // A new pixmap's content is undefined, so every branch relies on the full-area fill that
    // follows.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QLinearGradient back(0, 0, 0, size.height());
    back.setColorAt(0, QColor(70, 78, 92));
    back.setColorAt(1, QColor(24, 28, 36));
    p.fillRect(area, back);
    const QRectF inner = area.adjusted(6, 6, -6, -6);
    switch (picture) {
    case Picture::Key: drawKey(p, inner); break;
    case Picture::Welcome: drawCaption(p, inner, QStringLiteral("Welcome"), 14); break;
    case Picture::QuickStart: drawCaption(p, inner, QStringLiteral("Quick\nStart"), 16); break;
    case Picture::Product: drawCaption(p, inner, QStringLiteral("Kestrum Desk"), 24); break;
    case Picture::StepOptions:
    case Picture::StepEmployee:
    case Picture::StepNetwork: {
        // The white fill covers the gradient. The text uses the whole area with 8 pixels of side
        // padding, not the inner area.
        p.fillRect(area, Qt::white);
        p.setPen(QPen(navy, 2));
        p.drawRoundedRect(area.adjusted(1, 1, -1, -1), 4, 4);
        const QString text = picture == Picture::StepOptions    ? QStringLiteral("1. Set your options")
                             : picture == Picture::StepEmployee ? QStringLiteral("2. Add your employees")
                                                                : QStringLiteral("3. Set up the network clocks");
        QFont font = p.font();
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.drawText(area.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        break;
    }
    }
    return pixmap;
}

} // namespace kestrum

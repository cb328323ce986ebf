#include "clock/clockwidgets.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>

namespace kestrum {

namespace {

class StarEchoStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QFont pixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setFamilies({family, family.contains(QLatin1String("Sans")) ? QStringLiteral("Liberation Sans Narrow")
                                                                     : QStringLiteral("Liberation Serif")});
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

void paint(QLabel* label, const QColor& text, const QColor& background)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Window, background);
    label->setPalette(colours);
    label->setAutoFillBackground(true);
}

void LightKey(QLabel* key, bool lit)
{
    QPalette colours = key->palette();
    colours.setColor(QPalette::WindowText, lit ? lime : QColor(Qt::black));
    key->setPalette(colours);
}

void UseStarEcho(QLineEdit* edit)
{
    auto* style = new StarEchoStyle;
    style->setParent(edit);
    edit->setStyle(style);
}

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
    if (look != Look::ClockFace && look != Look::KeypadFace)
        setCursor(Qt::PointingHandCursor);
}

void PictureSpot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    switch (look_) {
    case Look::ClockFace:
    case Look::KeypadFace: {
        const bool keypad = look_ == Look::KeypadFace;
        QLinearGradient face(0, 0, 0, height());
        face.setColorAt(0, QColor(70, 78, 92));
        face.setColorAt(1, QColor(24, 28, 36));
        painter.fillRect(rect(), face);
        painter.setPen(QPen(QColor(150, 156, 168), keypad ? 3 : 2));
        painter.drawRoundedRect(area, keypad ? 14 : 8, keypad ? 14 : 8);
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
    case Look::CloseSpot: {
        const QRectF mark = area.adjusted(6, 6, -6, -6);
        painter.setPen(QPen(QColor(0, 255, 0), 2));
        painter.drawRect(area.adjusted(2, 2, -2, -2));
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.bottomLeft(), mark.topRight());
        break;
    }
    case Look::ExitSpot: {
        const QRectF ring = area.adjusted(4, 4, -4, -4);
        painter.setPen(QPen(QColor(255, 64, 64), 2));
        painter.drawArc(ring, 120 * 16, 300 * 16);
        painter.drawLine(QPointF(ring.center().x(), ring.top() - 1), ring.center());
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

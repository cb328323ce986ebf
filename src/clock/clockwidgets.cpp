/*
 * Builds and styles the clock windows' widgets: bold pixel fonts with fallbacks, label palettes,
 * the "*" echo style, the read-only clocked-in view, the keypad labels and the drawn clock faces
 * and hot spots. ClickLabel and PictureSpot turn mouse events into signals that the forms connect
 * to. The keypad functions act on a passcode box, its key labels and a focus callback supplied by
 * the window, so the main window and the full-screen keypad share one behaviour.
 */
#include "clock/clockwidgets.h"

#include "platform/beeper.h"
#include "platform/prompter.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProxyStyle>

namespace kestrum {

namespace {

// Answers only the password-character hint itself; every other hint goes to the base style.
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
    // The fallback depends on whether the family name contains "Sans": "MS Sans Serif" falls back
    // to Liberation Sans Narrow, "MS Serif" to Liberation Serif.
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
    // Without auto-fill, the Window colour set above is not painted behind the label.
    label->setAutoFillBackground(true);
}

void LightKey(QLabel* key, bool lit)
{
    QPalette colours = key->palette();
    // Only the text colour changes; the silver background set by paint stays.
    colours.setColor(QPalette::WindowText, lit ? lime : QColor(Qt::black));
    key->setPalette(colours);
}

void UseStarEcho(QLineEdit* edit)
{
    auto* style = new StarEchoStyle;
    // QWidget::setStyle does not take ownership of the style, so parenting it to the edit deletes
    // it along with the edit.
    style->setParent(edit);
    edit->setStyle(style);
}

void StylePasscodeBox(QLineEdit* box, const QFont& font)
{
    box->setFrame(false);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(font);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::red);
    box->setPalette(colours);
    UseStarEcho(box);
}

ClockedInView::ClockedInView(const QFont& font, QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, lime);
    setPalette(colours);
}

// Scrolls only: the text edit's own handler would zoom the font with Ctrl held.
void ClockedInView::wheelEvent(QWheelEvent* event) { QAbstractScrollArea::wheelEvent(event); }

KeypadLabels MakeKeypadLabels(QWidget* parent, const std::array<keypad::Key, 11>& table, int fontPixels)
{
    // Value-initialised, so every slot is null until the loop fills it.
    KeypadLabels keys{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Keys take the table's indices, so keys[i] belongs to table[i] and the index that
        // ConnectKeypad passes on.
        auto* key = named(new ClickLabel(QLatin1String(table[i].caption), parent), table[i].name);
        key->setGeometry(table[i].geometry);
        key->setAlignment(Qt::AlignCenter);
        key->setFont(pixelFont(QStringLiteral("MS Serif"), fontPixels));
        paint(key, Qt::black, silver);
        keys[i] = key;
    }
    return keys;
}

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    // Accepted, so the press does not reach the parent widget.
    Q_EMIT mouseDown();
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the label and released gives no click, but mouseUp still fires, so the
    // key is unlit either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    Q_EMIT mouseUp();
    event->accept();
}

PictureSpot::PictureSpot(Look look, QWidget* parent) : QWidget(parent), look_(look)
{
    // The widget paints no background of its own; a hot spot draws only its mark, and whatever
    // lies beneath shows around it.
    setAttribute(Qt::WA_NoSystemBackground);
    // Only the hot spots get the pointing-hand cursor; the two faces keep the default one.
    if (look != Look::ClockFace && look != Look::KeypadFace)
        setCursor(Qt::PointingHandCursor);
}

void PictureSpot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel, so pens 2 to 3 pixels wide are not cut off at the widget's edge.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    switch (look_) {
    case Look::ClockFace:
    case Look::KeypadFace: {
        const bool keypad = look_ == Look::KeypadFace;
        QLinearGradient face(0, 0, 0, height());
        face.setColorAt(0, QColor(70, 78, 92));
        face.setColorAt(1, QColor(24, 28, 36));
        painter.fillRect(rect(), face);
        // The keypad face gets a thicker border and rounder corners than the clock face: 3 px and
        // 14 against 2 px and 8.
        painter.setPen(QPen(QColor(150, 156, 168), keypad ? 3 : 2));
        painter.drawRoundedRect(area, keypad ? 14 : 8, keypad ? 14 : 8);
        break;
    }
    case Look::RefreshSpot: {
        painter.setPen(QPen(QColor(0, 255, 0), 2));
        // Qt angles are in sixteenths of a degree: the arc starts at 30° and spans 300°, leaving a
        // 60° gap.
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
        // The arc starts at 120° and spans 300°, ending at 60°, which leaves the gap at the top
        // where the line drops from just above the ring to its centre.
        painter.drawArc(ring, 120 * 16, 300 * 16);
        painter.drawLine(QPointF(ring.center().x(), ring.top() - 1), ring.center());
        break;
    }
    }
}

void PictureSpot::mousePressEvent(QMouseEvent* event)
{
    // Global coordinates keep the same meaning even when the spot itself moves with its window.
    Q_EMIT mouseDown(event->globalPosition().toPoint(), event->buttons());
    event->accept();
}

void PictureSpot::mouseMoveEvent(QMouseEvent* event)
{
    // Without mouse tracking, Qt only delivers moves while a button is held.
    Q_EMIT mouseMove(event->globalPosition().toPoint(), event->buttons());
    event->accept();
}

void PictureSpot::mouseReleaseEvent(QMouseEvent* event)
{
    // Unlike ClickLabel, a release here emits only clicked, and only for the left button released
    // inside the spot.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    event->accept();
}

namespace keypad {

void EmptyBox(QLineEdit* box) { box->setText(QString()); }

void TypeDigit(QLineEdit* box, QChar digit, const std::function<void()>& focusBox)
{
    // When CanAppendDigit refuses the current text, the box and the focus stay as they were.
    if (!CanAppendDigit(box->text())) {
        Beeper::Beep();
        return;
    }
    // The digit always goes at the end of the text, wherever the cursor is.
    box->setText(box->text() + digit);
    focusBox();
}

bool ChecksPass(QLineEdit* box, QLabel* enterKey, const std::function<void()>& focusBox)
{
    // Only Punch passes. Empty leaves the box as it is, while NotFourDigits empties it after the
    // message.
    switch (CheckPasscode(box->text())) {
    case EnterCheck::Punch: return true;
    case EnterCheck::Empty: Prompter::instance().ShowMessage(EmptyPasscodeMessage); break;
    case EnterCheck::NotFourDigits:
        Prompter::instance().ShowMessage(NotFourDigitsMessage);
        EmptyBox(box);
        break;
    }
    // The focus and the unlit Enter key come after the message has been shown.
    focusBox();
    LightKey(enterKey, false);
    return false;
}

bool LightOnKeyDown(const std::array<Key, 11>& table, const KeypadLabels& keys, int virtualKey, bool hidePasscodes)
{
    // A negative index means the virtual key is in no entry of the table.
    const int index = KeyOfCode(table, virtualKey);
    if (index < 0)
        return false;
    // Enter lights even while passcodes are hidden; the true result tells the caller to handle
    // Enter.
    if (index == EnterKey) {
        LightKey(keys[EnterKey], true);
        return true;
    }
    // While passcodes are hidden, a digit key stays black, so the keypad does not show which digit
    // was typed.
    if (!hidePasscodes)
        LightKey(keys[static_cast<std::size_t>(index)], true);
    return false;
}

void UnlightOnKeyUp(const std::array<Key, 11>& table, const KeypadLabels& keys, int virtualKey)
{
    const int index = KeyOfCode(table, virtualKey);
    // Unlights every key found, hidden or not, because LightKey to black on a key at rest changes
    // nothing.
    if (index >= 0)
        LightKey(keys[static_cast<std::size_t>(index)], false);
}

} // namespace keypad

} // namespace kestrum

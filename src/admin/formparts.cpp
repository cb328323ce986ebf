/*
 * Small helpers the administration forms share for colouring text, styling labels as links,
 * recognising Enter and centring windows.
 */
#include "admin/formparts.h"

#include "clock/keypad.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace kestrum {

void SetTextColour(QWidget* widget, const QColor& colour)
{
    // Only WindowText changes in a copy of the widget's palette, so its other roles keep their
    // values.
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    widget->setPalette(colours);
}

void StyleAsLink(QLabel* label, const QColor& colour)
{
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    SetTextColour(label, colour);
}

bool EnterPressed(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Enter is recognised through the keypad mapping, so every key that mapping turns into
    // VK_RETURN counts.
    return keypad::VirtualKeyOf(key->key(), key->modifiers()) == keypad::VK_RETURN;
}

void CentreOnScreen(QWidget* window)
{
    // With no primary screen the window stays where it is; the available area leaves out panels.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace kestrum

#pragma once

#include <QColor>

class QEvent;
class QLabel;
class QWidget;

namespace kestrum {

// Small pieces the administration forms share.
void SetTextColour(QWidget* widget, const QColor& colour);
// Underlined, with the hand cursor, in the given colour.
void StyleAsLink(QLabel* label, const QColor& colour);
// A key press of Enter, on the main keyboard or the numeric keypad.
bool EnterPressed(const QEvent* event);
// Puts a top-level window in the middle of the primary screen.
void CentreOnScreen(QWidget* window);

} // namespace kestrum

#pragma once

#include "clock/keypad.h"
#include "platform/application.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace kestrum {

inline const QColor navy(0, 0, 128);
inline const QColor silver(192, 192, 192);
inline const QColor lime(0, 255, 0);

// Gives the widget its object name (its member's name), so tests find it.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A bold font of the given pixel size. The windows were laid out for the narrow Windows system fonts; where they
// are missing, the Liberation fonts of the same widths stand in, so the captions still fit their keys.
QFont pixelFont(const QString& family, int pixels);
void paint(QLabel* label, const QColor& text, const QColor& background);
// A keypad key is lime while pressed, black at rest.
void LightKey(QLabel* key, bool lit);
// Typed passcodes show as "*" when masked, whatever the desktop style draws by default.
void UseStarEcho(QLineEdit* edit);

// A label that reports clicks and button presses, as the keypad's keys need.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();   // left button pressed and released over the label
    void mouseDown(); // any button pressed
    void mouseUp();   // any button released

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A picture area: the clock face behind the controls, or a transparent hot spot over it.
class PictureSpot : public QWidget {
    Q_OBJECT
public:
    enum class Look { ClockFace, RefreshSpot, FullScreenSpot, KeypadFace, CloseSpot, ExitSpot };
    PictureSpot(Look look, QWidget* parent);

Q_SIGNALS:
    void clicked();
    void mouseDown(QPoint globalPos, Qt::MouseButtons buttons);
    void mouseMove(QPoint globalPos, Qt::MouseButtons buttons);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Look look_;
};

// A passcode box: red text on white, no frame, centred, "*" for each character when masked.
void StylePasscodeBox(QLineEdit* box, const QFont& font);
// A list of employees clocked in: lime on black, never wrapped, with both scroll bars. It only shows what the
// program puts in it: it takes no focus, no key, no paste, no drag or drop, and has no selection, context menu or
// zoom, so nothing done to it changes it; the wheel and the scroll bars scroll it.
class ClockedInView : public QPlainTextEdit {
    Q_OBJECT
public:
    ClockedInView(const QFont& font, QWidget* parent);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

using KeypadLabels = std::array<ClickLabel*, 11>;
// The keys of a keypad table as labels on `parent`: black on silver, with their captions and object names.
KeypadLabels MakeKeypadLabels(QWidget* parent, const std::array<keypad::Key, 11>& table, int fontPixels);
// Each key's click, mouse-down and mouse-up to the form's onKeyClicked, onKeyPressed and onKeyReleased, which
// take the key's index in the table.
template <class Form> void ConnectKeypad(Form* form, const KeypadLabels& keys)
{
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        QObject::connect(keys[i], &ClickLabel::clicked, form, [form, i] { Guarded([&] { form->onKeyClicked(i); }); });
        QObject::connect(keys[i], &ClickLabel::mouseDown, form, [form, i] { form->onKeyPressed(i); });
        QObject::connect(keys[i], &ClickLabel::mouseUp, form, [form, i] { form->onKeyReleased(i); });
    }
}

// What a passcode box and its keypad do alike on the main window and on the full-screen keypad. `focusBox` gives
// the box the focus as its window does.
namespace keypad {
// Empties the box and forgets what it held: an undo (Ctrl+Z, Alt+Backspace, its menu's Undo) would otherwise bring
// back the passcode the last employee punched with.
void EmptyBox(QLineEdit* box);
// A digit key's click: a beep once the box holds four characters, else the digit appended and the box focused.
void TypeDigit(QLineEdit* box, QChar digit, const std::function<void()>& focusBox);
// The Enter key's checks; false after showing the message of the one that failed (the Enter key then black).
bool ChecksPass(QLineEdit* box, QLabel* enterKey, const std::function<void()>& focusBox);
// A key pressed in the box lights its on-screen key (a digit only while passcodes show); true for Enter.
bool LightOnKeyDown(const std::array<Key, 11>& table, const KeypadLabels& keys, int virtualKey, bool hidePasscodes);
void UnlightOnKeyUp(const std::array<Key, 11>& table, const KeypadLabels& keys, int virtualKey);
} // namespace keypad

} // namespace kestrum

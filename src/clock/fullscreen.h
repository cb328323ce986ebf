#pragma once

#include "clock/keypad.h"

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <array>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace kestrum {

class ClickLabel;
class PictureSpot;
class ClockWindow;

// The full-screen keypad for a kiosk: a large keypad, the main window's clock and list of employees clocked in,
// punching through the main window. Shown modally over the main window.
class FullScreenKeypad : public QDialog {
    Q_OBJECT
public:
    explicit FullScreenKeypad(ClockWindow& main);

    // Where the keypad's panel stands on a screen of that size: centred, each half rounded toward zero.
    static QPoint PanelOrigin(const QSize& screen);

    void onShow();
    void onCopyTick();
    // `key` is the index in the key table: the digits "1" to "9", "0", then Enter.
    void onKeyClicked(int key);
    void onKeyPressed(int key);
    void onKeyReleased(int key);
    void onEnterClicked();
    // `key` is the PC keyboard's virtual-key code.
    void onPasscodeKeyDown(int key);
    void onPasscodeKeyUp(int key);
    void onClockedInViewClicked();
    void onCloseClicked();
    void onExitClicked();
    void onRefreshClicked();

    QWidget* keypadPanel;
    PictureSpot* keypadFace; // the keypad's face
    QLabel* clockCaption;    // the clock caption, a copy of the main window's
    QLineEdit* passcodeEdit; // the passcode box
    ClickLabel* digitKey(int digit) const { return keys_[digit == 0 ? 9 : digit - 1]; } // "0" to "9"
    ClickLabel* enterKey() const { return keys_[keypad::EnterKey]; }
    QPlainTextEdit* clockedInView; // the employees clocked in, a copy of the main window's list
    PictureSpot* closeSpot;        // closes the full-screen keypad
    PictureSpot* exitSpot;         // closes the main window, which ends the program
    PictureSpot* refreshSpot;      // refreshes the list
    QTimer* copyTimer;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CopyMainWindow();
    void FocusPasscodeBox();

    ClockWindow& main_;
    std::array<ClickLabel*, 11> keys_{};
};

} // namespace kestrum

#pragma once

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
class TForm1;

// The full-screen keypad for a kiosk: a large keypad, the main window's clock and list of employees clocked in,
// punching through the main window. Shown modally over the main window.
class TFullScreen : public QDialog {
    Q_OBJECT
public:
    explicit TFullScreen(TForm1& main);

    // Where the keypad's panel stands on a screen of that size: centred, each half rounded toward zero.
    static QPoint PanelOrigin(const QSize& screen);

    void FormShow();
    void Timer1Timer();
    void Label2Click();
    void Label3Click();
    void Label4Click();
    void Label8Click();
    void Label9Click();
    void Label10Click();
    void Label11Click();
    void Label12Click();
    void Label13Click();
    void Label14Click();
    void Label15Click();
    void Label2MouseDown();
    void Label3MouseDown();
    void Label4MouseDown();
    void Label8MouseDown();
    void Label9MouseDown();
    void Label10MouseDown();
    void Label11MouseDown();
    void Label12MouseDown();
    void Label13MouseDown();
    void Label14MouseDown();
    void Label15MouseDown();
    void Label2MouseUp();
    void Label3MouseUp();
    void Label4MouseUp();
    void Label8MouseUp();
    void Label9MouseUp();
    void Label10MouseUp();
    void Label11MouseUp();
    void Label12MouseUp();
    void Label13MouseUp();
    void Label14MouseUp();
    void Label15MouseUp();
    // `key` is the PC keyboard's virtual-key code.
    void Edit1KeyDown(int key);
    void Edit1KeyUp(int key);
    void Memo1Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();

    QWidget* Panel1;
    PictureSpot* Image1; // the keypad's face
    QLabel* Label1;      // the clock caption, a copy of the main window's
    QLineEdit* Edit1;    // the passcode box
    ClickLabel* Label2;  // digit keys "7", "8", "9"
    ClickLabel* Label3;
    ClickLabel* Label4;
    ClickLabel* Label8; // "4", "5", "6"
    ClickLabel* Label9;
    ClickLabel* Label10;
    ClickLabel* Label11; // "1", "2", "3"
    ClickLabel* Label12;
    ClickLabel* Label13;
    ClickLabel* Label14;   // "0"
    ClickLabel* Label15;   // Enter
    QPlainTextEdit* Memo1; // the employees clocked in, a copy of the main window's list
    PictureSpot* Image2;   // closes the full-screen keypad
    PictureSpot* Image3;   // closes the main window, which ends the program
    PictureSpot* Image4;   // refreshes the list
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void KeypadDigit(QChar digit);
    void CopyMainWindow();
    void FocusPasscodeBox();

    TForm1& main_;
    std::array<ClickLabel*, 11> keys_{};
};

} // namespace kestrum

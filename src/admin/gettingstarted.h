#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace kestrum {

class ClockWindow;

// "Getting Started...": three shortcuts to the first set-up steps, shown without waiting at the end of the
// start-up, and whether to show it again. It stays on top until a shortcut is used.
class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(ClockWindow& form, QWidget* parent = nullptr);

    void Button1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

    QLabel* Image1;
    QFrame* Panel1;
    QLabel* Label1;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QLabel* Label2;
    QCheckBox* CheckBox1;
    QPushButton* Button1;

private:
    void dropStayOnTop();

    ClockWindow& form_;
};

extern TForm6* Form6;

} // namespace kestrum

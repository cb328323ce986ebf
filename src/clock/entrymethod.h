#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestrum {

class TForm1;

// "Entry Method...": the keyboard alone, or a serial port for a barcode scanner as well. The choice is stored in
// opt32.dll and takes effect at once.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(TForm1& main, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click();
    void Button2Click();
    void RadioButton1Click();
    void RadioButton2Click();

    QLabel* Label1;
    QRadioButton* RadioButton1; // "Standard Keyboard"
    QRadioButton* RadioButton2; // "Barcode Scanner & Keyboard"
    QListWidget* ListBox1;      // "Comm Port 1" ... for the ports that can be used
    QLabel* Label2;             // the port in use
    QPushButton* Button1;       // OK
    QPushButton* Button2;       // Cancel

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StorePort(const QString& portName);

    TForm1& main_;
};

} // namespace kestrum

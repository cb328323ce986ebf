#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestrum {

class ClockWindow;

// "Entry Method...": the keyboard alone, or a serial port for a barcode scanner as well. The choice is stored in
// opt32.dll and takes effect at once.
class EntryMethodForm : public QDialog {
    Q_OBJECT
public:
    explicit EntryMethodForm(ClockWindow& main, QWidget* parent = nullptr);

    void onShow();
    void onOkClicked();
    void onCancelClicked();
    void onKeyboardClicked();
    void onScannerClicked();

    QLabel* promptLabel;
    QRadioButton* keyboardRadio; // "Standard Keyboard"
    QRadioButton* scannerRadio;  // "Barcode Scanner & Keyboard"
    QListWidget* portList;       // "Comm Port 1" ... for the ports that can be used
    QLabel* portStatusLabel;     // the port in use
    QPushButton* okButton;       // OK
    QPushButton* cancelButton;   // Cancel

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StorePort(const QString& portName);

    ClockWindow& main_;
};

} // namespace kestrum

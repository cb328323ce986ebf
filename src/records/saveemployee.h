#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kestrum {

struct MainFormState;

// Saves one employee's record and time card to an employee file.
class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(MainFormState& main, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // "Save"
    void Button2Click(); // "Cancel"

    QComboBox* ComboBox1; // the employees, sorted; a name may also be typed
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainFormState& main_;
};

} // namespace kestrum

#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kestrum {

struct MainFormState;
class DateBox;
class TDCCalendar;
class TForm2;

// "Transfer Vac/Sick Time...": books vacation or sick time taken by the employee loaded in the employee editor.
// The line goes into the employee's VacSic at its sorted place and the balance goes down by the amount, both in
// one post; the editor then shows the new balances.
class TForm14 : public QDialog {
    Q_OBJECT
public:
    explicit TForm14(MainFormState& main, QWidget* parent = nullptr);

    // Shows the form modally for the editor's employee.
    void Execute(TForm2& editor);

    void FormShow();
    void ComboBox2Click(); // also when it takes the focus
    void DCCalendar1Change();
    void Button1Click(); // "Apply"
    void Button2Click(); // "Cancel"

    QLineEdit* Edit1;     // hours
    QLineEdit* Edit2;     // minutes
    QComboBox* ComboBox1; // "Vacation" or "Sick"
    DateBox* ComboBox2;   // the date taken
    TDCCalendar* DCCalendar1;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainFormState& main_;
    TForm2* editor_ = nullptr;
};

} // namespace kestrum

#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kestrum {

struct MainFormState;
class DateBox;
class CalendarWidget;
class EmployeeForm;

// "Transfer Vac/Sick Time...": books vacation or sick time taken by the employee loaded in the employee editor.
// The line goes into the employee's VacSic at its sorted place and the balance goes down by the amount, both in
// one post; the editor then shows the new balances.
class VacSickBookingForm : public QDialog {
    Q_OBJECT
public:
    explicit VacSickBookingForm(MainFormState& main, QWidget* parent = nullptr);

    // Shows the form modally for the editor's employee.
    void Execute(EmployeeForm& editor);

    void onShow();
    void onDateBoxClicked(); // also when it takes the focus
    void onCalendarChanged();
    void onApplyClicked();  // "Apply"
    void onCancelClicked(); // "Cancel"

    QLineEdit* hoursEdit;
    QLineEdit* minutesEdit;
    QComboBox* kindBox;     // "Vacation" or "Sick"
    DateBox* dateBox;       // the date taken
    CalendarWidget* calendar;
    QPushButton* applyButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainFormState& main_;
    EmployeeForm* editor_ = nullptr;
};

} // namespace kestrum

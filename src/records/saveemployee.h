#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kestrum {

struct MainFormState;

// Saves one employee's record and time card to an employee file.
class SaveEmployeeForm : public QDialog {
    Q_OBJECT
public:
    explicit SaveEmployeeForm(MainFormState& main, QWidget* parent = nullptr);

    void onShow();
    void onSaveClicked();   // "Save"
    void onCancelClicked(); // "Cancel"

    QComboBox* employeeBox; // the employees, sorted; a name may also be typed
    QPushButton* saveButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainFormState& main_;
};

} // namespace kestrum

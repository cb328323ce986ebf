#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kestrum {

struct MainFormState;

// Removes one employee's record, card and vacation/sick lines included, after a warning.
class RemoveEmployeeForm : public QDialog {
    Q_OBJECT
public:
    explicit RemoveEmployeeForm(MainFormState& main, QWidget* parent = nullptr);

    void onShow();
    void onRemoveClicked(); // "Remove"
    void onCancelClicked(); // "Cancel"

    // The confirmation's text for the chosen name.
    static QString ConfirmationText(const QString& name);

    QComboBox* employeeBox; // the employees in table order, each entry carrying its record
    QPushButton* removeButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainFormState& main_;
};

} // namespace kestrum

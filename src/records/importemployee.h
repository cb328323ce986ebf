#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kestrum {

struct MainFormState;

// Imports an employee file as a new employee or, with "Already Exists..." ticked, merges it into the chosen
// employee. The tick and its enabled state carry over from one showing to the next.
class ImportEmployeeForm : public QDialog {
    Q_OBJECT
public:
    explicit ImportEmployeeForm(MainFormState& main, QWidget* parent = nullptr);

    void onShow();
    void onImportClicked();     // "Import"
    void onCancelClicked();     // "Cancel"
    void onSelectFileClicked(); // "Select File"
    void onAlreadyExistsClicked();

    QLineEdit* fileEdit; // the chosen file
    QPushButton* selectFileButton;
    QCheckBox* alreadyExistsBox; // "Already Exists..."
    QComboBox* mergeIntoBox;     // the employee to merge into
    QPushButton* importButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainFormState& main_;
    QString chosenFile_; // the file last chosen in the open dialog
};

} // namespace kestrum

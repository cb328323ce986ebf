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
class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(MainFormState& main, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // "Import"
    void Button2Click(); // "Cancel"
    void Button3Click(); // "Select File"
    void CheckBox1Click();

    QLineEdit* Edit1; // the chosen file
    QPushButton* Button3;
    QCheckBox* CheckBox1; // "Already Exists..."
    QComboBox* ComboBox1; // the employee to merge into
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainFormState& main_;
    QString chosenFile_; // the file last chosen in the open dialog
};

} // namespace kestrum

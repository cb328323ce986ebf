#pragma once

#include "admin/optionspage.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestrum {

struct MainFormState;

// The General page: the system clock panel (its handlers are the form's), the archive countdown and employee
// count, start with the desktop session, rounding and overtime basis, and the company details with the
// departments. Its Apply writes dept.dll, compinf.dll, the Run value and three opt64.dll keys, and sets the
// main form's members at once, so the next report uses them.
class GeneralPage : public OptionsPage {
public:
    GeneralPage(MainFormState& main, QWidget* parent);

    void FormShow() override;

    // Any change of a company box, a rounding button or the rounding direction (the design's Edit5Change to
    // Edit10Change, RadioButton1Click to RadioButton5Click and ComboBox3Change).
    void SettingChange();
    void CheckBox17Click();
    void CheckBox18Click();
    void CheckBox19Click();
    void CheckBox20Click();
    void Button5Click(); // Add department
    void Button7Click(); // Delete department
    void Button8Click(); // Apply

    // "System"
    QLabel* Label14;
    QLabel* Label15; // the time
    QLabel* Label16;
    QLabel* Label17; // the date
    QPushButton* Button6;
    // "General Information"
    QLabel* Label39; // days until the automatic archive
    QLabel* Label47; // employee count
    // "Options"
    QCheckBox* CheckBox17;      // start with the desktop session: Yes
    QCheckBox* CheckBox18;      // No
    QComboBox* ComboBox3;       // rounding direction
    QRadioButton* RadioButton1; // None
    QRadioButton* RadioButton5; // 5 mins
    QRadioButton* RadioButton2; // 10 mins
    QRadioButton* RadioButton3; // 15 mins
    QRadioButton* RadioButton4; // 30 mins
    QCheckBox* CheckBox19;      // overtime over 8 hours a day
    QCheckBox* CheckBox20;      // over 40 hours a week
    // "Company Information"
    QLineEdit* Edit5;      // name
    QLineEdit* Edit6;      // address
    QLineEdit* Edit7;      // second address line
    QLineEdit* Edit9;      // city
    QLineEdit* Edit8;      // state
    QLineEdit* Edit10;     // zip
    QListWidget* ListBox3; // departments
    QLineEdit* Edit1;      // department to add
    QPushButton* Button5;
    QPushButton* Button7;
    QPushButton* Button8; // Apply
    QStringList Memo1;    // compinf.dll as loaded, with the changes of this showing's Applies

private:
    void pairClick(QCheckBox* clicked, QCheckBox* partner);

    MainFormState& main_;
};

namespace generalmessages {
inline const QString NoDepartment = QStringLiteral("Please enter a department to add.");
inline const QString NoneSelected = QStringLiteral("You must select a department to delete.");
} // namespace generalmessages

// What the Run value holds to start KestrumDesk with the desktop session: this program and the word "autorun".
QString AutostartCommand();

} // namespace kestrum

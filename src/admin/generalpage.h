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

    void onShow() override;

    // Any change of a company box, a rounding button or the rounding direction.
    void onSettingChanged();
    void onAutostartYesClicked();
    void onAutostartNoClicked();
    void onDailyOvertimeClicked();
    void onWeeklyOvertimeClicked();
    void onAddDepartmentClicked();    // Add department
    void onDeleteDepartmentClicked(); // Delete department
    void onApplyClicked();            // Apply

    // "System"
    QLabel* timeCaption;
    QLabel* timeLabel; // the time
    QLabel* dateCaption;
    QLabel* dateLabel; // the date
    QPushButton* editDateTimeButton;
    // "General Information"
    QLabel* archiveDaysLabel;   // days until the automatic archive
    QLabel* employeeCountLabel; // employee count
    // "Options"
    QCheckBox* autostartYesBox;      // start with the desktop session: Yes
    QCheckBox* autostartNoBox;       // No
    QComboBox* roundingDirectionBox; // rounding direction
    QRadioButton* roundNoneRadio;    // None
    QRadioButton* round5Radio;       // 5 mins
    QRadioButton* round10Radio;      // 10 mins
    QRadioButton* round15Radio;      // 15 mins
    QRadioButton* round30Radio;      // 30 mins
    QCheckBox* dailyOvertimeBox;     // overtime over 8 hours a day
    QCheckBox* weeklyOvertimeBox;    // over 40 hours a week
    // "Company Information"
    QLineEdit* companyNameEdit;   // name
    QLineEdit* addressEdit;       // address
    QLineEdit* address2Edit;      // second address line
    QLineEdit* cityEdit;          // city
    QLineEdit* stateEdit;         // state
    QLineEdit* zipEdit;           // zip
    QListWidget* departmentList;  // departments
    QLineEdit* newDepartmentEdit; // department to add
    QPushButton* addDepartmentButton;
    QPushButton* deleteDepartmentButton;
    QPushButton* applyButton; // Apply
    QStringList companyLines; // compinf.dll as loaded, with the changes of this showing's Applies

private:
    void pairClick(QCheckBox* clicked, QCheckBox* partner);

    MainFormState& main_;
};

namespace generalmessages {
inline const QString NoDepartment = QStringLiteral("Please enter a department to add.");
inline const QString NoneSelected = QStringLiteral("You must select a department to delete.");
QString DepartmentNotHeld(const QString& name, const QString& reason);
} // namespace generalmessages

// What the Run value holds to start KestrumDesk with the desktop session: this program and the word "autorun".
QString AutostartCommand();

} // namespace kestrum

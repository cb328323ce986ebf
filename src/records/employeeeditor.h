#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrum {

struct MainFormState;
class VacSickBookingForm;
class UpDown;

// The employee editor: adds an employee (EmployeeEditMode false) or changes one picked from its list
// (EmployeeEditMode true), with the weekly schedule. It writes the employee table's fields except InOut, Data
// and VacSic, and the passcode only when adding.
class EmployeeForm : public QDialog {
    Q_OBJECT
public:
    explicit EmployeeForm(MainFormState& main, QWidget* parent = nullptr);

    void onShow();
    void onEmployeeChosen();   // loads the employee named in the list
    void onAddOrExitClicked(); // "Add" or "Exit"
    void onCancelClicked();    // "&Cancel"
    void onApplyClicked();     // "Apply"
    void onTransferClicked();  // "Transfer"
    void onTimeEditClicked();  // "Time Edit"
    // Shows the wage message and gives false unless the text is a wage "0.00".
    bool CheckWageFormat(const QString& wage);

    // The scheduling area.
    void ResetScheduleDefaults();
    QString BuildScheduleString() const;
    void ParseScheduleString(const QString& schedule);
    static QString ScheduleTo24Hour(const QString& hhmmMarker);
    static QString SplitScheduleTime(const QString& hhmm);
    void onScheduleOnClicked();  // "ON:"
    void onScheduleOffClicked(); // "OFF:"
    void onDayBoxClicked(int day);
    void onSyncScheduleChosen(); // copies another employee's schedule

    // The record of the employee loaded in edit mode; -1 when none is.
    qint64 LoadedRecord() const { return loaded_; }

    QLabel* titleLabel;        // "Select Employee" / "Add a New Employee"
    QLabel* passcodeLabel;     // the loaded employee's passcode
    QLineEdit* passcodeDigit1; // the four passcode boxes
    QLineEdit* passcodeDigit2;
    QLineEdit* passcodeDigit3;
    QLineEdit* passcodeDigit4;
    QLineEdit* firstNameEdit;
    QLineEdit* middleNameEdit;
    QLineEdit* lastNameEdit;
    QLineEdit* addressEdit;
    QLineEdit* cityEdit;
    QLineEdit* stateEdit;
    QLineEdit* zipEdit;
    QLineEdit* ssnAreaEdit;    // social security number, three boxes
    QLineEdit* ssnGroupEdit;
    QLineEdit* ssnSerialEdit;
    QComboBox* departmentBox;
    QLineEdit* wageEdit;          // hourly wage
    QLineEdit* jobTitleEdit;
    QLineEdit* overtimeWageEdit;  // hourly overtime wage
    QLineEdit* vacationHoursEdit; // vacation hours, minutes
    QLineEdit* vacationMinutesEdit;
    QLineEdit* sickHoursEdit; // sick hours, minutes
    QLineEdit* sickMinutesEdit;
    QComboBox* employeeBox; // the employees, in edit mode
    QPushButton* addOrExitButton;
    QPushButton* cancelButton;
    QPushButton* applyButton;
    QPushButton* transferButton;
    QPushButton* timeEditButton;
    QCheckBox* scheduleOnBox;           // "ON:"
    QCheckBox* scheduleOffBox;          // "OFF:"
    QWidget* dayRowsPanel;              // the day rows
    QWidget* scheduleOffPanel;          // "Employee Scheduling turned off...", under the day rows
    QComboBox* syncScheduleBox;         // employees whose schedule to copy
    VacSickBookingForm* vacSickBooking; // vacation/sick booking, opened by Transfer

    // One row per day, Monday first; each widget's object name is the day and its role, e.g. mondayStartHour.
    struct DayRow {
        QCheckBox* box;
        QLabel* label;
        QLineEdit* startHour;
        QLineEdit* startMinute;
        QComboBox* startMarker;
        QLineEdit* endHour;
        QLineEdit* endMinute;
        QComboBox* endMarker;
        std::array<UpDown*, 4> upDowns; // start hour, start minute, end hour, end minute
    };
    std::array<DayRow, 7> Days;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editMode() const;
    void onEditChanged(); // every box of the form: enables Apply in edit mode
    void buildScheduleArea(QWidget* parent);
    void setScheduleOn(bool on);
    // The defaults, then the stored string; a string that cannot be read leaves the defaults, with a message.
    void showStoredSchedule(const QString& stored);
    void fillDepartments();
    void fillSyncList(qint64 leaveOut);
    void setInformationEnabled(bool enabled);
    void clearInformation();
    // The checks Add and Apply share; false after the message.
    bool nameGiven();
    bool checkBalancesWagesAndSchedule();
    bool checkScheduleBoxes();
    bool changesApplied(); // false, with the message, while Apply is enabled
    // Sets every field both Add and Apply write; the passcode and InOut, Data, VacSic are not touched.
    void setRecordFields(bool writeEmptySchedule);

    MainFormState& main_;
    qint64 loaded_ = -1;
};

} // namespace kestrum

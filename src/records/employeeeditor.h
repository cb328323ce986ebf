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
class TForm14;
class TUpDown;

// The employee editor: adds an employee (EmployeeEditMode false) or changes one picked from its list
// (EmployeeEditMode true), with the weekly schedule. It writes the employee table's fields except InOut, Data
// and VacSic, and the passcode only when adding.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(MainFormState& main, QWidget* parent = nullptr);

    void FormShow();
    void ComboBox16Change(); // loads the employee named in the list
    void Button1Click();     // "Add" or "Exit"
    void Button2Click();     // "&Cancel"
    void Button3Click();     // "Apply"
    void Button4Click();     // "Transfer"
    void Button5Click();     // "Time Edit"
    // Shows the wage message and gives false unless the text is a wage "0.00".
    bool CheckWageFormat(const QString& wage);

    // The scheduling area.
    void ResetScheduleDefaults();
    QString BuildScheduleString() const;
    void ParseScheduleString(const QString& schedule);
    static QString ScheduleTo24Hour(const QString& hhmmMarker);
    static QString SplitScheduleTime(const QString& hhmm);
    void CheckBox2Click(); // "ON:"
    void CheckBox3Click(); // "OFF:"
    void DayBoxClick(int day);
    void ComboBox17Change(); // copies another employee's schedule

    // The record of the employee loaded in edit mode; -1 when none is.
    qint64 LoadedRecord() const { return loaded_; }

    QLabel* Label24;  // "Select Employee" / "Add a New Employee"
    QLabel* Label25;  // the loaded employee's passcode
    QLineEdit* Edit4; // the four passcode boxes
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit1;  // first name
    QLineEdit* Edit48; // middle name
    QLineEdit* Edit49; // last name
    QLineEdit* Edit2;  // address
    QLineEdit* Edit3;  // city
    QLineEdit* Edit8;  // state
    QLineEdit* Edit9;  // zip
    QLineEdit* Edit40; // social security number, three boxes
    QLineEdit* Edit41;
    QLineEdit* Edit42;
    QComboBox* ComboBox15; // department
    QLineEdit* Edit11;     // hourly wage
    QLineEdit* Edit10;     // job title
    QLineEdit* Edit47;     // hourly overtime wage
    QLineEdit* Edit43;     // vacation hours, minutes
    QLineEdit* Edit45;
    QLineEdit* Edit44; // sick hours, minutes
    QLineEdit* Edit46;
    QComboBox* ComboBox16; // the employees, in edit mode
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QCheckBox* CheckBox2;  // "ON:"
    QCheckBox* CheckBox3;  // "OFF:"
    QWidget* Panel1;       // the day rows
    QWidget* Panel2;       // "Employee Scheduling turned off...", under Panel1
    QComboBox* ComboBox17; // employees whose schedule to copy
    TForm14* Form14;       // vacation/sick booking, opened by Transfer

    // One row per day, Monday first. The components keep their design names as object names: Monday is
    // CheckBox1, Label10, Edit13/UpDown1, Edit12/UpDown2, ComboBox1, Edit15/UpDown4, Edit14/UpDown3, ComboBox2;
    // Tuesday CheckBox4, Label11, Edit16/UpDown5 ... and so on to Sunday's ComboBox14.
    struct DayRow {
        QCheckBox* box;
        QLabel* label;
        QLineEdit* startHour;
        QLineEdit* startMinute;
        QComboBox* startMarker;
        QLineEdit* endHour;
        QLineEdit* endMinute;
        QComboBox* endMarker;
        std::array<TUpDown*, 4> upDowns; // start hour, start minute, end hour, end minute
    };
    std::array<DayRow, 7> Days;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editMode() const;
    void EditChange(); // every box of the form: enables Apply in edit mode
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

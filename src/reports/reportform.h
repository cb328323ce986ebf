#pragma once

#include "calendar/datebox.h"
#include "reports/reportmemory.h"
#include "reports/reportrun.h"

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kestrum {

struct MainFormState;
class CalendarWidget;
class UpDown;

// The report dialog: whom to report on, the range, the output and the options, remembered in rpMem.dll; View
// and Save To File check the request and run the generator of the main form's ReportType.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(MainFormState& main, QWidget* parent = nullptr);
    ~TForm4() override;

    void FormShow();
    void Button1Click(); // View
    void Button2Click(); // Cancel
    void Button3Click(); // Save To File
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void RadioButton6Click();
    void RadioButton7Click();
    void RadioButton8Click();
    void RadioButton9Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void ComboBox4Change();
    void ComboBox1Click();
    void ComboBox1Enter() { ComboBox1Click(); }
    void ComboBox2Click();
    void ComboBox2Enter() { ComboBox2Click(); }
    void DCCalendar1Change();
    void DCCalendar2Change();

    bool ValidateReportRequest();
    void ExpandDepartmentSelection();
    // The request the controls hold.
    ReportRequest Request() const;

    void GeneratePayrollReport();
    void GenerateSummaryPayrollReport();
    void GenerateAbsenceReport();
    void GenerateVacationSickReport();
    void GenerateOvertimeReport();

    bool ViewMode = false;
    QString OutputKind; // "HTML" or "ASCII"
    QString DepartmentTitle;
    QString RoundingCaption;
    QString SaveFileName;
    QStringList reportMem; // rpMem.dll

    QComboBox* ComboBox4; // "Employee(s)" / "Department(s)"
    QListWidget* ListBox1;
    QListWidget* ListBox2;
    QRadioButton* RadioButton1; // All
    QRadioButton* RadioButton2; // Select Individually
    DateBox* ComboBox1;
    DateBox* ComboBox2;
    CalendarWidget* DCCalendar1;
    CalendarWidget* DCCalendar2;
    QLabel* Label11;
    QRadioButton* RadioButton6; // HTML report
    QRadioButton* RadioButton9; // export table
    QRadioButton* RadioButton3; // "12.50"
    QRadioButton* RadioButton4; // "12:30"
    QCheckBox* CheckBox1;       // SSN Yes
    QCheckBox* CheckBox2;       // SSN No
    QCheckBox* CheckBox3;       // gross pay Yes
    QCheckBox* CheckBox4;       // gross pay No
    QRadioButton* RadioButton7; // auto-subtract Yes
    QRadioButton* RadioButton8; // auto-subtract No
    QLineEdit* Edit1;
    UpDown* UpDown1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QProgressBar* ProgressBar1;
    QWidget* Panel4; // step 5, the break
    QWidget* Panel5; // step 4, the options
    QLabel* Label12;
    QLabel* Label13;
    QLabel* Label16;
    QLabel* Label21;
    QLabel* Label22;
    QLabel* Shape4;
    QLabel* Shape5;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The department expansion, View or Save To File, and the request check.
    bool Prepare(bool view);
    void FillEmployeeList();
    void ApplySettings();
    void StoreSettings();
    void RunReport();
    bool RunGenerator(const std::function<bool(const ReportRequest&, ReportContext&)>& generator);
    void DropDown(DateBox* box, CalendarWidget* calendar);
    void ShowDays();
    void PlaceOptions(bool payroll);
    QListWidget* VisibleList() const;

    MainFormState& main_;
    QButtonGroup* selectGroup_;
    QButtonGroup* outputGroup_;
    QButtonGroup* hoursGroup_;
    QButtonGroup* breakGroup_;
};

// The report dialog, created once at start-up and kept until the program ends: the hour format and the
// minutes box carry over from one showing to the next.
extern QPointer<TForm4> Form4;
void CreateReportForm(MainFormState& main);
void FreeReportForm();
// Sets ReportType and shows the report dialog modally, centred over `owner`. When the program has not made the
// dialog, it is made now as a child of `owner` (which holds `main`), so it goes when that window goes.
void ShowReportDialog(MainFormState& main, QWidget* owner, const QString& reportType);

} // namespace kestrum

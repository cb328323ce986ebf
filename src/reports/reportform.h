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
class ReportForm : public QDialog {
    Q_OBJECT
public:
    explicit ReportForm(MainFormState& main, QWidget* parent = nullptr);
    ~ReportForm() override;

    void onShow();
    void onViewClicked();
    void onCancelClicked();
    void onSaveToFileClicked();
    void onAllClicked();
    void onSelectIndividuallyClicked();
    void onDecimalHoursClicked();
    void onClockHoursClicked();
    void onHtmlReportClicked();
    void onSubtractBreaksYesClicked();
    void onSubtractBreaksNoClicked();
    void onExportTableClicked();
    void onSsnYesClicked();
    void onSsnNoClicked();
    void onGrossPayYesClicked();
    void onGrossPayNoClicked();
    void onSelectKindChanged();
    void onFromDateBoxClicked();
    void onFromDateBoxEntered() { onFromDateBoxClicked(); }
    void onToDateBoxClicked();
    void onToDateBoxEntered() { onToDateBoxClicked(); }
    void onFromCalendarChanged();
    void onToCalendarChanged();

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

    QComboBox* selectKindBox; // "Employee(s)" / "Department(s)"
    QListWidget* employeeList;
    QListWidget* departmentList;
    QRadioButton* allRadio;
    QRadioButton* selectIndividuallyRadio;
    DateBox* fromDateBox;
    DateBox* toDateBox;
    CalendarWidget* fromCalendar;
    CalendarWidget* toCalendar;
    QLabel* daysLabel;
    QRadioButton* htmlReportRadio;
    QRadioButton* exportTableRadio;
    QRadioButton* decimalHoursRadio; // "12.50"
    QRadioButton* clockHoursRadio;   // "12:30"
    QCheckBox* ssnYesBox;
    QCheckBox* ssnNoBox;
    QCheckBox* grossPayYesBox;
    QCheckBox* grossPayNoBox;
    QRadioButton* subtractBreaksYesRadio;
    QRadioButton* subtractBreaksNoRadio;
    QLineEdit* breakMinutesEdit;
    UpDown* breakMinutesUpDown;
    QPushButton* viewButton;
    QPushButton* cancelButton;
    QPushButton* saveToFileButton;
    QProgressBar* progressBar;
    QWidget* breaksPanel;  // step 5
    QWidget* optionsPanel; // step 4
    QLabel* breaksStepCaption;
    QLabel* optionsStepCaption;
    QLabel* grossPayCaption;
    QLabel* optionsStepNumber;
    QLabel* breaksStepNumber;
    QLabel* optionsStepCircle;
    QLabel* breaksStepCircle;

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
extern QPointer<ReportForm> reportForm;
void CreateReportForm(MainFormState& main);
void FreeReportForm();
// Sets ReportType and shows the report dialog modally, centred over `owner`. When the program has not made the
// dialog, it is made now as a child of `owner` (which holds `main`), so it goes when that window goes.
void ShowReportDialog(MainFormState& main, QWidget* owner, const QString& reportType);

} // namespace kestrum

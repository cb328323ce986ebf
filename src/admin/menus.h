#pragma once

#include <QString>

namespace kestrum {

class TForm1;
struct MainFormState;

// The handlers of the main window's popup menus, image buttons and clock caption. Each runs its password gate
// and then opens its form through one of the Open... functions below.

// File
void Import2Click(TForm1& form);
void SaveEmployee2Click(TForm1& form);
void Backup1Click(TForm1& form);
void Restore1Click(TForm1& form);
void Exit2Click(TForm1& form);
// Edit
void AddEmployee2Click(TForm1& form);
void EditEmployee2Click(TForm1& form);
void RemoveEmployee1Click(TForm1& form);
void EntryMethod2Click(TForm1& form);
void AdministrativeOptions1Click(TForm1& form);
void ChangePort1Click(TForm1& form);
// Report
void PayrollReport1Click(TForm1& form);
void SummaryPayrollReport1Click(TForm1& form);
void TardyReport1Click(TForm1& form);
void OvertimeReport1Click(TForm1& form);
void PasscodeReport1Click(TForm1& form);
void SystemActivityLog1Click(TForm1& form);
void VacationSickReport1Click(TForm1& form);
// Help
void Contents2Click(TForm1& form);
void SetupNetwork1Click(TForm1& form);
void OrlanexHomePage1Click(TForm1& form);
void About2Click(TForm1& form);
// Image buttons and the clock caption
void Image6Click(TForm1& form);
void Image7Click(TForm1& form);
void Image8Click(TForm1& form);
void Label1DblClick(TForm1& form);

// The forms the administrator reaches, each opened modally unless said otherwise. They ask for no password:
// their callers run the gate. A form the program has not made is announced by FormNotAvailable.
void OpenImportForm(TForm1& form);
void OpenSaveEmployeeForm(TForm1& form);
void OpenBackupRestoreForm(MainFormState& main, const QString& archiveMode);
void OpenEmployeeEditor(TForm1& form, bool editMode);
void OpenRemoveEmployeeForm(TForm1& form);
void OpenEntryMethodForm(TForm1& form);
// dateTimeRequest: the options form opens the system's date and time settings when it is shown.
void OpenAdministrativeOptions(TForm1& form, bool dateTimeRequest);
// The options form on its Time Edit page for one employee (the employee editor's Time Edit button).
void OpenTimeEdit(TForm1& form, const QString& employeeName, qint64 recordId);
void OpenChangePort(TForm1& form);
void OpenReportDialog(TForm1& form, const QString& reportType);
void OpenNetworkSetup(TForm1& form, bool modal);

void FormNotAvailable(const QString& function);

} // namespace kestrum

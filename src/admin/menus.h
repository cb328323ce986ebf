#pragma once

#include <QString>

namespace kestrum {

class ClockWindow;
struct MainFormState;

// The handlers of the main window's popup menus, image buttons and clock caption. Each runs its password gate
// and then opens its form through one of the Open... functions below.

// File
void Import2Click(ClockWindow& form);
void SaveEmployee2Click(ClockWindow& form);
void Backup1Click(ClockWindow& form);
void Restore1Click(ClockWindow& form);
void Exit2Click(ClockWindow& form);
// Edit
void AddEmployee2Click(ClockWindow& form);
void EditEmployee2Click(ClockWindow& form);
void RemoveEmployee1Click(ClockWindow& form);
void EntryMethod2Click(ClockWindow& form);
void AdministrativeOptions1Click(ClockWindow& form);
void ChangePort1Click(ClockWindow& form);
// Report
void PayrollReport1Click(ClockWindow& form);
void SummaryPayrollReport1Click(ClockWindow& form);
void TardyReport1Click(ClockWindow& form);
void OvertimeReport1Click(ClockWindow& form);
void PasscodeReport1Click(ClockWindow& form);
void SystemActivityLog1Click(ClockWindow& form);
void VacationSickReport1Click(ClockWindow& form);
// Help
void Contents2Click(ClockWindow& form);
void SetupNetwork1Click(ClockWindow& form);
void OrlanexHomePage1Click(ClockWindow& form);
void About2Click(ClockWindow& form);
// Image buttons and the clock caption
void Image6Click(ClockWindow& form);
void Image7Click(ClockWindow& form);
void Image8Click(ClockWindow& form);
void Label1DblClick(ClockWindow& form);

// The forms the administrator reaches, each opened modally unless said otherwise. They ask for no password:
// their callers run the gate. A form the program has not made is announced by FormNotAvailable.
void OpenImportForm(ClockWindow& form);
void OpenSaveEmployeeForm(ClockWindow& form);
void OpenBackupRestoreForm(MainFormState& main, const QString& archiveMode);
void OpenEmployeeEditor(ClockWindow& form, bool editMode);
void OpenRemoveEmployeeForm(ClockWindow& form);
void OpenEntryMethodForm(ClockWindow& form);
// dateTimeRequest: the options form opens the system's date and time settings when it is shown.
void OpenAdministrativeOptions(ClockWindow& form, bool dateTimeRequest);
// The options form on its Time Edit page for one employee (the employee editor's Time Edit button).
void OpenTimeEdit(ClockWindow& form, const QString& employeeName, qint64 recordId);
void OpenChangePort(ClockWindow& form);
void OpenReportDialog(ClockWindow& form, const QString& reportType);
void OpenNetworkSetup(ClockWindow& form, bool modal);

void FormNotAvailable(const QString& function);

} // namespace kestrum

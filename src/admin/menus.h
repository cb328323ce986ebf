#pragma once

#include <QString>

namespace kestrum {

class TForm1;
struct MainFormState;

// The handlers of the main window's popup menus, image buttons and clock caption. Each runs its password gate
// and then opens its form through one of the Open... functions below.

// File
void onImportClicked(TForm1& form);
void onSaveEmployeeClicked(TForm1& form);
void onBackupClicked(TForm1& form);
void onRestoreClicked(TForm1& form);
void onExitClicked(TForm1& form);
// Edit
void onAddEmployeeClicked(TForm1& form);
void onEditEmployeeClicked(TForm1& form);
void onRemoveEmployeeClicked(TForm1& form);
void onEntryMethodClicked(TForm1& form);
void onAdminOptionsClicked(TForm1& form);
void onChangePortClicked(TForm1& form);
// Report
void onPayrollReportClicked(TForm1& form);
void onSummaryPayrollReportClicked(TForm1& form);
void onAbsenceReportClicked(TForm1& form);
void onOvertimeReportClicked(TForm1& form);
void onPasscodeReportClicked(TForm1& form);
void onActivityLogClicked(TForm1& form);
void onVacationSickReportClicked(TForm1& form);
// Help
void onHelpContentsClicked(TForm1& form);
void onSetupNetworkClicked(TForm1& form);
void onHomePageClicked(TForm1& form);
void onAboutClicked(TForm1& form);
// Image buttons and the clock caption
void onCloseSpotClicked(TForm1& form);
void onMinimizeSpotClicked(TForm1& form);
void onHomePageLinkClicked(TForm1& form);
void onClockCaptionDoubleClicked(TForm1& form);

// The forms the administrator reaches, each opened modally unless said otherwise. They ask for no password:
// their callers run the gate.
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

} // namespace kestrum

#pragma once

#include <QString>

namespace kestrum {

class ClockWindow;
struct MainFormState;

// The handlers of the main window's popup menus, image buttons and clock caption. Each runs its password gate
// and then opens its form through one of the Open... functions below.

// File
void onImportClicked(ClockWindow& form);
void onSaveEmployeeClicked(ClockWindow& form);
void onBackupClicked(ClockWindow& form);
void onRestoreClicked(ClockWindow& form);
void onExitClicked(ClockWindow& form);
// Edit
void onAddEmployeeClicked(ClockWindow& form);
void onEditEmployeeClicked(ClockWindow& form);
void onRemoveEmployeeClicked(ClockWindow& form);
void onEntryMethodClicked(ClockWindow& form);
void onAdminOptionsClicked(ClockWindow& form);
void onChangePortClicked(ClockWindow& form);
// Report
void onPayrollReportClicked(ClockWindow& form);
void onSummaryPayrollReportClicked(ClockWindow& form);
void onAbsenceReportClicked(ClockWindow& form);
void onOvertimeReportClicked(ClockWindow& form);
void onPasscodeReportClicked(ClockWindow& form);
void onActivityLogClicked(ClockWindow& form);
void onVacationSickReportClicked(ClockWindow& form);
// Help
void onHelpContentsClicked(ClockWindow& form);
void onSetupNetworkClicked(ClockWindow& form);
void onHomePageClicked(ClockWindow& form);
void onAboutClicked(ClockWindow& form);
// Image buttons and the clock caption
void onCloseSpotClicked(ClockWindow& form);
void onMinimizeSpotClicked(ClockWindow& form);
void onHomePageLinkClicked(ClockWindow& form);
void onClockCaptionDoubleClicked(ClockWindow& form);

// The forms the administrator reaches, each opened modally unless said otherwise. They ask for no password:
// their callers run the gate.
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

} // namespace kestrum

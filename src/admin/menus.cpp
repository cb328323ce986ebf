// The administrator's menus. Each handler keeps its password gate here and opens its form through an Open...
// function.
#include "admin/menus.h"

#include "admin/aboutbox.h"
#include "admin/activitylogviewer.h"
#include "admin/backupform.h"
#include "admin/manualwindow.h"
#include "admin/optionsform.h"
#include "admin/outsideprograms.h"
#include "admin/passcodereport.h"
#include "admin/passwordgate.h"
#include "admin/siteaddresses.h"
#include "clock/entrymethod.h"
#include "clock/mainform.h"
#include "netserver/deskclockserver.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "records/employeeeditor.h"
#include "records/importemployee.h"
#include "records/recordforms.h"
#include "records/removeemployee.h"
#include "records/saveemployee.h"
#include "reports/reportform.h"

#include <QCoreApplication>

namespace kestrum {

// ---- The forms

void OpenImportForm(ClockWindow&) { importEmployeeForm->exec(); }

void OpenSaveEmployeeForm(ClockWindow&) { saveEmployeeForm->exec(); }

void OpenBackupRestoreForm(MainFormState& main, const QString& archiveMode) { ShowBackupWindow(main, archiveMode); }

void OpenEmployeeEditor(ClockWindow& form, bool editMode)
{
    form.EmployeeEditMode = editMode;
    employeeForm->exec();
}

void OpenRemoveEmployeeForm(ClockWindow&) { removeEmployeeForm->exec(); }

void OpenEntryMethodForm(ClockWindow& form)
{
    EntryMethodForm entryMethod(form);
    entryMethod.exec();
}

void OpenAdministrativeOptions(ClockWindow& form, bool dateTimeRequest)
{
    form.DateTimeRequest = dateTimeRequest;
    adminOptionsForm->Execute();
}

void OpenTimeEdit(ClockWindow&, const QString& employeeName, qint64 recordId)
{
    adminOptionsForm->TimeEditEmployee = employeeName;
    adminOptionsForm->TimeEditRecord = recordId;
    adminOptionsForm->Execute();
}

void OpenChangePort(ClockWindow& form) { ChangeServerPort(form); }

void OpenReportDialog(ClockWindow& form, const QString& reportType) { ShowReportDialog(form, &form, reportType); }

void OpenNetworkSetup(ClockWindow&, bool modal) { ShowNetworkSetup(modal); }

// ---- File

void onImportClicked(ClockWindow& form)
{
    if (AskAdminPasswordIf(form, form.ProtectImport))
        OpenImportForm(form);
}

// Saving an employee, backup and restore carry off or replace the data: always behind the password.
void onSaveEmployeeClicked(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenSaveEmployeeForm(form);
}

void onBackupClicked(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenBackupRestoreForm(form, QStringLiteral("BACKUP"));
}

void onRestoreClicked(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenBackupRestoreForm(form, QStringLiteral("RESTORE"));
}

void onExitClicked(ClockWindow& form) { form.close(); }

// ---- Edit

void onAddEmployeeClicked(ClockWindow& form)
{
    if (!AskAdminPasswordIf(form, form.ProtectAddEmployee))
        return;
    OpenEmployeeEditor(form, false);
    form.RefreshClockedInList();
}

void onEditEmployeeClicked(ClockWindow& form)
{
    if (!AskAdminPasswordIf(form, form.ProtectEditEmployee))
        return;
    OpenEmployeeEditor(form, true);
    form.RefreshClockedInList();
}

void onRemoveEmployeeClicked(ClockWindow& form)
{
    if (!AskAdminPasswordIf(form, form.ProtectRemoveEmployee))
        return;
    OpenRemoveEmployeeForm(form);
    form.RefreshClockedInList();
}

// The entry method and the port decide where punches come from: always behind the password.
void onEntryMethodClicked(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenEntryMethodForm(form);
}

void onAdminOptionsClicked(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenAdministrativeOptions(form, false);
}

void onChangePortClicked(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenChangePort(form);
}

// ---- Report

namespace {

// Every report ends in a browser or the export tool, programs outside Kestrum: under the desktop lock the
// reports ask for the password even when they are not protected.
bool PassReportGate(ClockWindow& form)
{
    return form.DesktopLocked ? AskAdminPassword(form) : AskAdminPasswordIf(form, form.ProtectReports);
}

} // namespace

void onPayrollReportClicked(ClockWindow& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("PAYROLL"));
}

void onSummaryPayrollReportClicked(ClockWindow& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("SPAYROLL"));
}

void onAbsenceReportClicked(ClockWindow& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("TARDY"));
}

void onOvertimeReportClicked(ClockWindow& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("OVERTIME"));
}

void onVacationSickReportClicked(ClockWindow& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("VACSICK"));
}

// Every passcode in one file: always behind the password.
void onPasscodeReportClicked(ClockWindow& form)
{
    if (AskAdminPassword(form))
        Shell::instance().Open(WritePasscodeReport(form));
}

// Anyone may read the log, in the program's own window; emptying it asks for the password.
void onActivityLogClicked(ClockWindow& form)
{
    const bool clear =
        Prompter::instance().Show(Prompter::Icon::None, activitylogtexts::Caption, activitylogtexts::Question,
                                  Prompter::Buttons::YesNo, Prompter::Answer::No) == Prompter::Answer::Yes &&
        AskAdminPassword(form);
    ShowActivityLog(form, CopyActivityLog(form));
    if (clear)
        ClearActivityLog(form);
}

// ---- Help

void onHelpContentsClicked(ClockWindow& form) { ShowManual(&form, QCoreApplication::applicationDirPath()); }

void onSetupNetworkClicked(ClockWindow& form) { OpenNetworkSetup(form, false); }

void onHomePageClicked(ClockWindow& form) { OpenOutside(form, siteaddress::HomePage); }

void onAboutClicked(ClockWindow&) { aboutBox->exec(); }

// ---- Image buttons and the clock caption

void onCloseSpotClicked(ClockWindow& form) { onExitClicked(form); }

void onMinimizeSpotClicked(ClockWindow& form) { form.showMinimized(); }

void onHomePageLinkClicked(ClockWindow& form) { OpenOutside(form, siteaddress::HomePage); }

void onClockCaptionDoubleClicked(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenAdministrativeOptions(form, true);
}

} // namespace kestrum

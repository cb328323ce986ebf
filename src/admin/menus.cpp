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

void OpenImportForm(TForm1&) { importEmployeeForm->exec(); }

void OpenSaveEmployeeForm(TForm1&) { saveEmployeeForm->exec(); }

void OpenBackupRestoreForm(MainFormState& main, const QString& archiveMode) { ShowBackupWindow(main, archiveMode); }

void OpenEmployeeEditor(TForm1& form, bool editMode)
{
    form.EmployeeEditMode = editMode;
    employeeForm->exec();
}

void OpenRemoveEmployeeForm(TForm1&) { removeEmployeeForm->exec(); }

void OpenEntryMethodForm(TForm1& form)
{
    TForm5 entryMethod(form);
    entryMethod.exec();
}

void OpenAdministrativeOptions(TForm1& form, bool dateTimeRequest)
{
    form.DateTimeRequest = dateTimeRequest;
    adminOptionsForm->Execute();
}

void OpenTimeEdit(TForm1&, const QString& employeeName, qint64 recordId)
{
    adminOptionsForm->TimeEditEmployee = employeeName;
    adminOptionsForm->TimeEditRecord = recordId;
    adminOptionsForm->Execute();
}

void OpenChangePort(TForm1& form) { ChangeServerPort(form); }

void OpenReportDialog(TForm1& form, const QString& reportType) { ShowReportDialog(form, &form, reportType); }

void OpenNetworkSetup(TForm1&, bool modal) { ShowNetworkSetup(modal); }

// ---- File

void onImportClicked(TForm1& form)
{
    if (AskAdminPasswordIf(form, form.ProtectImport))
        OpenImportForm(form);
}

// Saving an employee, backup and restore carry off or replace the data: always behind the password.
void onSaveEmployeeClicked(TForm1& form)
{
    if (AskAdminPassword(form))
        OpenSaveEmployeeForm(form);
}

void onBackupClicked(TForm1& form)
{
    if (AskAdminPassword(form))
        OpenBackupRestoreForm(form, QStringLiteral("BACKUP"));
}

void onRestoreClicked(TForm1& form)
{
    if (AskAdminPassword(form))
        OpenBackupRestoreForm(form, QStringLiteral("RESTORE"));
}

void onExitClicked(TForm1& form) { form.close(); }

// ---- Edit

void onAddEmployeeClicked(TForm1& form)
{
    if (!AskAdminPasswordIf(form, form.ProtectAddEmployee))
        return;
    OpenEmployeeEditor(form, false);
    form.RefreshClockedInList();
}

void onEditEmployeeClicked(TForm1& form)
{
    if (!AskAdminPasswordIf(form, form.ProtectEditEmployee))
        return;
    OpenEmployeeEditor(form, true);
    form.RefreshClockedInList();
}

void onRemoveEmployeeClicked(TForm1& form)
{
    if (!AskAdminPasswordIf(form, form.ProtectRemoveEmployee))
        return;
    OpenRemoveEmployeeForm(form);
    form.RefreshClockedInList();
}

// The entry method and the port decide where punches come from: always behind the password.
void onEntryMethodClicked(TForm1& form)
{
    if (AskAdminPassword(form))
        OpenEntryMethodForm(form);
}

void onAdminOptionsClicked(TForm1& form)
{
    if (AskAdminPassword(form))
        OpenAdministrativeOptions(form, false);
}

void onChangePortClicked(TForm1& form)
{
    if (AskAdminPassword(form))
        OpenChangePort(form);
}

// ---- Report

namespace {

// Every report ends in a browser or the export tool, programs outside Kestrum: under the desktop lock the
// reports ask for the password even when they are not protected.
bool PassReportGate(TForm1& form)
{
    return form.DesktopLocked ? AskAdminPassword(form) : AskAdminPasswordIf(form, form.ProtectReports);
}

} // namespace

void onPayrollReportClicked(TForm1& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("PAYROLL"));
}

void onSummaryPayrollReportClicked(TForm1& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("SPAYROLL"));
}

void onAbsenceReportClicked(TForm1& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("TARDY"));
}

void onOvertimeReportClicked(TForm1& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("OVERTIME"));
}

void onVacationSickReportClicked(TForm1& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("VACSICK"));
}

// Every passcode in one file: always behind the password.
void onPasscodeReportClicked(TForm1& form)
{
    if (AskAdminPassword(form))
        Shell::instance().Open(WritePasscodeReport(form));
}

// Anyone may read the log, in the program's own window; emptying it asks for the password.
void onActivityLogClicked(TForm1& form)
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

void onHelpContentsClicked(TForm1& form) { ShowManual(&form, QCoreApplication::applicationDirPath()); }

void onSetupNetworkClicked(TForm1& form) { OpenNetworkSetup(form, false); }

void onHomePageClicked(TForm1& form) { OpenOutside(form, siteaddress::HomePage); }

void onAboutClicked(TForm1&) { aboutBox->exec(); }

// ---- Image buttons and the clock caption

void onCloseSpotClicked(TForm1& form) { onExitClicked(form); }

void onMinimizeSpotClicked(TForm1& form) { form.showMinimized(); }

void onHomePageLinkClicked(TForm1& form) { OpenOutside(form, siteaddress::HomePage); }

void onClockCaptionDoubleClicked(TForm1& form)
{
    if (AskAdminPassword(form))
        OpenAdministrativeOptions(form, true);
}

} // namespace kestrum

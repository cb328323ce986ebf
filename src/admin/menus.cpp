// The administrator's menus. Each handler keeps its password gate here and opens its form through an Open...
// function. A form the program has not made (only tests leave one out) is announced by a plain message.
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
#include "records/recordsservices.h"
#include "records/removeemployee.h"
#include "records/saveemployee.h"
#include "reports/reportform.h"

#include <QCoreApplication>

namespace kestrum {

void FormNotAvailable(const QString& function) { Prompter::instance().ShowMessage(NotAvailableYetMessage(function)); }

namespace {

void ShowModal(QDialog* form, const QString& function)
{
    if (form)
        form->exec();
    else
        FormNotAvailable(function);
}

} // namespace

// ---- The forms

void OpenImportForm(ClockWindow&) { ShowModal(importEmployeeForm, QStringLiteral("Import")); }

void OpenSaveEmployeeForm(ClockWindow&) { ShowModal(saveEmployeeForm, QStringLiteral("Save Employee")); }

void OpenBackupRestoreForm(MainFormState& main, const QString& archiveMode)
{
    if (Form15)
        ShowBackupWindow(main, archiveMode);
    else
        FormNotAvailable(archiveMode == QLatin1String("RESTORE") ? QStringLiteral("Restore")
                                                                 : QStringLiteral("Backup"));
}

void OpenEmployeeEditor(ClockWindow& form, bool editMode)
{
    form.EmployeeEditMode = editMode;
    ShowModal(employeeForm, editMode ? QStringLiteral("Edit Employee") : QStringLiteral("Add Employee"));
}

void OpenRemoveEmployeeForm(ClockWindow&) { ShowModal(removeEmployeeForm, QStringLiteral("Remove Employee")); }

void OpenEntryMethodForm(ClockWindow& form)
{
    EntryMethodForm entryMethod(form);
    entryMethod.exec();
}

void OpenAdministrativeOptions(ClockWindow& form, bool dateTimeRequest)
{
    if (!Form8) {
        FormNotAvailable(QStringLiteral("Administrative Options"));
        return;
    }
    form.DateTimeRequest = dateTimeRequest;
    Form8->Execute();
}

void OpenTimeEdit(ClockWindow&, const QString& employeeName, qint64 recordId)
{
    if (!Form8) {
        FormNotAvailable(QStringLiteral("Administrative Options"));
        return;
    }
    Form8->TimeEditEmployee = employeeName;
    Form8->TimeEditRecord = recordId;
    Form8->Execute();
}

void OpenChangePort(ClockWindow& form) { ChangeServerPort(form); }

void OpenReportDialog(ClockWindow& form, const QString& reportType) { ShowReportDialog(form, &form, reportType); }

void OpenNetworkSetup(ClockWindow&, bool modal) { ShowNetworkSetup(modal); }

// ---- File

void Import2Click(ClockWindow& form)
{
    if (AskAdminPasswordIf(form, form.ProtectImport))
        OpenImportForm(form);
}

// Saving an employee, backup and restore carry off or replace the data: always behind the password.
void SaveEmployee2Click(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenSaveEmployeeForm(form);
}

void Backup1Click(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenBackupRestoreForm(form, QStringLiteral("BACKUP"));
}

void Restore1Click(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenBackupRestoreForm(form, QStringLiteral("RESTORE"));
}

void Exit2Click(ClockWindow& form) { form.close(); }

// ---- Edit

void AddEmployee2Click(ClockWindow& form)
{
    if (!AskAdminPasswordIf(form, form.ProtectAddEmployee))
        return;
    OpenEmployeeEditor(form, false);
    form.RefreshClockedInList();
}

void EditEmployee2Click(ClockWindow& form)
{
    if (!AskAdminPasswordIf(form, form.ProtectEditEmployee))
        return;
    OpenEmployeeEditor(form, true);
    form.RefreshClockedInList();
}

void RemoveEmployee1Click(ClockWindow& form)
{
    if (!AskAdminPasswordIf(form, form.ProtectRemoveEmployee))
        return;
    OpenRemoveEmployeeForm(form);
    form.RefreshClockedInList();
}

// The entry method and the port decide where punches come from: always behind the password.
void EntryMethod2Click(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenEntryMethodForm(form);
}

void AdministrativeOptions1Click(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenAdministrativeOptions(form, false);
}

void ChangePort1Click(ClockWindow& form)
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

void PayrollReport1Click(ClockWindow& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("PAYROLL"));
}

void SummaryPayrollReport1Click(ClockWindow& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("SPAYROLL"));
}

void TardyReport1Click(ClockWindow& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("TARDY"));
}

void OvertimeReport1Click(ClockWindow& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("OVERTIME"));
}

void VacationSickReport1Click(ClockWindow& form)
{
    if (PassReportGate(form))
        OpenReportDialog(form, QStringLiteral("VACSICK"));
}

// Every passcode in one file: always behind the password.
void PasscodeReport1Click(ClockWindow& form)
{
    if (AskAdminPassword(form))
        Shell::instance().Open(WritePasscodeReport(form));
}

// Anyone may read the log, in the program's own window; emptying it asks for the password.
void SystemActivityLog1Click(ClockWindow& form)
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

void Contents2Click(ClockWindow& form) { ShowManual(&form, QCoreApplication::applicationDirPath()); }

void SetupNetwork1Click(ClockWindow& form) { OpenNetworkSetup(form, false); }

void OrlanexHomePage1Click(ClockWindow& form) { OpenOutside(form, siteaddress::HomePage); }

void About2Click(ClockWindow&)
{
    if (AboutBox)
        AboutBox->exec();
}

// ---- Image buttons and the clock caption

void Image6Click(ClockWindow& form) { Exit2Click(form); }

void Image7Click(ClockWindow& form) { form.showMinimized(); }

void Image8Click(ClockWindow& form) { OpenOutside(form, siteaddress::HomePage); }

void Label1DblClick(ClockWindow& form)
{
    if (AskAdminPassword(form))
        OpenAdministrativeOptions(form, true);
}

} // namespace kestrum

#pragma once

#include "platform/instancelock.h"
#include "platform/table.h"
#include "timecard/reportsettings.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kestrum {

// The program-wide settings and hand-over values every form reads and writes directly, and the clock window's
// plain (non-widget) parts. The clock window carries them; the start-up and shut-down work on them without a
// widget.
struct MainFormState {
    MainFormState() = default;
    MainFormState(const MainFormState&) = delete;
    MainFormState& operator=(const MainFormState&) = delete;

    // The hour format and the rounding options of the reports and the clock server's replies. RoundingMode and
    // RoundingMinutes below are its two rounding values under the names the forms use.
    ReportSettings Reporting;

    bool DateTimeRequest = false;
    bool EmployeeEditMode = false;
    QString ProtectAddEmployee;
    QString HidePasscodes;
    QString ProtectEditEmployee;
    QString LockSystemTime;
    QString ReportType;
    QString OvertimeBasis;
    QString ProtectRemoveEmployee;
    QString CurrentDateTime;
    QString ArchiveMode;
    QString LockExit;
    QString ServerPort;
    QString ProtectReports;
    QString ProtectImport;
    QString CommPortName;
    QString Opt32Path;
    QString Opt64Path;
    QString AdminLogPath;
    QString DepartmentsPath;
    QString CompanyInfoPath;
    QString CompanyName;
    QString ReportOptionsPath;
    QString& RoundingMode = Reporting.RoundingMode;
    QString AppDir;
    QString PasswordResult;
    QString ExternalDevice;
    bool DesktopLocked = false;
    bool StartWithWindows = false;
    bool ShowGettingStarted = false;
    QString EmployeesDir;
    int EmployeeCount = 0;
    int& RoundingMinutes = Reporting.RoundingMinutes;
    int ArchiveDaysLeft = 0;
    QString ArchiveFromDate;
    QString StartDate;
    // Why the clock server takes no network clients; empty when it can take them.
    QString ServerShortfall;

    // Parts without a widget of their own.
    Table employees;      // trkddx.db
    QStringList AdminLog; // the activity log

    // The single-instance lock, held from the start-up until the process ends.
    std::unique_ptr<InstanceLock> InstanceMutex;
};

} // namespace kestrum

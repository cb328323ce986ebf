#pragma once

#include <QDate>
#include <QString>

// The checks a report request passes before anything of the run starts.
namespace kestrum::requestcheck {

// The first fault of a picked date written YYYYMMDD, or empty when it is a date.
QString DateFault(const QString& yyyymmdd);

// Days from the earlier to the later date, both included, whichever was picked first.
int DaysReported(const QDate& from, const QDate& to);

// What the report dialog holds of a request.
struct Request {
    QString reportType; // "PAYROLL", "SPAYROLL", "TARDY", "VACSICK", "OVERTIME"
    int listed = 0;     // entries in the employee list
    QDate from;
    QDate to;
    QString breakMinutes; // the auto-subtract box as typed
    bool selectIndividually = false;
    int selected = 0;
    bool breakOn = false; // auto-subtract Yes
};

// True for the reports that take the daily break off.
bool UsesBreak(const QString& reportType);

// The message of the first check the request fails, or empty when it may run.
QString Fault(const Request& request);

} // namespace kestrum::requestcheck

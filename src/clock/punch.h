#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kestrum {

class Table;

// One punch on the employee table: find the employee whose passcode is exactly the one given (a shorter or
// longer stored passcode never matches), append the opposite of the card's last line, store it in InOut too,
// and commit.
struct PunchOutcome {
    bool found = false;
    QChar kind;       // 'i' or 'o' when found
    QString line;     // the punch line written
    QString listTime; // the punch time as the lists show it, "8:05am"
    QString name;
    QString previousInOut; // InOut before the punch
};

// Throws TableError when the record cannot be written; the edit is then cancelled, so nothing half-made stays.
PunchOutcome Punch(Table& employees, const QString& passcode, const QDateTime& now);

// The reply to a client's punch: "1"/"2" + list time + "#" + name, or "5" + list time + "#" when no employee
// has the passcode.
QString RemotePunchReply(const PunchOutcome& outcome);

// The lines of the list of employees clocked in (see ClockedInList): Name + " (" + list time + ")" for every
// employee whose InOut is an in-punch, in ascending order of lower-case name, the later record first among equal
// names. A record whose InOut is not a valid punch line is left out.
QStringList ClockedInLines(const Table& employees);

} // namespace kestrum

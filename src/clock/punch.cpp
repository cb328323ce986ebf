/*
 * Carries out one punch on the employee table and turns the result into a client reply or the
 * clocked-in list. Punch finds the record by exact passcode, works out the opposite kind from the
 * card, writes InOut and the card, and posts. RemotePunchReply encodes the outcome.
 */
#include "clock/punch.h"

#include "clock/clockedinlist.h"
#include "timecard/punchline.h"
#include "platform/error.h"
#include "platform/table.h"

namespace kestrum {

PunchOutcome Punch(Table& employees, const QString& passcode, const QDateTime& now)
{
    PunchOutcome outcome;
    // The list time is worked out before the lookup, so even an unknown passcode's reply carries
    // it. It is built from the four characters after the kind character of a made line.
    outcome.listTime = punchline::FormatTime12(punchline::Make(QLatin1Char('i'), now).mid(1, 4));
    if (!employees.Locate(QStringLiteral("Passcode"), passcode, Table::Match::Exact))
        return outcome;
    outcome.found = true;
    // The record is put into edit mode before the fields are read. Any failure after this point
    // cancels the edit and rethrows, so no half-written record is posted.
    employees.Edit();
    try {
        const QString card = employees.FieldByName(QStringLiteral("Data"));
        outcome.name = employees.FieldByName(QStringLiteral("Name"));
        outcome.previousInOut = employees.FieldByName(QStringLiteral("InOut"));
        // The new kind depends only on the card's contents, not on InOut.
        outcome.kind = punchline::NextKind(card);
        outcome.line = punchline::Make(outcome.kind, now);
        employees.SetFieldByName(QStringLiteral("InOut"), outcome.line);
        employees.SetFieldByName(QStringLiteral("Data"), punchline::AppendTo(card, outcome.line));
        employees.Post();
    } catch (...) {
        employees.Cancel();
        throw;
    }
    return outcome;
}

QString RemotePunchReply(const PunchOutcome& outcome)
{
    if (!outcome.found)
        return QStringLiteral("5") + outcome.listTime + QLatin1Char('#');
    // Any kind other than 'i' is answered with '2'.
    const QChar code = outcome.kind == QLatin1Char('i') ? QLatin1Char('1') : QLatin1Char('2');
    return QString(code) + outcome.listTime + QLatin1Char('#') + outcome.name;
}

QStringList ClockedInLines(const Table& employees)
{
    ClockedInList list;
    list.Rebuild(employees);
    return list.Lines();
}

} // namespace kestrum

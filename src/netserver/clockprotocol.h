#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>

// The network clock protocol: messages and reply lines end in "&ZQ"; the fields of report lines are separated
// by "^". Requests are bytes; names and other texts in replies go out as UTF-8.
namespace kestrum::clockprotocol {

inline constexpr QByteArrayView Terminator = "&ZQ";

enum class Request { Version, PayrollDetail, VacationSick, Schedule, Time, Punch, None };

// A message as the dispatcher reads it. Fields are cut at their fixed places; a short message gives short or
// empty fields.
struct Message {
    Request request = Request::None;
    QString passcode;
    QString firstDate; // MMDDYYYY, for the payroll detail and the vacation/sick record
    QString lastDate;
};

// Tests the message (without its terminator) in the protocol's order; exact and case-sensitive.
Message Parse(const QByteArray& message);

// The requests that read the employee table (a punch also writes it); the version and the time need none.
bool ReadsTable(Request request);
// The report requests: their replies can take long to build.
bool IsReport(Request request);

// True when the passcode a client sent can name an employee: exactly four digits "0" to "9".
bool IsPasscode(const QString& passcode);

// A reply line as it goes on the wire: the text and the terminator.
QByteArray Line(const QString& text);

// "4" + the list time of `now` + "#&ZQ": the greeting and the reply to "_GETTIME".
QByteArray TimeReply(const QTime& now);

// The no-match reply lines of a request that names a passcode (a punch's without its terminator is
// "5" + list time + "#").
QList<QByteArray> NoMatchReply(Request request, const QTime& now);

} // namespace kestrum::clockprotocol

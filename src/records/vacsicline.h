#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <variant>

// Vacation and sick time booked against an employee's balances. Each booking is a 13-character line in the
// VacSic memo: the kind letter "v" or "s", the amount as HHMM, the date taken as MMDDYYYY. The memo's lines are in
// order of date, then amount; readers stop at the first empty line.
namespace kestrum::vacsic {

// The two kinds a booking can have; each names its balance field and its line letter, never typed text.
enum class Kind { Vacation, Sick };
QString KindText(Kind kind); // "Vacation", "Sick": also the balance field's name
QChar Letter(Kind kind);     // 'v', 's'

// "v0800" + "03032024".
QString MakeLine(Kind kind, int hours, int minutes, const QDate& date);

// The memo's lines with the line at its sorted place: after every line whose key is not greater, before the
// first empty line.
QStringList Inserted(QStringList lines, const QString& line);

// "03/03/2024" TAB "Vacation" TAB "08:00"; any letter but "v" is sick.
QString RowText(const QString& line);

// Hours 0 to 99 and minutes 0 to 59, both whole numbers, the minutes in at most two characters, taken from the
// balance text; the new balance text is what is left.
struct Booking {
    QString line;
    QString balance;
};
struct BookingProblem {
    enum class Box { None, Hours, Minutes };
    QString message;
    Box focus;
};
// The balance is read only once the boxes pass; a balance text that is no number throws ConvertError.
std::variant<Booking, BookingProblem> Book(const QString& hours, const QString& minutes, Kind kind,
                                           const QDate& date, const QString& balance);

} // namespace kestrum::vacsic

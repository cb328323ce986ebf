/*
 * Builds, places and shows the 13-character vacation/sick lines and checks a transfer against a
 * balance. Book checks the typed hours and then minutes, converts the amount to minutes, compares
 * it with the balance and returns either a problem naming the box to focus or the new line with
 * the remaining balance text.
 */
#include "records/vacsicline.h"

#include "clock/optionfiles.h"
#include "records/cardlines.h"
#include "records/employeefields.h"
#include "records/employeefile.h"
#include "timecard/timecard.h"

namespace kestrum::vacsic {

namespace {

// Pads to at least two characters: 8 gives "08"; hours are capped at 99 before they get here.
QString twoDigits(int number) { return QString::number(number).rightJustified(2, u'0'); }

} // namespace

QString KindText(Kind kind) { return kind == Kind::Vacation ? QStringLiteral("Vacation") : QStringLiteral("Sick"); }

QChar Letter(Kind kind) { return kind == Kind::Vacation ? u'v' : u's'; }

QString MakeLine(Kind kind, int hours, int minutes, const QDate& date)
{
    // Sick, 1 hour 5 minutes gives "s0105" followed by the eight date digits.
    return Letter(kind) + twoDigits(hours) + twoDigits(minutes) + timecard::PunchDate(date);
}

QStringList Inserted(QStringList lines, const QString& line)
{
    // The key sits at the same places as a punch line's: date, then HHMM.
    lines.insert(cardlines::InsertPosition(lines, employeefile::PunchKey(line)), line);
    return lines;
}

QString RowText(const QString& line)
{
    // Characters 5 to 12 are the date, 1 and 2 the hours, 3 and 4 the minutes.
    return timecard::PunchDateToSlash(line.mid(5, 8)) + u'\t' +
           (line.startsWith(u'v') ? QStringLiteral("Vacation") : QStringLiteral("Sick")) + u'\t' + line.mid(1, 2) +
           u':' + line.mid(3, 2);
}

std::variant<Booking, BookingProblem> Book(const QString& hours, const QString& minutes, Kind kind,
                                           const QDate& date, const QString& balance)
{
    const QString notNumeric = QStringLiteral("Hours must be a numeric value.");
    // Two digits of hours is all a line holds.
    const std::optional<int> h = TryWholeNumber(hours);
    if (!h)
        return BookingProblem{notNumeric, BookingProblem::Box::Hours};
    if (*h < 0 || *h > 99)
        return BookingProblem{QStringLiteral("Hours must be between 0 and 99."), BookingProblem::Box::Hours};
    const std::optional<int> m = TryWholeNumber(minutes);
    if (!m)
        return BookingProblem{notNumeric, BookingProblem::Box::Minutes};
    // The length check refuses minute text longer than two characters even when its number is in
    // range.
    if (*m < 0 || *m > 59 || minutes.size() > 2)
        return BookingProblem{QStringLiteral("Minutes must be a valid number."), BookingProblem::Box::Minutes};

    // 8 hours 30 minutes is 510 minutes; against a balance of 600 minutes, 90 are left.
    const int amount = *h * 60 + *m;
    const int held = employee::BalanceMinutes(balance);
    // An amount equal to the balance passes and leaves zero.
    if (held < amount)
        return BookingProblem{QStringLiteral("Transfer amount exceeds current employee ") + KindText(kind) +
                                  QStringLiteral(" time."),
                              BookingProblem::Box::None};
    return Booking{MakeLine(kind, *h, *m, date), employee::BalanceText(held - amount)};
}

} // namespace kestrum::vacsic

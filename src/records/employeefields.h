#pragma once

#include <QString>
#include <optional>

// The text forms of an employee record's fields as the editor composes and splits them.
namespace kestrum::employee {

// Name = first + " " + middle + " " + last: always two blanks, also around an empty part.
QString ComposeName(const QString& first, const QString& middle, const QString& last);
struct NameParts {
    QString first, middle, last;
    bool operator==(const NameParts&) const = default;
};
// first = up to the first blank, middle = up to the next blank, last = the rest. A name without a blank is all
// last name; a name with one blank has no middle name.
NameParts SplitName(const QString& name);

// SSN = the three boxes joined with "-"; empty boxes give "--", which means no number.
QString ComposeSsn(const QString& area, const QString& group, const QString& serial);
struct SsnParts {
    QString area, group, serial;
    bool operator==(const SsnParts&) const = default;
};
SsnParts SplitSsn(const QString& ssn);

// A balance (`Vacation`, `Sick`) is stored as the hours as typed followed by exactly two digits of minutes:
// 12 h 5 min is "1205", nothing is "000". The minutes box must already have passed CheckBalances.
QString ComposeBalance(const QString& hours, const QString& minutes);
struct BalanceParts {
    QString hours, minutes;
    bool operator==(const BalanceParts&) const = default;
};
// The last two characters are the minutes, the rest the hours.
BalanceParts SplitBalance(const QString& balance);
// The balance in minutes; throws ConvertError when its hours or minutes are not whole numbers.
int BalanceMinutes(const QString& balance);
// The balance text of a number of minutes: the hours without leading zeros, then two digits of minutes
// (45 gives "045", 0 gives "000"). Below zero the hours take the sign, so BalanceMinutes reads it back.
QString BalanceText(int minutes);

// A wage as "0.00": exactly two characters after the first ".", and the text without the point a whole number
// other than -1. Passes 12.50 and .50; fails 12, 12.5, 12.505 and 1,2.50.
bool IsWageText(const QString& wage);
inline const QString WageFormatMessage = QStringLiteral("You must enter wages in this format 0.00");

// The four balance boxes of the editor and the first check they fail, with the box that gets the focus.
struct BalanceBoxes {
    QString vacationHours, vacationMinutes, sickHours, sickMinutes;
};
enum class BalanceBox { VacationHours, VacationMinutes, SickHours, SickMinutes };
struct BalanceProblem {
    QString message;
    BalanceBox box;
};
std::optional<BalanceProblem> CheckBalances(const BalanceBoxes& boxes);

// Exactly four characters "0" to "9".
bool IsFourDigitPasscode(const QString& passcode);

} // namespace kestrum::employee

/*
 * Turns the editor's boxes into the text stored in an employee record and back. Names, SSNs and
 * vacation/sick balances each have a Compose and a Split function, and BalanceMinutes and
 * BalanceText convert a balance to minutes and back. The checks only look at text and return a
 * verdict or a message, which the caller shows. Number parsing goes through TryWholeNumber, and
 * the local wholeNumber also refuses -1.
 */
#include "records/employeefields.h"

#include "clock/optionfiles.h"
#include "platform/error.h"

#include <algorithm>

namespace kestrum::employee {

namespace {

// A whole number as the class library reads it, with -1 counted as no number.
std::optional<int> wholeNumber(const QString& text)
{
    // TryWholeNumber alone would accept "-1"; here it counts as no number, so IsWageText and
    // CheckBalances reject it like any non-number.
    const std::optional<int> value = TryWholeNumber(text);
    if (!value || *value == -1)
        return std::nullopt;
    return value;
}

} // namespace

QString ComposeName(const QString& first, const QString& middle, const QString& last)
{
    return first + u' ' + middle + u' ' + last;
}

NameParts SplitName(const QString& name)
{
    NameParts parts;
    // Example: "Ann Marie Lee Smith" gives "Ann", "Marie", "Lee Smith". The composed "Ann  Lee",
    // with an empty middle, finds the second blank at 0 of " Lee", so the middle is empty and the
    // last is "Lee".
    const qsizetype firstBlank = name.indexOf(u' ');
    if (firstBlank < 0) {
        parts.last = name;
        return parts;
    }
    parts.first = name.left(firstBlank);
    const QString rest = name.mid(firstBlank + 1);
    const qsizetype secondBlank = rest.indexOf(u' ');
    if (secondBlank < 0) {
        parts.last = rest;
        return parts;
    }
    parts.middle = rest.left(secondBlank);
    parts.last = rest.mid(secondBlank + 1);
    return parts;
}

QString ComposeSsn(const QString& area, const QString& group, const QString& serial)
{
    return area + u'-' + group + u'-' + serial;
}

SsnParts SplitSsn(const QString& ssn)
{
    // Fixed positions: "123-45-6789" splits into "123", "45" and "6789". "--" is what three empty
    // boxes compose to, and it gives three empty parts.
    if (ssn == u"--")
        return {};
    return {ssn.mid(0, 3), ssn.mid(4, 2), ssn.mid(7, 4)};
}

QString ComposeBalance(const QString& hours, const QString& minutes)
{
    // Minutes that are not a number become 0. Hours "12" with minutes "5" give "1205"; "12" with
    // "" gives "1200".
    return hours + QString::number(TryWholeNumber(minutes).value_or(0)).rightJustified(2, u'0');
}

BalanceParts SplitBalance(const QString& balance)
{
    // Clamped at zero, so text shorter than two characters is all minutes: "5" gives hours "" and
    // minutes "5".
    const qsizetype split = std::max<qsizetype>(balance.size() - 2, 0);
    return {balance.left(split), balance.mid(split)};
}

int BalanceMinutes(const QString& balance)
{
    const BalanceParts parts = SplitBalance(balance);
    const std::optional<int> hours = TryWholeNumber(parts.hours);
    const std::optional<int> minutes = TryWholeNumber(parts.minutes);
    if (!hours || !minutes)
        throw ConvertError(u'\'' + balance + QStringLiteral("' is not a valid balance"));
    return *hours * 60 + *minutes;
}

QString BalanceText(int minutes)
{
    // Hours round down, so the minutes part stays between 0 and 59. For -45, hours = -((45 + 59) /
    // 60) = -1 and minutes = -45 + 60 = 15, giving "-115", which BalanceMinutes reads as -60 + 15.
    // For 725 the result is "1205".
    const int hours = minutes >= 0 ? minutes / 60 : -((-minutes + 59) / 60);
    return QString::number(hours) + QString::number(minutes - hours * 60).rightJustified(2, u'0');
}

bool IsWageText(const QString& wage)
{
    const qsizetype point = wage.indexOf(u'.');
    // "12.50" has two characters after the point and "1250" is a whole number, so it passes;
    // "12.5" has only one and fails here.
    if (point < 0 || wage.size() - (point + 1) != 2)
        return false;
    QString digits = wage;
    digits.remove(point, 1);
    return wholeNumber(digits).has_value();
}

std::optional<BalanceProblem> CheckBalances(const BalanceBoxes& boxes)
{
    const QString sickHours = QStringLiteral("Sick hours must be a numeric value.");
    const QString vacationHours = QStringLiteral("Vacation hours must be a numeric value.");
    auto badMinutes = [](const QString& text) {
        // Only called after the same box has passed wholeNumber, so the value is present. "005"
        // fails on its length even though its value is 5.
        const int minutes = *wholeNumber(text);
        return minutes < 0 || minutes > 59 || text.size() > 2;
    };
    // The minutes boxes come first, and a minutes box that is no number gets the hours message.
    if (!wholeNumber(boxes.sickMinutes))
        return BalanceProblem{sickHours, BalanceBox::SickMinutes};
    if (badMinutes(boxes.sickMinutes))
        return BalanceProblem{QStringLiteral("Sick minutes must be a valid number."), BalanceBox::SickMinutes};
    if (!wholeNumber(boxes.vacationMinutes))
        return BalanceProblem{vacationHours, BalanceBox::VacationMinutes};
    if (badMinutes(boxes.vacationMinutes))
        return BalanceProblem{QStringLiteral("Vacation minutes must be a valid number."), BalanceBox::VacationMinutes};
    if (!wholeNumber(boxes.vacationHours))
        return BalanceProblem{vacationHours, BalanceBox::VacationHours};
    if (!wholeNumber(boxes.sickHours))
        return BalanceProblem{sickHours, BalanceBox::SickHours};
    // A negative hours box would store a balance whose hours and minutes have opposite signs.
    if (*wholeNumber(boxes.vacationHours) < 0)
        return BalanceProblem{QStringLiteral("Vacation hours can not be negative."), BalanceBox::VacationHours};
    if (*wholeNumber(boxes.sickHours) < 0)
        return BalanceProblem{QStringLiteral("Sick hours can not be negative."), BalanceBox::SickHours};
    return std::nullopt;
}

bool IsFourDigitPasscode(const QString& passcode)
{
    if (passcode.size() != 4)
        return false;
    for (QChar c : passcode) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace kestrum::employee

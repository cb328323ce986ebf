#include "timecard/timecardengine.h"

#include "timecard/timecard.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/table.h"

#include <QRegularExpression>

namespace kestrum {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool allDigits(QStringView text)
{
    for (QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

int twoDigitValue(QStringView text)
{
    if (text.size() != 2 || !allDigits(text))
        throw ConvertError(u'\'' + text.toString() + QStringLiteral("' is not a valid integer value"));
    return (text[0].unicode() - u'0') * 10 + (text[1].unicode() - u'0');
}

// YYYYMMDD of a card line: characters 10-13, 6-7 and 8-9. A short line gives a short text that matches no date.
QString lineCompactDate(const QString& line) { return line.mid(9, 4) + line.mid(5, 2) + line.mid(7, 2); }

// True while `later` is not before `earlier`, both compact dates; measured on the span between their starts,
// so a date the calendar does not know (29 February 2100) fails as a conversion error.
bool notBefore(const QString& later, const QString& earlier)
{
    const QString span = timecard::ElapsedBetweenPunches(QStringLiteral("0000") + timecard::CompactToPunchDate(earlier),
                                                         QStringLiteral("0000") + timecard::CompactToPunchDate(later));
    return !span.startsWith(u'-');
}

} // namespace

TimeCardEngine::VacSicSource TimeCardEngine::CurrentRecordVacSic(const Table& table)
{
    return [&table] { return table.FieldByName(QStringLiteral("VacSic")); };
}

QStringList TimeCardEngine::SplitLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString TimeCardEngine::PunchLineFault(const QString& line)
{
    if (line.size() != 13)
        return QStringLiteral("] is not correct length!\n\n");
    const QChar kind = line[0].toUpper();
    if (kind != u'I' && kind != u'O')
        return QStringLiteral("] must start with the letter \"i\" or \"o\"!\n\n");
    const QStringView view(line);
    if (!allDigits(view.mid(1, 4)))
        return QStringLiteral("] has incorrect time format \"HHMM!\"\n\n");
    if (twoDigitValue(view.mid(1, 2)) > 23)
        return QStringLiteral("] has incorrect hour range.  Must be 0000 to 2359\n\n");
    if (twoDigitValue(view.mid(3, 2)) > 59)
        return QStringLiteral("] has incorrect minute range.  Must be 0000 to 2359\n\n");
    if (!allDigits(view.mid(5, 2)))
        return QStringLiteral("] has incorrect month format \"mm!\"\n\n");
    const int month = twoDigitValue(view.mid(5, 2));
    if (month < 1 || month > 12)
        return QStringLiteral("] has incorrect month range.  Must be 01 to 12\n\n");
    if (!allDigits(view.mid(9, 4)))
        return QStringLiteral("] has incorrect year format \"yyyy!\"\n\n");
    if (!allDigits(view.mid(7, 2)))
        return QStringLiteral("] has incorrect date format \"dd!\"\n\n");
    const int lastDay = timecard::DaysInMonth(line.mid(9, 4), line.mid(5, 2));
    const int day = twoDigitValue(view.mid(7, 2));
    if (day < 1 || day > lastDay)
        return QStringLiteral("] has incorrect date range.  Must be 01 to ") + QString::number(lastDay) +
               QStringLiteral("\n\n");
    return {};
}

bool TimeCardEngine::ValidatePunchLine(const QString& line, const QString& name)
{
    const QString fault = PunchLineFault(line);
    if (fault.isEmpty())
        return true;
    Prompter::instance().ShowMessage(QStringLiteral("Report engine found an error in ") + name +
                                     QStringLiteral("'s file\nLine [") + line + fault +
                                     QStringLiteral("Go to EDIT, ADMINISTRATIVE OPTIONS, MANUAL EDIT to fix line."));
    return false;
}

bool TimeCardEngine::cardIsEmpty() const
{
    for (const QString& line : RichEdit2) {
        if (!line.isEmpty())
            return false;
    }
    return true;
}

int TimeCardEngine::FindFirstLineInRange(const QString& from, const QString& to)
{
    for (QString cur = from; notBefore(to, cur) && !cardIsEmpty(); cur = timecard::StepDay(0, cur)) {
        // This scan stops at the first empty line; callers drop blank lines first.
        for (int i = 0; i < RichEdit2.size() && !RichEdit2[i].isEmpty(); ++i) {
            if (lineCompactDate(RichEdit2[i]) == cur)
                return i;
        }
    }
    NoDataInRange = true;
    return 0;
}

int TimeCardEngine::FindLastLineInRange(const QString& from, const QString& to)
{
    if (NoDataInRange)
        return 0;
    for (QString cur = to; notBefore(cur, from) && !cardIsEmpty(); cur = timecard::StepDay(1, cur)) {
        for (int i = int(RichEdit2.size()) - 1; i >= 0; --i) {
            if (lineCompactDate(RichEdit2[i]) == cur)
                return i;
        }
    }
    NoDataInRange = true;
    return 0;
}

QString TimeCardEngine::VacationSickOnDate(const QString& tail)
{
    const QString date = tail.mid(4, 8);
    Memo1 = SplitLines(currentVacSic_ ? currentVacSic_() : QString());
    if (date.isEmpty())
        return {};

    int hours = 0;
    int minutes = 0;
    bool vacation = false;
    bool sick = false;
    for (const QString& line : std::as_const(Memo1)) {
        if (line.isEmpty())
            break;
        if (line.mid(5, 8) != date)
            continue;
        hours += twoDigitValue(QStringView(line).mid(1, 2));
        minutes += twoDigitValue(QStringView(line).mid(3, 2));
        if (line[0].toUpper() == u'V')
            vacation = true;
        else
            sick = true;
    }
    if (!vacation && !sick)
        return {};
    const int total = hours * 60 + minutes;
    const QChar kind = vacation && sick ? u'b' : (vacation ? u'v' : u's');
    return QString::number(total / 60) + u':' + QString::number(total % 60).rightJustified(2, u'0') + kind;
}

QString TimeCardEngine::MarkVacationSickDays(const QString& from, const QString& to)
{
    // Walked from the last date back to the first, so new marks stand latest date first.
    for (QString cur = timecard::PunchDateToCompact(to.mid(4, 8)); notBefore(cur, from);
         cur = timecard::StepDay(1, cur)) {
        const QString date = timecard::CompactToPunchDate(cur);
        if (!VacSicDayMarks.contains(u'*' + date) && !VacationSickOnDate(QStringLiteral("0000") + date).isEmpty())
            VacSicDayMarks += u'*' + date;
    }
    return VacSicDayMarks;
}

void TimeCardEngine::DropBlankCardLines()
{
    for (qsizetype i = 0; i < RichEdit2.size();) {
        if (RichEdit2[i].isEmpty())
            RichEdit2.removeAt(i);
        else
            ++i;
    }
}

} // namespace kestrum

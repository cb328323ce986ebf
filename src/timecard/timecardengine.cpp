#include "timecard/timecardengine.h"

#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/table.h"
#include "timecard/timecard.h"

#include <algorithm>
#include <exception>
#include <vector>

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

// True while `later` is not before `earlier`, both compact dates; measured on the span between their starts,
// so a date the calendar does not know (29 February 2100) fails as a conversion error.
bool notBefore(const QString& later, const QString& earlier)
{
    const QString span = timecard::ElapsedBetweenPunches(QStringLiteral("0000") + timecard::CompactToPunchDate(earlier),
                                                         QStringLiteral("0000") + timecard::CompactToPunchDate(later));
    return !span.startsWith(u'-');
}

// The dates a range look-up visits, in the order it visits them, for matching every card line in one pass.
// A look-up that reaches a date the calendar does not know (29 February 2100) fails there, so that error is
// kept and thrown when no date before it has a line.
class DateWalk {
public:
    DateWalk(const QString& start, const QString& end, bool forward)
    {
        try {
            for (QString cur = start; forward ? notBefore(end, cur) : notBefore(cur, end);
                 cur = timecard::StepDay(forward ? 0 : 1, cur))
                sorted_.push_back({cur.toInt(), int(sorted_.size())});
        } catch (const ConvertError&) {
            error_ = std::current_exception();
        }
        std::sort(sorted_.begin(), sorted_.end());
    }

    // The place in the walk of a card line's date, or -1 when the walk does not visit it.
    int Position(const QString& line) const
    {
        if (line.size() < 13)
            return -1;
        const QChar* c = line.constData();
        int key = 0;
        for (int i : {9, 10, 11, 12, 5, 6, 7, 8}) {
            if (!isDigit(c[i]))
                return -1;
            key = key * 10 + (c[i].unicode() - u'0');
        }
        const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<int, int>(key, -1));
        return at != sorted_.end() && at->first == key ? at->second : -1;
    }

    // The line whose date the walk visits first; among lines of that date, the first met scanning forward (which
    // stops at the first empty line) or backward. -1 when the walk visits no line's date.
    int Find(const QStringList& card, bool forward) const
    {
        const int n = int(card.size());
        int best = -1;
        int found = -1;
        for (int k = 0; k < n; ++k) {
            const int i = forward ? k : n - 1 - k;
            if (forward && card[i].isEmpty())
                break;
            const int place = Position(card[i]);
            if (place >= 0 && (best < 0 || place < best)) {
                best = place;
                found = i;
            }
        }
        if (found < 0 && error_)
            std::rethrow_exception(error_);
        return found;
    }

private:
    std::vector<std::pair<int, int>> sorted_; // date, place in the walk
    std::exception_ptr error_;
};

} // namespace

TimeCardEngine::VacSicSource TimeCardEngine::CurrentRecordVacSic(const Table& table)
{
    return [&table] { return table.FieldByName(QStringLiteral("VacSic")); };
}

QStringList TimeCardEngine::SplitLines(const QString& text)
{
    // CR LF, LF and a lone CR each end a line, as the line buffer reads them.
    QStringList lines;
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(QString(data + start, i - start));
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(QString(data + start, size - start));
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

QString TimeCardEngine::PunchLineMessage(const QString& line, const QString& name)
{
    const QString fault = PunchLineFault(line);
    if (fault.isEmpty())
        return {};
    return QStringLiteral("Report engine found an error in ") + name + QStringLiteral("'s file\nLine [") + line +
           fault + QStringLiteral("Go to EDIT, ADMINISTRATIVE OPTIONS, MANUAL EDIT to fix line.");
}

bool TimeCardEngine::ValidatePunchLine(const QString& line, const QString& name)
{
    const QString message = PunchLineMessage(line, name);
    if (message.isEmpty())
        return true;
    Prompter::instance().ShowMessage(message);
    return false;
}

bool TimeCardEngine::cardIsEmpty() const
{
    for (const QString& line : card) {
        if (!line.isEmpty())
            return false;
    }
    return true;
}

int TimeCardEngine::FindFirstLineInRange(const QString& from, const QString& to)
{
    // The first line of the earliest date of the range that has lines. One pass over the card, not one per date.
    const int found = cardIsEmpty() ? -1 : DateWalk(from, to, true).Find(card, true);
    if (found < 0)
        NoDataInRange = true;
    return std::max(found, 0);
}

int TimeCardEngine::FindLastLineInRange(const QString& from, const QString& to)
{
    if (NoDataInRange)
        return 0;
    // The last line of the latest date of the range that has lines, searched over the whole card.
    const int found = cardIsEmpty() ? -1 : DateWalk(to, from, false).Find(card, false);
    if (found < 0)
        NoDataInRange = true;
    return std::max(found, 0);
}

QString TimeCardEngine::VacationSickOnDate(const QString& tail)
{
    const QString date = tail.mid(4, 8);
    // Reloaded at every call; splitting again only when the text or the buffer changed since the last load.
    const QString text = currentVacSic_ ? currentVacSic_() : QString();
    if (text != loadedVacSic_ || vacSicLines != loadedVacSicLines_) {
        vacSicLines = SplitLines(text);
        loadedVacSic_ = text;
        loadedVacSicLines_ = vacSicLines;
    }
    if (date.isEmpty())
        return {};

    int hours = 0;
    int minutes = 0;
    bool vacation = false;
    bool sick = false;
    for (const QString& line : std::as_const(vacSicLines)) {
        if (line.isEmpty())
            break;
        if (QStringView(line).mid(5, 8) != date)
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
    for (qsizetype i = 0; i < card.size();) {
        if (card[i].isEmpty())
            card.removeAt(i);
        else
            ++i;
    }
}

} // namespace kestrum

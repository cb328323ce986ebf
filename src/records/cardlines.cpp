/*
 * Implements the card-line helpers over a QStringList of punch lines. DayRows walks the index
 * range FindDayRange gives and pairs each IN with the line right after it when that line is an
 * OUT. WithoutRow and InsertPosition remove and place lines by index and by key. EditRefusal,
 * AddOrderRefusal and AddPair return a message when a change may not be made. AddPair works on a
 * copy and returns the caller's card unchanged with every refusal. probe and InsertPosition stop
 * at a list's first empty line.
 */
#include "records/cardlines.h"

#include "platform/format.h"
#include "records/employeefile.h"
#include "timecard/punchline.h"
#include "timecard/timecard.h"

namespace kestrum::cardlines {

using employeefile::PunchKey;

// Refusal texts returned by AddPair; the header declares them extern, so other code can use the
// same texts.
const QString DuplicateMessage = QStringLiteral("Either the clock in or clock out time already exists!\nYou can not add "
                                                "an entry that already exists\nin an employee file.\n");
const QString OverlapMessage =
    QStringLiteral("You can not innerlace entries.  Kestrum indicates you are attempting\nto add an entry who's "
                   "clock-in/out values overlap an existing entry.");

namespace {

// Compares punch lines as date-times rather than as key text, going through the MM/DD/YYYY
// HH:MM:00 form that DateTimeText builds.
QDateTime dateTimeOf(const QString& line) { return format::StrToDateTime(DateTimeText(line)); }

// The first line, up to the first empty one, whose key is not smaller than the key.
struct Probe {
    bool duplicate = false;
    qsizetype position = 0;
    std::optional<QString> following;
};
Probe probe(const QStringList& card, const QString& key)
{
    Probe result;
    for (; result.position < card.size(); ++result.position) {
        const QString& line = card[result.position];
        if (line.isEmpty())
            break;
        const int order = key.compare(PunchKey(line));
        if (order == 0) {
            result.duplicate = true;
            break;
        }
        if (order < 0) {
            result.following = line;
            break;
        }
    }
    return result;
}

bool isInLetter(const QString& line) { return line.startsWith(u'i') || line.startsWith(u'I'); }

} // namespace

bool IsInLine(const QString& line) { return line.startsWith(u'i'); }

QString RowText(const QString& line)
{
    // The time is read from index 1 (four characters) and the date from index 5 (eight
    // characters).
    return timecard::PunchDateToSlash(line.mid(5, 8)) + u' ' + punchline::FormatTime12(line.mid(1, 4));
}

QString DateTimeText(const QString& line)
{
    // E.g. a line with HHMM 0905 and date 01152005 gives 01/15/2005 09:05:00, the date going
    // through PunchDateToSlash.
    return timecard::PunchDateToSlash(line.mid(5, 8)) + u' ' + line.mid(1, 2) + u':' + line.mid(3, 2) +
           QStringLiteral(":00");
}

DayRange FindDayRange(const QStringList& card, const QString& date)
{
    DayRange range;
    for (int i = 0; i < card.size(); ++i) {
        // Every line between the first and the last match falls inside the range, whatever its own
        // date; an empty line never matches a non-empty date.
        if (QStringView(card[i]).mid(5, 8) != date)
            continue;
        if (range.first < 0)
            range.first = i;
        range.last = i;
    }
    return range;
}

std::vector<Row> DayRows(const QStringList& card, DayRange day)
{
    std::vector<Row> rows;
    if (day.first < 0)
        return rows;
    const int lastLine = static_cast<int>(card.size()) - 1;
    for (int i = day.first; i <= day.last;) {
        Row row;
        if (IsInLine(card[i])) {
            row.in = i;
            // The day's last IN takes the next date's OUT; a missing OUT (clocked in) leaves the side empty.
            if (i + 1 <= lastLine && !IsInLine(card[i + 1]))
                row.out = i + 1;
            // Steps past the OUT just taken, so it is not read again as a row of its own.
            i = row.out >= 0 ? row.out + 1 : i + 1;
        } else {
            // Only the day's first line may borrow the IN before it; a later OUT that follows
            // another OUT stays alone in its row.
            if (i == day.first && i > 0 && IsInLine(card[i - 1]))
                row.in = i - 1;
            row.out = i;
            ++i;
        }
        rows.push_back(row);
    }
    return rows;
}

QStringList WithoutRow(QStringList card, const Row& row)
{
    // The later line first, so the earlier one keeps its index.
    if (row.out >= 0)
        card.removeAt(row.out);
    if (row.in >= 0)
        card.removeAt(row.in);
    return card;
}

qsizetype InsertPosition(const QStringList& lines, const QString& key)
{
    qsizetype at = 0;
    // Equal keys move on, so a new line goes after the lines with the same key. E.g. keys a, c, c,
    // e with key c give 3.
    while (at < lines.size() && !lines[at].isEmpty() && key >= PunchKey(lines[at]))
        ++at;
    return at;
}

QString To24HourClock(const QString& hhmmMarker)
{
    const QString hour = hhmmMarker.left(2);
    const QString minute = hhmmMarker.mid(2, 2);
    // E.g. 0130PM gives 1330, 1205AM gives 0005, 1205PM gives 1205 and 0945am gives 0945.
    const bool am = hhmmMarker.mid(4).toUpper() == u"AM";
    if (hour == u"12")
        return (am ? QStringLiteral("00") : QStringLiteral("12")) + minute;
    if (am)
        return hour + minute;
    return QString::number(format::StrToInt(hour) + 12).rightJustified(2, u'0') + minute;
}

std::optional<QString> EditRefusal(const QStringList& card, const Row& row, const QString& newIn,
                                   const QString& newOut)
{
    // With one side missing, the present line stands as both first and last, so it is checked
    // against both neighbours. The comparisons are strict, so a time equal to a neighbour passes.
    const int firstIndex = row.in >= 0 ? row.in : row.out;
    const int lastIndex = row.out >= 0 ? row.out : row.in;
    const QString& newFirst = row.in >= 0 ? newIn : newOut;
    const QString& newLast = row.out >= 0 ? newOut : newIn;
    if (firstIndex > 0 && dateTimeOf(newFirst) < dateTimeOf(card[firstIndex - 1]))
        return QStringLiteral("You can not change the time to a value\nearlier than the last clock out of\n") +
               DateTimeText(card[firstIndex - 1]);
    if (lastIndex + 1 < card.size() && dateTimeOf(newLast) > dateTimeOf(card[lastIndex + 1]))
        return QStringLiteral("You can not change the time to a value\nlater than the next clock in of\n") +
               DateTimeText(card[lastIndex + 1]);
    // Only a row with both sides compares IN with OUT, and equal times are let through.
    if (row.in >= 0 && row.out >= 0 && dateTimeOf(newIn) > dateTimeOf(newOut))
        return QStringLiteral("You can not make the clock in time ") + DateTimeText(newIn) +
               QStringLiteral("\nlater than the clock out time ") + DateTimeText(newOut);
    return std::nullopt;
}

std::optional<QString> AddOrderRefusal(const QString& newIn, const QString& newOut)
{
    const QDateTime in = dateTimeOf(newIn);
    const QDateTime out = dateTimeOf(newOut);
    // Equal times pass here; AddPair separately refuses an OUT key equal to the IN key.
    if (in <= out)
        return std::nullopt;
    const QString shown = QStringLiteral("mm/dd/yyyy h:nn:ss ampm");
    return QStringLiteral("You can not make the clock in time ") + format::FormatDateTime(shown, in) +
           QStringLiteral("\nlater than the clock out time ") + format::FormatDateTime(shown, out);
}

AddResult AddPair(const QStringList& card, const QString& newIn, const QString& newOut)
{
    const QString inKey = PunchKey(newIn);
    const QString outKey = PunchKey(newOut);
    const Probe in = probe(card, inKey);
    if (in.duplicate)
        return {card, DuplicateMessage};
    // An OUT key equal to the following IN's key is no overlap here; the duplicate check below
    // refuses it. With no following line and position 0, nothing stands before the first empty
    // line and the pair goes in.
    if (in.following) {
        // Before an IN the pair must end in time; before an OUT it would lie inside that pair.
        if (!isInLetter(*in.following) || outKey > PunchKey(*in.following))
            return {card, OverlapMessage};
    } else if (in.position > 0 && isInLetter(card[in.position - 1])) {
        // After the card's last IN the employee is still clocked in: the pair would lie inside the open shift.
        return {card, OverlapMessage};
    }
    // Beyond this equality AddPair never orders the OUT against the IN; that order is
    // AddOrderRefusal's check.
    if (probe(card, outKey).duplicate || outKey == inKey)
        return {card, DuplicateMessage};

    // Inserts on a copy with the IN first, so the OUT's place is found with the new IN already in
    // the list. An OUT key above the IN key therefore lands after it.
    QStringList added = card;
    added.insert(InsertPosition(added, inKey), newIn);
    added.insert(InsertPosition(added, outKey), newOut);
    return {added, {}};
}

} // namespace kestrum::cardlines

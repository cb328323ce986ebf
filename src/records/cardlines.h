#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A time card as the Time Edit page and the entry editor see it: the lines of one date in pairs, deleting a pair,
// rewriting one in place between its neighbours and adding one in time order. Punch lines are "i" or "o", HHMM
// and MMDDYYYY; they are ordered by their key (employeefile::PunchKey), compared as text.
namespace kestrum::cardlines {

// Only a lower-case "i" starts an IN line; every other line counts as an OUT line here.
bool IsInLine(const QString& line);

// "01/15/2005 9:05am": the line's date, a blank and its list time. A time that is no number throws ConvertError.
QString RowText(const QString& line);
inline const QString NoLine = QStringLiteral("----------");

// The line's date and time as MM/DD/YYYY HH:MM:00.
QString DateTimeText(const QString& line);

// The first and the last line whose date (characters 6 to 13) is the MMDDYYYY date; both -1 when none is.
struct DayRange {
    int first = -1;
    int last = -1;
};
DayRange FindDayRange(const QStringList& card, const QString& date);

// One row of the page: the card lines of its IN and its OUT side, -1 for a side without a line.
struct Row {
    int in = -1;
    int out = -1;
    bool operator==(const Row&) const = default;
};
// The rows of a day. A shift that crosses midnight shows on both of its dates: its IN before the day's first
// line, its OUT after the day's last. Where the lines do not alternate, a side without its partner stays
// alone in its row, so a row never stands for lines it does not show.
std::vector<Row> DayRows(const QStringList& card, DayRange day);

// The card without the lines of the row.
QStringList WithoutRow(QStringList card, const Row& row);

// Where a line with this key goes: before the first line whose key is greater, and before the first empty line,
// which ends what the readers take of a list.
qsizetype InsertPosition(const QStringList& lines, const QString& key);

// "HHMM" on the 24-hour clock from two hour digits, two minute digits and the AM/PM text; any text but "AM"
// (in any case) counts as PM.
QString To24HourClock(const QString& hhmmMarker);

// Why the row's lines may not be rewritten as `newIn` / `newOut` (empty for a side without a line): they would
// pass the line before or after them, or the IN would come after the OUT. Nothing when they may.
std::optional<QString> EditRefusal(const QStringList& card, const Row& row, const QString& newIn,
                                   const QString& newOut);

// The IN-after-OUT message of the entry editor's add; the times as "01/15/2005 8:00:00 AM".
std::optional<QString> AddOrderRefusal(const QString& newIn, const QString& newOut);

// A pair added to the card in time order, both lines at once, or the refusal: a time already on the card, or a
// pair overlapping an existing one (an open shift included).
struct AddResult {
    QStringList card;
    QString refusal; // empty when added
};
AddResult AddPair(const QStringList& card, const QString& newIn, const QString& newOut);

extern const QString DuplicateMessage;
extern const QString OverlapMessage;

} // namespace kestrum::cardlines

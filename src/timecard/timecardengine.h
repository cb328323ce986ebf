#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kestrum {

class Table;

// The report side of a time card: validates punch lines, finds the card lines of a date range and totals the
// vacation/sick time of a day. It holds the buffers the reports and the clock server share: the loaded card
// (`card`), the vacation/sick lines (`vacSicLines`), `NoDataInRange` and `VacSicDayMarks`. The report dialog
// owns one engine; each caller loads the card and clears the flag and the marks before each employee.
class TimeCardEngine {
public:
    // Gives the `VacSic` memo of the employee table's current record; read again at every look-up.
    using VacSicSource = std::function<QString()>;

    explicit TimeCardEngine(VacSicSource currentVacSic = {}) : currentVacSic_(std::move(currentVacSic)) {}

    void SetVacSicSource(VacSicSource currentVacSic) { currentVacSic_ = std::move(currentVacSic); }
    // A source reading the `VacSic` field of whatever record the table stands on when it is asked.
    static VacSicSource CurrentRecordVacSic(const Table& table);

    // Sets `card` to a memo text, one line per line; a final line break adds no empty line.
    void LoadCard(const QString& data) { card = SplitLines(data); }
    // A card line; past the last one an empty line, as the line buffer gives.
    QString CardLine(int index) const { return index >= 0 && index < card.size() ? card[index] : QString(); }

    // True for a well-formed punch line; otherwise shows the one message for its first fault and gives false.
    static bool ValidatePunchLine(const QString& line, const QString& name);
    // The fault text that follows "Line [" + line in that message; empty for a well-formed line.
    static QString PunchLineFault(const QString& line);
    // The whole message ValidatePunchLine shows; empty for a well-formed line.
    static QString PunchLineMessage(const QString& line, const QString& name);

    // Index of the first line of the earliest date from `from` to `to` (compact dates) that has lines;
    // 0 with `NoDataInRange` set when there is none.
    int FindFirstLineInRange(const QString& from, const QString& to);
    // Index of the last line of the latest such date; 0 at once when `NoDataInRange` is already set.
    int FindLastLineInRange(const QString& from, const QString& to);

    // The vacation/sick total of the tail's date ("1:15v", "8:00s", "9:00b"), or empty. Reloads `vacSicLines`.
    QString VacationSickOnDate(const QString& tail);
    // Marks every date from `from` (compact) to `to` ("0000" + MMDDYYYY) with vacation/sick time that is not
    // marked yet, latest first, and gives all of `VacSicDayMarks`.
    QString MarkVacationSickDays(const QString& from, const QString& to);

    // Deletes every empty line of `card`; lines of blanks stay.
    void DropBlankCardLines();

    static QStringList SplitLines(const QString& text);

    QStringList card;        // the loaded time card
    QStringList vacSicLines; // the vacation/sick lines of the current record
    bool NoDataInRange = false;
    QString VacSicDayMarks; // "*" + MMDDYYYY per marked date

private:
    bool cardIsEmpty() const;

    VacSicSource currentVacSic_;
    QString loadedVacSic_;          // the text vacSicLines was last split from
    QStringList loadedVacSicLines_; // vacSicLines as that split left it
};

} // namespace kestrum

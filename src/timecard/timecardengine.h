#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kestrum {

class Table;

// The report side of a time card: validates punch lines, finds the card lines of a date range and totals the
// vacation/sick time of a day. It holds the buffers the reports and the clock server share: the loaded card
// (`RichEdit2`), the vacation/sick lines (`Memo1`), `NoDataInRange` and `VacSicDayMarks`. The report dialog
// owns one engine; each caller loads the card and clears the flag and the marks before each employee.
class TimeCardEngine {
public:
    // Gives the `VacSic` memo of the employee table's current record; read again at every look-up.
    using VacSicSource = std::function<QString()>;

    explicit TimeCardEngine(VacSicSource currentVacSic = {}) : currentVacSic_(std::move(currentVacSic)) {}

    void SetVacSicSource(VacSicSource currentVacSic) { currentVacSic_ = std::move(currentVacSic); }
    // A source reading the `VacSic` field of whatever record the table stands on when it is asked.
    static VacSicSource CurrentRecordVacSic(const Table& table);

    // Sets `RichEdit2` to a memo text, one line per line; a final line break adds no empty line.
    void LoadCard(const QString& data) { RichEdit2 = SplitLines(data); }
    // A card line; past the last one an empty line, as the line buffer gives.
    QString CardLine(int index) const { return index >= 0 && index < RichEdit2.size() ? RichEdit2[index] : QString(); }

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

    // The vacation/sick total of the tail's date ("1:15v", "8:00s", "9:00b"), or empty. Reloads `Memo1`.
    QString VacationSickOnDate(const QString& tail);
    // Marks every date from `from` (compact) to `to` ("0000" + MMDDYYYY) with vacation/sick time that is not
    // marked yet, latest first, and gives all of `VacSicDayMarks`.
    QString MarkVacationSickDays(const QString& from, const QString& to);

    // Deletes every empty line of `RichEdit2`; lines of blanks stay.
    void DropBlankCardLines();

    static QStringList SplitLines(const QString& text);

    QStringList RichEdit2; // the loaded time card
    QStringList Memo1;     // the vacation/sick lines of the current record
    bool NoDataInRange = false;
    QString VacSicDayMarks; // "*" + MMDDYYYY per marked date

private:
    bool cardIsEmpty() const;

    VacSicSource currentVacSic_;
    QString loadedVacSic_;   // the text Memo1 was last split from
    QStringList loadedMemo_; // Memo1 as that split left it
};

} // namespace kestrum

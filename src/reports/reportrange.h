#pragma once

#include <QDate>
#include <QString>

namespace kestrum {

// The date range of a report in the text forms the reports use, always in order: a range picked backwards is
// turned round, so everything after sees the earlier date first.
struct ReportRange {
    QString firstKey; // YYYYMMDD
    QString lastKey;
    QString firstText; // MM/DD/YYYY
    QString lastText;

    // The range tails: "0000" + MMDDYYYY, 12:00 AM of the first and of the last date.
    QString FirstTail() const;
    QString LastTail() const;
    // Whole days from the first date to the last; the range holds one more day than this.
    int Span() const;

    // From two calendar dates in the order they were picked.
    static ReportRange FromDates(const QDate& from, const QDate& to);
    // From two MMDDYYYY texts in the order they were given.
    static ReportRange FromPunchDates(const QString& from, const QString& to);
};

} // namespace kestrum

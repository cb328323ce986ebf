#pragma once

#include "reports/reportrange.h"

#include <QString>
#include <QStringList>

class QIODevice;

namespace kestrum {

// A report's HTML page, built line by line in memory and written whole, each line ending in CR LF. Every value
// a report puts into a line goes through Escape.
class ReportPage {
public:
    QStringList lines;

    void Add(const QString& line) { lines.append(line); }
    // The value with &, <, > and " written as entities.
    static QString Escape(const QString& value);

    // Throws FileError when the device does not take every byte.
    void Write(QIODevice& device) const;
    // Replaces the file whole, readable by its owner only (pages hold wages and SSNs). Throws FileError.
    void Save(const QString& path) const;
};

// How the head of a page differs between the reports.
struct PageHeadStyle {
    QString comment;             // the third line, "<!--Written by: ...--------->"
    bool departmentSpans = true; // the department cell spans three columns
    bool narrow = false;         // the overtime page: 60% wide and centred, every cell spanning three columns
};

// The head every report page starts with, from "<HTML><HEAD>" to the range line. With closeTable the range line
// closes the heading table; otherwise the report adds rows of its own and closes it.
void AddPageHead(ReportPage& page, const PageHeadStyle& style, const QString& companyName,
                 const QString& departmentTitle, const QString& title, const ReportRange& range, bool closeTable);

} // namespace kestrum

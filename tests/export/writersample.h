#pragma once

#include "platform/table.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

namespace kestrum::writertest {

// A small typed table: Weekday (a string of 9), Hours (float), Day (date), Paid (Boolean), Notes (memo),
// with the records Monday 8.5 and Tuesday, whose values hold the characters formats must escape.
class WriterSample {
public:
    WriterSample();

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    Table table;
};

// The five report tables of an installation, filled as the reports fill them: the top rows, then rows with
// accented names, money, hours and the characters formats must escape.
class FilledReportTables {
public:
    FilledReportTables();

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QStringList tables; // the table files
    QList<int> rowCounts;
};

QByteArray ReadFile(const QString& path);

} // namespace kestrum::writertest

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

#pragma once

#include <QString>
#include <QStringList>

namespace kestrum {

// admin.txt: one line for each start and each close of the program.
class ActivityLog {
public:
    static QString OpenedLine(const QString& logTimeText); // "Kestrum opened at: " + the time text
    static QString ClosedLine(const QString& logTimeText); // "Kestrum closed at: " + the time text

    // Loads the log into the buffer (starting empty when there is no log yet), appends the line and writes the
    // whole file back. Throws FileError when it cannot be read or written.
    static void Append(const QString& path, QStringList& buffer, const QString& line);
};

} // namespace kestrum

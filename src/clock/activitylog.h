#pragma once

#include <QString>

namespace kestrum {

// admin.txt: one line for each start and each close of the program.
class ActivityLog {
public:
    static QString OpenedLine(const QString& logTimeText); // "Kestrum opened at: " + the time text
    static QString ClosedLine(const QString& logTimeText); // "Kestrum closed at: " + the time text

    // Appends the line to the log, creating it when there is none, and flushes it to disk; the lines already
    // there keep their bytes. Throws FileError when it cannot be written.
    static void Append(const QString& path, const QString& line);
};

} // namespace kestrum

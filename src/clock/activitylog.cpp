/*
 * Builds the opened and closed lines of the activity log from a time text, and appends a line to a
 * text file.
 */
#include "clock/activitylog.h"

#include "platform/textfile.h"

namespace kestrum {

QString ActivityLog::OpenedLine(const QString& logTimeText)
{
    return QStringLiteral("Kestrum opened at: ") + logTimeText;
}

QString ActivityLog::ClosedLine(const QString& logTimeText)
{
    return QStringLiteral("Kestrum closed at: ") + logTimeText;
}

void ActivityLog::Append(const QString& path, const QString& line) { textfile::appendLine(path, line); }

} // namespace kestrum

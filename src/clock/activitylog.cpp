#include "clock/activitylog.h"

#include "clock/optionfiles.h"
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

void ActivityLog::Append(const QString& path, QStringList& buffer, const QString& line)
{
    buffer = ReadLinesIfPresent(path).value_or(QStringList());
    buffer.append(line);
    textfile::writeLines(path, buffer);
}

} // namespace kestrum

/*
 * Splits the bytes a serial device sends into text lines, keeping an unfinished tail for the next
 * read, and masks digits in a line shown to the user.
 */
#include "clock/devicelines.h"

#include "platform/textfile.h"

namespace kestrum {

QStringList DeviceLines::Append(const char* ReceiveBuffer)
{
    pending_.append(ReceiveBuffer);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n', start)) {
        // For pending "1234\r\n56", this gives the line "1234" and leaves "56". The end > start
        // test means a bare "\n" gives an empty line.
        const qsizetype length = end > start && pending_[end - 1] == '\r' ? end - 1 - start : end - start;
        lines.append(textfile::decode(pending_.mid(start, length)));
        start = end + 1;
    }
    // Only the bytes of completed lines are dropped.
    pending_.remove(0, start);
    return lines;
}

QString DeviceLineMessage(const QString& line, bool hidePasscodes)
{
    if (!hidePasscodes)
        return line;
    QString shown = line;
    for (QChar& c : shown)
        if (c.isDigit())
            c = QLatin1Char('*');
    return shown;
}

} // namespace kestrum

/*
 * Reads and writes time-card punch lines, each made of a kind letter, an HHMM time and an MMDDYYYY
 * date, kept one per line in a card text. LastLine and NextKind decide from the card's end whether
 * the next punch is in or out. Make builds the new line, and AppendTo adds it while keeping the
 * card's trailing line break as it was. The remaining helpers slice dates out of lines and format
 * clock texts.
 */
#include "timecard/punchline.h"

#include "timecard/timecard.h"
#include "platform/error.h"
#include "platform/format.h"

namespace kestrum::punchline {

QString LastLine(const QString& card)
{
    QStringView text(card);
    // Only one trailing break is dropped, so "a\r\n\r\n" leaves an empty last line.
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    const qsizetype lineBreak = text.lastIndexOf(u'\n');
    // With no line break at all, the whole text is the last line; a CR left at its end is removed
    // next.
    QStringView last = lineBreak < 0 ? text : text.sliced(lineBreak + 1);
    if (last.endsWith(u'\r'))
        last.chop(1);
    return last.toString();
}

QChar NextKind(const QString& card)
{
    return LastLine(card).startsWith(QLatin1Char('i')) ? QLatin1Char('o') : QLatin1Char('i');
}

QString Make(QChar kind, const QDateTime& when)
{
    return QString(kind) + format::FormatDateTime(QStringLiteral("hhnn"), when) + timecard::PunchDate(when.date());
}

QString AppendTo(const QString& card, const QString& line)
{
    // Cards grow to hundreds of kilobytes: copy the card once.
    const QLatin1StringView lineEnd("\r\n");
    QString result;
    result.reserve(card.size() + line.size() + lineEnd.size());
    result += card;
    // An empty card, or one ending in LF, gets the line followed by CRLF. Otherwise the CRLF goes
    // first, so a card with no final break still has none afterwards.
    if (card.isEmpty() || card.endsWith(QLatin1Char('\n'))) {
        result += line;
        result += lineEnd;
    } else {
        result += lineEnd;
        result += line;
    }
    return result;
}

bool IsValid(const QString& line)
{
    if (line.size() != 13 || (line[0] != QLatin1Char('i') && line[0] != QLatin1Char('o')))
        return false;
    for (qsizetype i = 1; i < line.size(); ++i)
        if (line[i] < QLatin1Char('0') || line[i] > QLatin1Char('9'))
            return false;
    return true;
}

// Unlike IsValid, this also accepts an upper-case I, and it needs no digits after the letter.
bool IsIn(const QString& line) { return !line.isEmpty() && line[0].toUpper() == u'I'; }

QString DateOf(const QString& line) { return line.mid(5, 8); }

QString SlashDateOf(const QString& line) { return line.mid(5, 2) + u'/' + line.mid(7, 2) + u'/' + line.mid(9, 4); }

QString FormatTime12(const QString& hhmm)
{
    bool ok = false;
    // trimmed lets a space stand in for a leading digit, so " 8" parses. For example, "0830" gives
    // "8:30am".
    const int hour = hhmm.left(2).trimmed().toInt(&ok);
    if (!ok)
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(hhmm.left(2)));
    const QString minute = hhmm.mid(2, 2);
    if (hour == 0)
        return QStringLiteral("12:") + minute + QStringLiteral("am");
    if (hour == 12)
        return QStringLiteral("12:") + minute + QStringLiteral("pm");
    if (hour > 12)
        return QString::number(hour - 12) + QLatin1Char(':') + minute + QStringLiteral("pm");
    return QString::number(hour) + QLatin1Char(':') + minute + QStringLiteral("am");
}

bool IsDigitChar(const QString& text)
{
    return text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

QString MainClockText(const QTime& time)
{
    // The fixed date and UTC zone only carry the time into FormatDateTime; the format uses no date
    // fields.
    return format::FormatDateTime(QStringLiteral("hh:nnam/pm"), QDateTime(QDate(2000, 1, 1), time, Qt::UTC));
}

QString SnapshotText(const QDateTime& when)
{
    // Unlike MainClockText, this keeps the 24-hour clock and adds seconds.
    return format::FormatDateTime(QStringLiteral("mm/dd/yyyy hh:nn:ss"), when);
}

} // namespace kestrum::punchline

/*
 * Looks up, replaces, appends and removes key=value lines in a list of lines. All four go through
 * IndexOfName, so they agree on which line a key names: the first line whose text before its first
 * "=" matches the key, ignoring case.
 */
#include "platform/keyvalue.h"

namespace kestrum {

namespace keyvalue {

int IndexOfName(const QStringList& lines, const QString& key)
{
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(lines[i]).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString Value(const QStringList& lines, const QString& key)
{
    const int i = IndexOfName(lines, key);
    if (i < 0)
        return {};
    // The value is everything after the first "=", so the line "a=b=c" gives "b=c".
    return lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1);
}

void SetValue(QStringList& lines, const QString& key, const QString& value)
{
    const QString line = key + QLatin1Char('=') + value;
    const int i = IndexOfName(lines, key);
    if (i < 0)
        lines.append(line);
    else
        lines[i] = line;
}

void Put(QStringList& lines, const QString& key, const QString& value)
{
    if (!value.isEmpty()) {
        SetValue(lines, key, value);
        return;
    }
    const int i = IndexOfName(lines, key);
    if (i >= 0)
        lines.removeAt(i);
}

} // namespace keyvalue

} // namespace kestrum

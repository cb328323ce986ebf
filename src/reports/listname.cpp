/*
 * Converts between a stored employee name and its list text by moving the part after the last
 * blank to the front, or back.
 */
#include "reports/listname.h"

namespace kestrum {

QString ToListName(const QString& name)
{
    const qsizetype blank = name.lastIndexOf(u' ');
    if (blank < 0)
        return name;
    return name.mid(blank + 1) + QStringLiteral(", ") + name.left(blank + 1);
}

QString FromListName(const QString& text)
{
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return text;
    return text.mid(comma + 2) + text.left(comma);
}

} // namespace kestrum

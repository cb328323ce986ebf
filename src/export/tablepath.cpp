#include "export/tablepath.h"

#include <algorithm>

namespace kestrum {

TablePath TablePath::Split(const QString& argument)
{
    const qsizetype cut = std::max(argument.lastIndexOf(QLatin1Char('/')), argument.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0)
        return {argument, {}};
    return {argument.left(cut + 1), argument.mid(cut + 1)};
}

QString TablePath::FileName() const
{
    if (tableName.isEmpty())
        return {};
    // A directory written with "\" is the same directory written with "/" here.
    QString directory = databaseName;
    directory.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return directory + tableName;
}

} // namespace kestrum

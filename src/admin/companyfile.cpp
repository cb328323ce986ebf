/*
 * Reads and writes the six company details of compinf.dll's key=value lines by walking one table
 * of keys paired with member pointers, so reading and writing use the same keys.
 */
#include "admin/companyfile.h"

#include "clock/optionfiles.h"

#include <array>
#include <utility>

namespace kestrum::companyfile {

namespace {

using Field = QString Details::*;

// Read and Put both visit the keys in this order, which is the order of the fields in Details.
const std::array<std::pair<const char*, Field>, 6> fields{{
    {"name", &Details::name},
    {"address", &Details::address},
    {"address2", &Details::address2},
    {"city", &Details::city},
    {"state", &Details::state},
    {"zip", &Details::zip},
}};

} // namespace

Details Read(const QStringList& lines)
{
    Details details;
    for (const auto& [key, field] : fields)
        details.*field = keyvalue::Value(lines, QLatin1String(key));
    return details;
}

void Put(QStringList& lines, const Details& details)
{
    for (const auto& [key, field] : fields)
        keyvalue::Put(lines, QLatin1String(key), details.*field);
}

} // namespace kestrum::companyfile

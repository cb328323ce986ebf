#include "platform/backupsignature.h"

#include <QByteArray>

namespace kestrum::backupsignature {

bool BeginsBackup(QByteArrayView head)
{
    qsizetype at = 0;
    while (at < head.size() && (head[at] == '\r' || head[at] == '\n'))
        ++at;
    constexpr QByteArrayView marker("<*OPT32*");
    const QByteArrayView rest = head.sliced(at);
    // The size test also refuses a head that ends right at the marker, since a line end must
    // follow it.
    if (rest.size() <= marker.size() || qstrnicmp(rest.data(), marker.data(), size_t(marker.size())) != 0)
        return false;
    return rest[marker.size()] == '\r' || rest[marker.size()] == '\n';
}

} // namespace kestrum::backupsignature

#include "export/hexinifile.h"

namespace kestrum {

QString THexIniFile::HexText(int value)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(static_cast<quint32>(value), 6, 16, QLatin1Char('0')).toUpper();
}

void THexIniFile::WriteHex(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, HexText(value));
}

} // namespace kestrum

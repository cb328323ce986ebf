/*
 * Writes integers into the INI file as hexadecimal text.
 */
#include "export/hexinifile.h"

namespace kestrum {

QString HexIniFile::HexText(int value)
{
    // 255 gives 0x0000FF and -1 gives 0xFFFFFFFF.
    const QString digits = QStringLiteral("%1").arg(static_cast<quint32>(value), 6, 16, QLatin1Char('0'));
    return QStringLiteral("0x") + digits.toUpper();
}

void HexIniFile::WriteHex(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, HexText(value));
}

} // namespace kestrum

#pragma once

#include "platform/inifile.h"

namespace kestrum {

// The INI file of the template files, whose colours are written as hexadecimal numbers.
class HexIniFile : public IniFile {
public:
    using IniFile::IniFile;

    // "0x" and at least six upper-case hex digits; a negative value is written as its unsigned 32-bit form.
    void WriteHex(const QString& section, const QString& ident, int value);
    static QString HexText(int value);
};

} // namespace kestrum

#pragma once

#include "netserver/replysink.h"

#include <QByteArray>
#include <initializer_list>

namespace kestrum::testing {

// Reply lines as they go on the wire: each followed by the terminator.
inline QByteArray wire(std::initializer_list<const char*> lines)
{
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + "&ZQ";
    return bytes;
}

class RecordingSink : public ReplySink {
public:
    void Write(const QByteArray& line) override { bytes += line; }
    QByteArray bytes;
};

} // namespace kestrum::testing

#pragma once

#include "netserver/clockprotocol.h"

#include <QByteArray>
#include <QString>

namespace kestrum {

// Where a request's reply lines go: the client's connection, or a buffer in tests.
class ReplySink {
public:
    virtual ~ReplySink() = default;
    // One whole reply line, terminator included; it goes out at once.
    virtual void Write(const QByteArray& line) = 0;
    void Send(const QString& text) { Write(clockprotocol::Line(text)); }
};

} // namespace kestrum

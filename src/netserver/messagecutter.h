#pragma once

#include <QByteArray>
#include <deque>
#include <optional>

namespace kestrum {

// Cuts what one client sends into messages at the terminator "&ZQ". Every connection has its own cutter, so a
// message that arrives over several reads is joined, and several messages in one read come out in order.
class MessageCutter {
public:
    // The longest message a client may send, terminated or still open; no request comes near it.
    static constexpr qsizetype MaxMessage = 4096;

    // Adds received bytes. False once a message grows past MaxMessage: the connection must then be closed,
    // after the whole messages before it have been handled.
    bool Append(QByteArrayView bytes);
    // The next whole message, without its terminator; nothing while no terminator has arrived.
    std::optional<QByteArray> Next();
    bool HasMessage() const { return !ends_.empty(); }

private:
    QByteArray buffer_;
    qsizetype next_ = 0;         // where the next message to hand out begins
    qsizetype open_ = 0;         // where the message still waiting for its terminator begins
    qsizetype scanned_ = 0;      // no terminator begins before this
    std::deque<qsizetype> ends_; // terminators found, not yet handed out
};

} // namespace kestrum

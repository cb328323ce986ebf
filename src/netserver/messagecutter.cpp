#include "netserver/messagecutter.h"

#include "netserver/clockprotocol.h"

#include <algorithm>

namespace kestrum {

bool MessageCutter::Append(QByteArrayView bytes)
{
    buffer_.append(bytes);
    const qsizetype length = clockprotocol::Terminator.size();
    for (qsizetype end; (end = buffer_.indexOf(clockprotocol::Terminator, scanned_)) >= 0;) {
        if (end - open_ > MaxMessage)
            return false;
        ends_.push_back(end);
        open_ = scanned_ = end + length;
    }
    // A terminator may be split across reads: look at the last two bytes again next time.
    scanned_ = std::max(open_, buffer_.size() - (length - 1));
    return buffer_.size() - open_ <= MaxMessage;
}

std::optional<QByteArray> MessageCutter::Next()
{
    if (ends_.empty())
        return std::nullopt;
    const qsizetype end = ends_.front();
    ends_.pop_front();
    QByteArray message = buffer_.mid(next_, end - next_);
    next_ = end + clockprotocol::Terminator.size();
    if (ends_.empty()) { // only the open message is left: keep just that
        buffer_.remove(0, next_);
        open_ -= next_;
        scanned_ -= next_;
        next_ = 0;
    }
    return message;
}

} // namespace kestrum

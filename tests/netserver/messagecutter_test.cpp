/*
 * Tests the byte-level half of the clock protocol. MessageCutter collects the bytes of successive
 * reads and hands out, in order and without the terminator, each message that ends in "&ZQ". Its
 * Append reports false once an unterminated message grows past MaxMessage. clockprotocol::Parse
 * matches request prefixes exactly and case-sensitively, then cuts the passcode and both dates by
 * fixed width without checking them. IsPasscode and TimeReply are checked on their own.
 */
#include "netserver/clockprotocol.h"
#include "netserver/messagecutter.h"

#include <QTime>
#include <gtest/gtest.h>
#include <vector>

using kestrum::MessageCutter;
namespace clockprotocol = kestrum::clockprotocol;
using Request = clockprotocol::Request;

namespace {

// Each case feeds reads in turn and expects every message cut from them, in order.
TEST(MessageCutter, JoinsSplitMessagesAndKeepsTheOrder)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> reads;
        std::vector<QByteArray> messages;
    } cases[] = {
        {"two in one read", {"GETVERSION&ZQ_GETTIME&ZQ"}, {"GETVERSION", "_GETTIME"}},
        {"one in two reads", {"PASSCO", "DE1234&ZQ"}, {"PASSCODE1234"}},
        {"terminator split", {"GETVERSION&Z", "Q"}, {"GETVERSION"}},
        {"terminator split twice", {"GETVERSION&", "Z", "Q_GET", "TIME&ZQ"}, {"GETVERSION", "_GETTIME"}},
        {"no terminator yet", {"GETVERSION"}, {}},
        {"empty messages", {"&ZQ&ZQ"}, {"", ""}},
        {"rest kept for the next read", {"GETVERSION&ZQ_GET", "TIME&ZQ"}, {"GETVERSION", "_GETTIME"}},
        {"a lone & or Z is text", {"A&Z&ZZQ&ZQ"}, {"A&Z&ZZQ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCutter cutter;
        std::vector<QByteArray> messages;
        for (const QByteArray& read : c.reads) {
            EXPECT_TRUE(cutter.Append(read));
            // Next is drained after each read, as a connection would, and gives nothing until a
            // full terminator has arrived.
            while (auto message = cutter.Next())
                messages.push_back(*message);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(MessageCutter, AMessageLongerThanTheLimitClosesTheConnection)
{
    // A message of exactly MaxMessage bytes is the longest allowed.
    const QByteArray full(MessageCutter::MaxMessage, 'x');
    MessageCutter open;
    EXPECT_TRUE(open.Append(full));
    EXPECT_FALSE(open.Append("x")) << "one byte more, still unterminated";

    MessageCutter terminated;
    EXPECT_TRUE(terminated.Append(full + "&ZQ")) << "the longest message is still a message";
    EXPECT_EQ(terminated.Next(), full);

    // The whole messages before the long one are still handed out.
    MessageCutter mixed;
    // Append reports the overlong message, yet GETVERSION before it is still given out, and
    // nothing after it is.
    EXPECT_FALSE(mixed.Append("GETVERSION&ZQ" + full + "x&ZQ_GETTIME&ZQ"));
    EXPECT_EQ(mixed.Next(), QByteArray("GETVERSION"));
    EXPECT_EQ(mixed.Next(), std::nullopt);
}

// Parse takes four passcode characters and then two eight-character dates, whatever they contain:
// "RHDGETVERSION" yields "GETV" and "ERSION", text past the dates is ignored, and RSC reads only
// the passcode.
TEST(ClockProtocol, RequestsAreTestedInOrderExactly)
{
    struct Case {
        QByteArray message;
        Request request;
        const char* passcode;
        const char* first;
        const char* last;
    } cases[] = {
        {"GETVERSION", Request::Version, "", "", ""},
        {"getversion", Request::None, "", "", ""},
        {"GETVERSION ", Request::None, "", "", ""},
        {"_GETTIME", Request::Time, "", "", ""},
        {"_gettime", Request::None, "", "", ""},
        {"PASSCODE1234", Request::Punch, "1234", "", ""},
        {"PASSCODEabcd", Request::Punch, "abcd", "", ""},
        {"PASSCODE123", Request::None, "", "", ""},
        {"PASSCODE12345", Request::None, "", "", ""},
        {"passcode1234", Request::None, "", "", ""},
        {"RHD12340101202601312026", Request::PayrollDetail, "1234", "01012026", "01312026"},
        {"RHD12340101202601312026XYZ", Request::PayrollDetail, "1234", "01012026", "01312026"},
        {"RHDGETVERSION", Request::PayrollDetail, "GETV", "ERSION", ""},
        {"RHD1234", Request::PayrollDetail, "1234", "", ""},
        {"RHD", Request::PayrollDetail, "", "", ""},
        {"RVS1234010120260131", Request::VacationSick, "1234", "01012026", "0131"},
        {"RSC12", Request::Schedule, "12", "", ""},
        {"RSC12340101202601312026", Request::Schedule, "1234", "", ""},
        {"", Request::None, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.constData());
        const clockprotocol::Message m = clockprotocol::Parse(c.message);
        EXPECT_EQ(m.request, c.request);
        EXPECT_EQ(m.passcode, QLatin1String(c.passcode));
        EXPECT_EQ(m.firstDate, QLatin1String(c.first));
        EXPECT_EQ(m.lastDate, QLatin1String(c.last));
    }
}

// Only four ASCII digits pass; Arabic-Indic digits and signs do not.
TEST(ClockProtocol, PasscodesAreExactlyFourDigits)
{
    for (const char* good : {"0000", "1234", "9999"})
        EXPECT_TRUE(clockprotocol::IsPasscode(QLatin1String(good))) << good;
    for (const char* bad : {"", "123", "12345", "12a4", " 123", "123 ", "-123", "+123"})
        EXPECT_FALSE(clockprotocol::IsPasscode(QLatin1String(bad))) << bad;
    EXPECT_FALSE(clockprotocol::IsPasscode(QString::fromUtf8("١٢٣٤"))) << "other scripts' digits";
}

// The reply is "4", then the 12-hour time without seconds, then "#&ZQ": 0:07 gives 12:07am, 12:00
// is pm, and 9:30:59 gives 9:30am.
TEST(ClockProtocol, TheTimeReply)
{
    struct Case {
        QTime time;
        QByteArray reply;
    } cases[] = {{QTime(0, 7), "412:07am#&ZQ"},
                 {QTime(9, 30, 59), "49:30am#&ZQ"},
                 {QTime(12, 0), "412:00pm#&ZQ"},
                 {QTime(13, 5), "41:05pm#&ZQ"},
                 {QTime(23, 59), "411:59pm#&ZQ"}};
    for (const Case& c : cases)
        EXPECT_EQ(clockprotocol::TimeReply(c.time), c.reply) << c.reply.constData();
}

} // namespace

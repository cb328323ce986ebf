#include "netserver/passcodethrottle.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QString group(const char* address) { return ClientGroup(QHostAddress(QLatin1String(address))); }

TEST(PasscodeThrottle, AddressesCountByHostOrIPv6Network)
{
    EXPECT_EQ(group("192.0.2.7"), QStringLiteral("192.0.2.7"));
    EXPECT_EQ(group("::ffff:192.0.2.7"), QStringLiteral("192.0.2.7")) << "IPv4 through a dual-stack listener";
    EXPECT_NE(group("192.0.2.7"), group("192.0.2.8"));
    EXPECT_EQ(group("2001:db8:1:2:aaaa::1"), group("2001:db8:1:2:bbbb:cccc:dddd:9"));
    EXPECT_NE(group("2001:db8:1:2::1"), group("2001:db8:1:3::1"));
}

TEST(PasscodeThrottle, FiveMissesBlockTheGroupForAMinute)
{
    PasscodeThrottle throttle;
    qint64 now = 1'000'000;
    // Five addresses of one IPv6 network, one miss each.
    for (const char* address : {"2001:db8::1", "2001:db8::2", "2001:db8::3", "2001:db8::4"}) {
        EXPECT_FALSE(throttle.Blocked(group(address), now));
        throttle.RecordMiss(group(address), now);
    }
    throttle.RecordMiss(group("2001:db8::5"), now += 1000);
    EXPECT_TRUE(throttle.Blocked(group("2001:db8::ffff"), now));
    EXPECT_FALSE(throttle.Blocked(group("2001:db8:0:1::1"), now)) << "the next network";
    EXPECT_TRUE(throttle.Blocked(group("2001:db8::1"), now + PasscodeThrottle::WindowMs - 1));
    EXPECT_FALSE(throttle.Blocked(group("2001:db8::1"), now + PasscodeThrottle::WindowMs));

    // Misses spread wider than a minute block nothing.
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(throttle.Blocked(group("192.0.2.1"), now)) << i;
        throttle.RecordMiss(group("192.0.2.1"), now);
        now += PasscodeThrottle::WindowMs / 4;
    }
}

// Guessing from many addresses: past the budget of all addresses together, every address that missed within the
// day is refused, so the guesser gets about the budget's look-ups a minute; an address that never missed is
// looked up at once.
TEST(PasscodeThrottle, MissesFromAllAddressesTogetherHaveABudget)
{
    PasscodeThrottle throttle;
    const qint64 start = 1'000'000;
    const auto address = [](int i) { return QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1); };
    // 2,000 addresses, each trying once a second, until they have looked up all 10,000 passcodes.
    int lookUps = 0;
    qint64 now = start;
    for (; lookUps < 10'000 && now < start + 4 * 3'600'000; now += 1000) {
        for (int i = 0; i < 2000; i += 97) {
            const QString g = address((i + int(now / 1000)) % 2000);
            if (!throttle.Blocked(g, now)) {
                ++lookUps;
                throttle.RecordMiss(g, now);
            }
        }
    }
    EXPECT_GE(now - start, 3 * 3'600'000) << "all passcodes in less than three hours";
    EXPECT_FALSE(throttle.Blocked(QStringLiteral("192.0.2.1"), now)) << "a clean address";
}

TEST(PasscodeThrottle, TheBudgetRecoversAfterAMinute)
{
    PasscodeThrottle throttle;
    const qint64 now = 1'000'000;
    for (int i = 0; i < PasscodeThrottle::GlobalMaxMisses; ++i)
        throttle.RecordMiss(QStringLiteral("10.0.0.%1").arg(i), now);
    EXPECT_TRUE(throttle.Blocked(QStringLiteral("10.0.0.1"), now));
    EXPECT_FALSE(throttle.Blocked(QStringLiteral("10.0.1.1"), now)) << "never missed";
    EXPECT_FALSE(throttle.Blocked(QStringLiteral("10.0.0.1"), now + PasscodeThrottle::WindowMs));
}

} // namespace

/*
 * Tests the MMDDYYYY date helpers and ArchiveCountdown::Advance. ArchiveStartDate steps 90
 * calendar days back and ArchiveEndDate 90 days on. Advance adds the days elapsed since trkday to
 * the days-left count; it runs the archive callback once the count reaches 0, and it rewrites the
 * five-line file with trkday set to today. A callback that returns true resets the count to -90
 * and moves fdte to 90 days before today. A callback that returns false keeps the count and fdte.
 */
#include "clock/archivecountdown.h"
#include "filesnapshot.h"
#include "platform/error.h"
#include "qtprint.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::testing::fileBytes;
using kestrum::testing::putBytes;

namespace {

TEST(ArchiveStartDate, NinetyCalendarDaysBack)
{
    struct Case {
        const char* date;
        const char* start;
    } cases[] = {
        {"03012008", "12022007"}, // across the year end and a leap February
        {"03012007", "12012006"}, {"12312024", "10022024"}, {"04012000", "01022000"}, // 2000 is a leap year
        {"01011900", "10031899"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveStartDate(QLatin1String(c.date)), QLatin1String(c.start)) << c.date;
}

TEST(DateFromMmddyyyy, ReadsFixedPlacesAndRefusesTheRest)
{
    EXPECT_EQ(DateFromMmddyyyy(QStringLiteral("02292008")), QDate(2008, 2, 29));
    // Refused inputs: empty, too short, 29 February in a non-leap year, month 13, month 00,
    // separators, a non-digit and nine digits.
    for (const char* bad : {"", "0229200", "02292007", "13012008", "00012008", "1/1/2008", "0101200x", "010120080"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(DateFromMmddyyyy(QLatin1String(bad)), ConvertError);
    }
}

class Countdown : public ::testing::Test {
protected:
    QString opt64() const { return dir.path() + QStringLiteral("/opt64.dll"); }
    // Writes the five CR LF lines that Advance reads, leaving alcked and lckexit at 0.
    void writeOpt64(const char* fdte, const char* trkday, int dysleft)
    {
        putBytes(opt64(), QStringLiteral("alcked=0\r\nfdte=%1\r\ntrkday=%2\r\ndysleft=%3\r\nlckexit=0\r\n")
                              .arg(QLatin1String(fdte), QLatin1String(trkday))
                              .arg(dysleft)
                              .toUtf8());
    }

    QTemporaryDir dir;
    QStringList buffer;
    int archives = 0;
    bool archiveEnds = true;
    // Counts calls and returns archiveEnds, so a test can make the archive seem unfinished.
    std::function<bool()> archive = [this] {
        ++archives;
        return archiveEnds;
    };
};

TEST_F(Countdown, CasesOfTheCountdown)
{
    struct Case {
        const char* name;
        const char* trkday;
        int dysleft;
        const char* today;
        bool archived;
        int daysLeft;
        const char* fdte;
    } cases[] = {
        {"a week later", "03012024", -180, "03082024", false, -173, "01012020"},
        {"ten days, five left", "03012024", -5, "03112024", true, -90, "12122023"},
        {"exactly due", "03012024", -10, "03112024", true, -90, "12122023"},
        {"clock set back three days", "03112024", -50, "03082024", false, -53, "01012020"},
        {"a fresh installation's first archive", "01012024", -180, "06292024", true, -90, "03312024"},
        {"one day short of it", "01012024", -180, "06282024", false, -1, "01012020"},
        {"leap February", "02282008", -200, "03012008", false, -198, "01012020"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeOpt64("01012020", c.trkday, c.dysleft);
        archives = 0;
        int daysLeft = c.dysleft;
        const auto outcome = ArchiveCountdown::Advance(opt64(), buffer, QLatin1String(c.today), daysLeft, archive);
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(outcome.archiveRan, c.archived);
        EXPECT_EQ(archives, c.archived ? 1 : 0);
        EXPECT_EQ(daysLeft, c.daysLeft);
        EXPECT_EQ(fileBytes(opt64()), QStringLiteral("alcked=0\r\nfdte=%1\r\ntrkday=%2\r\ndysleft=%3\r\nlckexit=0\r\n")
                                          .arg(QLatin1String(c.fdte), QLatin1String(c.today))
                                          .arg(c.daysLeft)
                                          .toUtf8());
    }
}

TEST_F(Countdown, AnArchiveThatDidNotFinishStaysDue)
{
    writeOpt64("01012020", "03012024", -5);
    archiveEnds = false;
    int daysLeft = -5;
    const auto outcome = ArchiveCountdown::Advance(opt64(), buffer, QStringLiteral("03112024"), daysLeft, archive);
    EXPECT_TRUE(outcome.archiveRan);
    // The count stays at 5 and fdte is kept, but trkday still moves to today.
    EXPECT_EQ(daysLeft, 5);
    EXPECT_EQ(fileBytes(opt64()),
              QByteArray("alcked=0\r\nfdte=01012020\r\ntrkday=03112024\r\ndysleft=5\r\nlckexit=0\r\n"));
}

TEST(ArchiveEndDate, NinetyCalendarDaysOn)
{
    struct Case {
        const char* from;
        const char* end;
    } cases[] = {{"01012004", "03312004"}, {"12152003", "03142004"}, {"11302004", "02282005"}};
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveEndDate(QLatin1String(c.from)), QLatin1String(c.end)) << c.from;
}

TEST_F(Countdown, ASecondStartOnTheSameDayChangesNothing)
{
    // When trkday equals today, no days have elapsed: Advance writes nothing and the archive
    // callback is not called.
    writeOpt64("01012020", "03082024", -173);
    const QByteArray before = fileBytes(opt64());
    int daysLeft = -173;
    const auto outcome = ArchiveCountdown::Advance(opt64(), buffer, QStringLiteral("03082024"), daysLeft, archive);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(daysLeft, -173);
    EXPECT_EQ(archives, 0);
    EXPECT_EQ(fileBytes(opt64()), before);
}

TEST_F(Countdown, TheArchiveFormSeesTheOldPeriodStart)
{
    // -1 + 4 days is due; the callback reads the buffer before fdte is rewritten, so it sees the
    // old value.
    writeOpt64("01012020", "03012024", -1);
    int daysLeft = -1;
    QStringList seen;
    ArchiveCountdown::Advance(opt64(), buffer, QStringLiteral("03052024"), daysLeft, [&] {
        seen = buffer.filter(QStringLiteral("fdte="));
        return true;
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("fdte=01012020")});
}

TEST_F(Countdown, AnUnreadableLastStartIsAnErrorAndWritesNothing)
{
    // A trkday with month 31 cannot be read: Advance throws ConvertError before writing or
    // archiving.
    writeOpt64("01012020", "31122024", -5);
    const QByteArray before = fileBytes(opt64());
    int daysLeft = -5;
    EXPECT_THROW(ArchiveCountdown::Advance(opt64(), buffer, QStringLiteral("03052024"), daysLeft, archive),
                 ConvertError);
    EXPECT_EQ(fileBytes(opt64()), before);
    EXPECT_EQ(archives, 0);
}

} // namespace

/*
 * Checks how StartupTime writes one moment in three text forms, and how ActivityLog appends opened
 * and closed lines to a log file. The log tests use files in a QTemporaryDir and compare raw bytes
 * through fileBytes and putBytes. An inode check shows that the file is extended in place, and
 * UnreadableFile shows that an unreadable log is left as it was.
 */
#include "clock/activitylog.h"
#include "clock/startuptime.h"
#include "filesnapshot.h"
#include "platform/error.h"
#include "qtprint.h"
#include "unreadablefile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kestrum;
using kestrum::testing::fileBytes;
using kestrum::testing::putBytes;
using kestrum::testing::UnreadableFile;

namespace {

TEST(StartupTime, TextsOfOneMoment)
{
    struct Case {
        QDateTime at;
        const char* log;
        const char* startDate;
        const char* caption;
    } cases[] = {
        {QDateTime(QDate(2005, 3, 7), QTime(17, 4, 9)), "17:04:09 on 03/07/2005", "03072005", "05:04pm"},
        {QDateTime(QDate(2005, 3, 14), QTime(7, 5, 9)), "07:05:09 on 03/14/2005", "03142005", "07:05am"},
        {QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0)), "00:00:00 on 12/31/2024", "12312024", "12:00am"},
        {QDateTime(QDate(2024, 1, 1), QTime(12, 30, 59)), "12:30:59 on 01/01/2024", "01012024", "12:30pm"},
        {QDateTime(QDate(2024, 1, 1), QTime(13, 5, 0)), "13:05:00 on 01/01/2024", "01012024", "01:05pm"},
        {QDateTime(QDate(2024, 1, 1), QTime(9, 7, 0)), "09:07:00 on 01/01/2024", "01012024", "09:07am"},
        {QDateTime(QDate(2024, 1, 1), QTime(23, 59, 0)), "23:59:00 on 01/01/2024", "01012024", "11:59pm"},
    };
    // The log text is 24-hour with seconds, followed by MM/dd/yyyy. The start date is the date's
    // digits with no separators. The caption is 12-hour with am or pm, so 00:00 reads 12:00am and
    // 12:30 reads 12:30pm.
    for (const Case& c : cases) {
        const StartupTime time(c.at);
        EXPECT_EQ(time.LogText(), QLatin1String(c.log));
        EXPECT_EQ(time.StartDate(), QLatin1String(c.startDate));
        EXPECT_EQ(time.ClockCaption(), QLatin1String(c.caption)) << c.log;
    }
}

quint64 inode(const QString& path)
{
    struct stat st {};
    // Gives 0 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The log only grows: every line already there keeps its bytes, whatever its encoding, and the file is never
// replaced by a rewrite.
TEST(ActivityLog, LinesAreAppendedToTheFileAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/admin.txt");
    ActivityLog::Append(path, ActivityLog::OpenedLine(QStringLiteral("17:04:09 on 03/07/2005")));
    EXPECT_EQ(fileBytes(path), QByteArray("Kestrum opened at: 17:04:09 on 03/07/2005\r\n"));

    // Lines from an older installation in Windows-1252 and newer ones in UTF-8; the last has no CR LF.
    const QByteArray before = fileBytes(path) + "Ren\xE9"
                                                "e cleared it\r\nCaf\xC3\xA9";
    putBytes(path, before);
    const quint64 file = inode(path);
    // Append first ends the unterminated last line with CR LF, then adds the new line; all earlier
    // bytes stay as they were.
    ActivityLog::Append(path, ActivityLog::ClosedLine(QStringLiteral("18:00:00 on 03/07/2005")));
    EXPECT_EQ(fileBytes(path), before + "\r\nKestrum closed at: 18:00:00 on 03/07/2005\r\n");
    EXPECT_EQ(inode(path), file);
}

TEST(ActivityLog, ALogThatCannotBeReadIsAnErrorAndKeepsItsLines)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/admin.txt");
    const QByteArray log = "Kestrum opened at: 17:04:09 on 03/07/2005\r\nKestrum closed at: 18:00:00 on 03/07/2005\r\n";
    putBytes(path, log);
    {
        // The block ends, and with it UnreadableFile's effect, before fileBytes reads the log
        // back.
        UnreadableFile unreadable(path);
        const QString line = ActivityLog::ClosedLine(QStringLiteral("19:00:00 on 03/07/2005"));
        EXPECT_THROW(ActivityLog::Append(path, line), FileError);
    }
    EXPECT_EQ(fileBytes(path), log);
}

} // namespace

/*
 * Tests that the clipboard writer puts an export of the sample table on the clipboard. The fixture
 * gives the writer a title, one header line and one footer line, and each test picks a layout,
 * hooks the per-record callbacks and runs Execute. The clipboard is read inside the callbacks and
 * after the run, which shows what is published after each row, what a stop leaves behind, and that
 * earlier clipboard text is replaced.
 */
#include "export/clipboardexport.h"
#include "platform/clipboard.h"
#include "platform/shell.h"
#include "writersample.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

using writertest::WriterSample;

class ClipboardExport : public ::testing::Test {
protected:
    // SetUp runs before every test, so each test starts with this title, header and footer. The
    // separated-values test clears the title and header to see the rows on their own.
    void SetUp() override
    {
        writer.SetDataset(&sample.table);
        writer.SetTitle(QStringLiteral("Hours"));
        writer.SetHeader({QStringLiteral("top")});
        writer.SetFooter({QStringLiteral("end")});
    }

    WriterSample sample;
    ClipboardWriter writer;
};

TEST_F(ClipboardExport, PutsAFixedWidthTableOnTheClipboardWhateverItHeld)
{
    RecordingShell shell;
    writer.ExportType = ClipboardLayout::etFixed;
    writer.SetShowFile(true);
    QList<int> fetched;
    QList<int> exported;
    writer.OnRecordFetched = [&](ExportWriter&, int recNo) { fetched.append(recNo); };
    writer.OnRecordExported = [&](ExportWriter&, int recNo) { exported.append(recNo); };
    // Runs twice, once from an empty clipboard and once from one holding text, and expects the
    // same result both times, so earlier text never leaks into the export.
    for (const QString& before : {QString(), QStringLiteral("old text")}) {
        Clipboard::SetText(before);
        ASSERT_TRUE(writer.Execute());
        // Each fixed column is its widest value plus two spaces: Weekday is 11 wide because "a<b &
        // \"c\"" is 9 characters.
        EXPECT_EQ(Clipboard::Text(), QStringLiteral("Hours\r\n"
                                                    "top\r\n"
                                                    "\r\n"
                                                    "Weekday    Hours  Day       Paid   \r\n"
                                                    "Monday     8.50   3/4/2024  True   \r\n"
                                                    "a<b & \"c\"         3/5/2024  False  \r\n"
                                                    "end\r\n"));
    }
    // Each of the two runs fetches and exports records 1 and 2, so both lists hold that pair
    // twice.
    EXPECT_EQ(fetched, (QList<int>{1, 2, 1, 2}));
    EXPECT_EQ(exported, (QList<int>{1, 2, 1, 2}));
    // ShowFile is on, yet FileName reads "Dummy" and the shell records no call.
    EXPECT_EQ(writer.FileName(), QStringLiteral("Dummy"));
    EXPECT_TRUE(shell.calls.isEmpty()); // no viewer is started
}

TEST_F(ClipboardExport, PublishesSeparatedValuesAfterEveryRow)
{
    writer.Separator = QLatin1Char(';');
    writer.SetTitle({});
    writer.SetHeader({});
    QStringList published;
    // Reading the clipboard from inside the callback shows that rows are published one by one. The
    // footer is added only after the last row.
    writer.OnRecordExported = [&](ExportWriter&, int) { published.append(Clipboard::Text()); };
    ASSERT_TRUE(writer.Execute());
    EXPECT_EQ(published, (QStringList{"Weekday;Hours;Day;Paid\r\nMonday;8.50;3/4/2024;True\r\n",
                                      "Weekday;Hours;Day;Paid\r\nMonday;8.50;3/4/2024;True\r\n"
                                      "a<b & \"c\";;3/5/2024;False\r\n"}));
    EXPECT_EQ(Clipboard::Text(), published.last() + QStringLiteral("end\r\n"));
}

TEST_F(ClipboardExport, AStopLeavesWhatWasPublishedSoFar)
{
    struct Case {
        const char* name;
        ClipboardLayout type;
        const char* clipboard;
    } cases[] = {
        {"separated", ClipboardLayout::etSeparated,
         "Hours\r\ntop\r\n\r\nWeekday,Hours,Day,Paid\r\nMonday,8.50,3/4/2024,True\r\n"},
        // A stop in the measuring pass publishes the records measured so far.
        {"fixed, measuring", ClipboardLayout::etFixed,
         "Hours\r\ntop\r\n\r\nWeekday  Hours  Day       Paid  \r\nMonday   8.50   3/4/2024  True  \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList events;
        writer.ExportType = c.type;
        // Both callbacks stop the run, so it ends at whichever one fires first for record 1.
        writer.OnRecordExported = [&](ExportWriter& sender, int) { sender.Stop(); };
        writer.OnRecordFetched = [&](ExportWriter& sender, int) { sender.Stop(); };
        writer.OnStopExport = [&](ExportWriter&) { events.append(QStringLiteral("stop")); };
        writer.OnEndExport = [&](ExportWriter&) { events.append(QStringLiteral("end")); };
        Clipboard::SetText(QStringLiteral("before"));
        ASSERT_TRUE(writer.Execute());
        // In the measuring case, widths come from record 1 alone: Weekday is 9 wide (7 + 2)
        // instead of 11, and Paid is 6 wide instead of 7.
        EXPECT_EQ(Clipboard::Text(), QLatin1String(c.clipboard));
        // A stopped run reports stop but not end, and Execute still returns true.
        EXPECT_EQ(events, QStringList{QStringLiteral("stop")});
    }
}

} // namespace
} // namespace kestrum

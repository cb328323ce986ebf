/*
 * Checks that ExportWindow, given a path, exports a real table in either journal mode and refuses
 * anything else with one message, and that it leaves every file in the folder unchanged. Each case
 * builds one kind of file and snapshots the folder. It then shows a window whose ExecuteDialog is
 * replaced by a loop that collects the Name column, and compares the folder after the window is
 * gone.
 */
#include "export/exportshell.h"
#include "platform/prompter.h"
#include "platform/table.h"
#include "tablefiles.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using testing::TableFile;

// The tool on what may sit where a report table should: it exports a table in either journal mode, refuses a
// file that holds no table, and in every case leaves every file of the folder as it was.
TEST(ExportOpen, TheToolChangesNoByteOfWhatItIsGiven)
{
    // The display name is process-wide, so it is set to the export title for this test and
    // restored at the end.
    const QString savedTitle = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QLatin1String(ExportApplicationTitle));
    struct Case {
        const char* name;
        TableFile kind;
        bool exports;
    } cases[] = {
        {"table", TableFile::Ours, true},
        {"table with a rollback journal", TableFile::RollbackJournal, true},
        {"empty file", TableFile::Empty, false},
        {"text file", TableFile::Text, false},
        {"other database", TableFile::OtherDatabase, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/reportDataS.DB");
        testing::makeTableFile(c.kind, path);
        const QStringList before = testing::folderSnapshot(dir.path());
        ScriptedPrompter prompter;
        QStringList exported;
        {
            ExportWindow form({path});
            form.ExecuteDialog = [&](ExportLauncher& dialog) {
                Table& table = *dialog.Dataset;
                for (table.First(); !table.Eof(); table.Next())
                    exported << table.FieldByName(QStringLiteral("Name"));
            };
            form.show();
            // Events queued while the window was shown run before it is destroyed.
            QCoreApplication::processEvents();
        }
        if (c.exports) {
            EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(exported, QStringList{QStringLiteral("Summary Payroll")});
        } else {
            EXPECT_EQ(prompter.messages(),
                      QStringList{QStringLiteral("Cannot open the table %1: the file holds no table.").arg(path)});
            EXPECT_TRUE(exported.isEmpty());
        }
        // Holds for the refused files too: a failed open must not create or change any file beside
        // the one it was given.
        EXPECT_EQ(testing::folderSnapshot(dir.path()), before);
    }
    QGuiApplication::setApplicationDisplayName(savedTitle);
}

} // namespace
} // namespace kestrum

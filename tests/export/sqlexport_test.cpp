/*
 * Checks the SQL script that SqlWriter writes from the fixture's sample table. The cases cover the
 * CREATE TABLE and INSERT layout with CRLF line ends, and the quoting of names and of values after
 * the OnGetExportText hook. They also check where BEGIN and COMMIT lines fall as the commit
 * options and starting record vary, and that Stop closes the open transaction and ends the script.
 * The fixture's writer and run(), which returns the written text, are used for the sample table;
 * the commit cases build their own five-record table.
 */
#include "export/sqlexport.h"
#include "writersample.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

using writertest::ReadFile;

class SQLExport : public writertest::WriterFixture<SqlWriter> {
protected:
    // The fixture writes to "out.sql".
    SQLExport() : WriterFixture("out.sql") {}
};

TEST_F(SQLExport, WritesTheTableAndItsRecordsUnderTheTablesOwnName)
{
    writer.CreateTableStatement = true;
    writer.SetHeader({QStringLiteral("-- hours")});
    writer.SetFooter({QStringLiteral("-- end")});
    // Numbers go unquoted, the empty Hours becomes NULL, dates and booleans are quoted texts, and
    // the double quotes inside a value stay as they are, because only single quotes are doubled.
    EXPECT_EQ(run(), QStringLiteral("-- hours\r\n"
                                    "CREATE TABLE \"sample\"(\r\n"
                                    "  \"Weekday\"  CHAR(9),\r\n"
                                    "  \"Hours\"  DOUBLE PRECISION,\r\n"
                                    "  \"Day\"  DATE,\r\n"
                                    "  \"Paid\"  BOOLEAN);\r\n"
                                    "\r\n"
                                    "INSERT INTO \"sample\"\r\n"
                                    "  (\"Weekday\",\"Hours\",\"Day\",\"Paid\")\r\n"
                                    "VALUES\r\n"
                                    "  ('Monday',8.5,'2024-03-04','True');\r\n"
                                    "\r\n"
                                    "INSERT INTO \"sample\"\r\n"
                                    "  (\"Weekday\",\"Hours\",\"Day\",\"Paid\")\r\n"
                                    "VALUES\r\n"
                                    "  ('a<b & \"c\"',NULL,'2024-03-05','False');\r\n"
                                    "\r\n"
                                    "-- end\r\n"));
}

TEST_F(SQLExport, ValuesAreQuotedAfterTheTextHookUnlessTheyAreNumbers)
{
    struct Case {
        const char* name;
        const char* hookAppends; // to the Weekday and Hours texts
        const char* nullString;
        QChar term;
        const char* values;
    } cases[] = {
        {"quote doubled", "'s", "NULL", QLatin1Char(';'), "  ('Monday''s','8.5''s');"},
        {"still a number", "0", "NULL", QLatin1Char(';'), "  ('Monday0',8.50);"},
        {"null string and terminator", "", "''", QLatin1Char('/'), "  ('a<b & \"c\"','')/"},
    };
    writer.SetExportedFields({QStringLiteral("Weekday"), QStringLiteral("Hours")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The embedded double quote is doubled in the table name: "Pay""roll".
        writer.TableName = QStringLiteral("Pay\"roll");
        writer.NullString = QLatin1String(c.nullString);
        writer.StatementTerm = c.term;
        writer.OnGetExportText = [&](ExportWriter&, const FieldDef&, QString& text) {
            text += QLatin1String(c.hookAppends);
        };
        const QStringList lines = run().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines[0], QStringLiteral("INSERT INTO \"Pay\"\"roll\""));
        EXPECT_EQ(lines[c.term == QLatin1Char('/') ? 8 : 3], QLatin1String(c.values));
    }
}

// The record numbers at which the script opens and closes its transactions.
TEST(SQLExportCommits, EachCommitClosesATransactionTheScriptOpened)
{
    writertest::WriterSample sample;
    Table table;
    writertest::OpenNumbers(table, sample.path(QStringLiteral("five.DB")), 5);
    struct Case {
        const char* name;
        int commitRecCount;
        bool afterScript;
        const char* statement;
        bool fromThird; // GoToFirstRecord off, starting at record 3
        const char* shape;
    } cases[] = {
        {"none", 0, false, "COMMIT;", false, "1 2 3 4 5"},
        {"every two", 2, false, "COMMIT;", false, "BEGIN 1 2 COMMIT BEGIN 3 4 COMMIT 5"},
        {"every two and after", 2, true, "COMMIT;", false, "BEGIN 1 2 COMMIT BEGIN 3 4 COMMIT BEGIN 5 COMMIT"},
        {"after the script", 0, true, "COMMIT;", false, "BEGIN 1 2 3 4 5 COMMIT"},
        {"a commit already due", 5, true, "COMMIT;", false, "BEGIN 1 2 3 4 5 COMMIT BEGIN COMMIT"},
        {"by record number", 2, false, "COMMIT;", true, "BEGIN 3 4 COMMIT 5"},
        {"no statement", 2, true, "", false, "1 2 3 4 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqlWriter writer;
        writer.SetDataset(&table);
        writer.SetFileName(sample.path(QStringLiteral("five.sql")));
        writer.SetCommitRecCount(c.commitRecCount);
        writer.CommitAfterScript = c.afterScript;
        writer.CommitStatement = QLatin1String(c.statement);
        // The cursor is moved to the third record before Execute, and GoToFirstRecord off keeps it
        // there.
        if (c.fromThird) {
            writer.SetGoToFirstRecord(false);
            table.First();
            table.Next();
            table.Next();
        }
        ASSERT_TRUE(writer.Execute());
        QStringList shape;
        // Only BEGIN, COMMIT and value lines count. "  (1);" has size 6, and mid(3, 1) gives "1".
        for (const QString& line : QString::fromUtf8(ReadFile(writer.FileName())).split(QStringLiteral("\r\n"))) {
            if (line == QLatin1String("BEGIN;"))
                shape.append(QStringLiteral("BEGIN"));
            else if (line == QLatin1String("COMMIT;"))
                shape.append(QStringLiteral("COMMIT"));
            else if (line.startsWith(QLatin1String("  (")) && line.endsWith(QLatin1String(");")))
                shape.append(line.mid(3, line.size() - 5));
        }
        EXPECT_EQ(shape.join(QLatin1Char(' ')), QLatin1String(c.shape));
    }
}

TEST_F(SQLExport, AStopClosesTheOpenTransactionAndWritesNothingMore)
{
    // Stop is called from OnRecordExported right after the first record.
    writer.CommitAfterScript = true;
    writer.SetExportedFields({QStringLiteral("Weekday")});
    writer.SetFooter({QStringLiteral("-- end")});
    QStringList events;
    writer.OnRecordExported = [&](ExportWriter& sender, int recNo) {
        events.append(QString::number(recNo));
        sender.Stop();
    };
    writer.OnStopExport = [&](ExportWriter&) { events.append(QStringLiteral("stop")); };
    // The open transaction is still committed, but the footer and the second record never appear.
    EXPECT_EQ(run(), QStringLiteral("BEGIN;\r\n\r\nINSERT INTO \"sample\"\r\n  (\"Weekday\")\r\nVALUES\r\n"
                                    "  ('Monday');\r\n\r\nCOMMIT;\r\n"));
    // OnStopExport runs after the first record's event and only once.
    EXPECT_EQ(events, (QStringList{"1", "stop"}));
}

} // namespace
} // namespace kestrum

/*
 * Tests the base export writer on a table of twelve typed fields. It checks how GetDataStr turns
 * each value into text through the export's Formats and through per-field user formats, that nulls
 * give empty text and that unreadable values throw ConvertError. It also checks the order of
 * Execute's setting checks, how captions chain, which fields IsExported picks and which shell
 * verbs TryShowFile asks for. LineWriter drives the skeleton a format writer follows, and the
 * Skeleton fixture records the events it fires so tests can check the written bytes, the event
 * order, stopping and the starting record.
 */
#include "export/vexport.h"
#include "platform/error.h"
#include "platform/shell.h"
#include "platform/table.h"

#include <QBuffer>
#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

// Builds a FieldDef with an empty label and the last flag true; IsExported treats that flag as
// visibility, as the Hidden field with it false is left out of a default export.
FieldDef field(const char* name, FieldType type, int size = 0) { return {QLatin1String(name), type, size, {}, true}; }

// One table with a field of each type the export formats, a full record and a record of nulls.
class TypedTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table file lives in the temporary folder, so each test starts from a fresh file that
        // the folder removes when the fixture ends.
        path = dir.filePath(QStringLiteral("typed.DB"));
        Table::Create(path, {field("Name", FieldType::ftString, 20), field("Count", FieldType::ftInteger),
                             field("Small", FieldType::ftSmallint), field("Id", FieldType::ftAutoInc),
                             field("Price", FieldType::ftFloat), field("Wage", FieldType::ftCurrency),
                             field("Day", FieldType::ftDate), field("Start", FieldType::ftTime),
                             field("Stamp", FieldType::ftDateTime), field("Active", FieldType::ftBoolean),
                             field("Notes", FieldType::ftMemo), field("Big", FieldType::ftLargeint)});
        table.SetFileName(path);
        table.Open();
        // Record 1 gets a value in every field, and the bare Append and Post that follow add a
        // second record with nothing set, whose fields the null test expects to export as empty
        // text.
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Anna Berg"));
        table.SetValue(QStringLiteral("Count"), 1234567);
        table.SetValue(QStringLiteral("Small"), -42);
        table.SetValue(QStringLiteral("Id"), 7);
        table.SetValue(QStringLiteral("Price"), 1234.5);
        table.SetValue(QStringLiteral("Wage"), 12.5);
        table.SetValue(QStringLiteral("Day"), QDate(2024, 3, 5));
        table.SetValue(QStringLiteral("Start"), QTime(14, 7, 9));
        table.SetValue(QStringLiteral("Stamp"), QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
        table.SetValue(QStringLiteral("Active"), true);
        table.SetFieldByName(QStringLiteral("Notes"), QStringLiteral("first line"));
        table.SetValue(QStringLiteral("Big"), Q_INT64_C(9000000000));
        table.Post();
        table.Append();
        table.Post();
        // Leaves the cursor on the full record, which is the one GetDataStr reads unless a test
        // moves it.
        table.First();
    }

    // Returns the table's own definition for a name, so tests pass GetDataStr the same FieldDef
    // the exporter sees in the dataset.
    const FieldDef& def(const QString& name) const { return table.Fields()[table.FieldIndex(name)]; }

    QTemporaryDir dir;
    QString path;
    Table table;
};

// An ExportWriter with nothing overridden, so these tests exercise the base class behaviour alone.
class Plain : public ExportWriter {};

// One GetDataStr check: the field, the Name=Format lines set as user formats before it, and the
// text expected.
struct DataCase {
    const char* field;
    QStringList userFormats;
    const char* expected;
};

TEST_F(TypedTable, GetDataStrFormatsByTypeAndByUserFormat)
{
    // A field name matches a user format regardless of case and surrounding blanks, as " count = 0
    // " does. The first matching line wins over later ones, and lines with no equals sign or for
    // another field are skipped. User formats leave strings, booleans and memos unchanged. Without
    // one, each type takes its Formats default, so Count 1234567 with #,###,##0 gives 1,234,567.
    // Date and time patterns use mm for the month and nn for minutes.
    const DataCase cases[] = {
        {"Name", {}, "Anna Berg"},
        {"Name", {QStringLiteral("Name=0.00")}, "Anna Berg"},
        {"Count", {}, "1,234,567"},
        {"Count", {QStringLiteral(" count = 0 ")}, "1234567"},
        {"Count", {QStringLiteral("Count=0"), QStringLiteral("Count=#,##0.0")}, "1234567"},
        {"Count", {QStringLiteral("no equals sign"), QStringLiteral("Count=00000000")}, "01234567"},
        {"Count", {QStringLiteral("Price=0.0")}, "1,234,567"},
        {"Small", {}, "-42"},
        {"Id", {QStringLiteral("Id=000")}, "007"},
        {"Price", {}, "1,234.50"},
        {"Price", {QStringLiteral("Price=0.000")}, "1234.500"},
        {"Wage", {}, "12.50$"},
        {"Wage", {QStringLiteral("Wage=$#,##0.00")}, "$12.50"},
        {"Day", {}, "3/5/2024"},
        {"Day", {QStringLiteral("Day=yyyy-mm-dd")}, "2024-03-05"},
        {"Start", {}, "2:07 PM"},
        {"Start", {QStringLiteral("Start=hh:nn:ss")}, "14:07:09"},
        {"Stamp", {}, "3/5/2024 2:07 PM"},
        {"Stamp", {QStringLiteral("Stamp=dd.mm.yyyy hh:nn")}, "05.03.2024 14:07"},
        {"Active", {}, "True"},
        {"Active", {QStringLiteral("Active=0")}, "True"},
        {"Notes", {QStringLiteral("Notes=0")}, "first line"},
        {"Big", {}, "9000000000"},
    };
    Plain exporter;
    exporter.SetDataset(&table);
    // One exporter serves every case; each SetUserFormats replaces the list, as the Count case
    // with Price=0.0 shows by getting the default after the case with Count=00000000.
    for (const DataCase& c : cases) {
        // Labels a failure with the field and its user formats joined by bars.
        SCOPED_TRACE(std::string(c.field) + " " + c.userFormats.join(QLatin1Char('|')).toStdString());
        exporter.SetUserFormats(c.userFormats);
        EXPECT_EQ(exporter.GetDataStr(def(QLatin1String(c.field))), QString::fromUtf8(c.expected));
    }
}

TEST_F(TypedTable, GetDataStrUsesTheFormatsOfTheExport)
{
    Plain exporter;
    exporter.SetDataset(&table);
    // Formats() is the exporter's own ExportFormats, changed in place; fields without a user
    // format take these, so Price 1234.5 with 0.0 gives 1234.5 and Wage 12.5 with #,##0.000 gives
    // 12.500.
    exporter.Formats().SetIntegerFormat(QStringLiteral("0"));
    exporter.Formats().SetFloatFormat(QStringLiteral("0.0"));
    exporter.Formats().SetCurrencyFormat(QStringLiteral("#,##0.000"));
    exporter.Formats().SetDateFormat(QStringLiteral("dd/mm/yy"));
    exporter.Formats().SetTimeFormat(QStringLiteral("hh:nn"));
    exporter.Formats().SetDateTimeFormat(QStringLiteral("yyyymmddhhnn"));
    exporter.Formats().SetBooleanTrue(QStringLiteral("Yes"));
    const std::pair<const char*, const char*> expected[] = {
        {"Count", "1234567"}, {"Small", "-42"},   {"Price", "1234.5"},       {"Wage", "12.500"},
        {"Day", "05/03/24"},  {"Start", "14:07"}, {"Stamp", "202403051407"}, {"Active", "Yes"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(exporter.GetDataStr(def(QLatin1String(name))), QLatin1String(text)) << name;
}

TEST_F(TypedTable, ANullValueIsEmptyWhateverTheFormats)
{
    Plain exporter;
    exporter.SetDataset(&table);
    // A changed boolean text and a user format for every field show that neither reaches a null
    // value.
    exporter.Formats().SetBooleanFalse(QStringLiteral("No"));
    // Moves to the second record, whose fields were never set.
    table.Next();
    for (const FieldDef& f : table.Fields()) {
        exporter.SetUserFormats({f.name + QStringLiteral("=0")});
        EXPECT_EQ(exporter.GetDataStr(f), QString()) << f.name.toStdString();
    }
}

TEST_F(TypedTable, AValueThatCannotBeReadAsItsTypeIsAnError)
{
    // Each case stores the text many in a numeric or date field; reading it back as the field's
    // type makes GetDataStr throw ConvertError with the quoted message.
    const std::pair<const char*, const char*> cases[] = {
        {"Count", "'many' is not a valid integer value"},
        {"Price", "'many' is not a valid floating point value"},
        {"Day", "'many' is not a valid date"},
    };
    Plain exporter;
    exporter.SetDataset(&table);
    for (const auto& [name, message] : cases) {
        // Edit changes the full current record, so the other fields keep their values from case to
        // case.
        table.Edit();
        table.SetFieldByName(QLatin1String(name), QStringLiteral("many"));
        table.Post();
        try {
            exporter.GetDataStr(def(QLatin1String(name)));
            // Reached only if GetDataStr returned instead of throwing.
            ADD_FAILURE() << name;
        } catch (const ConvertError& error) {
            EXPECT_EQ(error.message(), QLatin1String(message));
        }
    }
}

TEST_F(TypedTable, ExecuteChecksItsSettingsInOrder)
{
    // Execute checks the file name first, then whether a dataset is set, then whether it is open,
    // and reports only the earliest failure; an empty name with no dataset still gives Invalid
    // file name!.
    struct Case {
        const char* fileName;
        bool dataset;
        bool open;
        const char* message;
    } cases[] = {
        {"", false, false, "Invalid file name!"},
        {"", true, true, "Invalid file name!"},
        {"out.txt", false, true, "Dataset not assigned!"},
        {"out.txt", true, false, "Dataset not active!"},
    };
    // A second Table on the same file that is never opened, used for the Dataset not active case.
    Table closed(path);
    for (const Case& c : cases) {
        // A new exporter per case, since cases without a dataset never call SetDataset.
        Plain exporter;
        exporter.SetFileName(QLatin1String(c.fileName));
        if (c.dataset)
            exporter.SetDataset(c.open ? &table : &closed);
        try {
            exporter.Execute();
            ADD_FAILURE() << c.message;
        } catch (const KestrumError& error) {
            EXPECT_EQ(error.message(), QLatin1String(c.message));
        }
    }
}

TEST_F(TypedTable, CaptionsAreChainedAndTrimmed)
{
    struct Case {
        const char* name;
        QStringList captions;
        // Captions are Name=Caption lines applied in list order. Names match regardless of case
        // and blanks. A line may rename a caption an earlier line set, so Count to Hours to Total
        // ends at Total, but not one a later line sets. The caption is the text after the first
        // equals sign, and an empty text empties it.
        QStringList expected; // the captions of Name, Count, Price
    } cases[] = {
        {"none", {}, {"Name", "Count", "Price"}},
        {"case and blanks", {QStringLiteral("  name  =  Employee name ")}, {"Employee name", "Count", "Price"}},
        {"chained", {QStringLiteral("Count=Hours"), QStringLiteral("hours = Total")}, {"Name", "Total", "Price"}},
        {"not backwards", {QStringLiteral("hours=Total"), QStringLiteral("Count=Hours")}, {"Name", "Hours", "Price"}},
        {"no equals sign", {QStringLiteral("Price"), QStringLiteral("Price=Cost")}, {"Name", "Count", "Cost"}},
        {"first equals sign", {QStringLiteral("Price=a=b")}, {"Name", "Count", "a=b"}},
        {"emptied", {QStringLiteral("Price=")}, {"Name", "Count", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plain exporter;
        exporter.SetFileName(QStringLiteral("out.txt"));
        exporter.SetDataset(&table);
        exporter.SetCaptions(c.captions);
        // The base Execute succeeds with a name and an open dataset, and fills ColumnCaptions with
        // one caption per field in table order.
        ASSERT_TRUE(exporter.Execute());
        ASSERT_EQ(exporter.ColumnCaptions().size(), table.Fields().size());
        EXPECT_EQ(exporter.ColumnCaptions().mid(0, 2), c.expected.mid(0, 2));
        // Index 4 is Price, the fifth field of the table.
        EXPECT_EQ(exporter.ColumnCaptions()[4], c.expected[2]);
    }
}

TEST(ExportWriter, IsExportedByNameOrLabel)
{
    // With an empty list, only visible fields outside the memo, graphic and blob types are
    // exported. A non-empty list exports only the fields it names, by name or by label regardless
    // of case, even hidden or memo and blob ones.
    const FieldDef vacation{QStringLiteral("VacSick"), FieldType::ftString, 60, QStringLiteral("Vacation/Sick"), true};
    const FieldDef name = field("Name", FieldType::ftString, 60);
    const FieldDef hidden{QStringLiteral("Hidden"), FieldType::ftInteger, 0, {}, false};
    const FieldDef notes = field("Notes", FieldType::ftMemo);
    const FieldDef picture = field("Picture", FieldType::ftGraphic);
    const FieldDef data = field("Data", FieldType::ftBlob);
    // Pointers in the same order as each case's expected flags.
    const FieldDef* all[] = {&vacation, &name, &hidden, &notes, &picture, &data};

    struct Case {
        const char* name;
        QStringList exportedFields;
        std::array<bool, 6> expected;
    } cases[] = {
        {"empty list: visible non-blob fields", {}, {true, true, false, false, false, false}},
        {"by label", {QStringLiteral("vacation/SICK")}, {true, false, false, false, false, false}},
        {"by name", {QStringLiteral("VACSICK"), QStringLiteral("name")}, {true, true, false, false, false, false}},
        {"hidden and blob when named",
         {QStringLiteral("hidden"), QStringLiteral("Notes"), QStringLiteral("Data")},
         {false, false, true, true, false, true}},
        {"unknown name", {QStringLiteral("Nobody")}, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plain exporter;
        exporter.SetExportedFields(c.exportedFields);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(exporter.IsExported(*all[i]), c.expected[i]) << all[i]->name.toStdString();
    }
}

TEST(ExportWriter, TryShowFileOpensAndPrints)
{
    // TryShowFile asks the shell to open the file when ShowFile is set and to print it when
    // PrintFile is set, open before print, with FileName as the target each time.
    struct Case {
        bool show;
        bool print;
        QStringList verbs;
    } cases[] = {
        {false, false, {}},
        {true, false, {QStringLiteral("open")}},
        {false, true, {QStringLiteral("print")}},
        {true, true, {QStringLiteral("open"), QStringLiteral("print")}},
    };
    for (const Case& c : cases) {
        RecordingShell shell;
        shell.result = false; // a shell that fails changes nothing
        Plain exporter;
        exporter.SetFileName(QStringLiteral("/tmp/report.csv"));
        exporter.SetShowFile(c.show);
        exporter.SetPrintFile(c.print);
        exporter.TryShowFile();
        QStringList verbs;
        // The verbs are read back from the calls this shell recorded, checking each target as it
        // goes.
        for (const RecordingShell::Call& call : shell.calls) {
            verbs.append(call.verb);
            EXPECT_EQ(call.target, QStringLiteral("/tmp/report.csv"));
        }
        EXPECT_EQ(verbs, c.verbs);
    }
}

// A minimal writer that follows the skeleton every format writer follows.
class LineWriter : public ExportWriter {
public:
    // Runs the base checks, then BeginExport, whose handler may still change exported fields,
    // formats, header and footer, so ExportedFieldIndexes and Header are read only after it.
    bool Execute() override
    {
        // Throws on a missing file name or dataset and fills ColumnCaptions before anything is
        // written.
        ExportWriter::Execute();
        BeginExport();
        // Writes to the output device when one is set and to FileName otherwise; each StrWriteln
        // ends its line with CR LF.
        auto stream = CreateStream();
        for (const QString& line : Header())
            stream->StrWriteln(line);
        // Indexes in table order, not list order: the list Wage, name gives the Name column before
        // Wage.
        const QList<int> exported = ExportedFieldIndexes();
        const QList<FieldDef>& fields = Dataset()->Fields();
        if (ColHeaders()) {
            QStringList row;
            for (int i : exported)
                row.append(NormalString(ColumnCaptions()[i]));
            stream->StrWriteln(row.join(QLatin1Char(';')));
        }
        int recNo = 0;
        while (!Dataset()->Eof()) {
            QStringList row;
            for (int i : exported) {
                QString text = NormalString(GetDataStr(fields[i]));
                // Lets OnGetExportText change the text after formatting and normalising.
                GetExportText(fields[i], text);
                row.append(text);
            }
            stream->StrWriteln(row.join(QLatin1Char(';')));
            // Record numbers start at 1; the OnRecordExported handler may call Stop here.
            RecordExported(++recNo);
            // TakeStop reports a pending Stop and clears it, as the second export in the stop test
            // runs to its end. Abort fires OnStopExport, and the footer, EndExport and TryShowFile
            // are all skipped.
            if (TakeStop()) {
                Abort();
                stream->Close();
                return true;
            }
            Dataset()->Next();
        }
        for (const QString& line : Footer())
            stream->StrWriteln(line);
        stream->Close();
        EndExport();
        TryShowFile();
        return true;
    }

    QString NormalString(const QString& text) const override
    {
        // Copies the const text before replacing each semicolon with a comma.
        return QString(text).replace(QLatin1Char(';'), QLatin1Char(','));
    }
};

class Skeleton : public TypedTable {
protected:
    void SetUp() override
    {
        TypedTable::SetUp();
        // Output goes to this in-memory buffer while FileName still points into the folder, so
        // TryShowFile gets a real path and tests read the bytes from the buffer.
        buffer.open(QIODevice::ReadWrite);
        writer.SetFileName(dir.filePath(QStringLiteral("out.txt")));
        writer.SetOutputDevice(&buffer);
        writer.SetDataset(&table);
        // The caption holds the separator so the tests see NormalString at work.
        writer.SetCaptions({QStringLiteral("Name=Who; really")});
        writer.OnBeginExport = [this](ExportWriter& sender) {
            events.append(QStringLiteral("begin"));
            // The dialog fills these in this event.
            sender.SetExportedFields({QStringLiteral("Wage"), QStringLiteral("name")});
            // Wage=0.0 gives 12.5 in place of the default currency text 12.50$.
            sender.SetUserFormats({QStringLiteral("Wage=0.0")});
            sender.SetHeader({QStringLiteral("top")});
            sender.SetFooter({QStringLiteral("bottom")});
        };
        writer.OnRecordExported = [this](ExportWriter&, int recNo) {
            events.append(QStringLiteral("record %1").arg(recNo));
        };
        writer.OnEndExport = [this](ExportWriter&) { events.append(QStringLiteral("end")); };
        writer.OnStopExport = [this](ExportWriter&) { events.append(QStringLiteral("stop")); };
        writer.OnGetExportText = [](ExportWriter&, const FieldDef& f, QString& text) {
            // Appends USD only to non-empty Wage text, so the null record's Wage cell stays empty.
            if (f.name == QStringLiteral("Wage") && !text.isEmpty())
                text += QStringLiteral(" USD");
        };
    }

    QBuffer buffer;
    LineWriter writer;
    QStringList events;
};

TEST_F(Skeleton, TheFrameworkDrivesAWriterThroughAWholeExport)
{
    RecordingShell shell;
    writer.SetShowFile(true);
    table.Next(); // the writer goes back to the first record
    ASSERT_TRUE(writer.Execute());
    // The header line comes first, then the caption row with its semicolon turned to a comma, the
    // full record, the null record as two empty cells joined by a semicolon, and the footer.
    EXPECT_EQ(buffer.data(), QByteArray("top\r\nWho, really;Wage\r\nAnna Berg;12.5 USD\r\n;\r\nbottom\r\n"));
    EXPECT_EQ(events, (QStringList{"begin", "record 1", "record 2", "end"}));
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].verb, QStringLiteral("open"));
    EXPECT_EQ(shell.calls[0].target, writer.FileName());
}

TEST_F(Skeleton, AStoppedExportEndsAfterTheRecordItIsWriting)
{
    RecordingShell shell;
    writer.SetShowFile(true);
    writer.SetColHeaders(false);
    // Stopping in the first record's handler ends the export after that row: no footer, no end
    // event and no shell call, only the stop event.
    writer.OnRecordExported = [this](ExportWriter& sender, int recNo) {
        events.append(QStringLiteral("record %1").arg(recNo));
        sender.Stop();
    };
    ASSERT_TRUE(writer.Execute());
    EXPECT_EQ(buffer.data(), QByteArray("top\r\nAnna Berg;12.5 USD\r\n"));
    EXPECT_EQ(events, (QStringList{"begin", "record 1", "stop"}));
    EXPECT_TRUE(shell.calls.isEmpty());

    // The flag was cleared: the next export runs to its end.
    buffer.buffer().clear();
    // Clearing the byte array leaves the buffer's position where writing ended, so it is moved
    // back to 0 before the next export writes.
    buffer.seek(0);
    events.clear();
    writer.OnRecordExported = [this](ExportWriter&, int recNo) { events.append(QStringLiteral("record %1").arg(recNo)); };
    ASSERT_TRUE(writer.Execute());
    EXPECT_EQ(events, (QStringList{"begin", "record 1", "record 2", "end"}));
}

TEST_F(Skeleton, WithoutGoToFirstRecordTheExportStartsAtTheCurrentRecord)
{
    writer.SetGoToFirstRecord(false);
    writer.SetColHeaders(false);
    // With GoToFirstRecord off, the export starts on the null record, so only its empty cells sit
    // between header and footer.
    table.Next();
    ASSERT_TRUE(writer.Execute());
    EXPECT_EQ(buffer.data(), QByteArray("top\r\n;\r\nbottom\r\n"));
}

TEST_F(Skeleton, AFileNameWithoutADeviceWritesTheFile)
{
    // Without a device, the stream writes FileName in the temporary folder, which the test then
    // reads back.
    writer.SetOutputDevice(nullptr);
    ASSERT_TRUE(writer.Execute());
    QFile file(writer.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("top\r\nWho, really;Wage\r\nAnna Berg;12.5 USD\r\n;\r\nbottom\r\n"));
}

} // namespace
} // namespace kestrum

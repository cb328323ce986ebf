/*
 * Tests how export options are stored in an INI-style file. SaveExportOptions writes only the
 * chosen StoredSetting groups, into [General], [Formats] and [Fields] sections with CRLF line
 * ends. LoadExportOptions and ReadExportOptions fill an ExportOptionsState only for the chosen
 * groups. Empty or missing formats fall back to the given ExportFormats, and the dataset's field
 * list decides which exported fields are kept and in what order. Most tests start from sample(), a
 * state with every field set to a value other than its default.
 */
#include "export/exportoptions.h"
#include "platform/error.h"
#include "platform/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using enum StoredSetting;

// All five groups, so a save or load with kAll covers every part of the state.
const StoredSettings kAll{soExportType, soFileName, soOpenAfterExport, soFormats, soFields};

// The columns of the summary report table.
const QStringList kSummaryFields{"Name", "SSN", "Vacation/Sick", "Overtime", "Regular", "-", "Total"};

ExportOptionsState sample()
{
    ExportOptionsState state;
    // Stored as its number; the expected file shows aeHTML written as ExportType=3.
    state.exportType = static_cast<int>(ExportKind::aeHTML);
    state.fileName = QStringLiteral("/home/ann/reports/summary.html");
    state.openFileAfterExport = true;
    state.integerFormat = QStringLiteral("0");
    state.floatFormat = QStringLiteral("#,##0.000");
    state.dateFormat = QStringLiteral("yyyy-mm-dd");
    state.timeFormat = QStringLiteral("hh:nn");
    state.dateTimeFormat = QStringLiteral("yyyy-mm-dd hh:nn");
    state.currencyFormat = QStringLiteral("$#,##0.00");
    state.exportedFields = {QStringLiteral("Name"), QStringLiteral("Vacation/Sick")};
    return state;
}

QString fileText(const QString& path) { return textfile::readText(path).value_or(QStringLiteral("<missing>")); }

TEST(ExportOptions, RoundTripOfEveryGroup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("summary.cfg"));
    // [Fields] lists every offered dataset field in dataset order, with 1 for the fields in
    // exportedFields and 0 for the rest.
    SaveExportOptions(path, kAll, sample(), kSummaryFields);
    EXPECT_EQ(fileText(path), QStringLiteral("[General]\r\n"
                                             "ExportType=3\r\n"
                                             "FileName=/home/ann/reports/summary.html\r\n"
                                             "OpenFileAfterExport=1\r\n"
                                             "[Formats]\r\n"
                                             "Integer=0\r\n"
                                             "Float=#,##0.000\r\n"
                                             "Date=yyyy-mm-dd\r\n"
                                             "Time=hh:nn\r\n"
                                             "DateTime=yyyy-mm-dd hh:nn\r\n"
                                             "Currency=$#,##0.00\r\n"
                                             "[Fields]\r\n"
                                             "Name=1\r\n"
                                             "SSN=0\r\n"
                                             "Vacation/Sick=1\r\n"
                                             "Overtime=0\r\n"
                                             "Regular=0\r\n"
                                             "-=0\r\n"
                                             "Total=0\r\n"));

    ExportOptionsState loaded;
    // Loading with the same groups and fields gives back exactly the saved state.
    LoadExportOptions(path, kAll, loaded, ExportFormats(), kSummaryFields);
    EXPECT_EQ(loaded, sample());
}

TEST(ExportOptions, ExportedFieldsComeInDatasetOrderAndOnlyWhenOffered)
{
    // Section and key names match without regard to case, and any value other than 0 counts as on,
    // so "name=7" selects Name. Vacation/Sick is not offered, so it is dropped. The result follows
    // dataset order (Name, Total), not file order, and replaces the SSN set before the read.
    const IniFile file = IniFile::fromText(QStringLiteral("[fields]\nTOTAL=1\nname=7\nVacation/Sick=1\nSSN=0\n"));
    ExportOptionsState state;
    state.exportedFields = {QStringLiteral("SSN")};
    ReadExportOptions(file, {soFields}, state, ExportFormats(), {"Name", "SSN", "Total", "Regular"});
    EXPECT_EQ(state.exportedFields, (QStringList{"Name", "Total"}));
}

TEST(ExportOptions, MissingKeysAndEmptyFormatsReadAsDefaults)
{
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"missing file", ""},
        {"empty values", "[General]\nExportType=abc\nOpenFileAfterExport=\n[Formats]\nInteger=\nFloat=\nDate=\n"
                         "Time=\nDateTime=\nCurrency=\n[Fields]\n"},
    };
    ExportFormats defaults;
    // A changed float default shows that empty formats take the values of the ExportFormats passed
    // in, not built-in ones.
    defaults.SetFloatFormat(QStringLiteral("0.00"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from sample() shows which fields a read resets: FileName has no key in either
        // case, so the sample's name survives, while formats and fields are overwritten.
        ExportOptionsState state = sample();
        ReadExportOptions(IniFile::fromText(QLatin1String(c.text)), kAll, state, defaults, kSummaryFields);
        EXPECT_EQ(state.exportType, 0);
        EXPECT_EQ(state.fileName, sample().fileName);
        EXPECT_FALSE(state.openFileAfterExport);
        EXPECT_EQ(state.integerFormat, defaults.IntegerFormat());
        EXPECT_EQ(state.floatFormat, QStringLiteral("0.00"));
        EXPECT_EQ(state.dateFormat, defaults.DateFormat());
        EXPECT_EQ(state.timeFormat, defaults.TimeFormat());
        EXPECT_EQ(state.dateTimeFormat, defaults.DateTimeFormat());
        EXPECT_EQ(state.currencyFormat, defaults.CurrencyFormat());
        EXPECT_TRUE(state.exportedFields.isEmpty());
    }
}

TEST(ExportOptions, OnlyTheChosenGroupsAreWrittenAndRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.cfg"));
    // The file holds a comment, a foreign section and an ExportType that this save does not touch.
    textfile::writeBytes(path, "; kept\r\n[Other]\r\nx=1\r\n[General]\r\nExportType=7\r\n");
    // FileName is added under the existing [General] after ExportType=7, and a new [Fields]
    // section is appended; every other line is kept as it was.
    SaveExportOptions(path, {soFileName, soFields}, sample(), {"Name", "SSN"});
    EXPECT_EQ(fileText(path), QStringLiteral("; kept\r\n[Other]\r\nx=1\r\n[General]\r\nExportType=7\r\n"
                                             "FileName=/home/ann/reports/summary.html\r\n"
                                             "[Fields]\r\nName=1\r\nSSN=0\r\n"));

    ExportOptionsState state;
    state.fileName = QStringLiteral("before.xls");
    // Only ExportType is read back; fileName keeps the value set before the load, and fields stay
    // empty.
    LoadExportOptions(path, {soExportType}, state, ExportFormats(), {"Name", "SSN"});
    EXPECT_EQ(state.exportType, 7);
    EXPECT_EQ(state.fileName, QStringLiteral("before.xls"));
    EXPECT_TRUE(state.exportedFields.isEmpty());
}

TEST(ExportOptions, WithNoOptionsNothingIsWrittenOrRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.cfg"));
    // With no groups chosen, no file is created, and a later empty save leaves an existing file's
    // text unchanged.
    SaveExportOptions(path, {}, sample(), kSummaryFields);
    EXPECT_FALSE(QFile::exists(path));

    SaveExportOptions(path, kAll, sample(), kSummaryFields);
    const QString saved = fileText(path);
    SaveExportOptions(path, {}, ExportOptionsState(), kSummaryFields);
    EXPECT_EQ(fileText(path), saved);

    ExportOptionsState state;
    LoadExportOptions(path, {}, state, ExportFormats(), kSummaryFields);
    EXPECT_EQ(state, ExportOptionsState());
}

TEST(ExportOptions, AFileThatCannotBeWrittenIsAnError)
{
    QTemporaryDir dir;
    // The "missing" folder does not exist, so the save cannot create the file and throws FileError
    // naming the path.
    const QString path = dir.filePath(QStringLiteral("missing/options.cfg"));
    try {
        SaveExportOptions(path, {soExportType}, sample(), kSummaryFields);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unable to write to ") + path);
    }
}

} // namespace
} // namespace kestrum

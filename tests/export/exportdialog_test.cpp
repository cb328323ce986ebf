/*
 * Drives the export dialog end to end by clicking its form's widgets while the dialog is running,
 * then checks the files, clipboard text, messages and shell calls that result. RunDialog queues
 * the user's actions on a zero-delay timer before Execute, so they run once the dialog's event
 * loop is turning, and it closes the form afterwards. ScriptedPrompter supplies queued answers,
 * texts, colours and fonts and records every message. RecordingShell records the requests to open
 * a file. The cancel tests queue a click on Cancel from a per-record callback and advance a
 * ManualClock so that the dialog handles it at a known record. The Holding readers then parse a
 * stopped export of each format, to check that it holds exactly the records it claims and is
 * whole.
 */
#include "export/exportdialog.h"
#include "export/exportfieldpages.h"
#include "export/exportoptionpages.h"
#include "platform/clipboard.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "platform/systemclock.h"
#include "platform/textfile.h"
#include "textfit.h"
#include "writersample.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtEndian>
#include <bit>
#include <functional>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using writertest::FilledReportTables;
using writertest::OpenNumbers;
using writertest::ReadFile;
using writertest::WriterSample;
using enum ExportKind;

// Runs the dialog as the tool does; the actions play the user while it is open, then it is closed.
void RunDialog(ExportLauncher& dialog, const std::function<void(ExportForm&)>& actions)
{
    // The timer must be armed before Execute, because Execute only returns once the form closes; a
    // zero delay makes it fire on the first pass of the event loop Execute runs.
    QTimer::singleShot(0, [&] {
        ExportForm* form = dialog.Form();
        // A failing ASSERT inside a lambda only returns from the lambda, so the actions are
        // skipped and the cleanup below still runs.
        ASSERT_NE(form, nullptr);
        actions(*form);
        // The actions may already have closed or hidden the form. If not, Cancel is clicked so
        // that Execute can return and the test can check what was written.
        if (dialog.Form() && dialog.Form()->isVisible())
            dialog.Form()->btCancel->click();
    });
    dialog.Execute();
}

// The button group's id for each kind is the kind's integer value, and clicking goes through the
// same handler the user triggers.
void Choose(ExportForm& form, ExportKind kind) { form.rgExpTypeItems->button(static_cast<int>(kind))->click(); }

// indexOf gives -1 for a widget that is not a tab, so this tells a page removed from the notebook
// from one that is merely inactive.
bool TabShown(const ExportForm& form, const QWidget* page) { return form.Pages->indexOf(page) >= 0; }

// Collects the tab titles in display order, mnemonic ampersands included, so they compare directly
// with the expected titles.
QStringList TabTitles(const QTabWidget* pages)
{
    QStringList titles;
    for (int i = 0; i < pages->count(); ++i)
        titles << pages->tabText(i);
    return titles;
}

// The fixture opens the summary report table and hands it to a launcher that will not open files
// after export.
class ExportDialog : public ::testing::Test {
protected:
    ExportDialog()
    {
        // The display name becomes the caption of the prompter's messages (checked in
        // LeavingANumberBoxWithoutANumberSaysSo). The destructor clears it so that later tests do
        // not inherit it.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Kestrum Export"));
        summary.SetFileName(reports.path(QStringLiteral("reportDataS.DB")));
        summary.Open();
        dialog.Dataset = &summary;
        dialog.ShowFile = false;
    }
    ~ExportDialog() override { QGuiApplication::setApplicationDisplayName(QString()); }

    // Builds a path inside the reports folder, so every output lands next to the report tables.
    QString out(const QString& name) const { return reports.path(name); }

    // Members are destroyed in reverse order, so the dialog goes first and reports outlives
    // summary, whose file lives in the reports folder.
    ScriptedPrompter prompter;
    RecordingShell shell;
    FilledReportTables reports;
    Table summary;
    ExportLauncher dialog;
};

// Each kind chosen in the dialog writes the summary report table, beginning as its writer writes it.
TEST_F(ExportDialog, EveryKindWritesTheReportTable)
{
    struct Case {
        ExportKind kind;
        const char* file; // the name the box holds after the kind was chosen
        // The bytes the written file must begin with.
        QByteArray start;
        const char* replacements = nullptr; // the note on the three values with "ť", which Windows-1252 lacks
    } cases[] = {
        {aeExcel, "report.xls", QByteArray::fromHex("0900060000001000"),
         "characters the Windows-1252 code page cannot store as \"?\", text over 255 characters cut."},
        {aeWord, "report.doc", "{\\rtf1\\ansi\\deff0\\deftab720\r\n"},
        {aeRTF, "report.rtf", "{\\rtf1\\ansi\\deff0\\deftab720\r\n"},
        {aeHTML, "report.html", "<HTML>\r\n<HEAD>\r\n"},
        {aeText, "report.txt", "                          Name                   SSN"},
        {aeXML, "report.xml", "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">\r\n"},
        {aeDBF, "report.dbf", QByteArray::fromHex("03"),
         "characters the Windows-1252 code page cannot store as \"?\", text longer than its field cut."},
        {aeCSV, "report.csv", "Name;SSN;Vacation/Sick;Overtime;Regular;-;Total\r\n\" \";\"\";"},
        {aeDIFF, "report.dif", "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,7\r\n",
         "characters the Windows-1252 code page cannot store as \"?\", line breaks as blanks."},
        {aeSylk, "report.slk", "ID;PVASCIIEXPORT\r\nC;X1;Y1;K\"Name\"\r\n"},
        {aeLaTeX, "report.tex", "\\documentclass[a4paper]{article}\r\n"},
        {aeSQL, "report.sql", "INSERT INTO \"reportDataS\"\r\n  (\"Name\",\"SSN\","},
    };
    // All cases share one session, so each Choose also rewrites the extension left by the previous
    // kind, e.g. "report.xls" becomes "report.doc".
    RunDialog(dialog, [&](ExportForm& form) {
        form.edFileName->setText(out(QStringLiteral("report")));
        for (const Case& c : cases) {
            // Labels any failure with the kind's item text, since the same assertions run for
            // every kind.
            SCOPED_TRACE(KindInfo(c.kind).itemText);
            // Clearing the prompter makes messages() hold only this export's end message.
            prompter.clear();
            Choose(form, c.kind);
            // Choosing a kind sets the box's extension: the typed "report" becomes "report.xls" on
            // the first pass.
            ASSERT_EQ(form.edFileName->text(), out(QLatin1String(c.file)));
            ASSERT_TRUE(form.btStart->isEnabled());
            form.btStart->click();
            // The summary table has 10 records. Kinds with a replacements note get a second line
            // that counts the three affected values.
            QString message = QStringLiteral("10 record(s) are exported!");
            if (c.replacements)
                message +=
                    QStringLiteral("\n3 value(s) were written with replacements: ") + QLatin1String(c.replacements);
            EXPECT_EQ(prompter.messages(), QStringList{message});
            // On failure, the first 80 bytes of the file are printed so the wrong start can be
            // seen.
            EXPECT_TRUE(ReadFile(out(QLatin1String(c.file))).startsWith(c.start))
                << ReadFile(out(QLatin1String(c.file))).left(80).toStdString();
        }

        // The clipboard needs no file name, and its count is reported even with "Open file after export".
        prompter.clear();
        // The name is cleared to show that the clipboard kind needs no file name in order to
        // start.
        form.edFileName->clear();
        form.cbShowFile->setChecked(true);
        Choose(form, aeClipboard);
        // The clipboard kind disables the name box rather than clearing it.
        EXPECT_FALSE(form.edFileName->isEnabled());
        ASSERT_TRUE(form.btStart->isEnabled());
        form.btStart->click();
        EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("10 record(s) are exported!")});
        EXPECT_TRUE(Clipboard::Text().startsWith(QStringLiteral("Name                          SSN")))
            << Clipboard::Text().toStdString();
        // The start button stays enabled after a finished export, so another can follow at once.
        EXPECT_TRUE(form.btStart->isEnabled());
    });
    // No shell call was made, even with "Open file after export" ticked, because clipboard output
    // has no file to open.
    EXPECT_TRUE(shell.calls.isEmpty());
}

// With ShowFile set, the end message is replaced by opening the file. Choosing CSV turns
// "summary.xls" into "summary.csv", and that is the name the shell must receive.
TEST_F(ExportDialog, OpeningTheFileAfterExportReportsNothing)
{
    dialog.ShowFile = true;
    dialog.FileName = out(QStringLiteral("summary.xls"));
    RunDialog(dialog, [&](ExportForm& form) {
        Choose(form, aeCSV);
        form.btStart->click();
    });
    // Not one record at all: no message, question or error went through the prompter.
    EXPECT_TRUE(prompter.records().isEmpty());
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].verb, QStringLiteral("open"));
    EXPECT_EQ(shell.calls[0].target, out(QStringLiteral("summary.csv")));
}

// The directory "missing" does not exist, so creating the file fails. The form must report it and
// then return to its idle state.
TEST_F(ExportDialog, AFailedExportIsShownAndTheDialogStaysReady)
{
    dialog.FileName = out(QStringLiteral("missing/report.csv"));
    RunDialog(dialog, [&](ExportForm& form) {
        Choose(form, aeCSV);
        form.btStart->click();
        // wsNone means no export is running, so the failure left no half-started state behind.
        EXPECT_EQ(form.WorkState(), RunState::wsNone);
        EXPECT_TRUE(form.btStart->isEnabled());
        EXPECT_TRUE(form.isVisible());
    });
    ASSERT_EQ(prompter.records().size(), 1);
    EXPECT_EQ(prompter.records()[0].icon, Prompter::Icon::Error);
    // The error text quotes the full path and ends with the system's reason.
    EXPECT_EQ(prompter.records()[0].text, QStringLiteral("Cannot create file \"%1\". No such file or directory.")
                                              .arg(out(QStringLiteral("missing/report.csv"))));
}

TEST_F(ExportDialog, TheKindDecidesPagesNameAndStart)
{
    RunDialog(dialog, [&](ExportForm& form) {
        // Each pair gives whether the Formats, Captions and Header & Footer pages are shown for
        // the kind; Fields is always expected.
        const std::pair<ExportKind, std::array<bool, 3>> cases[] = {
            {aeDBF, {false, false, false}},
            {aeSQL, {false, false, true}},
            {aeXML, {true, false, false}},
            {aeCSV, {true, true, true}},
        };
        for (const auto& [kind, shown] : cases) {
            SCOPED_TRACE(KindInfo(kind).itemText);
            Choose(form, kind);
            EXPECT_TRUE(TabShown(form, form.tsFields));
            EXPECT_EQ(TabShown(form, form.tsFormats), shown[0]);
            EXPECT_EQ(TabShown(form, form.tsCaptions), shown[1]);
            EXPECT_EQ(TabShown(form, form.tsHeaderFooter), shown[2]);
            // The SQL and XML option pages appear only for their own kind.
            EXPECT_EQ(TabShown(form, form.tsSQLOptions), kind == aeSQL);
            EXPECT_EQ(TabShown(form, form.tsXMLOptions), kind == aeXML);
        }

        // No file name has been given in this session, and Start is expected to be off until one
        // is.
        EXPECT_FALSE(form.btStart->isEnabled());
        // The dot in "out.d" checks that only the file's extension is replaced, not text after a
        // dot in a folder name.
        form.edFileName->setText(QStringLiteral("/srv/out.d/report.txt"));
        Choose(form, aeHTML);
        EXPECT_EQ(form.edFileName->text(), QStringLiteral("/srv/out.d/report.html"));
        EXPECT_TRUE(TabShown(form, form.tsHTMLOptions));
        EXPECT_EQ(form.SaveFilter(), QStringLiteral("HTML files (*.html, *.htm)|*.html;*.htm"));
        // The clipboard kind keeps the previous name and save filter, and only disables the name
        // box and the Select button.
        Choose(form, aeClipboard);
        EXPECT_EQ(form.edFileName->text(), QStringLiteral("/srv/out.d/report.html"));
        EXPECT_FALSE(form.edFileName->isEnabled());
        EXPECT_FALSE(form.btSelectFile->isEnabled());
        EXPECT_EQ(form.SaveFilter(), QStringLiteral("HTML files (*.html, *.htm)|*.html;*.htm"));

        // Header text typed for one kind is gone after a change of kind.
        Choose(form, aeText);
        // Switching to CSV and back to Text must clear header text typed for Text, so the kinds do
        // not share a typed header.
        form.tsHeaderFooter->mmHeader->setPlainText(QStringLiteral("Typed"));
        Choose(form, aeCSV);
        Choose(form, aeText);
        EXPECT_EQ(form.tsHeaderFooter->mmHeader->toPlainText(), QString());

        // "Select..." takes the kind's filter and adds its extension.
        prompter.textNext(QStringLiteral("/srv/out.d/chosen"));
        form.btSelectFile->click();
        EXPECT_EQ(form.edFileName->text(), QStringLiteral("/srv/out.d/chosen.txt"));
        EXPECT_EQ(prompter.records().last().text, QStringLiteral("Text files (*.txt)"));
    });
}

// Each kind has exactly its own pages in the notebook, and the keyboard and the tab strip's arrows reach all of them.
TEST_F(ExportDialog, TheNotebookHoldsExactlyTheKindsPages)
{
    // "&&" is a literal ampersand in a tab title; a single "&" marks the mnemonic.
    const QStringList common{"Export &Type", "F&ields", "&Formats", "Hea&der && Footer", "&Captions"};
    const std::pair<ExportKind, QStringList> cases[] = {
        {aeExcel, common + QStringList{"&Excel Options"}},
        {aeWord, common + QStringList{"Word/RTFOptions"}},
        {aeRTF, common + QStringList{"Word/RTFOptions"}},
        {aeHTML, common + QStringList{"&HTML Options"}},
        {aeText, common},
        {aeXML, {"Export &Type", "F&ields", "&Formats", "XML Options"}},
        {aeDBF, {"Export &Type", "F&ields"}},
        {aeCSV, common},
        {aeDIFF, common},
        {aeSylk, common},
        {aeLaTeX, common},
        {aeSQL, {"Export &Type", "F&ields", "Hea&der && Footer", "&SQL Options"}},
        {aeClipboard, common},
    };
    // Ties the table to AllowedExportCount, so adding a kind without a case fails here.
    ASSERT_EQ(std::size(cases), AllowedExportCount);
    RunDialog(dialog, [&](ExportForm& form) {
        QTabWidget* pages = form.Pages;
        for (const auto& [kind, titles] : cases) {
            SCOPED_TRACE(KindInfo(kind).itemText);
            Choose(form, kind);
            EXPECT_EQ(TabTitles(pages), titles);
            // Each change of kind returns the notebook to the Export Type page.
            EXPECT_EQ(pages->currentWidget(), form.tsExportType);

            QStringList reached;
            // Ctrl+Tab pressed once per title visits each page once and ends on the first. For
            // DBF, {"Export &Type", "F&ields"} is reached as {"F&ields", "Export &Type"}.
            for (int i = 0; i < titles.size(); ++i) {
                QTest::keyClick(pages, Qt::Key_Tab, Qt::ControlModifier);
                reached << pages->tabText(pages->currentIndex());
                // The current page must actually be visible, not just selected while it is hidden.
                EXPECT_TRUE(pages->currentWidget()->isVisible());
            }
            EXPECT_EQ(reached, titles.mid(1) + titles.first(1)) << "Ctrl+Tab goes round exactly the kind's pages";

            // The strip's right arrow scrolls until the last tab is in view.
            QTabBar* strip = pages->tabBar();
            // The tab bar's scroll arrows are tool buttons; the one with a right arrow scrolls
            // towards the last tab.
            QAbstractButton* right = nullptr;
            for (QToolButton* arrow : strip->findChildren<QToolButton*>())
                if (arrow->arrowType() == Qt::RightArrow)
                    right = arrow;
            ASSERT_NE(right, nullptr);
            // The loop clicks until the arrow hides or disables itself, capped at 20 clicks so
            // that an arrow which never gives up cannot hang the test.
            for (int clicks = 0; right->isVisible() && right->isEnabled() && clicks < 20; ++clicks)
                right->click();
            // tabRect is in tab-bar coordinates after scrolling, so a right edge within the bar's
            // width means the last tab is in view.
            const QRect last = strip->tabRect(strip->count() - 1);
            EXPECT_LE(last.right(), strip->width()) << "the last tab can be brought into view with the mouse";
        }
    });
}

// Every page the dialog can hold, with the fonts it is shown in: no text is cut off.
TEST_F(ExportDialog, EveryTextFitsItsWidget)
{
    // Each kind shows a different set of pages, so clipped texts are gathered after every kind and
    // each one is kept once.
    RunDialog(dialog, [&](ExportForm& form) {
        QStringList failures;
        for (QAbstractButton* kind : form.rgExpTypeItems->buttons()) {
            kind->click();
            for (const QString& failure : testing::ClippedTextsShown(&form))
                if (!failures.contains(failure))
                    failures << failure;
        }
        // Joining the failures into one string makes a single failing expectation print all of
        // them.
        EXPECT_EQ(failures.join(u'\n').toStdString(), "") << failures.size() << " texts do not fit";

        // The formats page's longest format shows whole in its box.
        Choose(form, aeHTML);
        // The formats page is made current so that it is laid out before its box is measured.
        form.Pages->setCurrentWidget(form.tsFormats);
        QLineEdit* dateTime = form.tsFormats->eDateTimeFormat;
        // The text's advance must fit the box's contents with 8 pixels to spare.
        EXPECT_LT(dateTime->fontMetrics().horizontalAdvance(dateTime->text()), dateTime->contentsRect().width() - 8)
            << dateTime->text().toStdString();
    });
}

// Three fields moved together arrive in reverse order; the columns still follow the table.
TEST_F(ExportDialog, ChosenFieldsAreExportedInTableOrder)
{
    // Table columns run Name, SSN, Vacation/Sick, Overtime, Regular, -, Total, so rows 0, 2 and 6
    // are Name, Vacation/Sick and Total.
    dialog.FileName = out(QStringLiteral("fields.csv"));
    RunDialog(dialog, [&](ExportForm& form) {
        Choose(form, aeCSV);
        FieldsPage& page = *form.tsFields;
        for (int row : {0, 2, 6})
            page.SrcList->item(row)->setSelected(true);
        page.btInclude->click();
        // The chosen fields arrive in reverse order of selection, yet the file below still writes
        // them in table order.
        EXPECT_EQ(page.ExportedLabels(), (QStringList{"Total", "Vacation/Sick", "Name"}));
        EXPECT_TRUE(page.btExclude->isEnabled());
        form.btStart->click();
        EXPECT_TRUE(ReadFile(form.edFileName->text()).startsWith("Name;Vacation/Sick;Total\r\n\" \";\"\";\"\"\r\n"));

        // A drop on the right list brings the left list's selection; "<<" empties the right list again.
        page.SrcList->item(0)->setSelected(true);
        // A drop brings the left list's selection, so Name, still selected, is added a second time
        // and the count becomes 4.
        page.DstListDragDrop();
        EXPECT_EQ(page.ExportedLabels().size(), 4);
        // "<<" empties the right list and then disables itself, because nothing is left to remove.
        page.btExcludeAll->click();
        EXPECT_TRUE(page.ExportedLabels().isEmpty());
        EXPECT_FALSE(page.btExcludeAll->isEnabled());
        // With no field chosen, every column is exported, so the header lists all seven.
        form.btStart->click();
        EXPECT_TRUE(
            ReadFile(form.edFileName->text()).startsWith("Name;SSN;Vacation/Sick;Overtime;Regular;-;Total\r\n"));
    });
}

// Captions, the common formats and a user format reach the written file.
TEST(ExportDialogFormats, CaptionsAndFormatsReachTheOutput)
{
    // Built without the fixture so that it can use the sample table, which holds numeric, date and
    // boolean fields beside text.
    ScriptedPrompter prompter;
    WriterSample sample;
    ExportLauncher dialog;
    dialog.Dataset = &sample.table;
    dialog.ShowFile = false;
    dialog.FileName = sample.path(QStringLiteral("days.csv"));
    RunDialog(dialog, [&](ExportForm& form) {
        Choose(form, aeCSV);
        // Row 1 of the captions grid is the second field, so its caption "Worked" heads the second
        // column of the output.
        form.tsCaptions->sgCaptions->item(1, 1)->setText(QStringLiteral("Worked"));
        FormatsPage& formats = *form.tsFormats;
        // The user formats group is enabled because the table has non-text fields (contrast
        // ATextOnlyTableHasNoUserFormats).
        EXPECT_TRUE(formats.gbUser->isEnabled());
        EXPECT_EQ(formats.cbxFieldNames->currentText(), QStringLiteral("Hours"));
        EXPECT_EQ(formats.cbxUserFormats->currentText(), QStringLiteral("#,###,##0.00"));
        // Adding "0.000" stores a format for Hours. Adding an empty format afterwards adds
        // nothing, so one entry remains.
        formats.cbxUserFormats->setCurrentText(QStringLiteral("0.000"));
        formats.btAddUserFormat->click();
        formats.cbxUserFormats->setCurrentText(QString());
        formats.btAddUserFormat->click();
        EXPECT_EQ(formats.UserFormats(), QStringList{QStringLiteral("Hours=0.000")});
        // The date format is used for the Day column, which is written as yyyy-mm-dd below.
        formats.eDateFormat->setText(QStringLiteral("yyyy-mm-dd"));
        form.btStart->click();
    });
    // Hours 8.5 is written as 8.500 through the user format, and an empty Hours stays empty.
    // Quotes inside text are doubled, and booleans are written as True and False.
    EXPECT_EQ(ReadFile(sample.path(QStringLiteral("days.csv"))),
              QByteArray("Weekday;Worked;Day;Paid\r\n"
                         "\"Monday\";8.500;2024-03-04;True\r\n"
                         "\"a<b & \"\"c\"\"\";;2024-03-05;False\r\n"));
}

// Editing a user format through the prompter replaces it, and editing it to nothing removes it.
TEST(ExportDialogFormats, EditingAUserFormatToNothingRemovesIt)
{
    ScriptedPrompter prompter;
    WriterSample sample;
    ExportLauncher dialog;
    dialog.Dataset = &sample.table;
    RunDialog(dialog, [&](ExportForm& form) {
        FormatsPage& formats = *form.tsFormats;
        formats.cbxFieldNames->setCurrentText(QStringLiteral("Day"));
        // The test expects the format box to offer two formats once Day is chosen.
        EXPECT_EQ(formats.cbxUserFormats->count(), 2);
        formats.btAddUserFormat->click();
        formats.lbUserFormats->setCurrentRow(0);
        // The queued text answers the edit question, turning the entry into "Day=d mmm".
        prompter.textNext(QStringLiteral("d mmm"));
        formats.btEditUserFormat->click();
        EXPECT_EQ(formats.UserFormats(), QStringList{QStringLiteral("Day=d mmm")});
        // An empty answer removes the only entry, which leaves nothing to clear, so Clear is
        // disabled.
        prompter.textNext(QString());
        formats.btEditUserFormat->click();
        EXPECT_TRUE(formats.UserFormats().isEmpty());
        EXPECT_FALSE(formats.btClearUserFormats->isEnabled());
    });
    // The first record is the edit question itself, with its caption and prompt.
    const ScriptedPrompter::Record& asked = prompter.records().first();
    EXPECT_EQ(asked.caption, QStringLiteral("New format value"));
    EXPECT_EQ(asked.text, QStringLiteral("Enter Value:"));
}

TEST_F(ExportDialog, ATextOnlyTableHasNoUserFormats)
{
    // The summary report table gives the user formats group nothing to act on, so the group is
    // disabled from the start.
    RunDialog(dialog, [&](ExportForm& form) { EXPECT_FALSE(form.tsFormats->gbUser->isEnabled()); });
}

// Cancel during a long export: the question, the window meanwhile, and the stop one record later.
TEST(ExportDialogCancel, StopsAfterTheRecordBeingWrittenAndClosesTheFile)
{
    struct Case {
        ExportKind kind;
        const char* file;
        QByteArray closing;
        QByteArray lastRow;
        // A stopped export is never opened; its count is reported instead.
        bool showFile = false; // a stopped export is never opened: its count is reported instead
    } cases[] = {
        {aeHTML, "numbers.html", "</HTML>\r\n", ">100</td>"},
        {aeLaTeX, "numbers.tex", "\\end{document}\r\n", "\r\n100\r\n"},
        {aeHTML, "shown.html", "</HTML>\r\n", ">100</td>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        Table numbers;
        // 300 records, so record 100 is well inside the export and the closing part follows the
        // stop.
        OpenNumbers(numbers, dir.filePath(QStringLiteral("numbers.DB")), 300);
        ScriptedPrompter prompter;
        RecordingShell shell;
        // Window events are handled when 40 ms have passed: the clock passes them at the records that click.
        ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        // The first "Abort export?" is answered No and the export carries on; the second is
        // answered Yes.
        prompter.answerNext(Prompter::Answer::No);
        prompter.answerNext(Prompter::Answer::Yes);
        ExportLauncher dialog;
        dialog.Dataset = &numbers;
        dialog.ShowFile = c.showFile;
        dialog.FileName = dir.filePath(QLatin1String(c.file));
        QStringList seen;
        // Called after each record is written. At records 50 and 100 a Cancel click is queued, and
        // the clock moves one second so the next check for window events handles it.
        dialog.OnRecordExported = [&](ExportWriter&, int recNo) {
            ExportForm& form = *dialog.Form();
            if (recNo == 50 || recNo == 100) {
                // The click is queued rather than made here, because it must happen when the
                // dialog handles events and not inside the writer's callback.
                QMetaObject::invokeMethod(form.btCancel, &QAbstractButton::click, Qt::QueuedConnection);
                clock.advanceSeconds(1);
            }
            // At record 100 the running state is captured: busy title, a button reading "Cancel",
            // a visible positive counter, and Start and the pages disabled.
            if (recNo == 100)
                seen << form.windowTitle() << form.btCancel->text()
                     << QString::number(form.lbRecExported->isVisible() && form.lbRecExported->text().toInt() > 0)
                     << QString::number(form.btStart->isEnabled()) << QString::number(form.Pages->isEnabled());
        };
        RunDialog(dialog, [&](ExportForm& form) {
            Choose(form, c.kind);
            form.btStart->click();
            // After the stop the form returns to its idle look: normal title, "Close", and the
            // counter hidden.
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Export data"));
            EXPECT_EQ(form.btCancel->text(), QStringLiteral("Close"));
            EXPECT_FALSE(form.lbRecExported->isVisible());
        });
        EXPECT_EQ(seen, (QStringList{"Exporting data...", "Cancel", "1", "0", "0"}));
        // Both clicks ask the question. Only the second stops the export, after record 100, and
        // the count in the message says so.
        EXPECT_EQ(prompter.messages(), (QStringList{"Abort export?", "Abort export?",
                                                    "The export was stopped: 100 record(s) are exported!"}));
        EXPECT_TRUE(shell.calls.isEmpty());
        EXPECT_EQ(prompter.records()[0].icon, Prompter::Icon::Warning);
        EXPECT_EQ(prompter.records()[0].buttons, Prompter::Buttons::YesNo);
        const QByteArray written = ReadFile(dir.filePath(QLatin1String(c.file)));
        // Even when stopped, the file ends with the kind's closing part.
        EXPECT_TRUE(written.endsWith(c.closing)) << written.right(80).toStdString();
        EXPECT_TRUE(written.contains(c.lastRow));
        // Replacing "100" by "101" in the last row pattern checks that no record after the stop
        // was written.
        EXPECT_FALSE(written.contains(QByteArray(c.lastRow).replace("100", "101")));
    }
}

// Cancel in the middle of a long export, in a measuring pass or while writing: the end message, the counter and
// the file agree on the records written, and the file ends with its closing part.
TEST(ExportDialogCancel, TheMessageTheCounterAndTheFileAgree)
{
    QTemporaryDir dir;
    Table numbers;
    // 100000 records, so a stop at 40000 falls in the middle.
    OpenNumbers(numbers, dir.filePath(QStringLiteral("numbers.DB")), 100000);
    // Matches a line holding only a number, which may be indented and contain thousands
    // separators.
    const QRegularExpression number(QStringLiteral("^\\s*[\\d,]+$"));
    // Returns the number lines with their commas removed, so "40,000" becomes "40000".
    auto rowsOfLines = [&number](const QByteArray& bytes) {
        QStringList rows;
        for (const QString& line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n")))
            if (number.match(line).hasMatch())
                rows << line.trimmed().remove(u',');
        return rows;
    };
    // Returns the numbers of the HTML table cells, commas removed.
    auto rowsOfCells = [](const QByteArray& bytes) {
        QStringList rows;
        const QRegularExpression cell(QStringLiteral(">([\\d,]+)</td>"));
        for (auto it = cell.globalMatch(QString::fromUtf8(bytes)); it.hasNext();)
            rows << it.next().captured(1).remove(u',');
        return rows;
    };
    struct Case {
        ExportKind kind;
        const char* file;
        bool measuring; // the stop comes in the text's measuring pass
        // Reads the written bytes into the list of record numbers it contains.
        std::function<QStringList(const QByteArray&)> rows;
        QByteArray closing;
    } cases[] = {
        {aeText, "numbers.txt", true, rowsOfLines, "\r\n\r\n"},
        {aeText, "written.txt", false, rowsOfLines, "\r\n\r\n"},
        {aeCSV, "numbers.csv", false, rowsOfLines, "\r\n40,000\r\n"},
        {aeHTML, "numbers.html", false, rowsOfCells, "</HTML>\r\n"},
    };
    // Numbers are written in the integer format, with thousands separators.
    const int stopAt = 40000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScriptedPrompter prompter;
        RecordingShell shell;
        ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        // Only one question is expected, and it is answered Yes.
        prompter.answerNext(Prompter::Answer::Yes);
        ExportLauncher dialog;
        dialog.Dataset = &numbers;
        // ShowFile is on to show that a stopped export is still not opened.
        dialog.ShowFile = true;
        dialog.FileName = dir.filePath(QLatin1String(c.file));
        // The click waits for the next moment the dialog handles window events: the clock makes it now.
        auto cancelAt = [&](int recNo) {
            if (recNo != stopAt)
                return;
            QMetaObject::invokeMethod(dialog.Form()->btCancel, &QAbstractButton::click, Qt::QueuedConnection);
            clock.advanceSeconds(1);
        };
        int exported = 0;
        // Keeps the number of the last record written, so it can be compared with the stop point.
        dialog.OnRecordExported = [&](ExportWriter&, int recNo) {
            exported = recNo;
            if (!c.measuring)
                cancelAt(recNo);
        };
        QString counter;
        RunDialog(dialog, [&](ExportForm& form) {
            Choose(form, c.kind);
            // The text writer's fetch handler is copied before it is replaced. The wrapper queues
            // the cancel in the measuring pass and then calls the copy, so the dialog's own
            // handling still runs.
            const auto fetched = form.ASCIIExp.OnRecordFetched;
            form.ASCIIExp.OnRecordFetched = [&, fetched](ExportWriter& sender, int recNo) {
                if (c.measuring)
                    cancelAt(recNo);
                fetched(sender, recNo);
            };
            form.btStart->click();
            // The counter is read while the form is still open, after the stopped export has
            // returned.
            counter = form.lbRecExported->text();
        });
        EXPECT_EQ(prompter.messages(),
                  (QStringList{"Abort export?", "The export was stopped: 40000 record(s) are exported!"}));
        EXPECT_EQ(counter, QStringLiteral("40000"));
        // The last record written is exactly the one at which Cancel was queued.
        EXPECT_EQ(exported, stopAt);
        EXPECT_TRUE(shell.calls.isEmpty()) << "a stopped export is not opened";
        const QByteArray written = ReadFile(dialog.FileName);
        QStringList expected;
        // The file must hold exactly the numbers 1 to 40000, in order.
        for (int n = 1; n <= stopAt; ++n)
            expected << QString::number(n);
        EXPECT_EQ(c.rows(written), expected);
        // The CSV closing part is its last row, "40,000", followed by a line end.
        EXPECT_TRUE(written.endsWith(c.closing)) << written.right(80).toStdString();
    }
}

// What a stopped export's output holds: the numbers of its records in order, every count of them it states, and
// what keeps it from being a whole file of its kind (empty when it is whole).
struct Holding {
    // The record numbers found in the output, in the order they appear.
    QList<int> records;
    // Every record count the output states about itself, such as a header's count.
    QList<int> counts;
    // Empty when the output is whole; otherwise why a reader of that format would not take it.
    QString fault;
};

// Collects capture group 1 of each match, commas removed, as an integer; "1,234" gives 1234.
QList<int> numbersIn(const QString& text, const QRegularExpression& pattern)
{
    QList<int> numbers;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(1).remove(u',').toInt();
    return numbers;
}

// Every reader below holds the file to its format: what a program reading that format trusts.
Holding readLines(const QString& text, const char* ending)
{
    // Each number line counts as one record. The multiline option makes ^ and $ match at line
    // breaks.
    static const QRegularExpression number(QStringLiteral("^\\s*([\\d,]+)\\s*$"), QRegularExpression::MultilineOption);
    // Carriage returns are removed first, because in multiline mode $ matches only before "\n" and
    // would otherwise fail on "\r".
    Holding h{numbersIn(QString(text).remove(u'\r'), number), {}, {}};
    // The ending is checked on the original text, so its "\r\n" pairs count.
    if (!text.endsWith(QLatin1String(ending)))
        h.fault = QStringLiteral("it does not end with its closing part");
    return h;
}

Holding readExcel(const QByteArray& bytes)
{
    Holding h;
    // at is the offset of the next record header, and last is the type of the latest record read.
    qsizetype at = 0;
    int last = -1;
    // Each record is a little-endian 16-bit type and a 16-bit length, followed by that many bytes
    // of data.
    while (at + 4 <= bytes.size()) {
        last = qFromLittleEndian<quint16>(bytes.constData() + at);
        const int length = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        const QByteArray data = bytes.mid(at + 4, length);
        at += 4 + length;
        // INTEGER and NUMBER cells below the caption row (the DIMENSIONS record is a fixed one, not a count).
        if ((last == 0x0002 || last == 0x0003) && qFromLittleEndian<quint16>(data.constData()) > 0)
            h.records << (last == 0x0002 ? qFromLittleEndian<quint16>(data.constData() + 7)
                                         : static_cast<int>(std::bit_cast<double>(
                                               qFromLittleEndian<quint64>(data.constData() + 7))));
    }
    // The walk must land exactly on the end of the bytes, and the final record must be of type
    // 0x000A.
    if (at != bytes.size() || last != 0x000A)
        h.fault = QStringLiteral("it does not end with its EOF record");
    return h;
}

Holding readRtf(const QString& text)
{
    // A record number is the number just before the closing brace of its table cell.
    static const QRegularExpression cell(QStringLiteral("([\\d,]+)\\}\\\\cell"));
    Holding h{numbersIn(text, cell), {}, {}};
    // Balanced braces and a final closing brace mean every group that was opened was also closed.
    if (text.count(u'{') != text.count(u'}') || !text.trimmed().endsWith(u'}'))
        h.fault = QStringLiteral("its groups are not closed");
    return h;
}

Holding readXml(const QByteArray& bytes)
{
    Holding h;
    QXmlStreamReader xml(bytes);
    // Each ROW element holds one record, whose number is its N attribute.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("ROW"))
            h.records << xml.attributes().value(QLatin1String("N")).toString().remove(u',').toInt();
    // A document cut before its closing tags leaves the stream reader with an error, and that
    // error becomes the fault.
    if (xml.hasError())
        h.fault = xml.errorString();
    return h;
}

Holding readDbf(const QByteArray& bytes)
{
    Holding h;
    // Shorter than the fixed 32-byte header, the output cannot be read at all.
    if (bytes.size() < 32)
        return {{}, {}, QStringLiteral("no header")};
    // The record count is read from offset 4 of the header, and the header and record lengths from
    // offsets 8 and 10.
    h.counts << static_cast<int>(qFromLittleEndian<quint32>(bytes.constData() + 4));
    const int headerLength = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(bytes.constData() + 10);
    const qsizetype data = bytes.size() - headerLength - 1;
    // After the header, the data must be whole records plus one end byte, 0x1a.
    if (data < 0 || data % recordLength != 0 || bytes.back() != '\x1a')
        h.fault = QStringLiteral("its records are not followed by the end byte");
    // Only whole records are read, so the lone end byte is never taken for one. The first byte of
    // each record is skipped and the rest is read as a number.
    for (qsizetype at = headerLength; at + recordLength <= bytes.size(); at += recordLength)
        h.records << bytes.mid(at + 1, recordLength - 1).trimmed().toInt();
    return h;
}

Holding readDif(const QString& text)
{
    Holding h;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The line after TUPLES is "0,count", and section takes the part after the comma: "0,777"
    // gives 777.
    const qsizetype tuples = lines.indexOf(QStringLiteral("TUPLES"));
    if (tuples >= 0 && tuples + 1 < lines.size())
        h.counts << lines[tuples + 1].section(u',', 1).toInt();
    // Each tuple: -1,0 and BOT, then a type line and a value line per cell; the caption tuple comes first.
    int tupleCount = 0;
    // Starts three lines after DATA, past the data header.
    for (qsizetype i = lines.indexOf(QStringLiteral("DATA")) + 3; i + 1 < lines.size(); ++i) {
        // BOT starts a tuple, and a "0,n" line followed by "V" is a numeric cell holding n.
        if (lines[i] == QLatin1String("BOT"))
            ++tupleCount;
        else if (lines[i].startsWith(QLatin1String("0,")) && lines[i + 1] == QLatin1String("V"))
            h.records << lines[i].mid(2).toInt();
    }
    // The caption tuple has no numeric cell, so the tuples number one more than the records. The
    // file must close with "-1,0" and EOD.
    if (tupleCount != h.records.size() + 1 || !text.endsWith(QLatin1String("-1,0\r\nEOD\r\n")))
        h.fault = QStringLiteral("its tuples are not whole or it lacks EOD");
    return h;
}

Holding readSylk(const QString& text)
{
    // Matches the column-1 cells of row 2 onwards; row 1 is the caption row. "\r$" is needed
    // because $ matches only before "\n".
    static const QRegularExpression cell(QStringLiteral("^C;X1;Y([2-9]|\\d\\d+);K\"([\\d,]+)\"\r$"),
                                         QRegularExpression::MultilineOption);
    Holding h;
    int row = 2;
    for (auto it = cell.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The rows must run 2, 3, 4 and so on without gaps.
        if (match.captured(1).toInt() != row++)
            h.fault = QStringLiteral("its rows are not numbered one after another");
        h.records << match.captured(2).remove(u',').toInt();
    }
    // The file must end with the E record.
    if (!text.endsWith(QLatin1String("\r\nE\r\n")))
        h.fault = QStringLiteral("it lacks its E record");
    return h;
}

Holding readSql(const QString& text)
{
    // Each record is a values line such as "  (1,234);", which gives 1234.
    static const QRegularExpression values(QStringLiteral("^  \\(([\\d,]+)\\);\r$"),
                                           QRegularExpression::MultilineOption);
    Holding h{numbersIn(text, values), {}, {}};
    // Every INSERT INTO must have its values line; otherwise a statement was cut off.
    if (text.count(QLatin1String("INSERT INTO")) != h.records.size())
        h.fault = QStringLiteral("a statement is not whole");
    return h;
}

// The index and the pages it links, in its order.
Holding readHtmlPages(const QString& index)
{
    static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]+)\">"));
    static const QRegularExpression cell(QStringLiteral(">([\\d,]+)</td>"));
    Holding h;
    const QString text = QString::fromUtf8(ReadFile(index));
    for (auto it = link.globalMatch(text); it.hasNext();) {
        // Each linked page is read relative to the index's folder, and its cells are added in link
        // order.
        const QString page = QString::fromUtf8(ReadFile(QFileInfo(index).dir().filePath(it.next().captured(1))));
        h.records += numbersIn(page, cell);
        // Every linked page, and the index itself, must end with the closing HTML tag.
        if (!page.endsWith(QLatin1String("</HTML>\r\n")))
            h.fault = QStringLiteral("a page is not whole");
    }
    if (!text.endsWith(QLatin1String("</HTML>\r\n")))
        h.fault = QStringLiteral("the index is not whole");
    return h;
}

// Escape partway through a long export of any kind, in a counting or measuring pass or while writing: the file
// holds exactly the records it has, every count in it and the end message and the counter say that number, and
// it is whole, so that a program reading it takes all of it.
TEST(ExportDialogCancel, EveryKindStoppedIsAWholeFileOfTheRecordsItSays)
{
    QTemporaryDir dir;
    Table numbers;
    // 2000 records with a stop at 777, so every kind is stopped well before its end.
    OpenNumbers(numbers, dir.filePath(QStringLiteral("numbers.DB")), 2000);
    // The three adapters turn readers of text, bytes or lines into readers of a file name, so that
    // one Case field fits them all.
    const auto text = [](Holding (*read)(const QString&)) {
        return [read](const QString& file) { return read(QString::fromUtf8(ReadFile(file))); };
    };
    const auto bytes = [](Holding (*read)(const QByteArray&)) {
        return [read](const QString& file) { return read(ReadFile(file)); };
    };
    const auto lines = [](const char* ending) {
        return [ending](const QString& file) { return readLines(QString::fromUtf8(ReadFile(file)), ending); };
    };
    struct Case {
        ExportKind kind;
        const char* file;
        bool firstPass; // the stop comes in the counting or measuring pass
        std::function<Holding(const QString&)> read;
        // The number of HTML records per page.
        int pageSize = 0; // HTML records per page
    } cases[] = {
        {aeExcel, "n.xls", false, bytes(readExcel)},
        {aeWord, "n.doc", false, text(readRtf)},
        {aeRTF, "n.rtf", false, text(readRtf)},
        {aeHTML, "n.html", false, text([](const QString& t) {
             static const QRegularExpression cell(QStringLiteral(">([\\d,]+)</td>"));
             return Holding{numbersIn(t, cell),
                            {},
                            t.endsWith(QLatin1String("</HTML>\r\n")) ? QString() : QStringLiteral("not whole")};
         })},
        {aeHTML, "pages.html", false, readHtmlPages, 300},
        {aeText, "n.txt", true, lines("\r\n\r\n")},
        {aeText, "written.txt", false, lines("\r\n\r\n")},
        {aeXML, "n.xml", false, bytes(readXml)},
        {aeDBF, "n.dbf", false, bytes(readDbf)},
        {aeCSV, "n.csv", false, lines("\r\n")},
        {aeDIFF, "n.dif", true, text(readDif)},
        {aeDIFF, "written.dif", false, text(readDif)},
        {aeSylk, "n.slk", false, text(readSylk)},
        {aeLaTeX, "n.tex", false, lines("\\end{document}\r\n")},
        {aeSQL, "n.sql", false, text(readSql)},
        {aeClipboard, "", true, [](const QString&) { return readLines(Clipboard::Text(), "\r\n"); }},
        {aeClipboard, "", false, [](const QString&) { return readLines(Clipboard::Text(), "\r\n"); }},
    };
    const int stopAt = 777;
    QList<int> expected;
    for (int n = 1; n <= stopAt; ++n)
        expected << n;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.firstPass ? ", first pass" : "") + " kind " +
                     std::to_string(static_cast<int>(c.kind)));
        ScriptedPrompter prompter;
        RecordingShell shell;
        ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        prompter.answerNext(Prompter::Answer::Yes);
        // The clipboard is emptied so that an earlier case's text cannot pass for this one's.
        Clipboard::SetText(QString());
        ExportLauncher dialog;
        dialog.Dataset = &numbers;
        dialog.ShowFile = false;
        // An empty case file means the clipboard kind, which is given no file name.
        dialog.FileName = *c.file ? dir.filePath(QLatin1String(c.file)) : QString();
        // The click waits for the next moment the dialog handles window events: the clock makes it now.
        const auto cancelAt = [&](int recNo) {
            if (recNo != stopAt)
                return;
            QMetaObject::invokeMethod(dialog.Form()->btCancel, &QAbstractButton::click, Qt::QueuedConnection);
            clock.advanceSeconds(1);
        };
        dialog.OnRecordExported = [&](ExportWriter&, int recNo) {
            if (!c.firstPass)
                cancelAt(recNo);
        };
        QString counter;
        RunDialog(dialog, [&](ExportForm& form) {
            Choose(form, c.kind);
            // The fetch handlers of the text and clipboard writers are both wrapped. The
            // init-capture copies each original before the assignment replaces it, so the wrapper
            // calls the old handler and not itself.
            for (AsciiWriter::RecordExportedEvent* event :
                 {&form.ASCIIExp.OnRecordFetched, &form.ClipboardExp.OnRecordFetched})
                *event = [&, fetched = *event](ExportWriter& sender, int recNo) {
                    if (c.firstPass)
                        cancelAt(recNo);
                    fetched(sender, recNo);
                };
            // Multi-file HTML is switched on only for the paged case.
            if (c.pageSize > 0) {
                form.tsHTMLOptions->cbHTMLMaxRecords->setChecked(true);
                form.tsHTMLOptions->seHTMLMaxRecords->setText(QString::number(c.pageSize));
            }
            form.btStart->click();
            counter = form.lbRecExported->text();
        });
        EXPECT_EQ(prompter.messages(), (QStringList{"Abort export?", QStringLiteral("The export was stopped: %1 "
                                                                                    "record(s) are exported!")
                                                                         .arg(stopAt)}));
        EXPECT_EQ(counter, QString::number(stopAt));
        // The output must read as whole, hold exactly the records 1 to 777, and state 777 wherever
        // it gives a count.
        const Holding holding = c.read(dialog.FileName);
        EXPECT_EQ(holding.fault, QString());
        EXPECT_EQ(holding.records, expected);
        for (int count : holding.counts)
            EXPECT_EQ(count, stopAt);
    }
}

// With "Open file after export" the count is said only when the desktop could not open the file.
TEST(ExportDialogOpenFile, TheCountIsSaidWhenTheDesktopCannotOpenTheFile)
{
    // shell.result is what the shell reports for the open request: success in one pass, failure in
    // the other.
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        QTemporaryDir dir;
        Table numbers;
        OpenNumbers(numbers, dir.filePath(QStringLiteral("numbers.DB")), 3);
        ScriptedPrompter prompter;
        RecordingShell shell;
        shell.result = opens;
        ExportLauncher dialog;
        dialog.Dataset = &numbers;
        dialog.FileName = dir.filePath(QStringLiteral("numbers.csv"));
        RunDialog(dialog, [&](ExportForm& form) {
            Choose(form, aeCSV);
            form.btStart->click();
        });
        // ShowFile is left as the launcher sets it, and the test expects one open request for the
        // written file.
        ASSERT_EQ(shell.calls.size(), 1);
        EXPECT_EQ(shell.calls[0].target, dialog.FileName);
        // The count is reported only when the desktop could not open the file.
        EXPECT_EQ(prompter.messages(), opens ? QStringList() : QStringList{"3 record(s) are exported!"});
    }
}

TEST_F(ExportDialog, OptionsAreSavedAndLoaded)
{
    using enum StoredSetting;
    // The options to be saved: kind, file name, the open-after-export flag, formats and fields.
    dialog.SaveOptions = {soExportType, soFileName, soOpenAfterExport, soFormats, soFields};
    const QString options = out(QStringLiteral("summary.cfg"));
    RunDialog(dialog, [&](ExportForm& form) {
        Choose(form, aeHTML);
        form.edFileName->setText(out(QStringLiteral("week.html")));
        form.tsFormats->eFloatFormat->setText(QStringLiteral("0.0"));
        form.tsFields->SrcList->item(2)->setSelected(true);
        form.tsFields->btInclude->click();
        // The save question returns a path without an extension, and the file is expected at
        // summary.cfg.
        prompter.textNext(out(QStringLiteral("summary")));
        form.btSaveOptions->click();
    });
    const QString text = textfile::readText(options).value_or(QString());
    // HTML is stored as ExportType=3. OpenFileAfterExport is 0 because the fixture turned ShowFile
    // off.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[General]\r\nExportType=3\r\nFileName=%1\r\nOpenFileAfterExport=0\r\n"
                                               "[Formats]\r\nInteger=#,###,##0\r\nFloat=0.0\r\n")
                                    .arg(out(QStringLiteral("week.html")))))
        << text.toStdString();
    // Each field gets 0 or 1, and only Vacation/Sick, row 2, was chosen.
    EXPECT_TRUE(text.contains(QStringLiteral("[Fields]\r\nName=0\r\nSSN=0\r\nVacation/Sick=1\r\n")));

    // Loaded before the form is shown, into a dialog that offers fewer kinds; then a file holding the CSV kind
    // and an Excel name, loaded from the button.
    dialog.SaveFileName = options;
    // Options load before the form is shown. Word and RTF are no longer offered, yet the saved
    // HTML kind must still load.
    dialog.AutoLoadOptions = true;
    dialog.AllowedExports.erase(aeWord);
    dialog.AllowedExports.erase(aeRTF);
    dialog.ShowFile = true;
    RunDialog(dialog, [&](ExportForm& form) {
        EXPECT_EQ(form.GetExportType(), aeHTML);
        EXPECT_TRUE(TabShown(form, form.tsHTMLOptions));
        EXPECT_EQ(form.edFileName->text(), out(QStringLiteral("week.html")));
        // The loaded flag of 0 overrides the launcher's ShowFile being on.
        EXPECT_FALSE(form.cbShowFile->isChecked());
        EXPECT_EQ(form.tsFormats->eFloatFormat->text(), QStringLiteral("0.0"));
        EXPECT_EQ(form.tsFields->ExportedLabels(), QStringList{QStringLiteral("Vacation/Sick")});

        // Written by hand: ExportType=7, an Excel file name and an empty Float entry.
        textfile::writeLines(options, {"[General]", "ExportType=7", "FileName=/tmp/report.xls", "[Formats]", "Float="});
        prompter.textNext(options);
        form.btLoadOptions->click();
        // The test shows ExportType=7 loading as CSV, with the name's extension changed to match.
        EXPECT_EQ(form.GetExportType(), aeCSV);
        EXPECT_EQ(form.edFileName->text(), QStringLiteral("/tmp/report.csv"));
        // An empty Float entry falls back to the default float format.
        EXPECT_EQ(form.tsFormats->eFloatFormat->text(), QStringLiteral("#,###,##0.00"));
        // The hand-written file has no Fields section, so no field is chosen after loading.
        EXPECT_TRUE(form.tsFields->ExportedLabels().isEmpty());
    });
}

TEST_F(ExportDialog, WithoutSaveOptionsTheFileStaysEmptyAndALoadOnlyReappliesTheKind)
{
    // The fixture selects no option to save, so saving writes no file.
    const QString options = out(QStringLiteral("none.cfg"));
    RunDialog(dialog, [&](ExportForm& form) {
        Choose(form, aeSQL);
        prompter.textNext(options);
        form.btSaveOptions->click();
        EXPECT_FALSE(QFile::exists(options));
        // Loading this file leaves SQL as the kind, and the kind is applied again to the typed
        // name: "report" becomes "report.sql".
        textfile::writeLines(options, {"[General]", "ExportType=0"});
        form.edFileName->setText(QStringLiteral("report"));
        prompter.textNext(options);
        form.btLoadOptions->click();
        EXPECT_EQ(form.GetExportType(), aeSQL);
        EXPECT_EQ(form.edFileName->text(), QStringLiteral("report.sql"));
    });
    // The first record is the save question's filter, given as a file-dialog filter.
    EXPECT_EQ(prompter.records()[0].text, QStringLiteral("Configuration files (*.cfg);;All files (*.*)"));
}

TEST_F(ExportDialog, AutomaticSaveWritesTheOptionsWhenTheDialogCloses)
{
    // Only the kind is saved, and nothing but a close of the dialog triggers the save.
    dialog.SaveOptions = {StoredSetting::soExportType};
    dialog.SaveFileName = out(QStringLiteral("auto.cfg"));
    dialog.AutoSaveOptions = true;
    RunDialog(dialog, [&](ExportForm& form) { Choose(form, aeDBF); });
    // RunDialog closes the form with Cancel. The auto-save still writes the options, with DBF
    // stored as ExportType=6.
    EXPECT_EQ(textfile::readText(out(QStringLiteral("auto.cfg"))), QStringLiteral("[General]\r\nExportType=6\r\n"));
}

// The five number boxes check what the user leaves in them with a message of their own.
TEST_F(ExportDialog, LeavingANumberBoxWithoutANumberSaysSo)
{
    RunDialog(dialog, [&](ExportForm& form) {
        // Four HTML number boxes and the SQL commit count.
        QLineEdit* boxes[] = {form.tsHTMLOptions->seHTMLTableCellPadding, form.tsHTMLOptions->seHTMLTableCellSpacing,
                              form.tsHTMLOptions->seHTMLTableBorder, form.tsHTMLOptions->seHTMLMaxRecords,
                              form.tsSQLOptions->seSQLCommitRecCount};
        for (QLineEdit* box : boxes) {
            // The test expects a message only for "5a" and the empty text; "-12" and "$1F" pass
            // without one.
            for (const char* text : {"5a", "-12", "$1F", ""}) {
                box->setText(QLatin1String(text));
                // A focus-out event is sent straight to the box, and pending events are then
                // processed so that the check and its message complete before the next text.
                QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
                QCoreApplication::sendEvent(box, &leave);
                QCoreApplication::processEvents();
            }
        }
    });
    QStringList expected;
    // Two messages per box, in box order; the empty text shows as a message beginning with a
    // space.
    for (int i = 0; i < 5; ++i)
        expected << QStringLiteral("5a is not a valid integer value.")
                 << QStringLiteral(" is not a valid integer value.");
    EXPECT_EQ(prompter.messages(), expected);
    EXPECT_EQ(prompter.records()[0].icon, Prompter::Icon::Error);
    EXPECT_EQ(prompter.records()[0].caption, QStringLiteral("Kestrum Export"));
}

// An unticked box means off, whatever its number box last held.
TEST_F(ExportDialog, UntickedMultiFileAndCommitApplyAsOff)
{
    RunDialog(dialog, [&](ExportForm& form) {
        // The name is set before choosing HTML, so it is pages.html.
        form.edFileName->setText(out(QStringLiteral("pages.html")));
        Choose(form, aeHTML);
        HtmlOptionsPage& html = *form.tsHTMLOptions;
        // Ticking the box enables the number box, and 4 records per page splits the 10 records
        // over several files named pages*.html.
        html.cbHTMLMaxRecords->setChecked(true);
        EXPECT_TRUE(html.seHTMLMaxRecords->isEnabled());
        html.seHTMLMaxRecords->setText(QStringLiteral("4"));
        form.btStart->click();
        EXPECT_EQ(form.HTMLExp.MaxRecords(), 4);
        const int pages = static_cast<int>(QDir(reports.dir.path()).entryList({QStringLiteral("pages*.html")}).size());
        EXPECT_GT(pages, 1);
        // Unticked, the writer gets 0 records per page even though the box still holds 4.
        html.cbHTMLMaxRecords->setChecked(false);
        form.btStart->click();
        EXPECT_EQ(form.HTMLExp.MaxRecords(), 0);

        // Choosing SQL turns pages.html into pages.sql, and a commit every 3 records puts COMMIT
        // statements in the file.
        Choose(form, aeSQL);
        SqlOptionsPage& sql = *form.tsSQLOptions;
        sql.cbSQLUseCommit->setChecked(true);
        sql.seSQLCommitRecCount->setText(QStringLiteral("3"));
        form.btStart->click();
        EXPECT_TRUE(ReadFile(out(QStringLiteral("pages.sql"))).contains("COMMIT;"));
        // Unticking disables the statement box, and the next file has no COMMIT at all.
        sql.cbSQLUseCommit->setChecked(false);
        EXPECT_FALSE(sql.edSQLCommitStatement->isEnabled());
        form.btStart->click();
        EXPECT_FALSE(ReadFile(out(QStringLiteral("pages.sql"))).contains("COMMIT"));
    });
}

TEST_F(ExportDialog, PickingAPreviewColourMakesTheTemplateCustom)
{
    RunDialog(dialog, [&](ExportForm& form) {
        Choose(form, aeHTML);
        HtmlOptionsPage& html = *form.tsHTMLOptions;
        EXPECT_EQ(html.cbxTemplate->currentText(), QStringLiteral("Classic"));
        // A copy of the Classic settings, used to check that only the picked colour changes.
        const HtmlTableSettings classic = form.HTMLExp.TableOptions;
        // The queued colour answers the colour question asked by the header-row button.
        prompter.colorNext(QColor(0x12, 0x34, 0x56));
        html.onHeaderRowColorClicked();
        EXPECT_EQ(html.cbxTemplate->currentText(), QStringLiteral("Custom"));
        EXPECT_EQ(form.HTMLExp.TableOptions.HeadersRowBgColor, ColorFromQColor(QColor(0x12, 0x34, 0x56)));
        EXPECT_EQ(form.HTMLExp.TableOptions.TableBgColor, classic.TableBgColor);
        // The preview's third column header shows the new colour.
        EXPECT_EQ(html.ColHead[2]->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
        html.cbxTemplate->setCurrentText(QStringLiteral("Classic"));
        // Choosing Classic again restores every table setting, including the picked one.
        EXPECT_EQ(form.HTMLExp.TableOptions, classic);

        // Cancelling the colour dialog changes nothing.
        html.onTableTextColorClicked();
        EXPECT_EQ(html.cbxTemplate->currentText(), QStringLiteral("Classic"));
    });
}

TEST_F(ExportDialog, ChosenFontsGoToTheWriters)
{
    // The font answers are taken in order: the bold serif first, then none.
    FontSpec red{QStringLiteral("Liberation Serif"), 12, true};
    red.color = Qt::red;
    prompter.fontNext(red);
    prompter.fontNext(std::nullopt);
    RunDialog(dialog, [&](ExportForm& form) {
        form.tsExcelOptions->btExcelHFontSelect->click();
        // The chosen font and its red colour both reach the Excel writer, the colour as eclRed.
        EXPECT_EQ(form.ExcelExp.ExcelOptions.RowHeaderFont(), red);
        EXPECT_EQ(form.ExcelExp.ExcelOptions.RowHeaderFontColor(), ExcelColor::eclRed);
        const FontSpec before = form.RTFExp.RTFOptions.DefaultFont;
        // The second question gets no font, so the default RTF font stays as it was.
        form.tsRTFOptions->btRTFDFontSelect->click();
        EXPECT_EQ(form.RTFExp.RTFOptions.DefaultFont, before);
    });
}

TEST(ExportKinds, FileNamesAndFilters)
{
    // Only the extension after the last path separator is replaced, and a name without one gets it
    // added. Backslash paths work the same way.
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/report.xls"), QStringLiteral(".csv")),
              QStringLiteral("/a.b/report.csv"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/report"), QStringLiteral(".csv")), QStringLiteral("/a.b/report.csv"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("C:\\a.b\\report"), QStringLiteral(".tex")),
              QStringLiteral("C:\\a.b\\report.tex"));
    // A default extension is added only when the name has none.
    EXPECT_EQ(WithDefaultExtension(QStringLiteral("/a.b/x"), QStringLiteral("cfg")), QStringLiteral("/a.b/x.cfg"));
    EXPECT_EQ(WithDefaultExtension(QStringLiteral("/a/x.txt"), QStringLiteral("cfg")), QStringLiteral("/a/x.txt"));
    // Each "description|patterns" pair becomes a file-dialog entry. Commas in the description's
    // pattern list become spaces, and the pairs are joined with ";;".
    EXPECT_EQ(FileDialogFilter(QStringLiteral("HTML files (*.html, *.htm)|*.html;*.htm")),
              QStringLiteral("HTML files (*.html *.htm)"));
    EXPECT_EQ(FileDialogFilter(QStringLiteral("All (*.gif;*.jpg)|*.gif;*.jpg;|Bitmaps (*.bmp)|*.bmp")),
              QStringLiteral("All (*.gif *.jpg);;Bitmaps (*.bmp)"));
}

} // namespace
} // namespace kestrum

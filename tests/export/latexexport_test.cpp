/*
 * Tests LatexWriter by running it over the fixture's sample table and comparing the LaTeX text it
 * produces. One test checks the whole document around a single ruled tabular. Another checks how
 * NormalString escapes LaTeX special characters and characters the fonts cannot print. A table of
 * option cases checks the preamble lines. The last test checks how an export started mid-table and
 * stopped after one row ends the document.
 */
#include "export/latexexport.h"
#include "writersample.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

class LaTeXExport : public writertest::WriterFixture<LatexWriter> {
protected:
    // These Preambula lines are written right after the babel line, before \begin{document}.
    LaTeXExport() : WriterFixture("out.tex")
    {
        // What the export dialog keeps.
        writer.Preambula = QStringList{QStringLiteral("\\topmargin -2cm"), QStringLiteral("\\oddsidemargin -1cm")};
    }
};

// The numeric Hours column is right-aligned ("r") and the others use "l". Each row, the header
// included, ends with "\\" and "\hline". The empty Hours value leaves a blank cell between two
// spaces, and the footer lines come between the tabular and \end{document}.
TEST_F(LaTeXExport, WritesTheDocumentWithOneRuledTabular)
{
    writer.SetFooter({QStringLiteral("\\small{done}")});
    EXPECT_EQ(run(), QStringLiteral("\\documentclass[a4paper]{article}\r\n"
                                    "\\usepackage[utf8]{inputenc}\r\n"
                                    "\\usepackage[english]{babel}\r\n"
                                    "\\topmargin -2cm\r\n"
                                    "\\oddsidemargin -1cm\r\n"
                                    "\r\n"
                                    "\\begin{document}\r\n"
                                    "\r\n"
                                    "\\par\\bigskip\r\n"
                                    "\\begin{tabular}{|l|r|l|l|}\r\n"
                                    "\\hline\r\n"
                                    "{\\bf Weekday} & {\\bf Hours} & {\\bf Day} & {\\bf Paid}\r\n"
                                    "\\\\\r\n"
                                    "\\hline\r\n"
                                    "Monday & 8.50 & 3/4/2024 & True\r\n"
                                    "\\\\\r\n"
                                    "\\hline\r\n"
                                    "a\\textless{}b \\& \\texttt{\\char34}c\\texttt{\\char34} &  & 3/5/2024 & False\r\n"
                                    "\\\\\r\n"
                                    "\\hline\r\n"
                                    "\\end{tabular}\r\n"
                                    "\r\n"
                                    "\\small{done}\r\n"
                                    "\\end{document}\r\n"));
}

TEST(LaTeXNormalString, EscapesWhatLaTeXWouldReadAsCommands)
{
    // A line break and a tab each become one space, while Latin letters with accents, dashes and
    // the euro sign pass through.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Temp", "C:\\textbackslash{}Temp"},
        {"a_b & {c}", "a\\_b \\& \\{c\\}"},
        {"50% # $5", "50\\% \\# \\$5"},
        {"~x^2", "\\textasciitilde{}x\\textasciicircum{}2"},
        {"a<b>c|d\"e", "a\\textless{}b\\textgreater{}c\\textbar{}d\\texttt{\\char34}e"},
        {"Zoë\r\nØ\tŁódź–€", "Zoë Ø Łódź–€"},
        // What the fonts cannot print is written as its code.
        {"Москва 東京 😀 \x01 Ħ", "[U+041C][U+043E][U+0441][U+043A][U+0432][U+0430] [U+6771][U+4EAC] [U+1F600] [U+0001] "
                                 "[U+0126]"},
        {"", ""},
    };
    const LatexWriter writer;
    for (const auto& [value, text] : cases)
        EXPECT_EQ(writer.NormalString(QString::fromUtf8(value)), QString::fromUtf8(text)) << value;
}

// A book with no options gets no brackets after \documentclass. Under LaTeX 2.09 \documentstyle
// goes straight to \begin{document}, with no inputenc, babel or Preambula lines. Listing russian
// among the languages adds \Rus after \begin{document}.
TEST_F(LaTeXExport, ThePreambleFollowsTheOptions)
{
    struct Case {
        const char* name;
        LatexSettings options;
        QStringList preambula;
        QStringList head; // the lines up to \begin{document} and the line after it
    } cases[] = {
        {"book without options",
         {LatexDocumentStyle::dsBook, {}, LatexVersion::LaTeX2e, QStringLiteral("english")},
         {},
         {"\\documentclass{book}", "\\usepackage[utf8]{inputenc}", "\\usepackage[english]{babel}", "\\begin{document}",
          ""}},
        {"LaTeX 2.09",
         {LatexDocumentStyle::dsArticle, QStringLiteral("a4paper"), LatexVersion::LaTeX209, QStringLiteral("english")},
         {QStringLiteral("\\topmargin -2cm")},
         {"\\documentstyle[a4paper]{article}", "\\begin{document}", ""}},
        {"Russian",
         {LatexDocumentStyle::dsArticle, QStringLiteral("a4paper"), LatexVersion::LaTeX2e,
          QStringLiteral("russian,english")},
         {},
         {"\\documentclass[a4paper]{article}", "\\usepackage[utf8]{inputenc}", "\\usepackage[russian,english]{babel}",
          "\\begin{document}", "\\Rus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's writer is shared by all cases, so each case sets both options and
        // Preambula.
        writer.LaTeXOptions = c.options;
        writer.Preambula = c.preambula;
        EXPECT_EQ(run().split(QStringLiteral("\r\n")).mid(0, c.head.size()), c.head);
    }
}

TEST_F(LaTeXExport, WithoutGoToFirstRecordAStoppedExportEndsAfterItsRow)
{
    QStringList events;
    writer.SetGoToFirstRecord(false);
    writer.SetColHeaders(false);
    writer.SetExportedFields({QStringLiteral("Day")});
    writer.SetFooter({QStringLiteral("footer")});
    writer.OnRecordExported = [&](ExportWriter& sender, int recNo) {
        events.append(QString::number(recNo));
        sender.Stop();
    };
    writer.OnStopExport = [&](ExportWriter&) { events.append(QStringLiteral("stop")); };
    writer.OnEndExport = [&](ExportWriter&) { events.append(QStringLiteral("end")); };
    // Without GoToFirstRecord the export starts where the table stands, so after Next() the one
    // row written is record 2.
    sample.table.Next();
    const QStringList lines = run().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.mid(8), (QStringList{"\\par\\bigskip", "\\begin{tabular}{|l|}", "\\hline", "3/5/2024", "\\\\",
                                         "\\hline", "\\hline", "\\end{tabular}", "", "\\end{document}", ""}));
    EXPECT_EQ(events, (QStringList{"2", "stop"}));
}

} // namespace
} // namespace kestrum

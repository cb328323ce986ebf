/*
 * Writes a table as a LaTeX source. LatexSource turns each structural piece (package, environment,
 * rule, row end) into one line of a stream. Execute drives it through the preamble, the Header
 * lines, a tabular with one column per exported field, a row per record and the Footer lines.
 * Every value goes through latexText, which escapes LaTeX's special characters, replaces whatever
 * printable rejects, and reports each changed value so it can be counted. out_ exists only while
 * Execute runs; Abort uses it to close the open environments of a stopped export, so Abort must
 * run before out_ is reset.
 */
#include "export/latexexport.h"

#include "export/fieldtypename.h"
#include "platform/table.h"

#include <algorithm>
#include <iterator>

namespace kestrum {

namespace {

// Written after every cell; withoutLastSeparator removes the last one by length, so the two must
// stay three characters long.
const QString kSeparator = QStringLiteral(" & ");

QString styleName(LatexDocumentStyle style)
{
    return style == LatexDocumentStyle::dsBook ? QStringLiteral("book") : QStringLiteral("article");
}

// What pdflatex prints with the document's default fonts and the utf8 input encoding: ASCII, Latin-1 and
// Latin Extended-A but the letters the default font encoding lacks, and the typographic signs of Windows-1252.
bool printable(char32_t c)
{
    // Letters inside the Latin-1 and Extended-A range that the check below rejects.
    static constexpr char32_t kMissingLetters[] = {0xD0,  0xDE,  0xF0,  0xFE,  0x104, 0x105, 0x118, 0x119,
                                                   0x126, 0x127, 0x12E, 0x12F, 0x138, 0x13F, 0x140, 0x149,
                                                   0x14A, 0x14B, 0x166, 0x167, 0x172, 0x173, 0x17F};
    // Codes beyond that range that are still accepted; none is above 0xFFFF, so no character
    // outside the BMP is ever printable.
    static constexpr char32_t kSigns[] = {0x192,  0x2C6,  0x2DC,  0x2013, 0x2014, 0x2018, 0x2019,
                                          0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022,
                                          0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122};
    // Printable ASCII; control characters such as tab fail every test below.
    if (c >= 0x20 && c < 0x7F)
        return true;
    // Example: 0xE9 is in the range and not listed, so it is printable.
    if (c >= 0xA0 && c <= 0x17F)
        return std::find(std::begin(kMissingLetters), std::end(kMissingLetters), c) == std::end(kMissingLetters);
    return std::find(std::begin(kSigns), std::end(kSigns), c) != std::end(kSigns);
}

// Drops the final " & " of a row.
QString withoutLastSeparator(const QString& line) { return line.left(std::max<qsizetype>(0, line.size() - 3)); }

} // namespace

// The lines of a LaTeX source, each ended by CR LF.
class LatexSource {
public:
    // Owns the stream; destroying a LatexSource destroys the stream with it.
    explicit LatexSource(std::unique_ptr<ExportStream> stream) : stream_(std::move(stream)) {}

    void StrWrite(const QString& text) { stream_->StrWrite(text); }
    void StrWriteln(const QString& text) { stream_->StrWriteln(text); }
    // A blank source line, unlike NewLine, which writes LaTeX's row end "\\".
    void EmptyLine() { stream_->NewLine(); }
    void NewLine() { StrWriteln(QStringLiteral("\\\\")); }
    void HLine() { StrWriteln(QStringLiteral("\\hline")); }
    void UsePackage(const QString& name, const QString& option);
    void BeginEnv(const QString& name, const QString& argument = {});
    void EndEnv(const QString& name);
    void Close() { stream_->Close(); }

private:
    std::unique_ptr<ExportStream> stream_;
};

void LatexSource::UsePackage(const QString& name, const QString& option)
{
    StrWriteln(QStringLiteral("\\usepackage[%1]{%2}").arg(option, name));
}

void LatexSource::BeginEnv(const QString& name, const QString& argument)
{
    // An empty argument writes no braces: BeginEnv("tabular", "|l|r|") gives
    // "\begin{tabular}{|l|r|}".
    QString line = QStringLiteral("\\begin{%1}").arg(name);
    if (!argument.isEmpty())
        line += QStringLiteral("{%1}").arg(argument);
    StrWriteln(line);
}

void LatexSource::EndEnv(const QString& name) { StrWriteln(QStringLiteral("\\end{%1}").arg(name)); }

LatexWriter::LatexWriter()
{
    // '\\', '^' and '~' are set too, but latexText's switch writes them as text commands before
    // this set is consulted.
    for (char c : {'#', '$', '%', '&', '\\', '^', '_', '{', '}', '~'})
        SpecialChars.set(static_cast<unsigned char>(c));
}

LatexWriter::~LatexWriter() = default;

QString LatexWriter::NormalString(const QString& text) const { return latexText(text, nullptr); }

// Sets *replaced when a character had to be written in another form.
QString LatexWriter::latexText(const QString& text, bool* replaced) const
{
    // The result is never shorter than the text, so reserving its size saves the first
    // reallocations.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t code = c.unicode();
        // A valid surrogate pair is read as one code and both units are consumed; a lone surrogate
        // stays a code of its own and is replaced below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i]);
        if (!printable(code)) {
            if (replaced)
                *replaced = true;
            // CR LF counts as one break, so it becomes a single blank rather than two.
            if (code == '\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            // Breaks and tabs become a blank; any other rejected code becomes its hex code, at
            // least four digits, so U+1F600 gives "[U+1F600]".
            if (code == '\r' || code == '\n' || code == '\t')
                result += u' ';
            else
                result += QStringLiteral("[U+%1]").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
            continue;
        }
        switch (code) {
        case '\\': result += QLatin1String("\\textbackslash{}"); break;
        case '^': result += QLatin1String("\\textasciicircum{}"); break;
        case '~': result += QLatin1String("\\textasciitilde{}"); break;
        // The default font encoding has other glyphs in these places.
        case '<': result += QLatin1String("\\textless{}"); break;
        case '>': result += QLatin1String("\\textgreater{}"); break;
        case '|': result += QLatin1String("\\textbar{}"); break;
        case '"': result += QLatin1String("\\texttt{\\char34}"); break;
        default:
            // The set holds only byte codes, hence the bound; #, $, %, &, _, { and } get a
            // backslash in front, so "50%" becomes "50\%".
            if (code <= 0xFF && SpecialChars.test(code))
                result += QLatin1Char('\\');
            // c is the whole character here, since only BMP codes get past printable.
            result += c;
        }
    }
    return result;
}

void LatexWriter::writePreamble()
{
    const QString& params = LaTeXOptions.DocumentParams;
    const QString style = styleName(LaTeXOptions.DocumentStyle);
    // Example: "a4paper" with dsArticle gives "\documentclass[a4paper]{article}"; an empty
    // DocumentParams leaves out the brackets.
    const QString options = params.isEmpty() ? QString() : QStringLiteral("[%1]").arg(params);
    // A LaTeX 2.09 preamble is this single line; no packages and no Preambula lines are written.
    if (LaTeXOptions.LaTeXVersion == LatexVersion::LaTeX209) {
        out_->StrWriteln(QStringLiteral("\\documentstyle%1{%2}").arg(options, style));
        return;
    }
    out_->StrWriteln(QStringLiteral("\\documentclass%1{%2}").arg(options, style));
    out_->UsePackage(QStringLiteral("inputenc"), QStringLiteral("utf8"));
    out_->UsePackage(QStringLiteral("babel"), LaTeXOptions.Languages);
    // The blank line after the extra lines is written only when there are some.
    if (!Preambula.isEmpty()) {
        for (const QString& line : Preambula)
            out_->StrWriteln(line);
        out_->EmptyLine();
    }
}

bool LatexWriter::Execute()
{
    // The base result is not used; this writer returns true or throws.
    ExportWriter::Execute();
    BeginExport();
    out_ = std::make_unique<LatexSource>(CreateStream());
    try {
        writePreamble();
        out_->BeginEnv(QStringLiteral("document"));
        // Matched in any case anywhere in the option, so "english,russian" also writes \Rus.
        if (LaTeXOptions.Languages.toUpper().contains(QLatin1String("RUSSIAN")))
            out_->StrWriteln(QStringLiteral("\\Rus"));
        out_->EmptyLine();
        for (const QString& line : Header())
            out_->StrWriteln(line);
        out_->StrWriteln(QStringLiteral("\\par\\bigskip"));

        const QList<int> exported = ExportedFieldIndexes();
        const QList<FieldDef>& fields = Dataset()->Fields();
        // One column per exported field between vertical rules, right-aligned for numeric types: a
        // text field then a number give "|l|r|".
        QString columns = QStringLiteral("|");
        for (int i : exported)
            columns += IsNumericField(fields[i].type) ? QStringLiteral("r|") : QStringLiteral("l|");
        out_->BeginEnv(QStringLiteral("tabular"), columns);
        out_->HLine();

        if (ColHeaders()) {
            QString line;
            for (int i : exported)
                line += QStringLiteral("{\\bf %1}").arg(NormalString(ColumnCaptions()[i])) + kSeparator;
            out_->StrWriteln(withoutLastSeparator(line));
            out_->NewLine();
            out_->HLine();
        }

        // Rows start at the dataset's current record, not the first; recNo follows the cursor so
        // RecordExported gets each record's number.
        Table& data = *Dataset();
        int recNo = data.RecNo();
        while (!data.Eof()) {
            QString line;
            for (int i : exported) {
                bool replaced = false;
                QString text = latexText(GetDataStr(fields[i]), &replaced);
                if (replaced)
                    CountReplacedValue();
                // The hook sees the escaped text, and whatever it leaves in text is written
                // without further escaping.
                GetExportText(fields[i], text);
                line += text + kSeparator;
            }
            out_->StrWriteln(withoutLastSeparator(line));
            out_->NewLine();
            out_->HLine();
            RecordExported(recNo);
            // The stopped row is already written. Abort needs out_ to close the table and the
            // document, so the stream is closed and reset only after it, and EndExport and
            // TryShowFile are skipped.
            if (TakeStop()) {
                Abort();
                out_->Close();
                out_.reset();
                return true;
            }
            data.Next();
            ++recNo;
        }

        out_->EndEnv(QStringLiteral("tabular"));
        out_->EmptyLine();
        for (const QString& line : Footer())
            out_->StrWriteln(line);
        out_->EndEnv(QStringLiteral("document"));
        out_->Close();
    } catch (...) {
        // Dropping out_ destroys the stream before the error goes on to the caller.
        out_.reset();
        throw;
    }
    out_.reset();
    EndExport();
    TryShowFile();
    return true;
}

void LatexWriter::Abort()
{
    // With no export running there is nothing to close, and only the base Abort runs.
    if (out_) {
        out_->HLine();
        out_->EndEnv(QStringLiteral("tabular"));
        out_->EmptyLine();
        out_->EndEnv(QStringLiteral("document"));
    }
    ExportWriter::Abort();
}

} // namespace kestrum

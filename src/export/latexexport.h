#pragma once

#include "export/vexport.h"

#include <memory>

namespace kestrum {

enum class LatexVersion { LaTeX209, LaTeX2e };
enum class LatexDocumentStyle { dsArticle, dsBook };

// The preamble settings. The file is always UTF-8 and its preamble says so.
struct LatexSettings {
    LatexDocumentStyle DocumentStyle = LatexDocumentStyle::dsArticle;
    QString DocumentParams = QStringLiteral("a4paper"); // the class options; empty writes none
    LatexVersion LaTeXVersion = LatexVersion::LaTeX2e;
    QString Languages = QStringLiteral("english"); // the babel package's option
};

class LatexSource;

// The table as a LaTeX document: a preamble, the Header lines, one ruled tabular and the Footer lines.
class LatexWriter : public ExportWriter {
public:
    LatexWriter();
    ~LatexWriter() override;

    bool Execute() override;
    // Closes the table and the document of a stopped export.
    void Abort() override;
    // Escapes what LaTeX would take as a command, and writes <, >, | and " as the characters themselves. A
    // line break or tab becomes a blank, and a character the document's fonts cannot print its code as
    // [U+041C], so every table compiles and nothing is dropped unseen.
    QString NormalString(const QString& text) const override;
    QString ReplacementNote() const override
    {
        return ReplacementNoteSaying("characters LaTeX cannot print as [U+code], line breaks and tabs as blanks.");
    }

    LatexSettings LaTeXOptions;
    QStringList Preambula; // extra preamble lines, LaTeX 2e only

private:
    void writePreamble();
    QString latexText(const QString& text, bool* replaced) const;

    std::unique_ptr<LatexSource> out_;
};

} // namespace kestrum

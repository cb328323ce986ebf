#pragma once

#include "export/htmltemplate.h"
#include "export/integerlist.h"
#include "export/vexport.h"

#include <functional>
#include <memory>
#include <vector>

namespace kestrum {

enum class CssPlacement { usInternal, usExternal };
enum class HtmlAlign { halNone, halLeft, halRight, halCenter };

// The table as an HTML page with its style sheet, or as numbered pages of MaxRecords rows each with an
// index page linking them. Pages are UTF-8 and say so; cell values are escaped, while the title, the
// captions and the header and footer lines go in as they are, so HTML in them takes effect. The files of one
// export go in place together once the last is written (or the export is stopped), or none of them does: a
// failed export leaves every file it would have replaced as it was. A stopped export writes the index of the
// pages it wrote; pages of an older export that it did not reach stay, linked from no index of this one.
class HtmlWriter : public ExportWriter {
public:
    using HtmlCellParamsEvent = std::function<void(ExportWriter& sender, const FieldDef& field, HtmlAlign& align,
                                                  FontSpec& font, ColorRef& background)>;

    HtmlWriter();
    ~HtmlWriter() override;

    bool Execute() override;
    void Abort() override;
    QString NormalString(const QString& text) const override;

    HtmlTemplate HTMLTemplate() const { return htmlTemplate_; }
    // Copies a built-in template's colours into the options; the template already set changes nothing.
    void SetHTMLTemplate(HtmlTemplate htmlTemplate);
    void LoadTemplateFromFile(const QString& fileName) { LoadHTMLTemplateFile(fileName, HTMLOptions, TableOptions); }
    void SaveTemplateToFile(const QString& fileName) const
    {
        SaveHTMLTemplateFile(fileName, HTMLOptions, TableOptions);
    }

    int MaxRecords() const { return maxRecords_; }
    void SetMaxRecords(int value) { maxRecords_ = value < 0 ? 0 : value; } // records per page; 0 gives one page

    CssPlacement UsingCSS = CssPlacement::usInternal;
    HtmlTableSettings TableOptions;
    HtmlSettings HTMLOptions;
    // The external style sheet; when empty at an external-style export, FileName with ".css" is kept here.
    QString CSSFileName;
    // The file an external-style export writes the style sheet to.
    QString StyleSheetFileName() const;
    // The pages, and the index page after them, that an export of so many records writes; the style sheet aside.
    QStringList PageFileNames(int records) const;
    // NAME=alignment lines (L, LEFT, ALLEFT, R..., C...); the last line naming a column wins.
    QStringList ColumnsAllign;
    bool GenerateIndex = false;
    // Boolean columns centred, with the true and false texts as they are.
    bool BoolAsCheckBox = false;
    HtmlCellParamsEvent OnGetHTMLCellParams;

protected:
    virtual void GetHTMLCellParams(const FieldDef& field, HtmlAlign& align, FontSpec& font, ColorRef& background);

private:
    QStringList styleSheetLines() const;
    void fillAlignments();
    void startPage(const QString& pageName, const QStringList& styleSheet, bool& styleFileWritten);
    void writeStyle(ExportStream& page, const QStringList& styleSheet, const QString& pageName) const;
    QList<int> exported_; // the exported fields of the running export
    void writeDataRow(bool oddRow);
    // NormalString's text appended to out.
    void appendNormal(QString& out, const QString& text) const;
    void writeTrailer();
    void closePage();
    // Puts the files written so far in place, together.
    void commitWritten();
    void writeIndex(const QStringList& styleSheet);
    std::unique_ptr<ExportStream> openPage(const QString& pageName) const;
    bool borderWrapper() const { return TableOptions.BorderColor != 0xFFFFFF; }

    HtmlTemplate htmlTemplate_ = HtmlTemplate::htCustom;
    int maxRecords_ = 0;
    IntegerList alignments_;
    std::unique_ptr<ExportStream> page_;
    // Files complete and waiting to go in place.
    std::vector<std::unique_ptr<ExportStream>> written_;
    QString row_; // the row being written, kept for the next one
    QStringList pageFileNames_; // the numbered pages of the running export
};

} // namespace kestrum

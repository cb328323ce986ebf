/*
 * Writes a dataset out as HTML tables. Execute walks the records from the first and starts a new
 * numbered page whenever maxRecords_ is positive and the current page is full. It builds each row
 * in one reused string and ends each page with a trailer. The style sheet is built once from
 * HTMLOptions and TableOptions, then copied into each page or written to one external file that
 * every page links to. Pages, the style file and the optional index are each completed as soon as
 * they are written, but are only kept in written_ and put in place together by CommitTogether at
 * the end.
 */
#include "export/htmlexport.h"

#include "export/fieldtypename.h"
#include "platform/table.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace kestrum {

namespace {

// Written into the head of every page and of the index.
const QString kCharset = QStringLiteral(" <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">");

QString alignName(HtmlAlign align)
{
    switch (align) {
    case HtmlAlign::halLeft: return QStringLiteral("Left");
    case HtmlAlign::halRight: return QStringLiteral("Right");
    case HtmlAlign::halCenter: return QStringLiteral("Center");
    case HtmlAlign::halNone: break;
    }
    // halNone gives an empty name; writeDataRow writes no align attribute for it.
    return {};
}

// Where the name's extension starts (its last "." after the last path separator), or its end.
qsizetype extensionStart(const QString& fileName)
{
    // Both separators count, so a dot in a folder name is not taken for the extension: "a.b/pay"
    // gives its own end.
    const qsizetype separator =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > separator ? dot : fileName.size();
}

// pay.html gives pay01.html ... pay09.html, pay10.html, pay100.html.
QString numberedPageName(const QString& fileName, int page)
{
    // A name without an extension gets the number at its end: "pay" gives "pay01".
    const QString number = page < 10 ? QStringLiteral("0%1").arg(page) : QString::number(page);
    QString name = fileName;
    return name.insert(extensionStart(fileName), number);
}

// The target as a link from a page in the page's directory: a relative, percent-encoded address.
QString relativeLink(const QString& pageName, const QString& target)
{
    // With page "out/pay01.html" and target "out/css/pay.css" this gives "css/pay.css"; "/" stays
    // unencoded so folders still resolve, and a blank becomes %20.
    const QString relative =
        QDir(QFileInfo(pageName).absolutePath()).relativeFilePath(QFileInfo(target).absoluteFilePath());
    return QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
}

HtmlAlign alignFromText(const QString& value, HtmlAlign current)
{
    // The caller upper-cases the value; an unknown word such as "X" keeps the alignment chosen so
    // far.
    if (value == QLatin1String("L") || value == QLatin1String("LEFT") || value == QLatin1String("ALLEFT"))
        return HtmlAlign::halLeft;
    if (value == QLatin1String("R") || value == QLatin1String("RIGHT") || value == QLatin1String("ALRIGHT"))
        return HtmlAlign::halRight;
    if (value == QLatin1String("C") || value == QLatin1String("CENTER") || value == QLatin1String("ALCENTER"))
        return HtmlAlign::halCenter;
    return current;
}

} // namespace

HtmlWriter::HtmlWriter()
{
    // Header and footer each start with one line break, written before and after the table.
    Header().append(QStringLiteral("<br>"));
    Footer().append(QStringLiteral("<br>"));
    // Only these four characters become entities in appendNormal.
    for (char c : {'"', '&', '<', '>'})
        SpecialChars.set(static_cast<unsigned char>(c));
    // The template starts as Custom so that Classic is really applied over the zero colours.
    SetHTMLTemplate(HtmlTemplate::htClassic);
}

HtmlWriter::~HtmlWriter() = default;

QString HtmlWriter::StyleSheetFileName() const
{
    // A CSSFileName already set wins; otherwise the export's name gets ".css" in place of its
    // extension, so "out/pay.html" gives "out/pay.css".
    if (!CSSFileName.isEmpty())
        return CSSFileName;
    return FileName().left(extensionStart(FileName())) + QStringLiteral(".css");
}

QStringList HtmlWriter::PageFileNames(int records) const
{
    // Without paging, or with no records, there is one page under the export's own name.
    if (maxRecords_ <= 0 || records <= 0)
        return {FileName()};
    QStringList names;
    // Ceiling division: 25 records at 10 per page give (25 + 9) / 10 = 3 pages; the index, if any,
    // comes last under the export's own name.
    for (int page = 1; page <= (records + maxRecords_ - 1) / maxRecords_; ++page)
        names.append(numberedPageName(FileName(), page));
    if (GenerateIndex)
        names.append(FileName());
    return names;
}

void HtmlWriter::SetHTMLTemplate(HtmlTemplate htmlTemplate)
{
    // Setting the current template again does nothing, so options changed since it was applied are
    // kept.
    if (htmlTemplate == htmlTemplate_)
        return;
    htmlTemplate_ = htmlTemplate;
    ApplyHTMLTemplate(htmlTemplate, HTMLOptions, TableOptions);
}

void HtmlWriter::GetHTMLCellParams(const FieldDef& field, HtmlAlign& align, FontSpec& font, ColorRef& background)
{
    // Without a handler, the defaults the caller passed in stand.
    if (OnGetHTMLCellParams)
        OnGetHTMLCellParams(*this, field, align, font, background);
}

QString HtmlWriter::NormalString(const QString& text) const
{
    QString result;
    result.reserve(text.size());
    appendNormal(result, text);
    return result;
}

// Appends straight to the row being built, so a cell costs no string of its own.
void HtmlWriter::appendNormal(QString& out, const QString& text) const
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // CR LF, a lone CR and a lone LF each break the line once.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("<br>");
            continue;
        }
        // Characters above 0xFF are never tested against SpecialChars and are copied as they are,
        // like any character not in the set.
        if (c.unicode() > 0xFF || !SpecialChars.test(c.unicode())) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case '"': out += QLatin1String("&quot;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        default: out += QLatin1String("&gt;"); break;
        }
    }
}

void HtmlWriter::fillAlignments()
{
    // One alignment per dataset field, in field order, so writeDataRow reads it by field index
    // rather than by position among the exported columns.
    alignments_.Clear();
    for (const FieldDef& field : Dataset()->Fields()) {
        HtmlAlign align = HtmlAlign::halNone;
        // Numbers default to the right and booleans drawn as check boxes to the centre.
        if (IsNumericField(field.type))
            align = HtmlAlign::halRight;
        else if (field.type == FieldType::ftBoolean && BoolAsCheckBox)
            align = HtmlAlign::halCenter;
        // Each "label=value" line whose name matches the field's label, ignoring case, overrides
        // the default, and a later match wins over an earlier one: "Price=C" centres a numeric
        // Price column.
        for (const QString& line : ColumnsAllign) {
            const auto pair = SplitNameValue(line);
            if (pair && pair->first.compare(field.label(), Qt::CaseInsensitive) == 0)
                align = alignFromText(pair->second.toUpper(), align);
        }
        alignments_.AddValue(static_cast<int>(align));
    }
}

QStringList HtmlWriter::styleSheetLines() const
{
    const FontSpec& font = HTMLOptions.TextFont;
    // A font name or size left to the browser's default (DefaultOptions) is left out; the indent
    // lines up under the rule it belongs to.
    const auto fontLines = [&](int indent) {
        QStringList lines;
        const QString blanks(indent, QLatin1Char(' '));
        if (!HTMLOptions.DefaultOptions.testFlag(BrowserDefault::doFontName))
            lines.append(blanks + QStringLiteral("font-family: %1;").arg(font.name));
        if (!HTMLOptions.DefaultOptions.testFlag(BrowserDefault::doFontSize))
            lines.append(blanks + QStringLiteral("font-size: %1pt;").arg(font.size));
        return lines;
    };
    const QString textColor = HTMLColorText(ColorFromQColor(font.color));
    const QString tableColor = HTMLColorText(TableOptions.TableFontColor);

    QStringList lines;
    lines.append(QStringLiteral("  BODY { background: %1; color: %2;")
                     .arg(HTMLColorText(HTMLOptions.BackgroundColor), textColor));
    lines += fontLines(9);
    if (!HTMLOptions.BackgroundFileName.isEmpty())
        lines.append(QStringLiteral("background-image: url(%1)").arg(HTMLOptions.BackgroundFileName));
    lines.append(QStringLiteral("  }"));
    lines.append(QStringLiteral("  A:link { color: %1 }").arg(HTMLColorText(HTMLOptions.LinkColor)));
    lines.append(QStringLiteral("  A:visited { color: %1 }").arg(HTMLColorText(HTMLOptions.VLinkColor)));
    lines.append(QStringLiteral("  A:active { color: %1 }").arg(HTMLColorText(HTMLOptions.ALinkColor)));
    // The header rule exists only when column headers are written.
    if (ColHeaders()) {
        lines.append(
            QStringLiteral("  .ThRows { background-color: %1;  color: %2;")
                .arg(HTMLColorText(TableOptions.HeadersRowBgColor), HTMLColorText(TableOptions.HeadersRowFontColor)));
        lines.append(QStringLiteral("            font-weight: bold; text-align: center;"));
        lines += fontLines(12);
        lines.append(QStringLiteral("  }"));
    }
    lines.append(QStringLiteral("  .TrRows { background-color: %1;  color: %2;")
                     .arg(HTMLColorText(TableOptions.TableBgColor), tableColor));
    lines += fontLines(12);
    lines.append(QStringLiteral("  }"));
    lines.append(QStringLiteral("  .TrOdd  { background-color: %1;  color: %2;")
                     .arg(HTMLColorText(TableOptions.OddRowBgColor), tableColor));
    lines += fontLines(12);
    lines.append(QStringLiteral("  }"));
    // The TrBC rule is needed only by the outer table that draws the border.
    if (borderWrapper())
        lines.append(QStringLiteral("  .TrBC { background-color: %1 }").arg(HTMLColorText(TableOptions.BorderColor)));
    return lines;
}

std::unique_ptr<ExportStream> HtmlWriter::openPage(const QString& pageName) const
{
    // The export's own name goes through CreateStream; every other page is a new named file.
    if (pageName == FileName())
        return CreateStream();
    return std::make_unique<ExportStream>(pageName);
}

void HtmlWriter::writeStyle(ExportStream& page, const QStringList& styleSheet, const QString& pageName) const
{
    // Internal: each page carries its own copy of the style sheet; otherwise it links CSSFileName
    // relative to the page.
    if (UsingCSS == CssPlacement::usInternal) {
        page.StrWriteln(QStringLiteral(" <Style type=\"text/css\">"));
        for (const QString& line : styleSheet)
            page.StrWriteln(line);
        page.StrWriteln(QStringLiteral(" </Style>"));
    } else {
        page.StrWriteln(QStringLiteral(" <link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">")
                            .arg(relativeLink(pageName, CSSFileName)));
    }
}

void HtmlWriter::startPage(const QString& pageName, const QStringList& styleSheet, bool& styleFileWritten)
{
    // A page still held here is dropped uncommitted before the next one is opened.
    page_.reset();
    page_ = openPage(pageName);
    ExportStream& page = *page_;
    page.StrWriteln(QStringLiteral("<HTML>"));
    page.StrWriteln(QStringLiteral("<HEAD>"));
    page.StrWriteln(kCharset);
    page.StrWriteln(QStringLiteral(" <Title>%1</Title>").arg(Title()));
    if (UsingCSS == CssPlacement::usExternal) {
        // CSSFileName is set here, so writeStyle links the same name. The file is written only
        // once per export, guarded by styleFileWritten, and is completed but committed along with
        // the pages.
        CSSFileName = StyleSheetFileName();
        if (!styleFileWritten) {
            auto styleFile = std::make_unique<ExportStream>(CSSFileName);
            for (const QString& line : styleSheet)
                styleFile->StrWriteln(line);
            styleFile->Complete();
            written_.push_back(std::move(styleFile));
            styleFileWritten = true;
        }
    }
    writeStyle(page, styleSheet, pageName);
    page.StrWriteln(QStringLiteral("</HEAD>"));
    page.StrWriteln(QStringLiteral("<BODY>"));
    for (const QString& line : Header())
        page.StrWriteln(line);
    // A one-cell outer table of class TrBC wraps the data table; writeTrailer closes both.
    if (borderWrapper()) {
        page.StrWriteln(QStringLiteral("<Table cellspacing=0 cellpadding=0 class=\"TrBC\">"));
        page.StrWriteln(QStringLiteral("<tr><td>"));
    }
    page.StrWriteln(QStringLiteral("<Table Border=\"%1\" Cellpadding=\"%2\" Cellspacing=\"%3\">")
                        .arg(TableOptions.Border)
                        .arg(TableOptions.CellPadding)
                        .arg(TableOptions.CellSpacing));
    if (ColHeaders()) {
        page.StrWriteln(QStringLiteral("  <tr>"));
        // Captions follow the exported order and are looked up by field index.
        for (int i : exported_)
            page.StrWriteln(QStringLiteral("    <td class=\"ThRows\">%1</td>").arg(ColumnCaptions()[i]));
        page.StrWriteln(QStringLiteral("  </tr>"));
    }
}

// The row is built in one string kept from row to row and written at once.
void HtmlWriter::writeDataRow(bool oddRow)
{
    const QList<FieldDef>& fields = Dataset()->Fields();
    const FontSpec& textFont = HTMLOptions.TextFont;
    // The row's class already carries this colour, so a cell gets an inline style only for what
    // the handler changed.
    const ColorRef rowColor = oddRow ? TableOptions.OddRowBgColor : TableOptions.TableBgColor;
    QString& row = row_;
    // resize(0) empties the row but keeps its capacity for the next one.
    row.resize(0);
    row += QLatin1String("  <tr>\r\n");
    for (int i : exported_) {
        const FieldDef& field = fields[i];
        QString text = GetDataStr(field);
        // Booleans drawn as check boxes skip GetExportText and escaping, and their text is written
        // as given.
        const bool normalised = !(field.type == FieldType::ftBoolean && BoolAsCheckBox);
        if (normalised)
            GetExportText(field, text);

        auto align = static_cast<HtmlAlign>(alignments_.GetValue(i));
        FontSpec font = textFont;
        ColorRef background = rowColor;
        GetHTMLCellParams(field, align, font, background);

        QStringList items;
        if (background != rowColor)
            items.append(QStringLiteral("background-color: %1").arg(HTMLColorText(background)));
        if (font.name.compare(textFont.name, Qt::CaseInsensitive) != 0)
            items.append(QStringLiteral("font-family: %1").arg(font.name));
        if (font.size != textFont.size)
            items.append(QStringLiteral("font-size: %1pt").arg(font.size));
        // Colours are compared as QColor and then as ColorRef, so two that differ only in ways
        // ColorRef drops write nothing.
        if (font.color != textFont.color && ColorFromQColor(font.color) != ColorFromQColor(textFont.color))
            items.append(QStringLiteral("color: %1").arg(HTMLColorText(ColorFromQColor(font.color))));
        if (font.bold != textFont.bold)
            items.append(QStringLiteral("font-weight: %1").arg(font.bold ? "bold" : "normal"));
        if (font.italic != textFont.italic)
            items.append(QStringLiteral("font-style: %1").arg(font.italic ? "italic" : "normal"));
        if (font.underline != textFont.underline)
            items.append(QStringLiteral("text-decoration: %1").arg(font.underline ? "underline" : "none"));

        row += oddRow ? QLatin1String("    <td class=\"TrOdd\"") : QLatin1String("    <td class=\"TrRows\"");
        if (align != HtmlAlign::halNone) {
            row += QLatin1String(" align=");
            row += alignName(align);
        }
        if (!items.isEmpty()) {
            row += QLatin1String(" style=\"");
            row += items.join(QStringLiteral("; "));
            row += QLatin1Char('"');
        }
        row += QLatin1Char('>');
        const qsizetype textStart = row.size();
        if (normalised)
            appendNormal(row, text);
        else
            row += text;
        // A cell whose text adds nothing to the row, including one made empty by GetExportText,
        // gets a non-breaking space instead.
        if (row.size() == textStart)
            row += QLatin1String("&nbsp;"); // with its semicolon, which HTML parsers require
        row += QLatin1String("</td>\r\n");
    }
    row += QLatin1String("  </tr>");
    // StrWriteln adds the final CR LF; the lines inside the row carry their own.
    page_->StrWriteln(row);
}

void HtmlWriter::writeTrailer()
{
    page_->StrWriteln(QStringLiteral("</Table>"));
    if (borderWrapper()) {
        page_->StrWriteln(QStringLiteral("</td></tr>"));
        page_->StrWriteln(QStringLiteral("</Table>"));
    }
    for (const QString& line : Footer())
        page_->StrWriteln(line);
    page_->StrWriteln(QStringLiteral("</BODY>"));
    page_->StrWriteln(QStringLiteral("</HTML>"));
}

void HtmlWriter::closePage()
{
    // With no page open this does nothing, so the close after a page already closed at a page
    // break is harmless.
    if (!page_)
        return;
    // The page is completed but stays hidden until commitWritten puts every file in place
    // together.
    page_->Complete();
    written_.push_back(std::move(page_));
}

void HtmlWriter::commitWritten()
{
    // Cleared afterwards, so files already put in place are not committed again by a later export.
    ExportStream::CommitTogether(written_);
    written_.clear();
}

void HtmlWriter::writeIndex(const QStringList& styleSheet)
{
    // The index goes under the export's own name and links every page in pageFileNames_, each
    // labelled with its escaped file name.
    std::unique_ptr<ExportStream> index = openPage(FileName());
    index->StrWriteln(QStringLiteral("<HTML>"));
    index->StrWriteln(QStringLiteral("<HEAD>"));
    index->StrWriteln(kCharset);
    writeStyle(*index, styleSheet, FileName());
    index->StrWriteln(QStringLiteral("</HEAD>"));
    index->StrWriteln(QStringLiteral("<BODY>"));
    index->StrWriteln(QStringLiteral("<UL>"));
    for (const QString& pageName : pageFileNames_) {
        index->StrWriteln(QStringLiteral("<LI>"));
        index->StrWriteln(QStringLiteral("<a href=\"%1\">%2</a>")
                              .arg(relativeLink(FileName(), pageName), QFileInfo(pageName).fileName().toHtmlEscaped()));
    }
    index->StrWriteln(QStringLiteral("</UL>"));
    index->StrWriteln(QStringLiteral("</BODY>"));
    index->StrWriteln(QStringLiteral("</HTML>"));
    index->Complete();
    written_.push_back(std::move(index));
}

bool HtmlWriter::Execute()
{
    ExportWriter::Execute();
    BeginExport();
    exported_ = ExportedFieldIndexes();
    fillAlignments();
    const QStringList styleSheet = styleSheetLines();
    pageFileNames_.clear();
    written_.clear();
    bool styleFileWritten = false;
    // Each page starts on an odd row, so its first data row uses TrOdd.
    bool oddRow = true;
    int count = 0;
    Table& data = *Dataset();
    data.First();
    // recNo advances only when another record follows, so RecordExported always gets the number of
    // the record just written.
    int recNo = data.RecNo();
    try {
        while (!data.Eof()) {
            ++count;
            // A page starts at the first record and at each record after a full page: with 10 per
            // page, record 11 starts page 2.
            if (count == 1 || (maxRecords_ > 0 && (count - 1) % maxRecords_ == 0)) {
                QString pageName = FileName();
                if (maxRecords_ > 0) {
                    // Numbered from the pages started so far: the second page started becomes
                    // "pay02.html".
                    pageName = numberedPageName(FileName(), static_cast<int>(pageFileNames_.size()) + 1);
                    pageFileNames_.append(pageName);
                }
                startPage(pageName, styleSheet, styleFileWritten);
                oddRow = true;
            }
            writeDataRow(oddRow);
            oddRow = !oddRow;
            RecordExported(recNo);
            data.Next();
            if (!data.Eof())
                ++recNo;
            // On a stop, Abort ends and closes the open page, then the files written so far are
            // committed; EndExport and TryShowFile are skipped.
            if (TakeStop()) {
                Abort();
                // The index goes with the pages, and links only the pages of this export.
                if (maxRecords_ > 0 && GenerateIndex)
                    writeIndex(styleSheet);
                commitWritten();
                return true;
            }
            // A full page is closed here, so when the count is an exact multiple, page_ is empty
            // after the loop; that is why the trailer below is only written if a page is still
            // open.
            if (maxRecords_ > 0 && count % maxRecords_ == 0) {
                writeTrailer();
                closePage();
            }
        }
        // An empty dataset still gets one page under the export's own name, with headers and a
        // trailer.
        if (count == 0) {
            startPage(FileName(), styleSheet, styleFileWritten);
            writeTrailer();
        } else if (page_) {
            writeTrailer();
        }
        closePage();
        if (maxRecords_ > 0 && GenerateIndex)
            writeIndex(styleSheet);
        commitWritten();
    } catch (...) {
        page_.reset();
        written_.clear();
        throw;
    }
    EndExport();
    TryShowFile();
    return true;
}

// Finishes and closes any open page before the base writer's abort.
void HtmlWriter::Abort()
{
    if (page_) {
        writeTrailer();
        closePage();
    }
    ExportWriter::Abort();
}

} // namespace kestrum

/*
 * Writes the dataset as an RTF document through an RtfStream that rtf_ holds only while Execute
 * runs. Execute writes the font and colour tables and the header lines. It then writes one row
 * definition, whose cell edges writeColumns sets, an optional caption row, and one table row per
 * record built by appendCell. writeClosing adds the footer. Stop ends the export after the current
 * row: Abort writes the closing part while rtf_ is still set, and the document is finished without
 * EndExport or showing the file.
 */
#include "export/vrtfexport.h"

#include "export/fieldtypename.h"
#include "platform/table.h"
#include "platform/textmeasurer.h"

#include <QScopeGuard>

namespace kestrum {

namespace {

const QString kBorders = QStringLiteral("\\clbrdrl\\brdrth \\clbrdrr\\brdrth \\clbrdrt\\brdrth \\clbrdrb\\brdrth");
const QString kCellStart = QStringLiteral("\\pard\\intbl\\li30\\ri30");

QString alignWord(RtfAlign align)
{
    switch (align) {
    case RtfAlign::ralNone: break;
    case RtfAlign::ralLeft: return QStringLiteral("\\ql");
    case RtfAlign::ralRight: return QStringLiteral("\\qr");
    case RtfAlign::ralCenter: return QStringLiteral("\\qc");
    }
    return {};
}

void appendStyleWords(QString& out, bool bold, bool italic, bool underline, bool strikeOut)
{
    if (bold)
        out += QLatin1String("\\b");
    if (italic)
        out += QLatin1String("\\i");
    if (underline)
        out += QLatin1String("\\ul");
    if (strikeOut)
        out += QLatin1String("\\strike");
}

// A cell's paragraph; its group's control words end at a blank, and without words the text follows the brace.
void appendCellText(QString& row, const QString& before, const QString& words, const QString& text)
{
    row += kCellStart;
    row += before;
    row += u'{';
    if (!words.isEmpty()) {
        row += words;
        row += u' ';
    }
    row += text;
    row += QLatin1String("}\\cell");
}

} // namespace

QString RtfWriter::NormalString(const QString& text) const
{
    QString result;
    appendNormal(result, text);
    return result;
}

void RtfWriter::appendNormal(QString& out, const QString& text)
{
    const auto special = [](QChar c) { return c == u'\\' || c == u'{' || c == u'}' || c.unicode() < 0x20; };
    // Fast path: text with no backslash, no brace and no character below 0x20 is appended as it
    // is.
    if (std::none_of(text.begin(), text.end(), special)) {
        out += text;
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A line break in RTF text is only a word break: the value's own breaks become line breaks.
        if (c == u'\r' || c == u'\n') {
            // A CR followed by LF makes one \line, not two; a lone CR or a lone LF also makes one.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QLatin1String("\\line ");
            continue;
        }
        // Other control characters are no text to a reader: a tab as the tab word, the rest as a visible code.
        if (c == u'\t') {
            out += QLatin1String("\\tab ");
            continue;
        }
        if (c.unicode() < 0x20) {
            // Code 0x01 becomes "[U+0001]": four hex digits, zero-padded, in upper case.
            out += QStringLiteral("[U+%1]").arg(static_cast<int>(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
            continue;
        }
        if (special(c))
            out += u'\\';
        out += c;
    }
}

void RtfWriter::GetRTFCellParams(const FieldDef& field, RtfAlign& align, FontSpec& font, QColor& background)
{
    if (OnGetRTFCellParams)
        OnGetRTFCellParams(*this, field, align, font, background);
}

bool RtfWriter::Execute()
{
    // The base call must come first, because it builds ColumnCaptions, which the caption row and
    // writeColumns index by dataset field number.
    ExportWriter::Execute();
    BeginExport();
    Table& data = *Dataset();
    const Table::ReadSnapshot snapshot(data);
    const QList<int> exported = ExportedFieldIndexes();
    const QList<FieldDef>& fields = data.Fields();
    const QStringList& captions = ColumnCaptions();
    const FontSpec& defaultFont = RTFOptions.DefaultFont;
    const FontSpec& headerFont = RTFOptions.HeaderFont;

    rtf_ = CreateStream<RtfStream>();
    // Clears rtf_ on every way out, exceptions included, so a later Abort finds no stream and
    // writes no closing part.
    const auto release = qScopeGuard([this] { rtf_.reset(); });
    rtf_->WriteHeader();
    rtf_->AddFont({0, QStringLiteral("nil"), headerFont.name});
    rtf_->AddFont({1, QStringLiteral("nil"), defaultFont.name});
    rtf_->WriteFontTable();
    rtf_->AddColor({0, 0, 0});
    rtf_->WriteColorTable();
    rtf_->SetFont(defaultFont, true);
    for (const QString& line : Header()) {
        rtf_->TextLine(line);
        rtf_->NewPara();
    }
    rtf_->NewPara();
    // \trleft36 matches the 36 that writeColumns starts its running right edge from.
    rtf_->StrWriteln(QStringLiteral("\\trowd\\trql\\trgaph0\\trleft36"));
    writeColumns(exported);

    if (ColHeaders()) {
        rtf_->SetFont(headerFont, true);
        QString words;
        appendStyleWords(words, headerFont.bold, headerFont.italic, headerFont.underline, headerFont.strikeOut);
        QString row;
        for (int i : exported)
            appendCellText(row, {}, words, NormalString(captions[i]));
        rtf_->TextLine(row + QStringLiteral("\\row"));
    }
    rtf_->SetFont(defaultFont, true);

    int recNo = 0;
    QString row;
    // recNo counts the rows written, from 1, whatever the dataset's own record number is.
    for (; !data.Eof(); data.Next()) {
        row.resize(0);
        for (int i : exported)
            appendCell(row, fields[i]);
        row += QStringLiteral("\\row");
        rtf_->TextLine(row);
        RecordExported(++recNo);
        // The record just written stays in the document. Abort adds the footer and fires
        // OnStopExport, and EndExport and TryShowFile are skipped.
        if (TakeStop()) {
            Abort();
            rtf_->FinishDocument();
            return true;
        }
    }
    writeClosing();
    rtf_->FinishDocument();
    // The stream is released before EndExport and TryShowFile run, so the writer no longer holds
    // it when the file is opened or printed.
    rtf_.reset();
    EndExport();
    TryShowFile();
    return true;
}

// Each column is as wide as its caption in the header font, or as a number of "W"s its width line asks for.
void RtfWriter::writeColumns(const QList<int>& exported)
{
    const TextMeasurer& measurer = TextMeasurer::instance();
    const FontSpec& headerFont = RTFOptions.HeaderFont;
    const QList<FieldDef>& fields = Dataset()->Fields();
    // Running right edge of the cells. Example: a caption 50 wide puts the first edge at 36 + 50 *
    // 20 + 10 = 1046.
    int right = 36;
    for (int i : exported) {
        int width = measurer.TextWidth(headerFont, ColumnCaptions()[i]);
        // Lines match by field name in any case, not by caption. A later matching line overrides
        // an earlier one, and a line whose number does not parse leaves the width unchanged.
        for (const QString& line : ColumnsWidth) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0 || line.left(eq).trimmed().compare(fields[i].name, Qt::CaseInsensitive) != 0)
                continue;
            bool ok = false;
            const int characters = line.mid(eq + 1).trimmed().toInt(&ok);
            if (ok)
                width = characters * measurer.TextWidth(headerFont, QStringLiteral("W"));
        }
        right += width * 20 + 10;
        rtf_->StrWriteln(kBorders);
        rtf_->StrWriteln(QStringLiteral("\\cellx%1").arg(right));
    }
}

// Appended straight to the row: a plain cell costs no string of its own.
void RtfWriter::appendCell(QString& row, const FieldDef& field)
{
    const FontSpec& defaultFont = RTFOptions.DefaultFont;
    QString text = GetDataStr(field);
    GetExportText(field, text);
    // Counted when the text holds a control character other than tab, CR or LF, which are the
    // characters appendNormal writes as [U+code].
    if (std::any_of(text.cbegin(), text.cend(),
                    [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n'; }))
        CountReplacedValue();

    FontSpec font = defaultFont;
    // Numeric fields default to right alignment; OnGetRTFCellParams may change the alignment, the
    // font and the background.
    RtfAlign align = IsNumericField(field.type) ? RtfAlign::ralRight : RtfAlign::ralNone;
    static const QColor white(Qt::white);
    QColor background = white;
    GetRTFCellParams(field, align, font, background);

    // The font's colour enters the colour table before the background's, as their numbers say.
    QString words;
    if (font.name.compare(defaultFont.name, Qt::CaseInsensitive) != 0)
        words += rtf_->SetFont(font, false);
    if (font.color != defaultFont.color)
        words += rtf_->GetColorText(font.color, false);
    // Each style is ORed with the default font's, so the event can add bold but cannot remove a
    // default bold.
    appendStyleWords(words, font.bold || defaultFont.bold, font.italic || defaultFont.italic,
                     font.underline || defaultFont.underline, font.strikeOut || defaultFont.strikeOut);
    row += kCellStart;
    // White, the starting value, writes no shading word; any other colour writes one.
    if (background != white)
        row += rtf_->GetColorText(background, true);
    row += alignWord(align);
    row += u'{';
    if (!words.isEmpty()) {
        row += words;
        row += u' ';
    }
    appendNormal(row, text);
    row += QLatin1String("}\\cell");
}

void RtfWriter::writeClosing()
{
    rtf_->StrWriteln(QStringLiteral("\\pard"));
    rtf_->NewPara();
    for (const QString& line : Footer()) {
        rtf_->NewPara();
        rtf_->TextLine(line);
    }
}

void RtfWriter::Abort()
{
    // Writes the closing part only while Execute holds a stream; otherwise only the base runs.
    if (rtf_)
        writeClosing();
    ExportWriter::Abort();
}

} // namespace kestrum

/*
 * Writes the dataset as an XML data packet. It contains a declaration, a DATAPACKET element, a
 * METADATA block describing each exported field when ColHeaders is set, and a ROWDATA element with
 * one empty ROW element per record, whose attributes hold the values. The Encoding option picks
 * one of four charsets, and an unknown name throws before any stream is made. xmlNames turns field
 * names into unique XML names, and appendAttributeText escapes values. XmlFile turns each line
 * into bytes of the charset and writes any character the charset lacks as a numeric reference.
 */
#include "export/xmlexport.h"

#include "export/fieldtypename.h"
#include "platform/error.h"
#include "platform/table.h"
#include "platform/textfile.h"

#include <QSet>
#include <array>

namespace kestrum {

namespace {

enum class Charset { Utf8, Latin1, Windows1252, Ascii };

Charset charsetFor(const QString& encoding)
{
    // Matched after trimming and in any case, so " UTF-8 " means UTF-8; the empty name means UTF-8
    // too.
    const QString name = encoding.trimmed().toLower();
    if (name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        return Charset::Utf8;
    if (name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1") || name == QLatin1String("latin-1"))
        return Charset::Latin1;
    if (name == QLatin1String("windows-1252") || name == QLatin1String("cp1252"))
        return Charset::Windows1252;
    if (name == QLatin1String("us-ascii") || name == QLatin1String("ascii"))
        return Charset::Ascii;
    throw KestrumError(
        QStringLiteral("The XML encoding \"%1\" is not supported: use UTF-8, ISO-8859-1, windows-1252 or US-ASCII")
            .arg(encoding));
}

bool canEncode(Charset charset, char32_t c)
{
    switch (charset) {
    case Charset::Utf8: return true;
    case Charset::Latin1: return c <= 0xFF;
    case Charset::Ascii: return c < 0x80;
    case Charset::Windows1252:
        // Relies on encodeWindows1252 giving "?" for a character it cannot map, so "?" itself is
        // let through first. Characters above 0xFFFF never count as encodable here.
        return c == '?' || (c <= 0xFFFF && textfile::encodeWindows1252(QString(QChar(char16_t(c)))) != "?");
    }
    return false;
}

// The text in the charset; a character it lacks becomes a character reference.
QByteArray encode(Charset charset, const QString& text)
{
    if (charset == Charset::Utf8)
        return text.toUtf8();
    QByteArray bytes;
    // Works on code points, so a character outside the BMP, made of two UTF-16 units, becomes a
    // single reference: U+1F600 in Latin-1 gives "&#128512;".
    for (char32_t c : text.toUcs4()) {
        if (!canEncode(charset, c))
            bytes += "&#" + QByteArray::number(static_cast<uint>(c)) + ';';
        else if (charset == Charset::Windows1252)
            bytes += textfile::encodeWindows1252(QString(QChar(char16_t(c))));
        else
            bytes += static_cast<char>(c);
    }
    return bytes;
}

bool isNameStartChar(char32_t c)
{
    // XML's name-start characters, without the colon.
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The field names as XML names the charset can hold, each different from the ones before it. The colon is
// left out, as a name holding one would need a namespace.
QStringList xmlNames(const QList<FieldDef>& fields, const QList<int>& exported, Charset charset)
{
    QStringList names;
    QSet<QString> used;
    for (int i : exported) {
        const QList<uint> chars = fields[i].name.toUcs4();
        QString name;
        for (char32_t c : chars)
            name += isNameChar(c) && canEncode(charset, c) ? QString::fromUcs4(&c, 1) : QStringLiteral("_");
        // Tested on the original first character. Example: "2nd Price" becomes "2nd_Price" and
        // then "_2nd_Price"; an empty name becomes "_".
        if (chars.isEmpty() || !isNameStartChar(chars.first()))
            name.prepend(QLatin1Char('_'));
        QString unique = name;
        // Suffixes count up from 2 until one is free: the fields "A B", "A?B" and "A_B" give
        // "A_B", "A_B_2" and "A_B_3".
        for (int n = 2; used.contains(unique); ++n)
            unique = name + QStringLiteral("_%1").arg(n);
        used.insert(unique);
        // names[n] belongs to exported[n], so this list runs parallel to the exported indexes, not
        // to the dataset's fields.
        names.append(unique);
    }
    return names;
}

QString fieldClassName(FieldType type)
{
    // ftUnknown and ftCursor leave the switch and give "TField".
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftFixedChar: return QStringLiteral("TStringField");
    case FieldType::ftSmallint: return QStringLiteral("TSmallintField");
    case FieldType::ftInteger: return QStringLiteral("TIntegerField");
    case FieldType::ftWord: return QStringLiteral("TWordField");
    case FieldType::ftBoolean: return QStringLiteral("TBooleanField");
    case FieldType::ftFloat: return QStringLiteral("TFloatField");
    case FieldType::ftCurrency: return QStringLiteral("TCurrencyField");
    case FieldType::ftBCD: return QStringLiteral("TBCDField");
    case FieldType::ftDate: return QStringLiteral("TDateField");
    case FieldType::ftTime: return QStringLiteral("TTimeField");
    case FieldType::ftDateTime: return QStringLiteral("TDateTimeField");
    case FieldType::ftBytes: return QStringLiteral("TBytesField");
    case FieldType::ftVarBytes: return QStringLiteral("TVarBytesField");
    case FieldType::ftAutoInc: return QStringLiteral("TAutoIncField");
    case FieldType::ftMemo:
    case FieldType::ftFmtMemo:
    case FieldType::ftOraClob: return QStringLiteral("TMemoField");
    case FieldType::ftGraphic: return QStringLiteral("TGraphicField");
    case FieldType::ftWideString: return QStringLiteral("TWideStringField");
    case FieldType::ftLargeint: return QStringLiteral("TLargeintField");
    case FieldType::ftADT: return QStringLiteral("TADTField");
    case FieldType::ftArray: return QStringLiteral("TArrayField");
    case FieldType::ftReference: return QStringLiteral("TReferenceField");
    case FieldType::ftDataSet: return QStringLiteral("TDataSetField");
    case FieldType::ftVariant: return QStringLiteral("TVariantField");
    case FieldType::ftInterface: return QStringLiteral("TInterfaceField");
    case FieldType::ftIDispatch: return QStringLiteral("TIDispatchField");
    case FieldType::ftGuid: return QStringLiteral("TGuidField");
    case FieldType::ftBlob:
    case FieldType::ftParadoxOle:
    case FieldType::ftDBaseOle:
    case FieldType::ftTypedBinary:
    case FieldType::ftOraBlob: return QStringLiteral("TBlobField");
    case FieldType::ftUnknown:
    case FieldType::ftCursor: break;
    }
    return QStringLiteral("TField");
}

// Writes tags, each line ended by CR LF, in the declared encoding.
class XmlFile {
public:
    XmlFile(std::unique_ptr<ExportStream> stream, Charset charset) : stream_(std::move(stream)), charset_(charset) {}

    void WriteLn(const QString& text)
    {
        // UTF-8 text goes to the stream as text; every other charset is encoded into bytes here
        // first.
        if (charset_ == Charset::Utf8)
            return stream_->StrWriteln(text);
        stream_->Write(encode(charset_, text));
        stream_->NewLine();
    }
    void StartTagLn(const QString& name) { WriteLn(QStringLiteral("<%1>").arg(name)); }
    void EndTagLn(const QString& name) { WriteLn(QStringLiteral("</%1>").arg(name)); }
    void StartEndTagLn(const QString& name, const QString& attributes)
    {
        WriteLn(QStringLiteral("<%1 %2/>").arg(name, attributes));
    }
    // A file the writer completes ends with the two closing lines; a second call does nothing.
    void Finish()
    {
        // Only the first call writes. The flag is set before the writes, so a failure while
        // writing is not retried.
        if (finished_)
            return;
        finished_ = true;
        EndTagLn(QStringLiteral("ROWDATA"));
        EndTagLn(QStringLiteral("DATAPACKET"));
        stream_->Close();
    }

private:
    std::unique_ptr<ExportStream> stream_;
    Charset charset_;
    bool finished_ = false;
};

// Name and value go in as given; callers escape the value where it can hold special characters, as
// they do with DisplayLabel.
QString attribute(const QString& name, const QString& value) { return QStringLiteral("%1=\"%2\"").arg(name, value); }

} // namespace

XmlWriter::XmlWriter()
{
    // These four become entities in appendAttributeText. The apostrophe stays as it is, since
    // every value is quoted with double quotes.
    for (char c : {'"', '&', '<', '>'})
        SpecialChars.set(static_cast<unsigned char>(c));
}

QString XmlWriter::NormalString(const QString& text) const
{
    QString result;
    result.reserve(text.size());
    // No flag pointer is passed, so replacements in text sent here, such as captions, are not
    // counted.
    appendAttributeText(result, text, nullptr);
    return result;
}

// Sets *replaced when a character no XML document may hold was replaced.
void XmlWriter::appendAttributeText(QString& out, const QString& text, bool* replaced) const
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() <= 0xFF && SpecialChars.test(c.unicode())) {
            switch (c.unicode()) {
            case '"': out += QLatin1String("&quot;"); break;
            case '&': out += QLatin1String("&amp;"); break;
            case '<': out += QLatin1String("&lt;"); break;
            default: out += QLatin1String("&gt;"); break;
            }
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c == u'\t' || c == u'\n' || c == u'\r') {
            // Written raw, a parser would read each as a blank in an attribute value.
            out += QLatin1String("&#");
            out += QString::number(c.unicode());
            out += QLatin1Char(';');
        } else if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE) {
            // No XML document may hold these characters, not even as references.
            if (replaced)
                *replaced = true;
            // U+FFFD stands in for the character, for example for 0x01, 0xFFFE or an unpaired
            // surrogate.
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
}

bool XmlWriter::Execute()
{
    ExportWriter::Execute();
    BeginExport();
    // Resolved before CreateStream, so an unsupported encoding throws before any file is started.
    const Charset charset = charsetFor(XMLOptions.Encoding);
    Table& data = *Dataset();
    const QList<FieldDef>& fields = data.Fields();
    const QList<int> exported = ExportedFieldIndexes();
    const QStringList names = xmlNames(fields, exported, charset);

    // A failure leaves the file unfinished, and so not in place.
    XmlFile file(CreateStream(), charset);
    // The declared name is written exactly as set. An empty Encoding leaves the attribute out,
    // which XML reads as UTF-8, the same charset charsetFor picks.
    const QString encoding =
        XMLOptions.Encoding.isEmpty() ? QString() : QStringLiteral("encoding=\"%1\" ").arg(XMLOptions.Encoding);
    file.WriteLn(QStringLiteral("<?xml version=\"%1\" %2standalone=\"%3\"?>")
                     .arg(XMLOptions.Version, encoding, XMLOptions.StandAlone ? "yes" : "no"));
    file.WriteLn(QStringLiteral("<DATAPACKET Version=\"2.0\">"));
    if (ColHeaders()) {
        file.StartTagLn(QStringLiteral("METADATA"));
        file.StartTagLn(QStringLiteral("FIELDS"));
        // FieldName uses names[n]; DisplayLabel uses the caption at the dataset index exported[n].
        for (int n = 0; n < exported.size(); ++n) {
            const FieldDef& field = fields[exported[n]];
            const QStringList attributes{
                attribute(QStringLiteral("FieldName"), names[n]),
                attribute(QStringLiteral("DisplayLabel"), NormalString(ColumnCaptions()[exported[n]])),
                attribute(QStringLiteral("FieldType"), FieldTypeToStr(field.type)),
                attribute(QStringLiteral("FieldClass"), fieldClassName(field.type))};
            file.StartEndTagLn(QStringLiteral("FIELD"), attributes.join(QLatin1Char(' ')));
        }
        file.EndTagLn(QStringLiteral("FIELDS"));
        file.EndTagLn(QStringLiteral("METADATA"));
    }
    file.StartTagLn(QStringLiteral("ROWDATA"));
    // Starts at the dataset's record number, not at 1, so the reports follow the dataset's own
    // numbering.
    int recNo = data.RecNo();
    // Each row is built in one string kept from row to row.
    QString row;
    while (!data.Eof()) {
        row.resize(0);
        row += QLatin1String("<ROW ");
        for (int n = 0; n < exported.size(); ++n) {
            const FieldDef& field = fields[exported[n]];
            QString text = GetDataStr(field);
            GetExportText(field, text);
            if (n > 0)
                row += QLatin1Char(' ');
            row += names[n];
            row += QLatin1String("=\"");
            bool replaced = false;
            // Each value is counted at most once, however many of its characters were replaced.
            appendAttributeText(row, text, &replaced);
            row += QLatin1Char('"');
            if (replaced)
                CountReplacedValue();
        }
        row += QLatin1String("/>");
        file.WriteLn(row);
        // The number of the record written, which the dialog reports as the count when the export stops here.
        RecordExported(recNo);
        data.Next();
        // Incremented only when another record follows, so after the last row recNo still names
        // the last record written; with three records starting at record 1, the reports are 1, 2
        // and 3.
        if (!data.Eof())
            ++recNo;
        // Checked after Next, so a stopped export leaves the dataset on the record after the last
        // one written. Abort fires OnStopExport, and EndExport and TryShowFile are skipped.
        if (TakeStop()) {
            Abort();
            file.Finish();
            return true;
        }
    }
    // Closes ROWDATA, DATAPACKET and the stream before EndExport, so the file is complete when
    // TryShowFile opens it.
    file.Finish();
    EndExport();
    TryShowFile();
    return true;
}

} // namespace kestrum

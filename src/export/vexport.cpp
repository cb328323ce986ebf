/*
 * Holds the part every export writer shares. Execute checks the file name and dataset, resets the
 * per-run state and captions, and can move to the first record; writers then read each exported
 * field's text through this class. GetDataStr gives a field's text shaped by a user format or the
 * export's formats, while FieldAsString gives one plain form per type that writers parse back. The
 * optional callbacks run at begin, per record, on stop, at end and per text, each only when set. A
 * stop request is a flag that TakeStop reads and clears.
 */
#include "export/vexport.h"

#include "export/fieldtypename.h"
#include "export/fieldvalue.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/shell.h"
#include "platform/table.h"

namespace kestrum {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The field's text as the table gives it, from the value already read (the table's own form for a float).
QString plainText(const Table& table, int column, const QVariant& value)
{
    return value.typeId() == QMetaType::Double ? table.FieldByIndex(column) : value.toString();
}

enum class Kind { Integer, Float, Currency, DateTime, Boolean, Other };

Kind kindOf(FieldType type)
{
    switch (type) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc: return Kind::Integer;
    case FieldType::ftFloat:
    case FieldType::ftBCD: return Kind::Float;
    case FieldType::ftCurrency: return Kind::Currency;
    case FieldType::ftDate:
    case FieldType::ftTime:
    case FieldType::ftDateTime: return Kind::DateTime;
    case FieldType::ftBoolean: return Kind::Boolean;
    default: return Kind::Other;
    }
}

} // namespace

// Splits at the first '=' and trims both sides, so " A = b=c " gives A and b=c; a line with no '='
// gives nothing.
std::optional<std::pair<QString, QString>> SplitNameValue(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return std::make_pair(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
}

// Gives the record count and, when any value was replaced, the writer's note with that number
// filled into its %1.
QString ExportEndMessage(const ExportWriter& writer, int records)
{
    QString text = writer.WasStopped() ? QStringLiteral("The export was stopped: %1 record(s) are exported!")
                                       : QStringLiteral("%1 record(s) are exported!");
    text = text.arg(records);
    if (writer.ReplacedValues() > 0)
        text += QLatin1Char('\n') + writer.ReplacementNote().arg(writer.ReplacedValues());
    return text;
}

QString ReplacementNoteSaying(const char* replacements)
{
    // The note keeps %1 so that ExportEndMessage can fill in the count.
    return QStringLiteral("%1 value(s) were written with replacements: ") + QLatin1String(replacements);
}

ExportWriter::~ExportWriter() = default;

bool ExportWriter::Execute()
{
    // The checks run in this order, so with neither a file name nor a dataset the file name error
    // is the one thrown.
    if (fileName_.isEmpty())
        throw KestrumError(QStringLiteral("Invalid file name!"));
    if (!dataset_)
        throw KestrumError(QStringLiteral("Dataset not assigned!"));
    if (!dataset_->Active())
        throw KestrumError(QStringLiteral("Dataset not active!"));
    // Per-run state is reset here so the same writer can run again.
    wasStopped_ = false;
    fileShown_ = false;
    replacedValues_ = 0;
    columnCaptions_.clear();
    // There is one caption per dataset field, not per exported field, so writers look a caption up
    // by the field's index.
    for (const FieldDef& field : dataset_->Fields())
        columnCaptions_.append(captionOf(field));
    if (goToFirstRecord_)
        dataset_->First();
    return true;
}

QString ExportWriter::captionOf(const FieldDef& field) const
{
    QString caption = field.label();
    // Each line is compared with the caption as changed so far, so lines A=B then B=C turn A into
    // C.
    for (const QString& line : captions_) {
        const auto pair = SplitNameValue(line);
        if (pair && sameName(pair->first, caption))
            caption = pair->second;
    }
    return caption;
}

void ExportWriter::Abort()
{
    wasStopped_ = true;
    StopExport();
}

QString ExportWriter::NormalString(const QString& text) const { return text; }

QString ExportWriter::GetDataStr(const FieldDef& field) const
{
    if (!dataset_)
        throw KestrumError(QStringLiteral("Dataset not assigned!"));
    const int column = ColumnOf(field);
    const Kind kind = kindOf(field.type);
    // Every format of a text is the table's own text.
    if (kind == Kind::Other)
        return dataset_->FieldByIndex(column);
    const QVariant value = dataset_->Value(column);
    // A null typed value gives no text at all, whatever format applies.
    if (!value.isValid() || value.isNull())
        return {};

    // A Boolean field has no format string of its own: a user format naming one is passed over.
    if (kind != Kind::Boolean) {
        // The first line naming the field by label or name decides, and the export's own format is
        // then not used.
        for (const QString& line : userFormats_) {
            const auto pair = SplitNameValue(line);
            if (!pair || !(sameName(pair->first, field.label()) || sameName(pair->first, field.name)))
                continue;
            const QString& userFormat = pair->second;
            switch (kind) {
            case Kind::Integer: return format::FormatFloat(userFormat, FieldAsInteger(value));
            case Kind::Float: return format::FormatFloat(userFormat, FieldAsFloat(value));
            case Kind::Currency: return format::FormatCurr(userFormat, FieldAsFloat(value));
            case Kind::DateTime: return format::FormatDateTime(userFormat, FieldAsDateTime(value, field.type));
            default: return plainText(*dataset_, column, value);
            }
        }
    }

    switch (kind) {
    case Kind::Integer: return format::FormatFloat(formats_.IntegerFormat(), FieldAsInteger(value));
    case Kind::Boolean: return FieldAsBoolean(value) ? formats_.BooleanTrue() : formats_.BooleanFalse();
    case Kind::Float: return format::FormatFloat(formats_.FloatFormat(), FieldAsFloat(value));
    case Kind::Currency: return format::FormatCurr(formats_.CurrencyFormat(), FieldAsFloat(value));
    case Kind::DateTime: {
        // Date, time and date-time fields each take their own export format.
        const QString& dateTimeFormat = field.type == FieldType::ftDate   ? formats_.DateFormat()
                                        : field.type == FieldType::ftTime ? formats_.TimeFormat()
                                                                          : formats_.DateTimeFormat();
        return format::FormatDateTime(dateTimeFormat, FieldAsDateTime(value, field.type));
    }
    case Kind::Other: break;
    }
    return plainText(*dataset_, column, value);
}

// Gives one plain form per type: an integer as digits, currency with two decimals (12.5 gives
// 12.50), a Boolean as True or False, and a null typed value as empty text.
QString ExportWriter::FieldAsString(const FieldDef& field) const
{
    if (!dataset_)
        throw KestrumError(QStringLiteral("Dataset not assigned!"));
    const int column = ColumnOf(field);
    const QVariant value = dataset_->Value(column);
    if (!value.isValid() || value.isNull())
        return {};
    switch (kindOf(field.type)) {
    case Kind::Integer: return QString::number(static_cast<qint64>(FieldAsInteger(value)));
    case Kind::Float: return format::FloatToStr(FieldAsFloat(value));
    case Kind::Currency: return format::FormatFloat(QStringLiteral("0.00"), FieldAsFloat(value));
    case Kind::DateTime: {
        const QDateTime dateTime = FieldAsDateTime(value, field.type);
        if (field.type == FieldType::ftDate)
            return format::DateToStr(dateTime.date());
        if (field.type == FieldType::ftTime)
            return format::TimeToStr(dateTime.time());
        return format::DateTimeToStr(dateTime);
    }
    case Kind::Boolean: return FieldAsBoolean(value) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Other: break;
    }
    return plainText(*dataset_, column, value);
}

void ExportWriter::TryShowFile()
{
    // fileShown_ records whether the shell opened the file; printing is separate and its result is
    // not kept.
    if (showFile_)
        fileShown_ = Shell::instance().Open(fileName_);
    if (printFile_)
        Shell::instance().Print(fileName_);
}

bool ExportWriter::IsExported(const FieldDef& field) const
{
    // An explicit list wins, matched by name or label with case ignored; with no list, visible
    // fields that are not large objects are exported.
    if (!exportedFields_.isEmpty()) {
        for (const QString& entry : exportedFields_)
            if (sameName(entry, field.name) || sameName(entry, field.label()))
                return true;
        return false;
    }
    return field.visible && !IsLargeObjectField(field.type);
}

void ExportWriter::BeginExport()
{
    if (OnBeginExport)
        OnBeginExport(*this);
}

void ExportWriter::EndExport()
{
    if (OnEndExport)
        OnEndExport(*this);
}

void ExportWriter::RecordExported(int recNo)
{
    if (OnRecordExported)
        OnRecordExported(*this, recNo);
}

void ExportWriter::StopExport()
{
    if (OnStopExport)
        OnStopExport(*this);
}

void ExportWriter::GetExportText(const FieldDef& field, QString& text)
{
    if (OnGetExportText)
        OnGetExportText(*this, field, text);
}

QList<int> ExportWriter::ExportedFieldIndexes() const
{
    QList<int> indexes;
    if (!dataset_)
        return indexes;
    const QList<FieldDef>& fields = dataset_->Fields();
    for (int i = 0; i < fields.size(); ++i)
        if (IsExported(fields[i]))
            indexes.append(i);
    return indexes;
}

int ExportWriter::ColumnOf(const FieldDef& field) const
{
    // Writers hand over the dataset's own field entries: their place in the list is the column.
    const QList<FieldDef>& fields = dataset_->Fields();
    // When field is an element of the dataset's own list, its offset there is the index; any other
    // FieldDef is looked up by name, and an unknown name throws.
    const qsizetype at = &field - fields.constData();
    if (at >= 0 && at < fields.size() && &fields[at] == &field)
        return static_cast<int>(at);
    const int index = dataset_->FieldIndex(field.name);
    if (index < 0)
        throw TableError(QStringLiteral("Field '%1' not found").arg(field.name));
    return index;
}

bool ExportWriter::TakeStop()
{
    // Reading clears the flag, so one stop request stops one export.
    const bool stop = stop_;
    stop_ = false;
    return stop;
}

} // namespace kestrum

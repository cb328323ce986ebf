#include "export/vexport.h"

#include "export/fieldtypename.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/shell.h"
#include "platform/table.h"

#include <QDateTime>
#include <cmath>
#include <optional>
#include <utility>

namespace kestrum {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A NAME=value line, both sides trimmed; nothing for a line without "=".
std::optional<std::pair<QString, QString>> splitLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return std::make_pair(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
}

bool isNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

double asInteger(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return std::round(value.toDouble());
    if (isNumeric(value))
        return static_cast<double>(value.toLongLong());
    return format::StrToInt(value.toString().trimmed());
}

double asFloat(const QVariant& value)
{
    if (isNumeric(value))
        return value.toDouble();
    return format::StrToFloat(value.toString().trimmed());
}

// Dates and times are kept as ISO text in the tables; a text in the locale's form is read too.
// A time alone sits on the day the date-time values count from, 12/30/1899.
QDateTime asDateTime(const QVariant& value, FieldType type)
{
    const QString text = value.toString().trimmed();
    const QDate zeroDay(1899, 12, 30);
    switch (type) {
    case FieldType::ftDate: {
        QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            date = format::StrToDate(text);
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    case FieldType::ftTime: {
        QTime time = QTime::fromString(text, Qt::ISODateWithMs);
        if (!time.isValid())
            time = format::StrToTime(text);
        return QDateTime(zeroDay, time, Qt::UTC);
    }
    default: {
        QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dateTime.isValid())
            dateTime = format::StrToDateTime(text);
        return QDateTime(dateTime.date(), dateTime.time(), Qt::UTC);
    }
    }
}

bool asBoolean(const QVariant& value)
{
    if (isNumeric(value))
        return value.toDouble() != 0;
    return value.toBool();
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

TVExport::~TVExport() = default;

bool TVExport::Execute()
{
    if (fileName_.isEmpty())
        throw KestrumError(QStringLiteral("Invalid file name!"));
    if (!dataset_)
        throw KestrumError(QStringLiteral("Dataset not assigned!"));
    if (!dataset_->Active())
        throw KestrumError(QStringLiteral("Dataset not active!"));
    columnCaptions_.clear();
    for (const FieldDef& field : dataset_->Fields())
        columnCaptions_.append(captionOf(field));
    if (goToFirstRecord_)
        dataset_->First();
    return true;
}

QString TVExport::captionOf(const FieldDef& field) const
{
    QString caption = field.label();
    for (const QString& line : captions_) {
        const auto pair = splitLine(line);
        if (pair && sameName(pair->first, caption))
            caption = pair->second;
    }
    return caption;
}

void TVExport::Abort() { StopExport(); }

QString TVExport::NormalString(const QString& text) const { return text; }

QString TVExport::GetDataStr(const FieldDef& field) const
{
    if (!dataset_)
        throw KestrumError(QStringLiteral("Dataset not assigned!"));
    const QVariant value = dataset_->Value(field.name);
    if (!value.isValid() || value.isNull())
        return {};
    const Kind kind = kindOf(field.type);

    // A Boolean field has no format string of its own: a user format naming one is passed over.
    if (kind != Kind::Boolean) {
        for (const QString& line : userFormats_) {
            const auto pair = splitLine(line);
            if (!pair || !(sameName(pair->first, field.label()) || sameName(pair->first, field.name)))
                continue;
            const QString& userFormat = pair->second;
            switch (kind) {
            case Kind::Integer: return format::FormatFloat(userFormat, asInteger(value));
            case Kind::Float: return format::FormatFloat(userFormat, asFloat(value));
            case Kind::Currency: return format::FormatCurr(userFormat, asFloat(value));
            case Kind::DateTime: return format::FormatDateTime(userFormat, asDateTime(value, field.type));
            default: return dataset_->FieldByName(field.name);
            }
        }
    }

    switch (kind) {
    case Kind::Integer: return format::FormatFloat(formats_.IntegerFormat(), asInteger(value));
    case Kind::Boolean: return asBoolean(value) ? formats_.BooleanTrue() : formats_.BooleanFalse();
    case Kind::Float: return format::FormatFloat(formats_.FloatFormat(), asFloat(value));
    case Kind::Currency: return format::FormatCurr(formats_.CurrencyFormat(), asFloat(value));
    case Kind::DateTime: {
        const QString& dateTimeFormat = field.type == FieldType::ftDate   ? formats_.DateFormat()
                                        : field.type == FieldType::ftTime ? formats_.TimeFormat()
                                                                          : formats_.DateTimeFormat();
        return format::FormatDateTime(dateTimeFormat, asDateTime(value, field.type));
    }
    case Kind::Other: break;
    }
    return dataset_->FieldByName(field.name);
}

void TVExport::TryShowFile()
{
    if (showFile_)
        Shell::instance().Open(fileName_);
    if (printFile_)
        Shell::instance().Print(fileName_);
}

bool TVExport::IsExported(const FieldDef& field) const
{
    if (!exportedFields_.isEmpty()) {
        for (const QString& entry : exportedFields_)
            if (sameName(entry, field.name) || sameName(entry, field.label()))
                return true;
        return false;
    }
    return field.visible && !IsLargeObjectField(field.type);
}

void TVExport::BeginExport()
{
    if (OnBeginExport)
        OnBeginExport(*this);
}

void TVExport::EndExport()
{
    if (OnEndExport)
        OnEndExport(*this);
}

void TVExport::RecordExported(int recNo)
{
    if (OnRecordExported)
        OnRecordExported(*this, recNo);
}

void TVExport::StopExport()
{
    if (OnStopExport)
        OnStopExport(*this);
}

void TVExport::GetExportText(const FieldDef& field, QString& text)
{
    if (OnGetExportText)
        OnGetExportText(*this, field, text);
}

std::unique_ptr<TVExportStream> TVExport::CreateStream() const
{
    if (outputDevice_)
        return std::make_unique<TVExportStream>(*outputDevice_);
    return std::make_unique<TVExportStream>(fileName_);
}

QList<int> TVExport::ExportedFieldIndexes() const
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

bool TVExport::TakeStop()
{
    const bool stop = stop_;
    stop_ = false;
    return stop;
}

} // namespace kestrum

/*
 * Builds and keeps the format strings an export applies by data type, from fixed patterns and from
 * the locale's separators, date and time formats and currency text. ResetFormats sets every field
 * at once. Each number and date setter stores a fallback in place of the empty text, and Assign
 * copies through those setters.
 */
#include "export/vformats.h"

#include "platform/format.h"

namespace kestrum {

QString ExportFormats::DefaultIntegerFormat() { return QStringLiteral("#,###,##0"); }

QString ExportFormats::DefaultDateTimeFormat() { return format::ShortDateFormat() + u' ' + format::ShortTimeFormat(); }

QString ExportFormats::DefaultCurrencyFormat()
{
    // Two parts come from the locale: with "." as the decimal separator and "$" as the currency
    // text, the result is "00.00$".
    return QStringLiteral("00") + QChar(format::DecimalSeparator) + QStringLiteral("00") + format::CurrencyString();
}

QString ExportFormats::DefaultFloatFormat() { return QStringLiteral("#,###,##0.00"); }

void ExportFormats::ResetFormats()
{
    integerFormat_ = DefaultIntegerFormat();
    dateTimeFormat_ = DefaultDateTimeFormat();
    currencyFormat_ = DefaultCurrencyFormat();
    floatFormat_ = DefaultFloatFormat();
    booleanTrue_ = QStringLiteral("True");
    booleanFalse_ = QStringLiteral("False");
    dateFormat_ = format::ShortDateFormat();
    timeFormat_ = format::ShortTimeFormat();
}

void ExportFormats::Assign(const ExportFormats& source)
{
    SetIntegerFormat(source.integerFormat_);
    SetFloatFormat(source.floatFormat_);
    SetDateFormat(source.dateFormat_);
    SetTimeFormat(source.timeFormat_);
    SetDateTimeFormat(source.dateTimeFormat_);
    SetCurrencyFormat(source.currencyFormat_);
    booleanTrue_ = source.booleanTrue_;
    booleanFalse_ = source.booleanFalse_;
}

void ExportFormats::SetIntegerFormat(const QString& value)
{
    // The empty text gives #,###,##0 built with the locale's thousands separator, so it becomes
    // #.###.##0 where that separator is ".".
    const QChar thousands(format::ThousandSeparator);
    integerFormat_ =
        value.isEmpty() ? u'#' + thousands + QStringLiteral("###") + thousands + QStringLiteral("##0") : value;
}

void ExportFormats::SetFloatFormat(const QString& value)
{
    floatFormat_ = value.isEmpty() ? QStringLiteral("#,###,###0.00") : value;
}

void ExportFormats::SetDateTimeFormat(const QString& value)
{
    dateTimeFormat_ = value.isEmpty() ? format::ShortDateFormat() : value;
}

void ExportFormats::SetCurrencyFormat(const QString& value)
{
    currencyFormat_ = value.isEmpty() ? DefaultCurrencyFormat() : value;
}

void ExportFormats::SetDateFormat(const QString& value)
{
    dateFormat_ = value.isEmpty() ? format::ShortDateFormat() : value;
}

void ExportFormats::SetTimeFormat(const QString& value)
{
    timeFormat_ = value.isEmpty() ? format::ShortTimeFormat() : value;
}

} // namespace kestrum

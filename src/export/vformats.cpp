#include "export/vformats.h"

#include "platform/format.h"

namespace kestrum {

QString TVFormats::DefaultIntegerFormat() { return QStringLiteral("#,###,##0"); }

QString TVFormats::DefaultDateTimeFormat() { return format::ShortDateFormat() + u' ' + format::ShortTimeFormat(); }

QString TVFormats::DefaultCurrencyFormat()
{
    return QStringLiteral("00") + QChar(format::DecimalSeparator) + QStringLiteral("00") + format::CurrencyString();
}

QString TVFormats::DefaultFloatFormat() { return QStringLiteral("#,###,##0.00"); }

void TVFormats::ResetFormats()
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

void TVFormats::Assign(const TVFormats& source)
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

void TVFormats::SetIntegerFormat(const QString& value)
{
    const QChar thousands(format::ThousandSeparator);
    integerFormat_ =
        value.isEmpty() ? u'#' + thousands + QStringLiteral("###") + thousands + QStringLiteral("##0") : value;
}

void TVFormats::SetFloatFormat(const QString& value)
{
    floatFormat_ = value.isEmpty() ? QStringLiteral("#,###,###0.00") : value;
}

void TVFormats::SetDateTimeFormat(const QString& value)
{
    dateTimeFormat_ = value.isEmpty() ? format::ShortDateFormat() : value;
}

void TVFormats::SetCurrencyFormat(const QString& value)
{
    currencyFormat_ = value.isEmpty() ? DefaultCurrencyFormat() : value;
}

void TVFormats::SetDateFormat(const QString& value)
{
    dateFormat_ = value.isEmpty() ? format::ShortDateFormat() : value;
}

void TVFormats::SetTimeFormat(const QString& value)
{
    timeFormat_ = value.isEmpty() ? format::ShortTimeFormat() : value;
}

} // namespace kestrum

/*
 * Reads stored field values as whole numbers, floats, booleans and dates. A QVariant that already
 * holds a number is converted directly, and anything else is parsed from its trimmed text by the
 * platform's format functions. Dates and times are tried as ISO text first, then in the locale's
 * form, and are rebuilt in UTC. IsDecimalNumber checks a text's shape by hand, without parsing its
 * value.
 */
#include "export/fieldvalue.h"

#include "platform/format.h"

#include <cmath>

namespace kestrum {

namespace {

// Bool counts as numeric, so true and false read as 1 and 0 in the conversions below.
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

} // namespace

double FieldAsInteger(const QVariant& value)
{
    // std::round sends halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return std::round(value.toDouble());
    if (isNumeric(value))
        return static_cast<double>(value.toLongLong());
    return format::StrToInt(value.toString().trimmed());
}

double FieldAsFloat(const QVariant& value)
{
    if (isNumeric(value))
        return value.toDouble();
    return format::StrToFloat(value.toString().trimmed());
}

QDateTime FieldAsDateTime(const QVariant& value, FieldType type)
{
    const QString text = value.toString().trimmed();
    // The day a value that holds only a time is put on.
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
        // Rebuilt from its date and time parts, so an offset in ISO text is dropped and its
        // wall-clock date and time are kept as UTC.
        return QDateTime(dateTime.date(), dateTime.time(), Qt::UTC);
    }
    }
}

bool FieldAsBoolean(const QVariant& value)
{
    if (isNumeric(value))
        return value.toDouble() != 0;
    return value.toBool();
}

bool IsDecimalNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digit = [&text](qsizetype at) { return text[at] >= u'0' && text[at] <= u'9'; };
    // Only spaces are skipped in front, not tabs; blanks after the number are not allowed.
    while (i < n && text[i] == u' ')
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    for (; i < n && digit(i); ++i)
        ++digits;
    if (i < n && text[i] == u'.') {
        for (++i; i < n && digit(i); ++i)
            ++digits;
    }
    // At least one digit is needed on either side of the point: "." and "-" fail, while ".5" and
    // "5." pass.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype start = i;
        while (i < n && digit(i))
            ++i;
        // An exponent needs a digit: "1e" and "1e+" fail, while "1e+3" passes.
        if (i == start)
            return false;
    }
    // Anything left over, a trailing blank included, refuses the text.
    return i == n;
}

} // namespace kestrum

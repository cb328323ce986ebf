#pragma once

#include "platform/fielddef.h"

#include <QDateTime>
#include <QVariant>

namespace kestrum {

// A stored field value read as its data type. Values kept as text are parsed, so a value that cannot be
// read as the type throws ConvertError.
double FieldAsInteger(const QVariant& value); // a whole number
double FieldAsFloat(const QVariant& value);
// Dates and times kept as ISO text or in the locale's form; a time alone sits on 12/30/1899.
QDateTime FieldAsDateTime(const QVariant& value, FieldType type);
bool FieldAsBoolean(const QVariant& value);

// Optional blanks, a sign, digits with at most one decimal point, an optional exponent, and nothing after:
// a text every reader takes as a number.
bool IsDecimalNumber(const QString& text);

} // namespace kestrum

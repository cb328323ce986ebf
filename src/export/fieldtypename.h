#pragma once

#include "platform/fielddef.h"

#include <QString>

namespace kestrum {

// The data type's name as the export formats write it ("ftString", "ftInteger"...).
QString FieldTypeToStr(FieldType type);

// Blob, memo, formatted memo, graphic, OLE and typed binary fields: not exported unless asked for by name.
bool IsLargeObjectField(FieldType type);
// The types the class library keeps in its string field class: string, fixed char, wide string and GUID fields.
bool IsStringField(FieldType type);

// Small integer, integer, word, auto-increment, large integer, float, currency and BCD fields.
bool IsNumericField(FieldType type);

} // namespace kestrum

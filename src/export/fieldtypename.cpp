/*
 * Maps field data types to the names the export formats write, and sorts types into the
 * large-object, string and numeric groups with one switch each. The name table is indexed by the
 * enumerator's integer value, so its order must follow the enumeration's order exactly.
 */
#include "export/fieldtypename.h"

#include <array>

namespace kestrum {

namespace {

// Entry i names the enumerator whose value is i; a type inserted into the enumeration without its
// name inserted here at the same place shifts every later name by one.
constexpr std::array<const char*, 36> kNames{
    "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",      "ftBoolean",
    "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",      "ftDateTime",
    "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",      "ftGraphic",
    "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",    "ftFixedChar",
    "ftWideString", "ftLargeint",   "ftADT",      "ftArray",       "ftReference", "ftDataSet",
    "ftOraBlob",    "ftOraClob",    "ftVariant",  "ftInterface",   "ftIDispatch", "ftGuid"};

// Ties the table's length to ftGuid as the last enumerator, so a table one name short or long
// fails to compile; it cannot catch two names in the wrong order.
static_assert(static_cast<int>(FieldType::ftGuid) == kNames.size() - 1);

} // namespace

QString FieldTypeToStr(FieldType type)
{
    const auto index = static_cast<std::size_t>(type);
    // An out-of-range value, such as one cast from 36, gives an empty string instead of reading
    // past the array; a negative value becomes a huge size_t and fails the same test.
    return index < kNames.size() ? QLatin1String(kNames[index]) : QString();
}

bool IsLargeObjectField(FieldType type)
{
    switch (type) {
    case FieldType::ftBlob:
    case FieldType::ftMemo:
    case FieldType::ftGraphic:
    case FieldType::ftFmtMemo:
    case FieldType::ftParadoxOle:
    case FieldType::ftDBaseOle:
    case FieldType::ftTypedBinary: return true;
    default: return false;
    }
}

bool IsStringField(FieldType type)
{
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftFixedChar:
    case FieldType::ftWideString:
    case FieldType::ftGuid: return true;
    default: return false;
    }
}

bool IsNumericField(FieldType type)
{
    switch (type) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc:
    case FieldType::ftLargeint:
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD: return true;
    default: return false;
    }
}

} // namespace kestrum

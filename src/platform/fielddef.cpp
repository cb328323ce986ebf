/*
 * Translates field types to and from the column types a table file declares, both ways through one
 * table of type/name pairs; only string types carry a size in parentheses.
 */
#include "platform/fielddef.h"

#include <QRegularExpression>

namespace kestrum {

namespace {

// Every declared type keeps SQLite's affinity right: strings and memos TEXT (so "0123" stays "0123"),
// numbers INTEGER or REAL.
struct TypeName {
    FieldType type;
    const char* declared;
};
// Declared names are unique, so the reverse lookup finds at most one type.
constexpr TypeName kTypeNames[] = {
    {FieldType::ftString, "VARCHAR"},        {FieldType::ftFixedChar, "CHAR"},
    {FieldType::ftWideString, "NVARCHAR"},   {FieldType::ftMemo, "TEXT"},
    {FieldType::ftFmtMemo, "FMTTEXT"},       {FieldType::ftSmallint, "SMALLINT"},
    {FieldType::ftInteger, "INTEGER"},       {FieldType::ftWord, "WORDINT"},
    {FieldType::ftAutoInc, "AUTOINCINT"},    {FieldType::ftLargeint, "BIGINT"},
    {FieldType::ftBoolean, "BOOLEANINT"},    {FieldType::ftFloat, "FLOAT"},
    {FieldType::ftCurrency, "MONEYREAL"},    {FieldType::ftBCD, "BCDREAL"},
    {FieldType::ftDate, "DATETEXT"},         {FieldType::ftTime, "TIMETEXT"},
    {FieldType::ftDateTime, "DATETIMETEXT"}, {FieldType::ftBlob, "BLOB"},
    {FieldType::ftGraphic, "GRAPHICBLOB"},   {FieldType::ftBytes, "BYTESBLOB"},
    {FieldType::ftVarBytes, "VARBYTESBLOB"},
};

bool hasSize(FieldType type)
{
    return type == FieldType::ftString || type == FieldType::ftFixedChar || type == FieldType::ftWideString;
}

} // namespace

QString DeclaredType(const FieldDef& field)
{
    for (const TypeName& t : kTypeNames) {
        if (t.type != field.type)
            continue;
        QString declared = QLatin1String(t.declared);
        if (hasSize(field.type))
            declared += QStringLiteral("(%1)").arg(field.size);
        return declared;
    }
    // Types without an entry, such as ftGuid, are declared TEXT, which reads back as ftMemo.
    return QStringLiteral("TEXT");
}

FieldDef FieldFromDeclaration(const QString& name, const QString& declaredType)
{
    // Only the leading word and an optional parenthesised count matter: "varchar (40) not null"
    // gives ftString of size 40.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?"));
    const auto match = pattern.match(declaredType);
    FieldDef field{name, FieldType::ftUnknown, 0, {}, true};
    if (!match.hasMatch())
        return field;
    // The whole uppercased word must match, so INT, which is not in the table, stays ftUnknown.
    const QString word = match.captured(1).toUpper();
    for (const TypeName& t : kTypeNames) {
        if (word == QLatin1String(t.declared)) {
            field.type = t.type;
            break;
        }
    }
    // A missing count reads as size 0.
    if (hasSize(field.type))
        field.size = match.captured(2).toInt();
    return field;
}

} // namespace kestrum

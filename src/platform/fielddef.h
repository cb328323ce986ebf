#pragma once

#include <QList>
#include <QString>

namespace kestrum {

// The data types of table fields, in the order and with the names the export formats know them by.
enum class FieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::ftString;
    int size = 0;         // characters, for string fields
    QString displayLabel; // the caption; the name when empty
    bool visible = true;

    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
    bool operator==(const FieldDef&) const = default;
};

// The column type a field is declared with in a table file, and back. String fields keep their size in it,
// so a reader of the file sees it too.
QString DeclaredType(const FieldDef& field);
FieldDef FieldFromDeclaration(const QString& name, const QString& declaredType);

} // namespace kestrum

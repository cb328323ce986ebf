#pragma once

#include "export/vexport.h"
#include "platform/table.h"

#include <QBuffer>
#include <QByteArray>
#include <QTemporaryDir>
#include <QVariant>
#include <initializer_list>

namespace kestrum::testing {

inline FieldDef Field(const char* name, FieldType type, int size = 0)
{
    return {QString::fromUtf8(name), type, size, {}, true};
}

// A table in a temporary directory holding the rows given; an invalid QVariant is a null value.
class WriterTable {
public:
    WriterTable(const QList<FieldDef>& fields, const QList<QVariantList>& rows)
    {
        const QString path = dir.filePath(QStringLiteral("table.DB"));
        Table::Create(path, fields);
        table.SetFileName(path);
        table.Open();
        for (const QVariantList& row : rows) {
            table.Append();
            for (int i = 0; i < row.size(); ++i)
                table.SetValue(fields[i].name, row[i]);
            table.Post();
        }
        table.First();
    }

    QTemporaryDir dir;
    Table table;
};

// The string field Name and the float field Hours with one record (Office, 7.50).
inline WriterTable OfficeTable()
{
    return WriterTable({Field("Name", FieldType::ftString, 20), Field("Hours", FieldType::ftFloat)},
                       {{QStringLiteral("Office"), 7.5}});
}

// Runs the writer on the table into memory and gives the bytes written.
inline QByteArray Export(ExportWriter& writer, Table& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    writer.SetFileName(QStringLiteral("out"));
    writer.SetDataset(&table);
    writer.SetOutputDevice(&buffer);
    writer.Execute();
    writer.SetOutputDevice(nullptr);
    return buffer.data();
}

// Lines each ended by CR LF.
inline QByteArray Lines(std::initializer_list<const char*> lines)
{
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

} // namespace kestrum::testing

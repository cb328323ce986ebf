#pragma once

#include "export/exportstream.h"
#include "export/vexport.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace kestrum {

struct DbfFieldDescriptor {
    QByteArray Name; // at most 10 characters
    char Type = 'C'; // C, N, L or D
    int Offset = 0;  // within the record data, the deletion flag not counted
    int Length = 0;
    int Decimals = 0;
};

// The descriptor a field gets: its type letter, length and decimals by data type; the name is filled by the
// writer.
DbfFieldDescriptor DescriptorFor(const FieldDef& field);
// Field names as dBase takes them: upper case letters, digits and "_", beginning with a letter, at most ten
// characters, none twice.
QList<QByteArray> DbfFieldNames(const QStringList& names);

// A dBase III table file: the header, the field descriptors, the records and the end byte. Text is Windows-1252,
// as the header's language byte says.
class DbfStream : public ExportStream {
public:
    using ExportStream::ExportStream;

    void AddFieldDef(const DbfFieldDescriptor& descriptor) { descriptors_.push_back(descriptor); }
    const std::vector<DbfFieldDescriptor>& Descriptors() const { return descriptors_; }
    // Writes the header with no records, the descriptors and the byte that ends them.
    void CreateDBF(const QDate& today);
    // The bytes of one field's value: the text laid out by the descriptor, blanks when it does not fit its type.
    QByteArray FieldBytes(int column, const QString& text) const;
    // Writes one whole record, the deletion flag first.
    void WriteRecord(const QByteArray& data);
    // Stores the number of records written in the header; the stream stays at its end.
    void WriteRecordCount();

    int RecordLength() const { return recordLength_; }
    int RecordCount() const { return records_; }

private:
    std::vector<DbfFieldDescriptor> descriptors_;
    int recordLength_ = 1;
    int records_ = 0;
};

// Writes a table as a dBase III file, each field as its own text, every record at full length.
class DbfWriter : public ExportWriter {
public:
    QString ReplacementNote() const override
    {
        return ReplacementNoteSaying(
            "characters the Windows-1252 code page cannot store as \"?\", text longer than its field cut.");
    }
    bool Execute() override;
};

} // namespace kestrum

/*
 * Writes the dataset's exported fields as a DBF table in Windows-1252: a header with a 32-byte
 * descriptor per field, one fixed-length record per dataset record, and an end byte.
 * DbfWriter::Execute builds the descriptors with DescriptorFor and DbfFieldNames, gives each one
 * its running offset, and has the DbfStream write the header. Each record is a blank byte followed
 * by the bytes FieldBytes makes for every field. The stream counts the records it writes, and
 * WriteRecordCount patches that count into the header whether the export ends normally, stops, or
 * fails after the header.
 */
#include "export/vdbfexport.h"

#include "export/fieldtypename.h"
#include "platform/beeper.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/systemclock.h"
#include "platform/table.h"
#include "platform/textfile.h"

#include <QScopeGuard>
#include <QtEndian>
#include <cstdio>

namespace kestrum {

namespace {

constexpr char kWindowsAnsi = 0x03; // the language byte for code page 1252

void put(QByteArray& bytes, int offset, quint32 value, int size)
{
    // Stores the low size bytes of the value, least significant first: 0x0123 with size 2 puts
    // 0x23 and then 0x01.
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool isFloatType(FieldType type)
{
    return type == FieldType::ftFloat || type == FieldType::ftCurrency || type == FieldType::ftBCD;
}

} // namespace

DbfFieldDescriptor DescriptorFor(const FieldDef& field)
{
    DbfFieldDescriptor d;
    switch (field.type) {
    // String fields keep the type DbfFieldDescriptor starts with and are capped at 254 characters.
    // The other listed types get fixed N, L or D layouts, and any other field gets a length of 10.
    case FieldType::ftString: d.Length = std::min(field.size, 254); break;
    case FieldType::ftSmallint: d = {{}, 'N', 0, 6, 0}; break;
    case FieldType::ftInteger:
    case FieldType::ftAutoInc: d = {{}, 'N', 0, 11, 0}; break;
    case FieldType::ftWord: d = {{}, 'N', 0, 5, 0}; break;
    case FieldType::ftBoolean: d = {{}, 'L', 0, 1, 0}; break;
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    // Floats take 15 characters with 4 decimals, the same layout as the %15.4f text that Execute
    // writes.
    case FieldType::ftBCD: d = {{}, 'N', 0, 15, 4}; break;
    case FieldType::ftDate:
    case FieldType::ftTime:
    // Times and date-times are stored as dates only.
    case FieldType::ftDateTime: d = {{}, 'D', 0, 8, 0}; break;
    default: d.Length = 10; break;
    }
    return d;
}

QList<QByteArray> DbfFieldNames(const QStringList& names)
{
    QList<QByteArray> result;
    for (const QString& name : names) {
        QByteArray base;
        // Letters are upper-cased, and anything other than A-Z, 0-9 or "_" becomes "_": "order
        // date" gives ORDER_DATE.
        for (QChar c : name.toUpper()) {
            const char16_t u = c.unicode();
            const bool valid = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
            base.append(valid ? static_cast<char>(u) : '_');
        }
        // A name that is empty or starts with a digit or "_" gets an F in front: "1st" gives F1ST.
        if (base.isEmpty() || base[0] < 'A' || base[0] > 'Z')
            base.prepend('F');
        QByteArray unique = base.left(10);
        // A name that, cut to 10 bytes, equals an earlier one gets a number suffix, with the name
        // shortened so the whole stays at 10 bytes: a second CUSTOMER_NAME gives CUSTOMER_1 after
        // CUSTOMER_N.
        for (int n = 1; result.contains(unique); ++n) {
            const QByteArray suffix = QByteArray::number(n);
            unique = base.left(10 - suffix.size()) + suffix;
        }
        result.append(unique);
    }
    return result;
}

void DbfStream::CreateDBF(const QDate& today)
{
    const int count = static_cast<int>(descriptors_.size());
    // The record length counts one leading byte per record on top of the field lengths.
    recordLength_ = 1;
    for (const DbfFieldDescriptor& d : descriptors_)
        recordLength_ += d.Length;
    records_ = 0;
    QByteArray header(32, '\0');
    header[0] = 3;
    // The year is stored less 1900, in one byte, and the month and day take one byte each.
    header[1] = static_cast<char>(today.year() - 1900);
    header[2] = static_cast<char>(today.month());
    header[3] = static_cast<char>(today.day());
    // Header size is 32 bytes of file head, 32 per field and the closing CR, so 3 fields give 129.
    put(header, 8, static_cast<quint32>(32 * count + 33), 2);
    put(header, 10, static_cast<quint32>(recordLength_), 2);
    header[29] = kWindowsAnsi;
    for (const DbfFieldDescriptor& d : descriptors_) {
        // Each descriptor holds the name from byte 0, the type at 11, the offset at 12, the length
        // at 16 and the decimals at 17.
        QByteArray descriptor(32, '\0');
        descriptor.replace(0, static_cast<int>(d.Name.size()), d.Name);
        descriptor[11] = d.Type;
        put(descriptor, 12, static_cast<quint32>(d.Offset), 4);
        descriptor[16] = static_cast<char>(d.Length);
        descriptor[17] = static_cast<char>(d.Decimals);
        header += descriptor;
    }
    header.append('\r');
    Write(header);
}

QByteArray DbfStream::FieldBytes(int column, const QString& text) const
{
    const DbfFieldDescriptor& d = descriptors_[static_cast<size_t>(column)];
    // A field of length 0 beeps and adds no bytes, which matches the 0 it added to the record
    // length.
    if (d.Length == 0) {
        Beeper::Beep();
        return {};
    }
    // Every value fills exactly its length and is padded with blanks; empty text stays all blanks.
    QByteArray value(d.Length, ' ');
    if (text.isEmpty())
        return value;
    switch (d.Type) {
    case 'C': {
        // Character text is encoded as Windows-1252, cut to the field length and left-aligned.
        const QByteArray bytes = textfile::encodeWindows1252(text).left(d.Length);
        value.replace(0, bytes.size(), bytes);
        break;
    }
    case 'D': {
        try {
            const QByteArray date = format::StrToDateTime(text).toString(QStringLiteral("yyyyMMdd")).toLatin1();
            // Only a result exactly as long as the field replaces the blanks.
            if (date.size() == d.Length)
                value = date;
        } catch (const ConvertError&) {
            // A text that is no date leaves the field blank; the record keeps its length.
        }
        break;
    }
    case 'L': {
        const QString upper = text.toUpper();
        // TRUE is tested first, so any text containing it gives T; text containing neither word
        // stays blank.
        if (upper.contains(QLatin1String("TRUE")))
            value[0] = 'T';
        else if (upper.contains(QLatin1String("FALSE")))
            value[0] = 'F';
        break;
    }
    default: {
        // A number too long for its field would lose digits; it stays blank instead.
        const QByteArray bytes = text.toLatin1();
        // Numbers are right-aligned: "42" in a length of 6 gives four blanks and then 42.
        if (bytes.size() <= d.Length)
            value.replace(d.Length - bytes.size(), bytes.size(), bytes);
        break;
    }
    }
    return value;
}

void DbfStream::WriteRecord(const QByteArray& data)
{
    Write(data);
    // This count is what WriteRecordCount writes.
    ++records_;
}

void DbfStream::WriteRecordCount()
{
    // Writes the count as 4 little-endian bytes at offset 4, then returns to the end so writing
    // can go on.
    const qint64 end = Position();
    QByteArray count(4, '\0');
    put(count, 0, static_cast<quint32>(records_), 4);
    Seek(4);
    Write(count);
    Seek(end);
}

bool DbfWriter::Execute()
{
    ExportWriter::Execute();
    BeginExport();
    Table& data = *Dataset();
    const Table::ReadSnapshot snapshot(data);
    const QList<FieldDef>& fields = data.Fields();
    const QList<int> exported = ExportedFieldIndexes();

    auto dbf = CreateStream<DbfStream>();
    // However the export ends once the header is written, the header counts the records written.
    bool countDue = false;
    // Runs on any exit once countDue is set, exceptions included, so the header never keeps a
    // count of 0 for records already written.
    const auto finish = qScopeGuard([&] {
        if (!countDue)
            return;
        try {
            dbf->WriteRecordCount();
        } catch (const KestrumError&) {
            // The error that ended the export is the one the caller hears about.
        }
    });
    QStringList names;
    for (int i : exported)
        names.append(fields[i].name);
    const QList<QByteArray> dbfNames = DbfFieldNames(names);
    int offset = 0;
    for (qsizetype k = 0; k < exported.size(); ++k) {
        DbfFieldDescriptor d = DescriptorFor(fields[exported[k]]);
        d.Name = dbfNames[k];
        // Offsets run from 0 over the field lengths in export order: lengths 10 and 6 give offsets
        // 0 and 10.
        d.Offset = offset;
        offset += d.Length;
        dbf->AddFieldDef(d);
    }
    dbf->CreateDBF(SystemClock::Now().date());
    // From here on, an early exit still patches the count into the header.
    countDue = true;

    QByteArray record;
    int recNo = 0;
    while (!data.Eof()) {
        record.clear();
        // Each record starts with a blank byte, then its field bytes.
        record.append(' ');
        for (qsizetype k = 0; k < exported.size(); ++k) {
            const FieldDef& field = fields[exported[k]];
            QString text;
            try {
                // Large object fields are left blank.
                if (IsLargeObjectField(field.type))
                    text.clear();
                else if (isFloatType(field.type) && data.Value(exported[k]).isValid())
                    text = QString::asprintf("%15.4f", format::StrToFloat(FieldAsString(field)));
                else
                    text = FieldAsString(field);
            } catch (const ConvertError&) {
                text.clear();
            }
            const DbfFieldDescriptor& descriptor = dbf->Descriptors()[static_cast<size_t>(k)];
            // Character text that is too long, or that holds characters outside Windows-1252, is
            // counted for the replacement note.
            if (descriptor.Type == 'C' && (text.size() > descriptor.Length || !textfile::fitsWindows1252(text)))
                CountReplacedValue();
            record += dbf->FieldBytes(static_cast<int>(k), text);
        }
        // With no exported fields nothing is written and the count stays 0, though every record is
        // still reported.
        if (!exported.isEmpty())
            dbf->WriteRecord(record);
        data.Next();
        RecordExported(++recNo);
        // The stop is checked after the record is written and reported.
        if (TakeStop()) {
            Abort();
            // A stopped file is a whole table of the records written, its end byte too.
            dbf->Write(QByteArray(1, '\x1a'));
            // countDue is cleared before the explicit count so the scope guard does not write it a
            // second time.
            countDue = false;
            dbf->WriteRecordCount();
            dbf->Close();
            // A stopped export skips EndExport and showing the file.
            return true;
        }
    }
    // The end byte follows the last record, and the count is patched after it.
    dbf->Write(QByteArray(1, '\x1a'));
    countDue = false;
    dbf->WriteRecordCount();
    dbf->Close();
    EndExport();
    TryShowFile();
    return true;
}

} // namespace kestrum

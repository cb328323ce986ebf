#pragma once

#include "platform/fielddef.h"

#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrum {

class TableFileCheck;

// One table in one file, used the way the program used its desktop database tables: a current record moved
// by First/Next/Locate, fields read and set by name as text, and Edit/Append then Post.
//
// Every Post is one durable transaction. Opens are enforced across processes with a lock on the table file:
// an exclusive open fails while anyone has the table open, a shared open fails while someone holds it
// exclusively. Rows keep their insertion order.
//
// A read the database cannot answer throws TableError from every navigation, look-up, count and field read:
// "not found", "no more records" and an empty field only ever mean the query ran and found that.
class Table {
public:
    // SharedReadOnly is a shared open that only reads: the file is opened read-only and no byte of it changes,
    // not even its journal mode. The other two fail at once when the file cannot be written.
    enum class OpenMode { Shared, Exclusive, SharedReadOnly };
    enum class State { Inactive, Browse, Edit, Insert };
    enum class Match { Prefix, Exact };

    explicit Table(const QString& fileName = {});
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Creates a new empty table file; fails when the file exists. Created readable by its owner only.
    // Each entry of `indexed` names the fields of one index, separated by commas; the first is what it looks up
    // by, the rest are carried so a read of them needs no visit to the record. Indexes change nothing else.
    static void Create(const QString& fileName, const QList<FieldDef>& fields, const QStringList& indexed = {});

    void SetFileName(const QString& fileName);
    const QString& FileName() const { return fileName_; }

    // A table without one of `requiredFields` is refused with "Field '<name>' not found" before anything is
    // written to the file. A writing open refuses a symbolic link. Before every commit the file is checked to be
    // still the one opened and whole; otherwise the commit fails and the write-ahead log stays beside the file.
    void Open(OpenMode mode = OpenMode::Shared, const QStringList& requiredFields = {});
    void Close();
    bool Active() const { return db_ != nullptr; }
    State GetState() const { return state_; }

    const QList<FieldDef>& Fields() const { return fields_; }
    int FieldIndex(const QString& name) const; // -1 when the table has no such field

    // Navigation. Eof is true on an empty table and after Next from the last record.
    void First();
    void Next();
    bool Eof() const { return eof_; }
    int RecordCount() const;
    // The current record's position in table order, from 1; after Next from the last record, the last one's.
    // 0 on an empty table.
    int RecNo() const;

    // Moves to the first record, in table order, whose field begins with (Prefix) or equals (Exact) the value;
    // byte for byte, case-sensitive. Returns false, leaving the position unusable, when none does.
    bool Locate(const QString& field, const QString& value, Match match = Match::Prefix);

    // A stable id of the current record, to come back to it after something else moved the table.
    qint64 RecordId() const { return rowId_; }
    bool GotoRecord(qint64 id);

    QString FieldByName(const QString& name) const; // the value as text; empty when null
    QVariant Value(const QString& name) const;      // the stored value; invalid when null
    // The same by position in Fields(), for readers that go over every field of every record.
    QString FieldByIndex(int index) const;
    QVariant Value(int index) const;
    bool IsNull(const QString& name) const;
    void SetFieldByName(const QString& name, const QString& value);
    void SetValue(const QString& name, const QVariant& value); // an invalid QVariant sets null

    void Edit();
    void Append();
    void Post(); // throws TableError, leaving the edit in place for the caller to cancel
    void Cancel();
    void Delete(); // moves to the following record
    void EmptyTable();

    // Runs after every successful Post.
    void SetAfterPost(std::function<void(Table&)> hook) { afterPost_ = std::move(hook); }

    // Reads some fields of every record in one pass, in table order, without moving the current record.
    std::vector<std::vector<QString>> ReadColumns(const QStringList& fieldNames) const;
    // The same for the records whose field `whereField` begins with `prefix` (byte for byte, case-sensitive).
    std::vector<std::vector<QString>> ReadColumns(const QStringList& fieldNames, const QString& whereField,
                                                  const QString& prefix) const;

    // Groups several posts and deletes into one durable commit; rolls back unless committed.
    class Transaction {
    public:
        explicit Transaction(Table& table);
        // Waits at most maxWaitMs for another process's lock instead of the table's usual seconds, for callers on
        // the GUI thread that can try again later.
        Transaction(Table& table, int maxWaitMs);
        ~Transaction();
        void Commit();

    private:
        Table& table_;
        bool done_ = false;
    };

    // Reads inside one see a single state of the table and take the file's locks once instead of once a
    // statement, so a walk over every record (an export) costs one lock. Posting while one lives fails.
    // First and Next inside one (and on a read-only open) step one statement through the whole table.
    class ReadSnapshot {
    public:
        explicit ReadSnapshot(Table& table);
        ~ReadSnapshot();
        ReadSnapshot(const ReadSnapshot&) = delete;
        ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    private:
        Table& table_;
        bool began_ = false;
        bool counted_ = false;
    };

private:
    struct Statement;
    // The columns of the current record read so far, by position: a walk fills it for every record. Texts are
    // kept as strings, so reading them costs no QVariant.
    class ColumnCache {
    public:
        struct Entry {
            bool loaded = false;
            bool isText = false;
            QString text;
            QVariant other;
            QVariant value() const { return isText ? QVariant(text) : other; }
        };
        void clear()
        {
            for (Entry& entry : entries_)
                entry.loaded = false;
        }
        const Entry* find(int index) const
        {
            return static_cast<size_t>(index) < entries_.size() && entries_[index].loaded ? &entries_[index] : nullptr;
        }
        void insertText(int index, QString text)
        {
            Entry& entry = at(index);
            entry.text = std::move(text);
            entry.isText = true;
        }
        // Decodes into the string the entry already holds: once readers have let go of the last record's
        // texts, a walk allocates nothing for them.
        void insertUtf8(int index, QByteArrayView bytes)
        {
            Entry& entry = at(index);
            entry.text.resize(bytes.size());
            entry.isText = true;
            QChar* out = entry.text.data();
            // Most report text is ASCII: widened byte by byte, without a decoder.
            qsizetype i = 0;
            for (; i < bytes.size() && static_cast<uchar>(bytes[i]) < 0x80; ++i)
                out[i] = QLatin1Char(bytes[i]);
            if (i == bytes.size())
                return;
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QChar* end = decoder.appendToBuffer(out + i, bytes.sliced(i));
            entry.text.truncate(end - entry.text.constData());
        }
        void insert(int index, const QVariant& value)
        {
            if (value.typeId() == QMetaType::QString)
                return insertText(index, value.toString());
            Entry& entry = at(index);
            entry.other = value;
            entry.isText = false;
        }

    private:
        Entry& at(int index)
        {
            if (static_cast<size_t>(index) >= entries_.size())
                entries_.resize(index + 1);
            entries_[index].loaded = true;
            return entries_[index];
        }
        std::vector<Entry> entries_;
    };
    int requireField(const QString& name) const;
    void requireActive() const;
    void requireWritable() const;
    void requireEditing() const;
    void moveTo(qint64 rowId);
    void moveToRow(const Statement& statement);
    void moveToRow(sqlite3_stmt* statement);
    bool canWalk() const { return readOnly_ || snapshots_ > 0; }
    void endWalk() const;
    bool stepWalk();
    QVariant currentValue(int index) const;
    const ColumnCache::Entry& loadColumn(int index) const;
    sqlite3_stmt* prepare(const QString& sql) const;
    void exec(const char* sql) const;
    [[noreturn]] void fail(const QString& what) const;
    QVariant normalised(int index, const QVariant& value) const;
    bool isText(int index) const;
    // A WHERE condition on the column, bound at ?1 (and ?2), that holds for the values beginning with `key`.
    QString prefixCondition(int index, const QByteArray& key) const;
    void bindPrefix(sqlite3_stmt* statement, const QByteArray& key) const;
    std::vector<std::vector<QString>> readColumnsWhere(const QStringList& fieldNames, const QString& condition,
                                                       const QByteArray& prefixKey) const;

    QString fileName_;
    sqlite3* db_ = nullptr;
    std::optional<std::pair<quint64, quint64>> lockKey_; // the table file, locked while open
    std::unique_ptr<TableFileCheck> fileCheck_;
    QList<FieldDef> fields_;
    QStringList quotedNames_;
    QList<int> rowFields_; // the columns a walk reads with the record, after the rowid in rowColumns_
    QString rowColumns_;
    QString nextStatement_;
    State state_ = State::Inactive;
    qint64 rowId_ = -1;
    bool eof_ = true;
    int transactionDepth_ = 0;
    bool readOnly_ = false;
    int snapshots_ = 0;
    // The statement First started, stepped by Next while nothing else moved the table; none between walks.
    mutable sqlite3_stmt* walk_ = nullptr;
    QStringList madeFiles_; // journal files a read-only open found missing, removed on close when no one needs them
    mutable ColumnCache cache_;
    QHash<int, QVariant> pending_; // columns set since Edit/Append
    mutable QHash<QString, sqlite3_stmt*> statements_;
    std::function<void(Table&)> afterPost_;
    std::vector<QByteArray> bindBuffers_; // the encoded values of the post being written
};

} // namespace kestrum

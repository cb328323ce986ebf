/*
 * Presents one SQLite file, holding a single table named data, as a record cursor with browse,
 * edit and insert states. Open takes a process lock through FileLocks, checks the file with
 * TableFileCheck, opens SQLite with the settings its mode needs, reads the column list and moves
 * to the first record. Navigation keeps rowId_ and eof_ and fills cache_ with the short columns of
 * the current row, while memo and blob columns are read only when asked for. SetValue gathers
 * changes in pending_, and Post turns them into one INSERT or UPDATE in its own transaction unless
 * a Transaction is running. Prepared statements are cached by their SQL and finalised at Close.
 */
#include "platform/table.h"

#include "platform/error.h"
#include "platform/filekind.h"
#include "platform/tablefilecheck.h"
#include "platform/tablelocks.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTime>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace kestrum {

namespace {

// Create makes this table, and every query names it.
constexpr const char* kDataTable = "data";
// How long a call waits for another process's lock on the file before it fails.
constexpr int busyTimeoutMs = 5000;

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Double quotes make any field name an SQL identifier; an embedded quote is doubled, so a"b
// becomes "a""b".
QString quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Texts and blobs are bound without a copy: `buffers` holds their bytes until the statement has run, and keeps
// its memory from one post to the next, so a large card is encoded without new allocations.
void bindValue(sqlite3_stmt* statement, int position, const QVariant& value, std::vector<QByteArray>& buffers)
{
    // Positions start at 1, and the vector grows to the highest position so each parameter owns a
    // buffer: position 3 uses buffers[2].
    if (buffers.size() < static_cast<size_t>(position))
        buffers.resize(static_cast<size_t>(position));
    QByteArray& bytes = buffers[static_cast<size_t>(position) - 1];
    // Null and invalid values bind SQL NULL and leave the buffer's earlier bytes alone.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, position);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    // Booleans, stored as 0 or 1, and every integer kind bind as a 64-bit integer.
    case QMetaType::ULongLong: sqlite3_bind_int64(statement, position, value.toLongLong()); return;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(statement, position, value.toDouble()); return;
    case QMetaType::QByteArray: {
        // SQLITE_STATIC tells SQLite not to copy, so these bytes must stay in buffers until Post
        // has stepped and reset the statement.
        bytes = value.toByteArray();
        sqlite3_bind_blob64(statement, position, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                            SQLITE_STATIC);
        return;
    }
    default: break;
    }
    QString text;
    switch (value.typeId()) {
    // Dates and times are stored as ISO 8601 text, times and date-times with milliseconds.
    case QMetaType::QDate: text = value.toDate().toString(Qt::ISODate); break;
    case QMetaType::QTime: text = value.toTime().toString(Qt::ISODateWithMs); break;
    case QMetaType::QDateTime: text = value.toDateTime().toString(Qt::ISODateWithMs); break;
    default: text = value.toString(); break;
    }
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace gives an upper bound for the UTF-8 size; the array is then cut back to the
    // bytes actually written.
    bytes.resize(encoder.requiredSpace(text.size()));
    const char* end = encoder.appendToBuffer(bytes.data(), text);
    bytes.resize(end - bytes.constData());
    sqlite3_bind_text64(statement, position, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                        SQLITE_STATIC, SQLITE_UTF8);
}

QVariant columnValue(sqlite3_stmt* statement, int column)
{
    // The stored type decides the result: integers always come back as qlonglong whatever they
    // were bound from, and NULL as an invalid QVariant.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                          sqlite3_column_bytes(statement, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default: return QVariant();
    }
}

QString variantText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Doubles get 15 significant digits, so one third reads as 0.333333333333333; other types use
    // QVariant's own conversion.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace

// One run of a prepared statement, reset when done. Every step result other than a row or the end is an error,
// so "no row" only ever means the query ran and found none.
struct Table::Statement {
    // Preparing through the owner reuses the cached handle for the same SQL, so two Statement
    // objects on one query at once would share a single handle.
    Statement(const Table& owner, const QString& sql) : table(owner), handle(owner.prepare(sql)) {}
    // The reset hands the shared handle back to the cache ready for its next user and ends any
    // read it held open.
    ~Statement() { sqlite3_reset(handle); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool step()
    {
        const int rc = sqlite3_step(handle);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // fail always throws TableError, so step never returns this way.
        table.fail(QString::fromUtf8(sqlite3_errmsg(table.db_)));
    }
    void bind(int position, qint64 value) { sqlite3_bind_int64(handle, position, value); }
    bool isNull(int column) const { return sqlite3_column_type(handle, column) == SQLITE_NULL; }
    qint64 integer(int column) const { return sqlite3_column_int64(handle, column); }
    // Column reads of every record come here, so text skips the detour through QVariant.
    QString text(int column) const
    {
        // Other column types go through the generic conversion: an integer 42 reads as "42", NULL
        // as an empty text.
        if (sqlite3_column_type(handle, column) != SQLITE_TEXT)
            return variantText(columnValue(handle, column));
        // A text SQLite ran out of memory for comes back as no text at all.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
        if (!bytes)
            table.fail(QString::fromUtf8(sqlite3_errmsg(table.db_)));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(handle, column));
    }
    QVariant value(int column) const
    {
        if (sqlite3_column_type(handle, column) == SQLITE_TEXT)
            return QVariant(text(column));
        return columnValue(handle, column);
    }

    const Table& table;
    sqlite3_stmt* handle;
};

// ---- lifecycle

Table::Table(const QString& fileName) : fileName_(fileName) {}

Table::~Table() { Close(); }

void Table::Create(const QString& fileName, const QList<FieldDef>& fields, const QStringList& indexed)
{
    const QByteArray path = QFile::encodeName(fileName);
    // O_EXCL makes creating over an existing file fail instead of emptying it. The new file is
    // readable and writable by its owner only, and starts empty for SQLite to give a header.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw TableError(QStringLiteral("Cannot create the table %1: %2").arg(fileName, errnoText()));
    ::close(fd);
    sqlite3* db = nullptr;
    // Any later failure closes the handle and removes the half-made file, so a failed Create
    // leaves no file behind.
    auto failCreate = [&](const QString& why) {
        sqlite3_close(db);
        QFile::remove(fileName);
        throw TableError(QStringLiteral("Cannot create the table %1: %2").arg(fileName, why));
    };
    // Opened without SQLITE_OPEN_CREATE, so only the file just made can be the one opened.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        failCreate(QString::fromUtf8(sqlite3_errmsg(db)));
    QStringList columns;
    for (const FieldDef& field : fields)
        columns.append(quoted(field.name) + QLatin1Char(' ') + DeclaredType(field));
    // Write-ahead mode is set in the same batch as the table, so the file uses it from its first
    // write.
    QString statements = QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE %1 (%2);")
                             .arg(QLatin1String(kDataTable), columns.join(QStringLiteral(", ")));
    for (const QString& index : indexed) {
        QStringList indexColumns;
        for (const QString& field : index.split(QLatin1Char(',')))
            indexColumns.append(quoted(field.trimmed()));
        // Each entry of indexed is a comma-separated column list named after its first column:
        // "Name, Town" gives an index "NameIndex" on ("Name","Town").
        statements += QStringLiteral(" CREATE INDEX %1 ON %2 (%3);")
                          .arg(quoted(index.section(QLatin1Char(','), 0, 0).trimmed() + QStringLiteral("Index")),
                               QLatin1String(kDataTable), indexColumns.join(QLatin1Char(',')));
    }
    const QByteArray sql = statements.toUtf8();
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error);
        sqlite3_free(error);
        failCreate(why);
    }
    sqlite3_close(db);
}

void Table::SetFileName(const QString& fileName)
{
    // fail throws, so the name stays as it was while the table is open.
    if (Active())
        fail(QStringLiteral("Cannot change the table of an open table component"));
    fileName_ = fileName;
}

void Table::Open(OpenMode mode, const QStringList& requiredFields)
{
    // Opening an open table does nothing, even when the mode or the required fields differ.
    if (Active())
        return;
    // An empty name, or one that ends in a folder separator, has no file part.
    if (QFileInfo(fileName_).fileName().isEmpty())
        throw TableError(QStringLiteral("No table name was given"));
    const bool writes = mode != OpenMode::SharedReadOnly;
    // The lock comes before the file is touched; acquire is given the exclusive flag and the
    // writing flag and answers with either a refusal text or a key.
    auto lock = FileLocks::instance().acquire(fileName_, mode == OpenMode::Exclusive, writes);
    if (auto* why = std::get_if<QString>(&lock))
        throw TableError(QStringLiteral("Cannot open the table %1: %2").arg(fileName_, *why));
    lockKey_ = std::get<LockKey>(lock);
    // refuse runs Close, which releases the lock just taken, before it throws.
    auto refuse = [this](const QString& why) {
        Close();
        throw TableError(QStringLiteral("Cannot open the table %1: %2").arg(fileName_, why));
    };

    // Only a whole database file reaches SQLite, which would give an empty file a header, and would copy the
    // write-ahead log beside a damaged file into it.
    fileCheck_ = std::make_unique<TableFileCheck>(FileLocks::instance().descriptor(*lockKey_), fileName_, !writes);
    if (const auto fault = fileCheck_->Check()) {
        const QString why =
            fault->kind == TableFileCheck::Fault::NoHeader ? QStringLiteral("the file holds no table") : fault->text;
        refuse(why + fileCheck_->RecoveryNote());
    }
    const QByteArray path = QFile::encodeName(fileName_);
    // A read-only open serves one thread (the export tool's): its connection takes no lock on every call.
    const int threading = writes ? 0 : SQLITE_OPEN_NOMUTEX;
    if (writes) {
        // Said now, not at the first punch. SQLite also writes its journal files beside the table.
        if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
            refuse(QStringLiteral("the file cannot be written (%1)").arg(errnoText()));
        const QByteArray folder = QFile::encodeName(QFileInfo(fileName_).absolutePath());
        // Write and search rights on the folder are needed to create the -wal and -shm files
        // beside the table.
        if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
            refuse(QStringLiteral("its folder cannot be written (%1)").arg(errnoText()));
    }
    if (!writes) {
        // SQLite makes these to read a table in write-ahead mode; the last to leave takes them away again.
        for (const char* suffix : {"-wal", "-shm"}) {
            const QString journal = fileName_ + QLatin1String(suffix);
            if (!QFileInfo::exists(journal))
                madeFiles_.append(journal);
        }
    }
    // NOFOLLOW makes a writing open refuse a path that is a symbolic link.
    if (sqlite3_open_v2(path.constData(), &db_,
                        (writes ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW : SQLITE_OPEN_READONLY) | threading,
                        nullptr) != SQLITE_OK)
        refuse(QString::fromUtf8(sqlite3_errmsg(db_)));
    // SQLite can fall back to read-only when it cannot write, and sqlite3_db_readonly then answers
    // 1; a writing open refuses that.
    if (writes && sqlite3_db_readonly(db_, "main") == 1)
        refuse(QStringLiteral("the file cannot be written"));
    readOnly_ = !writes;
    try {
        // No memory-mapped reads: an I/O error on a mapped file is a signal that ends the program, not an error
        // to report. Nothing here writes to the file. A read-only open serves the export tool's one pass over the
        // table, which never reads a page twice: a large cache would only cost it memory and the time to fill it.
        exec(writes ? "PRAGMA cache_size=-32768; PRAGMA mmap_size=0;" : "PRAGMA cache_size=-256; PRAGMA mmap_size=0;");
        // Waits up to 5 s for another connection's lock before a call reports the file busy.
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        {
            Statement info(*this, QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(kDataTable)));
            while (info.step()) {
                const QString name = info.text(1);
                fields_.append(FieldFromDeclaration(name, info.text(2)));
                quotedNames_.append(quoted(name));
            }
        }
        if (fields_.isEmpty())
            throw TableError(QStringLiteral("Cannot open the table %1: the file holds no table").arg(fileName_));
        // requireField throws for a missing name, and the catch below closes the table.
        for (const QString& name : requiredFields)
            requireField(name);
        // One sync of the write-ahead log per commit: the commit itself is the flush to disk. Only an open that
        // writes sets it, and only on a table of ours.
        if (writes) {
            exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
            // No one else writes a table opened exclusively: any change to its file is damage.
            if (mode == OpenMode::Exclusive)
                fileCheck_->Remember();
            fileCheck_->Guard(db_);
        }
        // Row queries select rowid first, then the short columns in field order, and rowFields_
        // maps result column i+1 back to field i: fields Name (string), Notes (memo), Age give
        // rowid,"Name","Age" and rowFields_ {0, 2}.
        rowColumns_ = QStringLiteral("rowid");
        for (int i = 0; i < fields_.size(); ++i) {
            const FieldType type = fields_[i].type;
            if (type == FieldType::ftMemo || type == FieldType::ftFmtMemo || type == FieldType::ftBlob ||
                type == FieldType::ftGraphic)
                continue;
            rowFields_.append(i);
            rowColumns_ += QLatin1Char(',') + quotedNames_[i];
        }
        state_ = State::Browse;
        // state_ must be Browse first, or First would try to post.
        First();
    } catch (const TableError&) {
        Close();
        throw;
    }
}

void Table::Close()
{
    if (db_) {
        // The walk's statement is one of statements_, so only the pointer is dropped here before
        // they are all finalised.
        walk_ = nullptr;
        for (sqlite3_stmt* statement : std::as_const(statements_))
            sqlite3_finalize(statement);
        statements_.clear();
        // A Transaction still running is rolled back before the handle closes.
        if (transactionDepth_ > 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // The write-ahead log is copied into the file at the last close: never into a file that fails the check.
        if (!readOnly_ && fileCheck_ && fileCheck_->Check())
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    if (lockKey_) {
        // The journal files this open noted are removed only when takeAlone grants it.
        if (!madeFiles_.isEmpty() && FileLocks::instance().takeAlone(*lockKey_)) {
            for (const QString& made : std::as_const(madeFiles_)) {
                // A write-ahead log that holds something is never ours to drop.
                if (!made.endsWith(QLatin1String("-wal")) || QFileInfo(made).size() == 0)
                    QFile::remove(made);
            }
        }
        FileLocks::instance().release(*lockKey_);
        lockKey_.reset();
    }
    // Every per-open member is reset so a later Open starts afresh; rowId_ -1 with eof_ true means
    // there is no current record.
    fileCheck_.reset();
    madeFiles_.clear();
    fields_.clear();
    quotedNames_.clear();
    rowFields_.clear();
    rowColumns_.clear();
    nextStatement_.clear();
    cache_.clear();
    pending_.clear();
    transactionDepth_ = 0;
    snapshots_ = 0;
    readOnly_ = false;
    state_ = State::Inactive;
    rowId_ = -1;
    eof_ = true;
}

// ---- helpers

void Table::fail(const QString& what) const
{
    // damaged is NoteEngineError's answer for the connection's last SQLite error code.
    const bool damaged = fileCheck_ && db_ && fileCheck_->NoteEngineError(sqlite3_errcode(db_));
    // A commit the file check refused: the engine only knows that its commit hook said no.
    const QString refusal = fileCheck_ ? fileCheck_->TakeRefusal() : QString();
    // Damage met on reading a page: the log beside the file may still hold the last changes, and is kept.
    const QString text = !refusal.isEmpty() ? refusal : damaged ? what + fileCheck_->RecoveryNote() : what;
    // Every failure becomes a TableError that starts with the file name; this function never
    // returns.
    throw TableError(QStringLiteral("%1: %2").arg(fileName_, text));
}

void Table::requireActive() const
{
    if (!Active())
        throw TableError(QStringLiteral("Cannot perform this operation on a closed table %1").arg(fileName_));
}

void Table::requireWritable() const
{
    requireActive();
    if (readOnly_)
        throw TableError(QStringLiteral("Cannot modify a read-only dataset"));
}

void Table::requireEditing() const
{
    requireActive();
    if (state_ != State::Edit && state_ != State::Insert)
        throw TableError(QStringLiteral("Dataset not in edit or insert mode"));
}

int Table::FieldIndex(const QString& name) const
{
    // Names compare without regard to case, and the first match wins.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Table::requireField(const QString& name) const
{
    requireActive();
    const int index = FieldIndex(name);
    if (index < 0)
        throw TableError(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

sqlite3_stmt* Table::prepare(const QString& sql) const
{
    // The cache is keyed by the SQL text. A cached statement is reset and its bindings cleared, so
    // each caller starts clean whichever query used it last.
    if (auto it = statements_.find(sql); it != statements_.end()) {
        sqlite3_reset(it.value());
        sqlite3_clear_bindings(it.value());
        return it.value();
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // A statement that fails to prepare throws before anything is cached.
    if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db_)));
    statements_.insert(sql, statement);
    return statement;
}

void Table::exec(const char* sql) const
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec can leave its message empty, and the connection's message is used then.
        const QString why = QString::fromUtf8(error ? error : sqlite3_errmsg(db_));
        sqlite3_free(error);
        fail(why);
    }
}

void Table::moveTo(qint64 rowId)
{
    // Any walk ends and the cache is emptied, so columns are read afresh when asked for; a
    // negative rowid means no record and sets eof_.
    endWalk();
    rowId_ = rowId;
    eof_ = rowId < 0;
    cache_.clear();
}

// A walk reads every short column of the record it moves to in the same step; memos wait until asked for.
void Table::moveToRow(const Statement& statement)
{
    endWalk();
    moveToRow(statement.handle);
}

// The rowid and every short column of the statement's row, text read without a detour through QVariant.
void Table::moveToRow(sqlite3_stmt* statement)
{
    // Column 0 is the rowid, as rowColumns_ puts it first.
    rowId_ = sqlite3_column_int64(statement, 0);
    eof_ = false;
    cache_.clear();
    for (int i = 0; i < rowFields_.size(); ++i) {
        const int column = i + 1;
        if (sqlite3_column_type(statement, column) == SQLITE_TEXT) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            // A TEXT column with a null pointer means SQLite ran out of memory.
            if (!bytes)
                fail(QString::fromUtf8(sqlite3_errmsg(db_)));
            cache_.insertUtf8(rowFields_[i], QByteArrayView(bytes, sqlite3_column_bytes(statement, column)));
        } else {
            cache_.insert(rowFields_[i], columnValue(statement, column));
        }
    }
}

void Table::endWalk() const
{
    // The statement is reset, not finalised: it stays cached in statements_ for the next First.
    if (walk_)
        sqlite3_reset(walk_);
    walk_ = nullptr;
}

// One step of the walk; at its end the walk is over and the table stands where Next leaves it.
bool Table::stepWalk()
{
    const int rc = sqlite3_step(walk_);
    if (rc == SQLITE_ROW) {
        moveToRow(walk_);
        return true;
    }
    // The message is taken before endWalk, since the reset can change it.
    const QString why = QString::fromUtf8(sqlite3_errmsg(db_));
    endWalk();
    if (rc != SQLITE_DONE)
        fail(why);
    // rowId_ is left on the last record; only eof_ marks the end.
    eof_ = true;
    return false;
}

// ---- navigation

void Table::First()
{
    requireActive();
    // Leaving edit or insert posts the pending changes first, as every navigation does.
    if (state_ != State::Browse)
        Post();
    endWalk();
    if (canWalk()) {
        // Nothing can change the table while the walk lasts, so one statement serves every Next.
        walk_ = prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(rowColumns_, QLatin1String(kDataTable)));
        if (!stepWalk())
            moveTo(-1);
        return;
    }
    // Otherwise each move is its own one-row query.
    Statement s(*this,
                QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1").arg(rowColumns_, QLatin1String(kDataTable)));
    if (s.step())
        moveToRow(s);
    else
        moveTo(-1);
}

void Table::Next()
{
    requireActive();
    if (state_ != State::Browse)
        Post();
    // At the end, Next stays where it is.
    if (eof_)
        return;
    if (walk_) {
        stepWalk();
        return;
    }
    // The SQL is built once per open, and Close clears it because rowColumns_ can differ after the
    // next Open.
    if (nextStatement_.isEmpty())
        nextStatement_ = QStringLiteral("SELECT %1 FROM %2 WHERE rowid > ?1 ORDER BY rowid LIMIT 1")
                             .arg(rowColumns_, QLatin1String(kDataTable));
    Statement s(*this, nextStatement_);
    // The next record is the smallest rowid above the current one, so gaps are skipped: after
    // rowid 5, with 6 deleted, comes 7.
    s.bind(1, rowId_);
    if (s.step())
        moveToRow(s);
    else
        eof_ = true;
}

int Table::RecordCount() const
{
    requireActive();
    Statement s(*this, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(kDataTable)));
    if (!s.step())
        fail(QStringLiteral("the records could not be counted"));
    return static_cast<int>(s.integer(0));
}

int Table::RecNo() const
{
    requireActive();
    // No current record counts as position 0.
    if (rowId_ < 0)
        return 0;
    // The position is how many rowids are at or below the current one: with rowids 2, 5 and 9,
    // record 9 is at position 3.
    Statement s(*this, QStringLiteral("SELECT count(*) FROM %1 WHERE rowid <= ?1").arg(QLatin1String(kDataTable)));
    s.bind(1, rowId_);
    if (!s.step())
        fail(QStringLiteral("the records could not be counted"));
    return static_cast<int>(s.integer(0));
}

bool Table::isText(int index) const
{
    switch (fields_[index].type) {
    case FieldType::ftString:
    case FieldType::ftFixedChar:
    case FieldType::ftWideString:
    case FieldType::ftMemo:
    case FieldType::ftFmtMemo: return true;
    default: return false;
    }
}

// Text columns compare byte by byte, so the values beginning with a key are exactly those from the key up to the
// key with its last byte raised by one; an index on the column then finds them without a scan. (A UTF-8 text
// never holds the byte 0xFF, so the raised byte cannot overflow.)
QString Table::prefixCondition(int index, const QByteArray& key) const
{
    // An empty key matches every non-null value.
    const QString column = quotedNames_[index];
    if (key.isEmpty())
        return column + QStringLiteral(" IS NOT NULL");
    if (isText(index))
        return QStringLiteral("%1 >= ?1 AND %1 < ?2").arg(column);
    // Other columns compare their bytes as text, so an integer 123 begins with the prefix "12".
    return QStringLiteral("substr(CAST(%1 AS BLOB), 1, length(CAST(?1 AS BLOB))) = CAST(?1 AS BLOB)").arg(column);
}

void Table::bindPrefix(sqlite3_stmt* statement, const QByteArray& key) const
{
    if (key.isEmpty())
        return;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since key and upper end with this call.
    sqlite3_bind_text64(statement, 1, key.constData(), static_cast<sqlite3_uint64>(key.size()), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
    QByteArray upper = key;
    upper[upper.size() - 1] = static_cast<char>(static_cast<unsigned char>(upper.back()) + 1);
    // Only the text form of the condition has a second parameter; the byte form uses ?1 alone.
    if (sqlite3_bind_parameter_count(statement) >= 2)
        sqlite3_bind_text64(statement, 2, upper.constData(), static_cast<sqlite3_uint64>(upper.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool Table::Locate(const QString& field, const QString& value, Match match)
{
    const int index = requireField(field);
    if (state_ != State::Browse)
        Post();
    const QByteArray key = value.toUtf8();
    const QString column = quotedNames_[index];
    QString condition;
    if (match == Match::Prefix)
        condition = prefixCondition(index, key);
    else if (isText(index))
        condition = column + QStringLiteral(" = ?1");
    else
        condition = QStringLiteral("CAST(%1 AS BLOB) = CAST(?1 AS BLOB)").arg(column);
    // min(rowid) picks the first matching record in table order.
    Statement s(*this, QStringLiteral("SELECT min(rowid) FROM %1 WHERE %2").arg(QLatin1String(kDataTable), condition));
    if (match == Match::Prefix)
        bindPrefix(s.handle, key);
    else
        sqlite3_bind_text64(s.handle, 1, key.constData(), static_cast<sqlite3_uint64>(key.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    // An aggregate always gives one row; no row at all is a failure, not "not found".
    if (!s.step())
        fail(QStringLiteral("the look-up gave no answer"));
    // min over no rows is NULL: not found, and the current record stays as it was.
    if (s.isNull(0))
        return false;
    // Only the rowid is taken here; the columns are loaded when asked for.
    moveTo(s.integer(0));
    return true;
}

bool Table::GotoRecord(qint64 id)
{
    requireActive();
    if (state_ != State::Browse)
        Post();
    Statement s(*this, QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?1").arg(QLatin1String(kDataTable)));
    s.bind(1, id);
    // An unknown id leaves the current record where it was.
    if (!s.step())
        return false;
    moveTo(id);
    return true;
}

// ---- fields

const Table::ColumnCache::Entry& Table::loadColumn(int index) const
{
    // One static empty entry answers for every column when there is no current record.
    static const ColumnCache::Entry null;
    if (const ColumnCache::Entry* cached = cache_.find(index))
        return *cached;
    if (rowId_ < 0)
        return null;
    Statement s(
        *this,
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(quotedNames_[index], QLatin1String(kDataTable)));
    s.bind(1, rowId_);
    // A record that has gone must not read as empty: a card read as empty would be replaced by the next punch.
    if (!s.step())
        fail(QStringLiteral("the current record is no longer in the table"));
    // The value is cached, so a memo read twice on the same record is queried once.
    cache_.insert(index, s.value(0));
    return *cache_.find(index);
}

QVariant Table::Value(const QString& name) const { return currentValue(requireField(name)); }

QVariant Table::Value(int index) const
{
    requireActive();
    if (index < 0 || index >= fields_.size())
        throw TableError(QStringLiteral("Field index %1 out of range").arg(index));
    return currentValue(index);
}

QString Table::FieldByIndex(int index) const
{
    requireActive();
    if (index < 0 || index >= fields_.size())
        throw TableError(QStringLiteral("Field index %1 out of range").arg(index));
    // Texts are most of what a walk reads: taken without a conversion.
    if (state_ == State::Browse) {
        const ColumnCache::Entry& entry = loadColumn(index);
        // Cache entries keep text apart from other values, so browse reads of text columns need no
        // conversion.
        return entry.isText ? entry.text : variantText(entry.other);
    }
    return variantText(currentValue(index));
}

QVariant Table::currentValue(int index) const
{
    // A pending change wins. An insert has no stored row, so a field not yet set reads as null
    // rather than as the current record's value.
    if (state_ == State::Edit || state_ == State::Insert) {
        if (auto it = pending_.constFind(index); it != pending_.cend())
            return it.value();
        if (state_ == State::Insert)
            return {};
    }
    return loadColumn(index).value();
}

QString Table::FieldByName(const QString& name) const { return variantText(Value(name)); }

bool Table::IsNull(const QString& name) const
{
    const QVariant value = Value(name);
    return !value.isValid() || value.isNull();
}

QVariant Table::normalised(int index, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    const FieldDef& field = fields_[index];
    switch (field.type) {
    case FieldType::ftString:
    case FieldType::ftFixedChar:
    case FieldType::ftWideString: {
        const QString text = variantText(value);
        // String fields are cut to their declared size: size 5 turns "abcdefg" into "abcde", and a
        // size of 0 leaves the text whole.
        return field.size > 0 ? text.left(field.size) : text;
    }
    case FieldType::ftMemo:
    case FieldType::ftFmtMemo: return variantText(value);
    default: return value;
    }
}

void Table::SetValue(const QString& name, const QVariant& value)
{
    const int index = requireField(name);
    requireEditing();
    // A later SetValue on the same field replaces the earlier one; nothing is written until Post.
    pending_.insert(index, normalised(index, value));
}

void Table::SetFieldByName(const QString& name, const QString& value) { SetValue(name, QVariant(value)); }

// ---- changes

void Table::Edit()
{
    requireWritable();
    // Edit while already editing keeps the pending changes.
    if (state_ == State::Edit)
        return;
    // An insert in progress is posted first; the new record is then the one being edited.
    if (state_ == State::Insert)
        Post();
    if (rowId_ < 0)
        throw TableError(QStringLiteral("Cannot edit: the table %1 has no current record").arg(fileName_));
    pending_.clear();
    state_ = State::Edit;
}

void Table::Append()
{
    requireWritable();
    if (state_ != State::Browse)
        Post();
    pending_.clear();
    state_ = State::Insert;
}

void Table::Post()
{
    requireActive();
    if (state_ == State::Browse)
        return;

    QStringList names;
    QList<QVariant> values;
    // names[i] and values[i] stay paired, so value i binds to parameter ?i+1.
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
        names.append(quotedNames_[it.key()]);
        values.append(it.value());
    }
    QString sql;
    if (state_ == State::Insert) {
        if (names.isEmpty()) {
            // An insert with nothing set still adds a row, of default values.
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(kDataTable));
        } else {
            QStringList marks;
            for (int i = 1; i <= names.size(); ++i)
                marks.append(QLatin1Char('?') + QString::number(i));
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QLatin1String(kDataTable), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
    } else if (!names.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets.append(names[i] + QStringLiteral(" = ?") + QString::number(i + 1));
        // The rowid is the last parameter: two changed fields give SET a = ?1,b = ?2 WHERE rowid =
        // ?3.
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                  .arg(QLatin1String(kDataTable), sets.join(QLatin1Char(',')))
                  .arg(names.size() + 1);
    }

    // An edit with no changes writes nothing, yet still returns to browse and calls afterPost_.
    if (!sql.isEmpty()) {
        // Inside a Transaction the post joins it, and committing is left to Transaction::Commit.
        const bool ownTransaction = transactionDepth_ == 0;
        // BEGIN IMMEDIATE takes the write lock at once, so a busy file fails here after the busy
        // time-out rather than partway through a write.
        if (ownTransaction)
            exec("BEGIN IMMEDIATE");
        sqlite3_stmt* s = prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            bindValue(s, i + 1, values[i], bindBuffers_);
        if (state_ == State::Edit)
            sqlite3_bind_int64(s, static_cast<int>(values.size()) + 1, rowId_);
        const int rc = sqlite3_step(s);
        // Reset and clear come before the result is checked, so the statement lets go of the bound
        // buffers whether or not the step succeeded.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s); // the buffers are reused by the next post
        if (rc != SQLITE_DONE ||
            (ownTransaction && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(db_));
            // Only a transaction this post began is rolled back; an outer Transaction is left for
            // its owner to end.
            if (ownTransaction)
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            fail(why);
        }
        if (state_ == State::Insert) {
            // The new row becomes current through its rowid, and moveTo empties the cache so its
            // values are read back from the table.
            moveTo(sqlite3_last_insert_rowid(db_));
        } else {
            // After an update the cache takes the posted values instead of reading the row again.
            for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
                cache_.insert(it.key(), it.value());
        }
    }
    pending_.clear();
    state_ = State::Browse;
    if (afterPost_)
        afterPost_(*this);
}

void Table::Cancel()
{
    requireActive();
    // Nothing was written for an unposted insert, so the cursor stays on the record it had.
    pending_.clear();
    state_ = State::Browse;
}

void Table::Delete()
{
    requireWritable();
    // Deleting an insert that was never posted only drops it.
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    // At the end (eof_) there is no record to delete, even when rowId_ still names the last one.
    if (rowId_ < 0 || eof_)
        throw TableError(QStringLiteral("Cannot delete: the table %1 has no current record").arg(fileName_));
    pending_.clear();
    state_ = State::Browse;
    {
        Statement s(*this, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(QLatin1String(kDataTable)));
        s.bind(1, rowId_);
        // step throws on an engine error, so the code below runs only when the statement
        // completed.
        s.step();
    }
    const qint64 deleted = rowId_;
    {
        Statement after(*this, QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ?1 ORDER BY rowid LIMIT 1")
                                   .arg(QLatin1String(kDataTable)));
        after.bind(1, deleted);
        // The record after the deleted one becomes current: deleting 5 of 3, 5, 8 moves to 8.
        if (after.step()) {
            moveTo(after.integer(0));
            return;
        }
    }
    Statement before(*this, QStringLiteral("SELECT rowid FROM %1 WHERE rowid < ?1 ORDER BY rowid DESC LIMIT 1")
                                .arg(QLatin1String(kDataTable)));
    before.bind(1, deleted);
    // Deleting the last record moves to the one before it but marks the end: deleting 8 of 3, 8
    // leaves rowId_ at 3 with eof_ true, so Next stays put and a second Delete throws.
    moveTo(before.step() ? before.integer(0) : -1);
    eof_ = true;
}

void Table::EmptyTable()
{
    requireWritable();
    pending_.clear();
    state_ = State::Browse;
    // Removes every record in one statement, within whatever transaction is open.
    exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(kDataTable)).toUtf8().constData());
    moveTo(-1);
}

std::vector<std::vector<QString>> Table::ReadColumns(const QStringList& fieldNames) const
{
    // A condition of 1 lets the shared query read every record.
    return readColumnsWhere(fieldNames, QStringLiteral("1"), {});
}

std::vector<std::vector<QString>> Table::ReadColumns(const QStringList& fieldNames, const QString& whereField,
                                                     const QString& prefix) const
{
    const QByteArray key = prefix.toUtf8();
    // The rows are chosen by the same prefix rules as Locate.
    return readColumnsWhere(fieldNames, prefixCondition(requireField(whereField), key), key);
}

std::vector<std::vector<QString>> Table::readColumnsWhere(const QStringList& fieldNames, const QString& condition,
                                                          const QByteArray& prefixKey) const
{
    QStringList columns;
    for (const QString& name : fieldNames)
        columns.append(quotedNames_[requireField(name)]);
    Statement s(*this, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid")
                           .arg(columns.join(QLatin1Char(',')), QLatin1String(kDataTable), condition));
    bindPrefix(s.handle, prefixKey);
    const size_t count = static_cast<size_t>(columns.size());
    std::vector<std::vector<QString>> rows;
    while (s.step()) {
        std::vector<QString> row;
        row.reserve(count);
        for (size_t i = 0; i < count; ++i)
            row.push_back(s.text(static_cast<int>(i)));
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- transactions

Table::Transaction::Transaction(Table& table) : Transaction(table, busyTimeoutMs) {}

Table::Transaction::Transaction(Table& table, int maxWaitMs) : table_(table)
{
    table_.requireWritable();
    // Transactions do not nest: a second one on the same table throws.
    if (table_.transactionDepth_ > 0)
        throw TableError(QStringLiteral("A transaction is already running on %1").arg(table_.fileName_));
    // The caller's wait applies only to taking the write lock; RestoreWait puts the standard 5 s
    // back when the constructor ends, even when BEGIN throws.
    sqlite3_busy_timeout(table_.db_, maxWaitMs);
    struct RestoreWait {
        sqlite3* db;
        ~RestoreWait() { sqlite3_busy_timeout(db, busyTimeoutMs); }
    } restore{table_.db_};
    table_.exec("BEGIN IMMEDIATE");
    // A depth above 0 makes Post join this transaction instead of committing its own.
    table_.transactionDepth_ = 1;
}

Table::Transaction::~Transaction()
{
    // A committed transaction, or one on a table no longer active, needs nothing more.
    if (done_ || !table_.Active())
        return;
    // The rollback discards the records posted inside, so the cursor returns to its record when
    // that still exists, else to the first.
    sqlite3_exec(table_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    table_.transactionDepth_ = 0;
    table_.pending_.clear();
    table_.state_ = State::Browse;
    try {
        if (!table_.GotoRecord(table_.rowId_))
            table_.First();
    } catch (const TableError&) {
        // Unwinding already; the next navigation reports the failure.
        table_.moveTo(-1);
    }
}

void Table::Transaction::Commit()
{
    // Marked done before COMMIT, so the destructor never rolls back again; a failed commit is
    // rolled back right here and fail then throws.
    table_.transactionDepth_ = 0;
    done_ = true;
    if (sqlite3_exec(table_.db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return;
    const QString why = QString::fromUtf8(sqlite3_errmsg(table_.db_));
    sqlite3_exec(table_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // Values posted inside were put into the cache, and after the rollback they must be read
    // again.
    table_.cache_.clear();
    table_.fail(why);
}

Table::ReadSnapshot::ReadSnapshot(Table& table) : table_(table)
{
    table_.requireActive();
    // Inside a running Transaction the snapshot neither begins a transaction nor is counted.
    if (table_.transactionDepth_ > 0)
        return;
    // An explicit transaction already open is joined; only in autocommit mode does the snapshot
    // begin a deferred one.
    if (sqlite3_get_autocommit(table_.db_)) {
        table_.exec("BEGIN DEFERRED");
        began_ = true;
    }
    counted_ = true;
    // snapshots_ counts the open snapshots, so only the last to end reaches the endWalk below.
    ++table_.snapshots_;
}

Table::ReadSnapshot::~ReadSnapshot()
{
    // When the last counted snapshot ends on a writable table, any walk is ended.
    if (counted_ && table_.Active() && --table_.snapshots_ == 0 && !table_.readOnly_)
        table_.endWalk();
    // Only the snapshot that began the transaction ends it, and only while it is still open; a
    // failed COMMIT is rolled back so the connection returns to autocommit.
    if (began_ && table_.Active() && !sqlite3_get_autocommit(table_.db_) &&
        sqlite3_exec(table_.db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(table_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace kestrum

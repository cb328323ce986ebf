/*
 * Builds the files tests put where a table is expected, adds employee records, and takes digests
 * of a folder's files. makeTableFile goes through the platform Table class for the kinds that hold
 * a real table, and writes raw bytes or plain SQLite for the others.
 */
#include "tablefiles.h"

#include "platform/table.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace kestrum::testing {

namespace {

void putBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

void runSql(const QString& path, const char* statements)
{
    // The handle is closed even when opening failed, since sqlite3_open can return one then too;
    // error messages are dropped, only whether both steps succeeded is kept.
    sqlite3* db = nullptr;
    const bool done = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, statements, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!done)
        throw std::runtime_error("cannot make a test database");
}

} // namespace

void makeTableFile(TableFile kind, const QString& path)
{
    switch (kind) {
    case TableFile::Ours:
    case TableFile::RollbackJournal: {
        Table::Create(path, {{QStringLiteral("Name"), FieldType::ftString, 60, {}, true}});
        Table table(path);
        table.Open(Table::OpenMode::Exclusive);
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Summary Payroll"));
        table.Post();
        table.Close();
        // Runs after Close, since SQLite cannot leave write-ahead-log mode while another
        // connection has the database open.
        if (kind == TableFile::RollbackJournal)
            runSql(path, "PRAGMA journal_mode=DELETE;");
        return;
    }
    case TableFile::Empty: putBytes(path, {}); return;
    case TableFile::Text: putBytes(path, "Name,Hours\r\nBerg, Anna,40:00\r\n"); return;
    case TableFile::OtherDatabase: runSql(path, "CREATE TABLE wages (Name TEXT, Wage TEXT);"); return;
    }
}

QStringList folderSnapshot(const QString& dir)
{
    QStringList files;
    // Only files directly in the folder, hidden ones included, so journal and log files beside a
    // table are covered.
    QDirIterator it(dir, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read a test file");
        files << it.fileName() + QLatin1Char(' ') +
                     QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    // Sorted, so two snapshots compare equal whatever order the directory lists its files in.
    files.sort();
    return files;
}

void addEmployee(const QString& tablePath, const QString& name, const QString& passcode)
{
    Table table(tablePath);
    table.Open(Table::OpenMode::Exclusive);
    table.Append();
    table.SetFieldByName(QStringLiteral("Name"), name);
    table.SetFieldByName(QStringLiteral("Passcode"), passcode);
    table.Post();
}

} // namespace kestrum::testing

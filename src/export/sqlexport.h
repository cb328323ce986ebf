#pragma once

#include "export/vexport.h"

#include <memory>

namespace kestrum {

// The table as a script of SQL statements that PostgreSQL and SQLite both run: an optional CREATE TABLE,
// one INSERT per record and the commit statements. Names are quoted identifiers; every value that is not a
// number is a quoted literal; dates and times are in ISO form and numbers in C-locale text.
// Where a commit statement is due, the script opens the transaction it closes with "BEGIN;".
class SqlWriter : public ExportWriter {
public:
    bool Execute() override;

    // Commit after every record whose number is a multiple of this; 0 never.
    int CommitRecCount() const { return commitRecCount_; }
    void SetCommitRecCount(int value) { commitRecCount_ = value < 0 ? 0 : value; }

    // Empty: the name of the table exported (its file name without the extension).
    QString TableName;
    bool CommitAfterScript = false;
    // An empty statement writes no commit at all.
    QString CommitStatement = QStringLiteral("COMMIT;");
    bool CreateTableStatement = false;
    QString NullString = QStringLiteral("NULL");
    QChar StatementTerm = QLatin1Char(';');

    // The name as an SQL identifier: in double quotes, with double quotes doubled.
    static QString QuotedName(const QString& name);
    // The SQL type of a field in CREATE TABLE.
    static QString SQLTypeName(const FieldDef& field);

private:
    QString valueText(const FieldDef& field);

    int commitRecCount_ = 0;
};

} // namespace kestrum

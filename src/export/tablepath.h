#pragma once

#include <QString>

namespace kestrum {

// The table named on the export tool's command line, split at the last "/" or "\": the database name is
// the directory with its separator, the table name the rest. Without a separator the whole text is the
// database name and the table name is empty.
struct TablePath {
    QString databaseName;
    QString tableName;

    static TablePath Split(const QString& argument);
    // The table's file; empty when there is no table name, which the table reports when it is opened.
    QString FileName() const;
};

} // namespace kestrum

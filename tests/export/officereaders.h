#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kestrum::writertest {

using Rows = QList<QStringList>;

// Opens every spreadsheet and document file of the folder (xls, dbf, slk, dif, csv, rtf, doc) in LibreOffice as
// a user would and reads its cells back; reads the Excel and dBase files with xlrd and dbfread too. The rows of
// each file by its name ("xlrd NAME" and "dbfread NAME" for those two readers); documents give one line a row.
// Sets `failure` when the readers could not run.
QMap<QString, Rows> ReadWithOffice(const QString& folder, QString& failure);

} // namespace kestrum::writertest

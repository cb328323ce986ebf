#pragma once

#include "export/exportstream.h"
#include "platform/table.h"
#include "qtprint.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrum::writertest {

// A small typed table: Weekday (a string of 9), Hours (float), Day (date), Paid (Boolean), Notes (memo),
// with the records Monday 8.5 and Tuesday, whose values hold the characters formats must escape.
class WriterSample {
public:
    WriterSample();

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    Table table;
};

// The five report tables of an installation, filled as the reports fill them: the top rows, then rows with
// accented names, money, hours and the characters formats must escape.
class FilledReportTables {
public:
    FilledReportTables();

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QStringList tables; // the table files
    QList<int> rowCounts;
};

QByteArray ReadFile(const QString& path);

// Creates the file as a table of one integer field N holding 1 to count, and opens it.
void OpenNumbers(Table& table, const QString& file, int count);

// Every entry of a folder, hidden ones too, by name.
QStringList FolderEntries(const QString& dir);

// What KestrumExport runs with as a test's program: offscreen, its dialogs answered by the script file.
QProcessEnvironment ScriptedToolEnvironment(const QString& scriptFile);

// While it lives, writes to named files fail as on a full disk when the decision says so.
class WriteFault {
public:
    explicit WriteFault(ExportStream::WriteFault fault) : previous_(ExportStream::SetWriteFault(std::move(fault))) {}
    ~WriteFault() { ExportStream::SetWriteFault(std::move(previous_)); }
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

private:
    ExportStream::WriteFault previous_;
};

// A writer of the given kind on the sample table, writing the file named in the sample's directory.
template <class Writer> class WriterFixture : public ::testing::Test {
protected:
    explicit WriterFixture(const char* fileName)
    {
        writer.SetDataset(&sample.table);
        writer.SetFileName(sample.path(QLatin1String(fileName)));
    }

    QByteArray runBytes()
    {
        EXPECT_TRUE(writer.Execute());
        return ReadFile(writer.FileName());
    }
    QString run() { return QString::fromUtf8(runBytes()); }

    WriterSample sample;
    Writer writer;
};

} // namespace kestrum::writertest

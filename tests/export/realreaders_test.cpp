// Every report table written in each format and handed to the program that reads that format.
#include "export/clipboardexport.h"
#include "export/htmlexport.h"
#include "export/latexexport.h"
#include "export/sqlexport.h"
#include "export/xmlexport.h"
#include "platform/clipboard.h"
#include "platform/installer.h"
#include "writersample.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace kestrum {
namespace {

using writertest::FilledReportTables;
using writertest::ReadFile;

// exitCode stays -1 when the program did not start or did not exit normally.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// PGCLIENTENCODING=UTF8 makes psql talk UTF-8, which matches the fromUtf8 decoding below.
// inputFile becomes stdin (sqlite3 reads its script that way), and workingDir is used only when
// given.
ProgramRun run(const QString& program, const QStringList& arguments, const QString& inputFile = {},
               const QString& workingDir = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    process.setProcessEnvironment(environment);
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    ProgramRun result;
    // A start failure leaves exitCode at -1 and puts the reason in err, so the test's exit-code
    // check fails with that message.
    if (!process.waitForStarted(30000)) {
        result.err =
            QStringLiteral("%1 did not start: %2 (scripts/deps.sh installs it)").arg(program, process.errorString());
        return result;
    }
    // Closing stdin gives programs that read it without an inputFile an end of input instead of a
    // wait.
    process.closeWriteChannel();
    process.waitForFinished(180000);
    // A crash counts as -1, so it can never pass an expected exit code of 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Both streams are joined for failure messages because the tools write errors to either one.
std::string describe(const ProgramRun& r) { return (r.out + r.err).toStdString(); }

class RealReaders : public ::testing::Test {
protected:
    // t indexes both reports.tables and layouts, so the two lists must hold the report tables in
    // the same order.
    const QList<FieldDef>& fieldsOf(int t) { return layouts[t].fields; }

    QString tableName(int t) const { return QFileInfo(reports.tables[t]).completeBaseName(); }

    // Every value of a table as the readers give it back: one line a record, columns joined by "|",
    // trailing blanks dropped (a CHAR column pads them).
    QString expectedRows(int t)
    {
        // The table is opened again from its file, so the expected rows are what was stored and
        // not what the writers were given.
        Table table(reports.tables[t]);
        table.Open();
        QStringList lines;
        for (table.First(); !table.Eof(); table.Next()) {
            QStringList values;
            for (const FieldDef& field : table.Fields()) {
                // Static so the pattern is compiled once. It removes only trailing spaces, like
                // the rtrim in selectAll.
                static const QRegularExpression trailing(QStringLiteral(" +$"));
                values.append(table.FieldByName(field.name).remove(trailing));
            }
            lines.append(values.join(QLatin1Char('|')));
        }
        // The final newline matches sqlite3 -list and psql -At, which end every row, the last one
        // included, with a newline.
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

    // Each column is wrapped in rtrim so that CHAR padding drops out and the output matches
    // expectedRows. Names are quoted by the same SqlWriter::QuotedName the scripts use, so they
    // find the created table.
    QString selectAll(int t) const
    {
        QStringList columns;
        for (const FieldDef& field : layouts[t].fields)
            columns.append(QStringLiteral("rtrim(%1)").arg(SqlWriter::QuotedName(field.name)));
        return QStringLiteral("SELECT %1 FROM %2;")
            .arg(columns.join(QLatin1Char(',')), SqlWriter::QuotedName(tableName(t)));
    }

    // Each call opens its own Table, so every writer starts on a freshly opened table. EXPECT_TRUE
    // lets the other tables go on after a failure, and the returned name is what the writer
    // reports.
    template <class Writer> QString write(Writer& writer, int t, const QString& extension)
    {
        Table table(reports.tables[t]);
        table.Open();
        writer.SetDataset(&table);
        writer.SetFileName(reports.path(tableName(t) + extension));
        EXPECT_TRUE(writer.Execute());
        return writer.FileName();
    }

    FilledReportTables reports;
    // Dropping the first layout leaves the report tables, which lines up with reports.tables.
    QList<installer::TableLayout> layouts = [] {
        QList<installer::TableLayout> tables = installer::Tables();
        tables.removeFirst(); // the employee table
        return tables;
    }();
};

TEST_F(RealReaders, XmllintAcceptsEveryReportTablesXMLAndHTML)
{
    // The loops below are fixed at 5 tables, so the count is checked first.
    ASSERT_EQ(reports.tables.size(), 5);
    QStringList xml;
    QStringList html;
    for (int t = 0; t < 5; ++t) {
        XmlWriter writer;
        xml.append(write(writer, t, QStringLiteral(".xml")));
        // The same writer writes a second file with another encoding, so xml alternates UTF-8 and
        // Windows-1252 files per table.
        writer.XMLOptions.Encoding = QStringLiteral("windows-1252");
        xml.append(write(writer, t, QStringLiteral("-1252.xml")));

        HtmlWriter page;
        page.SetTitle(QStringLiteral("Report"));
        // With four records a page and an index, the writer also produces pages 01 to 03 of each
        // table. They are listed so that xmllint checks them, and it fails on any that are absent.
        page.SetMaxRecords(4);
        page.GenerateIndex = true;
        // Even tables put their CSS inside the page and odd ones outside, so both ways are
        // checked.
        page.UsingCSS = t % 2 == 0 ? CssPlacement::usInternal : CssPlacement::usExternal;
        html.append(write(page, t, QStringLiteral(".html")));
        for (int p = 1; p <= 3; ++p)
            html.append(reports.path(tableName(t) + QStringLiteral("0%1.html").arg(p)));
    }
    const ProgramRun xmlCheck = run(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + xml);
    EXPECT_EQ(xmlCheck.exitCode, 0) << describe(xmlCheck);
    // Requiring an empty stderr also fails on warnings that xmllint reports while still exiting 0.
    EXPECT_EQ(xmlCheck.err, QString());
    const ProgramRun htmlCheck =
        run(QStringLiteral("xmllint"), QStringList{QStringLiteral("--html"), QStringLiteral("--noout")} + html);
    EXPECT_EQ(htmlCheck.exitCode, 0) << describe(htmlCheck);
    EXPECT_EQ(htmlCheck.err, QString());

    // The reader sees the values as they were: the column "-" of the summary's first employee row.
    const ProgramRun value =
        run(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(//ROW[8]/@_-)"), xml[2]});
    EXPECT_EQ(value.out.trimmed(), QStringLiteral("a<b & \"c\" > d | e"));
}

TEST_F(RealReaders, SQLiteAndPostgreSQLRunEveryReportTablesScript)
{
    QStringList scripts;
    for (int t = 0; t < 5; ++t) {
        SqlWriter writer;
        writer.CreateTableStatement = true;
        // A commit every four records plus one after the script, so both databases see several
        // transactions.
        writer.SetCommitRecCount(4);
        writer.CommitAfterScript = true;
        scripts.append(write(writer, t, QStringLiteral(".sql")));
    }

    for (int t = 0; t < 5; ++t) {
        const QString db = reports.path(tableName(t) + QStringLiteral(".sqlite"));
        // -bail stops at the first failing statement. The script arrives on stdin.
        const ProgramRun load = run(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), db}, scripts[t]);
        EXPECT_EQ(load.exitCode, 0) << describe(load);
        EXPECT_EQ(load.err, QString()) << tableName(t).toStdString();
        // -list prints the columns separated by "|", the same shape as expectedRows.
        const ProgramRun rows = run(QStringLiteral("sqlite3"), {QStringLiteral("-list"), db, selectAll(t)});
        EXPECT_EQ(rows.out, expectedRows(t)) << describe(rows);
    }

    // A throwaway cluster in a directory of its own, reached only through its socket there. The server
    // refuses to run as root, so a root test hands it to nobody.
    QDir binDir(QStringLiteral("/usr/lib/postgresql"));
    // The last directory name in name order is taken as the server's bin folder.
    const QStringList versions = binDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_FALSE(versions.isEmpty()) << "PostgreSQL is missing: scripts/deps.sh installs it";
    const QString bin = binDir.filePath(versions.last() + QStringLiteral("/bin/"));
    QTemporaryDir cluster;
    QStringList asServer;
    // When running as root, the cluster folder goes to nobody and every server command is prefixed
    // with runuser.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(chown(cluster.path().toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid), 0);
        asServer = {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")};
    }
    const auto server = [&](const QStringList& command) {
        const QStringList line = asServer + command;
        // Server commands run inside the cluster folder, a directory that user owns.
        return run(line.first(), line.mid(1), {}, cluster.path());
    };
    const QString data = cluster.filePath(QStringLiteral("data"));
    // Trust authentication and the kestrum superuser let psql connect without a password. UTF8
    // with no locale keeps text comparisons byte-based, and --no-sync skips the flushes to disk.
    const ProgramRun init =
        server({bin + QStringLiteral("initdb"), QStringLiteral("-D"), data, QStringLiteral("-E"),
                QStringLiteral("UTF8"), QStringLiteral("--no-locale"), QStringLiteral("-A"), QStringLiteral("trust"),
                QStringLiteral("-U"), QStringLiteral("kestrum"), QStringLiteral("--no-sync")});
    ASSERT_EQ(init.exitCode, 0) << describe(init);
    const QStringList pgctl{bin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-w")};
    const ProgramRun start =
        server(pgctl + QStringList{QStringLiteral("-l"), cluster.filePath(QStringLiteral("log")), QStringLiteral("-o"),
                                   QStringLiteral("-k %1 -c listen_addresses= -F").arg(cluster.path()),
                                   QStringLiteral("start")});
    // The server log is printed on failure because pg_ctl's own output rarely says why it did not
    // start.
    ASSERT_EQ(start.exitCode, 0) << describe(start) << ReadFile(cluster.filePath(QStringLiteral("log"))).toStdString();
    // -X skips any psqlrc. ON_ERROR_STOP=1 makes psql stop and exit non-zero at the first error. A
    // directory given as -h means the socket in it.
    const QStringList psql{QStringLiteral("-X"), QStringLiteral("-q"),
                           QStringLiteral("-h"), cluster.path(),
                           QStringLiteral("-U"), QStringLiteral("kestrum"),
                           QStringLiteral("-d"), QStringLiteral("postgres"),
                           QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
    for (int t = 0; t < 5; ++t) {
        const ProgramRun load = run(QStringLiteral("psql"), psql + QStringList{QStringLiteral("-f"), scripts[t]});
        EXPECT_EQ(load.exitCode, 0) << describe(load);
        EXPECT_EQ(load.err, QString()) << tableName(t).toStdString();
        const ProgramRun rows =
            run(QStringLiteral("psql"), psql + QStringList{QStringLiteral("-At"), QStringLiteral("-c"), selectAll(t)});
        EXPECT_EQ(rows.out, expectedRows(t)) << describe(rows);
    }
    const ProgramRun stop =
        server(pgctl + QStringList{QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    EXPECT_EQ(stop.exitCode, 0) << describe(stop);
}

TEST_F(RealReaders, PdflatexCompilesEveryReportTable)
{
    for (int t = 0; t < 5; ++t) {
        LatexWriter writer;
        writer.Preambula = QStringList{QStringLiteral("\\topmargin -2cm"), QStringLiteral("\\oddsidemargin -1cm")};
        writer.SetHeader({QStringLiteral("Kestrum")});
        const QString tex = write(writer, t, QStringLiteral(".tex"));
        // The output folder and working folder are both reports.dir, so the .log and .pdf files
        // land at reports.path(name + extension).
        const ProgramRun compile = run(QStringLiteral("pdflatex"),
                                       {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-halt-on-error"),
                                        QStringLiteral("-output-directory"), reports.dir.path(), tex},
                                       {}, reports.dir.path());
        EXPECT_EQ(compile.exitCode, 0) << describe(compile);
        const QString log = QString::fromUtf8(ReadFile(reports.path(tableName(t) + QStringLiteral(".log"))));
        // pdflatex only logs a glyph the font lacks and still exits 0, so the log is searched for
        // it.
        EXPECT_FALSE(log.contains(QStringLiteral("Missing character"))) << log.toStdString();
        EXPECT_TRUE(QFileInfo(reports.path(tableName(t) + QStringLiteral(".pdf"))).size() > 0);
    }
}

TEST_F(RealReaders, EveryReportTableGoesOnTheClipboard)
{
    for (int t = 0; t < 5; ++t) {
        ClipboardWriter writer;
        writer.ExportType = ClipboardLayout::etFixed;
        // The file name passed has no extension. What is checked is the clipboard text.
        write(writer, t, {});
        const QStringList lines = Clipboard::Text().split(QStringLiteral("\r\n"));
        // The split on "\r\n" leaves an empty last piece after the final line break, hence
        // rowCounts + 2.
        EXPECT_EQ(lines.size(), reports.rowCounts[t] + 2); // the captions, the rows and an empty end
        // lines[2] is the second record, after the captions in lines[0] and the first record in
        // lines[1].
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Café Kestrum & Søn "))) << lines[2].toStdString();
    }
}

} // namespace
} // namespace kestrum

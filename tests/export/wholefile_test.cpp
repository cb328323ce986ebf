// An export replaces its files only when the new ones are whole: a full disk or a failure half-way leaves every
// file it would have replaced as it was, and nothing beside them; a stopped export puts its file in place whole.
#include "export/htmlexport.h"
#include "export/latexexport.h"
#include "export/sqlexport.h"
#include "export/vasciiexport.h"
#include "export/vdbfexport.h"
#include "export/vexcelexport.h"
#include "export/vrtfexport.h"
#include "export/xmlexport.h"
#include "platform/error.h"
#include "platform/textfile.h"
#include "tempinstallation.h"
#include "writersample.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum {
namespace {

using writertest::ReadFile;

struct Kind {
    const char* name;
    std::function<std::unique_ptr<ExportWriter>()> make;
    QStringList files;                    // written by the export, in the test's folder
    std::function<int(qint64 size)> full; // when the disk is full
};

std::unique_ptr<ExportWriter> ascii(AsciiFormat format)
{
    auto writer = std::make_unique<AsciiWriter>();
    writer->ExportType = format;
    return writer;
}

// No more than this many bytes fit in a file.
std::function<int(qint64)> room(qint64 bytes)
{
    return [bytes](qint64 size) { return size > bytes ? ENOSPC : 0; };
}

TEST(WholeFiles, AFailedExportLeavesTheOldFilesAndAStoppedOneWritesWholeFiles)
{
    QTemporaryDir dir;
    Table table;
    writertest::OpenNumbers(table, dir.filePath(QStringLiteral("numbers.DB")), 3000);
    const auto pages = [] {
        auto writer = std::make_unique<HtmlWriter>();
        writer->SetMaxRecords(1000);
        writer->GenerateIndex = true;
        return writer;
    };
    const Kind kinds[] = {
        {"CSV", [] { return ascii(AsciiFormat::etCSV); }, {QStringLiteral("out.csv")}, room(2000)},
        {"text", [] { return ascii(AsciiFormat::etTxt); }, {QStringLiteral("out.txt")}, room(2000)},
        {"DIF", [] { return ascii(AsciiFormat::etDIF); }, {QStringLiteral("out.dif")}, room(2000)},
        {"SYLK", [] { return ascii(AsciiFormat::etSYLK); }, {QStringLiteral("out.slk")}, room(2000)},
        {"Excel", [] { return std::make_unique<ExcelWriter>(); }, {QStringLiteral("out.xls")}, room(2000)},
        {"RTF", [] { return std::make_unique<RtfWriter>(); }, {QStringLiteral("out.rtf")}, room(2000)},
        {"HTML", [] { return std::make_unique<HtmlWriter>(); }, {QStringLiteral("out.html")}, room(2000)},
        // The second page finds the disk full, after the first one was written whole.
        {"HTML pages",
         pages,
         {QStringLiteral("out01.html"), QStringLiteral("out02.html"), QStringLiteral("out03.html"),
          QStringLiteral("out.html")},
         [calls = 0](qint64) mutable { return ++calls == 2 ? ENOSPC : 0; }},
        {"XML", [] { return std::make_unique<XmlWriter>(); }, {QStringLiteral("out.xml")}, room(2000)},
        {"DBF", [] { return std::make_unique<DbfWriter>(); }, {QStringLiteral("out.dbf")}, room(2000)},
        {"LaTeX", [] { return std::make_unique<LatexWriter>(); }, {QStringLiteral("out.tex")}, room(2000)},
        {"SQL", [] { return std::make_unique<SqlWriter>(); }, {QStringLiteral("out.sql")}, room(2000)},
    };
    enum class Ending { FullDisk, FailedRecord, Stop };
    for (const Kind& kind : kinds) {
        for (const Ending ending : {Ending::FullDisk, Ending::FailedRecord, Ending::Stop}) {
            SCOPED_TRACE(std::string(kind.name) + (ending == Ending::FullDisk       ? ", full disk"
                                                   : ending == Ending::FailedRecord ? ", a failed record"
                                                                                    : ", stopped"));
            for (const QString& file : kind.files) {
                QFile old(dir.filePath(file));
                ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
                old.write("old " + file.toUtf8());
            }
            const QStringList before = writertest::FolderEntries(dir.path());
            std::unique_ptr<ExportWriter> writer = kind.make();
            writer->SetDataset(&table);
            writer->SetFileName(dir.filePath(kind.files.last()));
            writer->OnRecordExported = [&](ExportWriter& sender, int recNo) {
                if (ending == Ending::Stop)
                    sender.Stop();
                else if (ending == Ending::FailedRecord && recNo == 2500)
                    throw KestrumError(QStringLiteral("bad value"));
            };
            {
                const writertest::WriteFault fault(ending == Ending::FullDisk ? kind.full : ExportStream::WriteFault());
                try {
                    writer->Execute();
                    EXPECT_EQ(ending, Ending::Stop) << "no error";
                } catch (const FileError& error) {
                    EXPECT_EQ(ending, Ending::FullDisk) << error.what();
                    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot write to ") + dir.path()))
                        << error.what();
                    EXPECT_TRUE(error.message().endsWith(QStringLiteral(": No space left on device"))) << error.what();
                } catch (const KestrumError& error) {
                    EXPECT_EQ(ending, Ending::FailedRecord) << error.what();
                }
            }
            EXPECT_EQ(writertest::FolderEntries(dir.path()), before);
            if (ending != Ending::Stop) {
                for (const QString& file : kind.files)
                    EXPECT_EQ(ReadFile(dir.filePath(file)), "old " + file.toUtf8()) << file.toStdString();
                continue;
            }
            // Stopped after the first record: the (first) file holds it and the format's closing part.
            EXPECT_TRUE(writer->WasStopped());
            const QByteArray written = ReadFile(dir.filePath(kind.files.first()));
            EXPECT_FALSE(written.startsWith("old ")) << written.left(100).constData();
            EXPECT_GT(written.size(), 0);
        }
    }
}

// The real program, as KestrumDesk starts it, writing over a file on a disk that fills up: it says the system's
// reason, and the file it was to replace is as it was, with nothing beside it. The disk is a small tmpfs in a
// user and mount namespace of the test's own, which needs no root.
TEST(WholeFiles, TheToolOnAFullDiskSaysWhyAndKeepsTheFileItWasToReplace)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("true")}) != 0)
        FAIL() << "this system lets no user make a mount namespace of their own (unshare -Urm, util-linux)";
    const testing::TempEnvironment home;
    QTemporaryDir dir;
    const QString tablePath = dir.filePath(QStringLiteral("reportData.DB"));
    {
        Table table;
        writertest::OpenNumbers(table, tablePath, 20000);
    }
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkdir(disk));
    const QString report = disk + QStringLiteral("/report.csv");
    const QString scriptFile = dir.filePath(QStringLiteral("script.txt"));
    textfile::writeLines(scriptFile, {QStringLiteral("set edFileName ") + report, QStringLiteral("kind CSV file"),
                                      QStringLiteral("check cbShowFile 0"), QStringLiteral("click btStart"),
                                      QStringLiteral("click btCancel")});

    QProcess run;
    run.setProcessEnvironment(writertest::ScriptedToolEnvironment(scriptFile));
    run.start(QStringLiteral("unshare"),
              {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 90\n"
                              "printf 'old report\\r\\n' > \"$1/report.csv\"\n"
                              "\"$2\" \"$3\"\n"
                              "echo \"exit $?\"\n"
                              "ls -A \"$1\"\n"
                              "cat \"$1/report.csv\"\n"),
               QStringLiteral("sh"), disk, testing::binDir() + QStringLiteral("/KestrumExport"), tablePath});
    ASSERT_TRUE(run.waitForFinished(120000)) << "KestrumExport did not end";
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData();
    const QStringList lines =
        QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("message\tSave As\t%1 already exists.").arg(report),
                           QStringLiteral("Do you want to replace it?"),
                           QStringLiteral("message\tKestrum Export\tCannot write to %1: No space left on "
                                          "device.")
                               .arg(report),
                           QStringLiteral("exit 0"), QStringLiteral("report.csv"), QStringLiteral("old report\r")}));
}

} // namespace
} // namespace kestrum

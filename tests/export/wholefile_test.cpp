// An export replaces its files only when the new ones are whole: a full disk or a failure half-way leaves every
// file it would have replaced as it was, and nothing beside them; a stopped export puts its file in place whole.
#include "asnobody.h"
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

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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

// The pages of an older multi-page export, "old.html" and "old01.html" on, each holding its own name.
void olderPages(const QString& dir, int pages)
{
    QMap<QString, QByteArray> files;
    files.insert(QStringLiteral("old.html"), "older index");
    for (int page = 1; page <= pages; ++page)
        files.insert(QStringLiteral("old%1.html").arg(page, 2, 10, QLatin1Char('0')), "older page");
    for (auto file = files.begin(); file != files.end(); ++file) {
        QFile out(dir + u'/' + file.key());
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(file.value());
        ::chmod(QFile::encodeName(out.fileName()).constData(), 0666);
    }
}

// Every file of the folder, hidden ones too, with its content; a long one by its start and a digest of it.
QStringList folderFiles(const QString& dir)
{
    QStringList files;
    for (const QString& name : writertest::FolderEntries(dir)) {
        const QByteArray bytes = ReadFile(dir + u'/' + name);
        files << name + QStringLiteral(": ") +
                     (bytes.size() <= 40
                          ? QString::fromUtf8(bytes)
                          : QString::fromUtf8(
                                bytes.left(6) + "... " +
                                QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16)));
    }
    return files;
}

// A multi-page HTML export is one export: when one of its files cannot be replaced, none is, and every file it
// would have replaced is as it was, nothing beside it; when it is stopped, the index and the pages it wrote go in
// place, and the index links those pages only. The pages of the older export that it did not reach are left
// as they are: the user's files, which nothing of this export links.
TEST(WholeFiles, AMultiPageHTMLExportGoesInPlaceWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        const char* unreplaceable; // another user's file in a sticky folder, which only its owner may rename
        int stopAt = 0;            // the record after which the export is stopped
    } cases[] = {
        {"a later page cannot be replaced", "old04.html"},
        {"the index cannot be replaced", "old.html"},
        {"the first page cannot be replaced", "old01.html"},
        {"stopped during page 5", nullptr, 1234},
    };
    QTemporaryDir tables;
    Table table;
    writertest::OpenNumbers(table, tables.filePath(QStringLiteral("numbers.DB")), 2000);
    ASSERT_EQ(::chmod(QFile::encodeName(tables.path()).constData(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only root can give a file to another user: the test's user then writes as "nobody".
        if (c.unreplaceable && ::geteuid() != 0)
            continue;
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
        const QString unreplaceable = c.unreplaceable ? dir.filePath(QLatin1String(c.unreplaceable)) : QString();
        // An older export of 12 pages, 7 of which this one writes again; the unreplaceable file is root's.
        {
            const testing::AsNobody nobody;
            olderPages(dir.path(), 12);
        }
        if (c.unreplaceable) {
            const QByteArray old = ReadFile(unreplaceable);
            ASSERT_TRUE(QFile::remove(unreplaceable));
            QFile file(unreplaceable);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
            file.close();
            ASSERT_EQ(::chmod(QFile::encodeName(unreplaceable).constData(), 0666), 0);
        }
        const QStringList before = folderFiles(dir.path());
        HtmlWriter writer;
        writer.SetMaxRecords(300);
        writer.GenerateIndex = true;
        writer.SetDataset(&table);
        writer.SetFileName(dir.filePath(QStringLiteral("old.html")));
        writer.OnRecordExported = [&](ExportWriter& sender, int recNo) {
            if (recNo == c.stopAt)
                sender.Stop();
        };
        {
            const testing::AsNobody nobody;
            try {
                writer.Execute();
                EXPECT_EQ(c.unreplaceable, nullptr) << "no error";
            } catch (const FileError& error) {
                EXPECT_EQ(error.message(),
                          QStringLiteral("Cannot write to %1: Operation not permitted").arg(unreplaceable));
            }
        }
        const QStringList after = folderFiles(dir.path());
        if (c.unreplaceable) {
            EXPECT_EQ(after, before);
            continue;
        }
        // Pages 01 to 05 of this export, its index linking them, and the older pages 06 to 12 as they were.
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.mid(6), before.mid(6));
        static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]+)\">"));
        static const QRegularExpression cell(QStringLiteral(">([\\d,]+)</td>"));
        QStringList linked;
        for (auto it = link.globalMatch(QString::fromUtf8(ReadFile(dir.filePath(QStringLiteral("old.html")))));
             it.hasNext();)
            linked << it.next().captured(1);
        EXPECT_EQ(linked, (QStringList{"old01.html", "old02.html", "old03.html", "old04.html", "old05.html"}));
        QStringList records;
        for (const QString& page : linked) {
            const QString text = QString::fromUtf8(ReadFile(dir.filePath(page)));
            EXPECT_TRUE(text.endsWith(QLatin1String("</HTML>\r\n"))) << page.toStdString();
            for (auto it = cell.globalMatch(text); it.hasNext();)
                records << it.next().captured(1).remove(u',');
        }
        QStringList expected;
        for (int n = 1; n <= c.stopAt; ++n)
            expected << QString::number(n);
        EXPECT_EQ(records, expected);
    }
}

// The real program on a table of numbers, scripted, in a user and mount namespace of the test's own (which needs no
// root), so a test can give it a small disk or a mount on a file. The shell script prepares the mounts around
// "$2" "$3" (the program and the table), with $1 the test's folder for it, and prints what is to be checked.
class ToolInOwnMounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("true")}) != 0)
            FAIL() << "this system lets no user make a mount namespace of their own (unshare -Urm, util-linux)";
    }
    QString makeTable(int rows)
    {
        const QString tablePath = dir.filePath(QStringLiteral("reportData.DB"));
        Table table;
        writertest::OpenNumbers(table, tablePath, rows);
        return tablePath;
    }
    // What the shell script printed; the program ended and the script ran to its end.
    QString run(const QString& tablePath, const QStringList& dialogScript, const QString& shell, const QString& folder)
    {
        const QString scriptFile = dir.filePath(QStringLiteral("script.txt"));
        textfile::writeLines(scriptFile, dialogScript);
        QProcess tool;
        tool.setProcessEnvironment(writertest::ScriptedToolEnvironment(scriptFile));
        tool.start(QStringLiteral("unshare"),
                   {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), shell, QStringLiteral("sh"),
                    folder, testing::binDir() + QStringLiteral("/KestrumExport"), tablePath});
        if (!tool.waitForFinished(120000)) {
            ADD_FAILURE() << "KestrumExport did not end";
            return {};
        }
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    const testing::TempEnvironment home;
    QTemporaryDir dir;
};

// The real program, as KestrumDesk starts it, writing over a file on a disk that fills up: it says the system's
// reason, and the file it was to replace is as it was, with nothing beside it.
TEST_F(ToolInOwnMounts, OnAFullDiskItSaysWhyAndKeepsTheFileItWasToReplace)
{
    const QString tablePath = makeTable(20000);
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkdir(disk));
    const QString report = disk + QStringLiteral("/report.csv");
    const QString output =
        run(tablePath,
            {QStringLiteral("set edFileName ") + report, QStringLiteral("kind CSV file"),
             QStringLiteral("check cbShowFile 0"), QStringLiteral("click btStart"), QStringLiteral("click btCancel")},
            QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 90\n"
                           "printf 'old report\\r\\n' > \"$1/report.csv\"\n"
                           "\"$2\" \"$3\"\n"
                           "echo \"exit $?\"\n"
                           "ls -A \"$1\"\n"
                           "cat \"$1/report.csv\"\n"),
            disk);
    EXPECT_EQ(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("message\tSave As\t%1 already exists.").arg(report),
                           QStringLiteral("Do you want to replace it?"),
                           QStringLiteral("message\tKestrum Export\tCannot write to %1: No space left on "
                                          "device.")
                               .arg(report),
                           QStringLiteral("exit 0"), QStringLiteral("report.csv"), QStringLiteral("old report\r")}));
}

// The real program, as a user runs it, over an older multi-page export one of whose pages cannot be replaced (a
// mount on it): it says why, and every page and the index are the older export's, with nothing beside them.
TEST_F(ToolInOwnMounts, ItLeavesAnOlderMultiPageExportWholeWhenAPageCannotBeReplaced)
{
    const QString tablePath = makeTable(2000);
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkdir(out));
    olderPages(out, 7);
    const QStringList before = folderFiles(out);
    const QString output = run(tablePath,
                               {QStringLiteral("kind HTML"), QStringLiteral("set edFileName ") + out + "/old.html",
                                QStringLiteral("check cbShowFile 0"), QStringLiteral("check cbHTMLMaxRecords 1"),
                                QStringLiteral("set seHTMLMaxRecords 300"), QStringLiteral("click btStart"),
                                QStringLiteral("click btCancel")},
                               QStringLiteral("mount --bind \"$1/old05.html\" \"$1/old04.html\" || exit 90\n"
                                              "\"$2\" \"$3\"\n"
                                              "echo \"exit $?\"\n"
                                              "umount \"$1/old04.html\"\n"),
                               out);
    EXPECT_TRUE(output.endsWith(QStringLiteral("message\tKestrum Export\tCannot write to %1/old04.html: Device or "
                                               "resource busy.\nexit 0\n")
                                    .arg(out)))
        << output.toStdString();
    EXPECT_EQ(folderFiles(out), before);
}

} // namespace
} // namespace kestrum

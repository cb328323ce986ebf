#include "asnobody.h"
#include "export/exportstream.h"
#include "platform/error.h"
#include "writersample.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrum {
namespace {

// Accepts a number of bytes, then fails every write, as a full disk does.
class FailDevice : public QBuffer {
public:
    explicit FailDevice(qint64 room) : room_(room) { open(QIODevice::ReadWrite); }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        if (pos() + length > room_) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return QBuffer::writeData(data, length);
    }

private:
    qint64 room_;
};

TEST(ExportStream, WritesTextAndCrLfLines)
{
    QBuffer buffer;
    ExportStream stream(buffer);
    stream.StrWrite(QStringLiteral("Name"));
    stream.StrWriteln(QStringLiteral(";Jos\u00e9"));
    stream.NewLine();
    stream.StrWriteln(QString());
    EXPECT_EQ(buffer.data(), QByteArray("Name;Jos\xc3\xa9\r\n\r\n\r\n"));
}

TEST(ExportStream, EncodesToWindows1252WhenAsked)
{
    QBuffer buffer;
    ExportStream stream(buffer);
    stream.SetEncoding(ExportStream::Encoding::Windows1252);
    stream.StrWrite(QStringLiteral("Jos\u00e9 \u20ac"));
    EXPECT_EQ(buffer.data(), QByteArray("Jos\xe9 \x80"));
}

TEST(ExportStream, InsertMovesTheTailAndEndsAtTheNewEnd)
{
    struct Case {
        const char* name;
        qint64 position;
        const char* expected;
    } cases[] = {
        {"start", 0, "<>abcdef"},
        {"middle", 3, "abc<>def"},
        {"end", 6, "abcdef<>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        ExportStream stream(buffer);
        stream.StrWrite(QStringLiteral("abcdef"));
        stream.Insert(c.position, "<>", 2);
        EXPECT_EQ(buffer.data(), QByteArray(c.expected));
        EXPECT_EQ(stream.Position(), 8);
        stream.StrWrite(QStringLiteral("!"));
        EXPECT_EQ(buffer.data(), QByteArray(c.expected) + '!');
    }
}

// A count at the head of a file rewritten once the rest is known: shorter, as long, or longer, in memory and in a
// named file whose tail is longer than one piece of the move.
TEST(ExportStream, ReplaceMovesTheTailToFollowTheNewBytes)
{
    const QByteArray tail = QByteArray(200000, 'x') + "end";
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"shorter", "7"}, {"as long", "777"}, {"longer", "77777"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        {
            ExportStream stream(buffer);
            stream.Write("0,600" + tail);
            stream.Replace(2, 3, c.bytes);
            EXPECT_EQ(stream.Position(), stream.Size());
            stream.Write("!");
        }
        EXPECT_EQ(buffer.data(), "0," + c.bytes + tail + '!');
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.dif"));
        ExportStream stream(path);
        stream.Write("0,600" + tail);
        stream.Replace(2, 3, c.bytes);
        stream.Write("!");
        stream.Close();
        EXPECT_EQ(writertest::ReadFile(path), "0," + c.bytes + tail + '!');
    }
}

TEST(ExportStream, CreatesTheFileReplacingAnOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a much longer old content that must go");
    }
    ExportStream stream(path);
    stream.StrWriteln(QStringLiteral("new"));
    stream.Insert(0, "[", 1);
    stream.Close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[new\r\n"));
}

TEST(ExportStream, AFileThatCannotBeCreatedIsAnError)
{
    QTemporaryDir dir;
    EXPECT_THROW(ExportStream(dir.filePath(QStringLiteral("missing/out.txt"))), FileError);
}

TEST(ExportStream, AFailedWriteIsAnError)
{
    FailDevice device(5);
    ExportStream stream(device);
    stream.StrWrite(QStringLiteral("12345"));
    try {
        stream.StrWriteln(QStringLiteral("6"));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("No space left on device"))) << error.what();
    }
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void putFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// A full disk, a stream dropped half-way and a write that failed once all leave the old file as it was and nothing
// beside it, and the message gives the system's reason.
TEST(ExportStream, AFileIsReplacedOnlyWhenTheNewOneIsWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    const QByteArray old = "the old report\r\n";
    const QByteArray line(1000, 'x');
    struct Case {
        const char* name;
        std::optional<ExportStream::WriteFault> fault; // none: the stream is dropped without Close
    } cases[] = {
        {"full disk", ExportStream::WriteFault([](qint64 size) { return size > 50000 ? ENOSPC : 0; })},
        {"a write that failed once", ExportStream::WriteFault([failed = false](qint64) mutable {
             return std::exchange(failed, true) ? 0 : ENOSPC;
         })},
        {"dropped", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putFile(path, old);
        const QStringList before = writertest::FolderEntries(dir.path());
        {
            std::optional<writertest::WriteFault> fault;
            if (c.fault)
                fault.emplace(*c.fault);
            ExportStream stream(path);
            try {
                for (int i = 0; i < 200; ++i)
                    stream.StrWriteln(QString::fromLatin1(line));
                if (c.fault) {
                    stream.Close();
                    ADD_FAILURE() << "no error";
                }
            } catch (const FileError& error) {
                EXPECT_EQ(error.message(), QStringLiteral("Cannot write to %1: No space left on device").arg(path));
            }
            EXPECT_EQ(contentsOf(path), old);
        }
        EXPECT_EQ(contentsOf(path), old);
        EXPECT_EQ(writertest::FolderEntries(dir.path()), before);
    }
}

// The bytes wait in a hidden file that already has the permissions the file will have: a replaced file's, or
// those of a new file; nothing is left beside the file once it is in place.
TEST(ExportStream, TheNewFileKeepsThePermissionsFromItsFirstByte)
{
    QTemporaryDir dir;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const struct Case {
        const char* name;
        std::optional<mode_t> old; // none: no file there
    } cases[] = {{"new", std::nullopt}, {"owner only", 0600}, {"group readable", 0640}, {"everyone", 0644}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name) + QStringLiteral(".csv"));
        if (c.old)
            putFile(path, "old", *c.old);
        const mode_t expected = c.old ? *c.old : (0666 & ~mask);
        ExportStream stream(path);
        stream.StrWriteln(QStringLiteral("new"));
        const QStringList hidden =
            QDir(dir.path())
                .entryList({QLatin1Char('.') + QFileInfo(path).fileName() + QStringLiteral(".*")},
                           QDir::Files | QDir::Hidden);
        ASSERT_EQ(hidden.size(), 1);
        EXPECT_EQ(modeOf(dir.filePath(hidden[0])) & 07777, expected);
        EXPECT_EQ(contentsOf(path), c.old ? QByteArray("old") : QByteArray("(missing)"));
        stream.Close();
        EXPECT_EQ(contentsOf(path), QByteArray("new\r\n"));
        EXPECT_EQ(modeOf(path) & 07777, expected);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(hidden[0])));
    }
}

// A name as long as a folder allows leaves no room for the hidden file's additions; it is written all the same.
TEST(ExportStream, ANameAsLongAsTheFolderAllowsIsWritten)
{
    QTemporaryDir dir;
    const QString name = QString(250, QLatin1Char('a')) + QStringLiteral(".csv");
    putFile(dir.filePath(name), "old");
    ExportStream stream(dir.filePath(name));
    stream.StrWriteln(QStringLiteral("new"));
    stream.Close();
    EXPECT_EQ(contentsOf(dir.filePath(name)), QByteArray("new\r\n"));
    EXPECT_EQ(writertest::FolderEntries(dir.path()), QStringList{name});
}

// Through a symbolic link the file it leads to is replaced and the link stays, as when the file was written in
// place; a link that leads nowhere yet creates that file.
TEST(ExportStream, ALinkKeepsLeadingToTheNewFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("reports"))));
    const QString target = dir.filePath(QStringLiteral("reports/week.csv"));
    const QString link = dir.filePath(QStringLiteral("week.csv"));
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "to a file" : "to nothing yet");
        QFile::remove(target);
        QFile::remove(link);
        if (there)
            putFile(target, "old", 0600);
        ASSERT_TRUE(QFile::link(QStringLiteral("reports/week.csv"), link));
        ExportStream stream(link);
        stream.StrWriteln(QStringLiteral("new"));
        stream.Close();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(contentsOf(target), QByteArray("new\r\n"));
        EXPECT_EQ(modeOf(target) & 0777, there ? 0600u : modeOf(target) & 0777);
        EXPECT_EQ(writertest::FolderEntries(dir.path()),
                  (QStringList{QStringLiteral("reports"), QStringLiteral("week.csv")}));
        EXPECT_EQ(writertest::FolderEntries(dir.filePath(QStringLiteral("reports"))),
                  QStringList{QStringLiteral("week.csv")});
    }
}

// A rename would put the export in the place of a folder, a pipe or a device, or of a file the user may not
// write: none of them is replaced, and the reason is said.
TEST(ExportStream, OnlyAnOrdinaryFileTheUserMayWriteIsReplaced)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.csv"));
    const QString pipe = dir.filePath(QStringLiteral("pipe.csv"));
    const QString readOnly = dir.filePath(QStringLiteral("read-only.csv"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    putFile(readOnly, "keep", 0444);
    const QStringList before = writertest::FolderEntries(dir.path());
    const struct Case {
        QString path;
        const char* why;
    } cases[] = {
        {folder, "Is a directory"},
        {pipe, "It is a named pipe, not a file"},
        {readOnly, "Permission denied"},
        {QStringLiteral("/dev/null"), "It is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const testing::AsNobody asNobody;
        try {
            ExportStream stream(c.path);
            ADD_FAILURE() << "created";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Cannot create file \"%1\". %2").arg(c.path, QLatin1String(c.why)));
        }
    }
    EXPECT_EQ(writertest::FolderEntries(dir.path()), before);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(contentsOf(readOnly), QByteArray("keep"));
    EXPECT_EQ(modeOf(QStringLiteral("/dev/null")) & S_IFMT, static_cast<mode_t>(S_IFCHR));
}

} // namespace
} // namespace kestrum

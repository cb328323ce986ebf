#include "export/exportstream.h"
#include "platform/error.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace
} // namespace kestrum

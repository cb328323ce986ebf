#include "platform/error.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace textfile = kestrum::textfile;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(TextFile, SplitsLinesEndedByCrLfOrLf)
{
    struct Case {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\rb\n", {"a\rb"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textfile::splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(TextFile, WritesCrLfAfterEveryLine)
{
    EXPECT_EQ(textfile::joinLines({}), QByteArray());
    EXPECT_EQ(textfile::joinLines({"a", "", "é"}), QByteArray("a\r\n\r\n\xC3\xA9\r\n"));
}

TEST(TextFile, ReadsUtf8OrElseWindows1252)
{
    EXPECT_EQ(textfile::decode("\xEF\xBB\xBFZo\xC3\xAB"), QStringLiteral("Zoë"));
    EXPECT_EQ(textfile::decode("Zo\xEB \x80 \x96 \x93"), QStringLiteral("Zoë € – \u201C"));
    EXPECT_EQ(textfile::encodeWindows1252(QStringLiteral("Zoë € – 日")), QByteArray("Zo\xEB \x80 \x96 ?"));
}

TEST(TextFile, ReplacesFilesWholeWithTheRightMode)
{
    QTemporaryDir dir;
    const QString plain = dir.path() + QStringLiteral("/opt64.dll");
    const QString secret = dir.path() + QStringLiteral("/backup.bck");
    EXPECT_FALSE(textfile::readLines(plain));

    textfile::writeLines(plain, {"alcked=0", "hdpscd=0"});
    textfile::writeLines(secret, {"1234"}, textfile::Access::OwnerOnly);
    EXPECT_EQ(readAll(plain), QByteArray("alcked=0\r\nhdpscd=0\r\n"));
    EXPECT_EQ(textfile::readLines(plain), (QStringList{"alcked=0", "hdpscd=0"}));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A rewrite keeps the mode the file already had.
    ::chmod(QFile::encodeName(plain).constData(), 0640);
    textfile::writeLines(plain, {"x"});
    ASSERT_EQ(::stat(QFile::encodeName(plain).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left over
}

TEST(TextFile, AFailedWriteThrowsAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/admin.txt");
    textfile::writeLines(path, {"old"});
    ::chmod(QFile::encodeName(dir.path()).constData(), 0500);
    const bool canStillWrite = ::access(QFile::encodeName(dir.path()).constData(), W_OK) == 0; // root can
    if (!canStillWrite) {
        EXPECT_THROW(textfile::writeLines(path, {"new"}), kestrum::FileError);
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_THROW(textfile::writeLines(dir.path() + QStringLiteral("/missing/admin.txt"), {"x"}), kestrum::FileError);
    if (!canStillWrite) {
        EXPECT_EQ(readAll(path), QByteArray("old\r\n"));
    }
}

} // namespace

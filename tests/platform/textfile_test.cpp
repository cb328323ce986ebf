#include "platform/error.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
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

// Each line is decoded on its own, so a file that gained UTF-8 lines after its Windows-1252 ones reads right.
TEST(TextFile, ReadsEachLineAsUtf8OrElseWindows1252)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"\xEF\xBB\xBFname=Caf\xC3\xA9\r\nnote=Caf\xE9\r\n", {"name=Café", "note=Café"}},
        {"a\x80"
         "b\nZo\xC3\xAB",
         {"a€b", "Zoë"}},
        {"\r\n\xE9\r\n\r\n", {"", "é", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textfile::decodeLines(c.bytes), c.lines) << c.bytes.toStdString();
}

// Rewriting a file the program keeps changes only the lines that changed: the others keep their encoding and
// their line ends, and a file read and written back unchanged keeps every byte.
TEST(TextFile, ARewriteKeepsTheBytesOfEveryLineItDoesNotChange)
{
    const QByteArray old = "alcked=0\r\nname=Caf\xE9\nnote=Zo\xC3\xAB\r\ndysleft=-180\r\nlckexit=0";
    struct Case {
        const char* name;
        QStringList lines;
        QByteArray bytes;
    } cases[] = {
        {"unchanged", {"alcked=0", "name=Café", "note=Zoë", "dysleft=-180", "lckexit=0"}, old},
        {"one changed, one added",
         {"alcked=0", "name=Café", "note=Zoë", "dysleft=-179", "lckexit=0", "fdte=03072005"},
         "alcked=0\r\nname=Caf\xE9\nnote=Zo\xC3\xAB\r\ndysleft=-179\r\nlckexit=0\r\nfdte=03072005\r\n"},
        {"changed to new text", {"alcked=1", "name=Zoë €"}, "alcked=1\r\nname=Zo\xC3\xAB \xE2\x82\xAC\r\n"},
        {"some left out", {"name=Café", "lckexit=0"}, "name=Caf\xE9\nlckexit=0"},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/opt64.dll");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(old);
        file.close();
        ASSERT_EQ(textfile::readLines(path),
                  (QStringList{"alcked=0", "name=Café", "note=Zoë", "dysleft=-180", "lckexit=0"}));
        textfile::rewriteLines(path, c.lines);
        EXPECT_EQ(readAll(path), c.bytes);
    }
    const QString missing = dir.path() + QStringLiteral("/dept.dll");
    textfile::rewriteLines(missing, {"Shop", "Café"});
    EXPECT_EQ(readAll(missing), QByteArray("Shop\r\nCaf\xC3\xA9\r\n"));
}

TEST(TextFile, AnAppendAddsOneLineAndTouchesNothingElse)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> before; // nothing: no file yet
        QByteArray after;
    } cases[] = {
        {"no file", std::nullopt, "Kestrum closed\r\n"},
        {"empty file", QByteArray(), "Kestrum closed\r\n"},
        {"ends with CR LF",
         QByteArray("Ren\xE9"
                    "e\r\n"),
         "Ren\xE9"
         "e\r\nKestrum closed\r\n"},
        {"ends with LF", QByteArray("Caf\xC3\xA9\n"), "Caf\xC3\xA9\nKestrum closed\r\n"},
        {"last line without an end", QByteArray("a\r\nb"), "a\r\nb\r\nKestrum closed\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/admin.txt");
        if (c.before) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.before);
        }
        textfile::appendLine(path, QStringLiteral("Kestrum closed"));
        EXPECT_EQ(readAll(path), c.after);
    }
    QTemporaryDir dir;
    const QString secret = dir.path() + QStringLiteral("/pCodes.txt");
    textfile::appendLine(secret, QStringLiteral("1234"), textfile::Access::OwnerOnly);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_THROW(textfile::appendLine(dir.path() + QStringLiteral("/missing/admin.txt"), QStringLiteral("x")),
                 kestrum::FileError);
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

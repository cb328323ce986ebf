/*
 * Checks the text-file layer. It splits and joins lines with CR LF, decodes each line as UTF-8 or
 * else Windows-1252, and rewrites a file so that unchanged lines keep their bytes. It also checks
 * appending one line, telling a missing file from an unreadable one, and replacing whole files
 * with the right mode, including on a file system acting like FAT. Expected bytes are compared
 * exactly, with readAll giving an empty array for a file that cannot be opened.
 */
#include "nooverride.h"
#include "platform/error.h"
#include "platform/filesystemcalls.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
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

// A final line end adds no empty line, but "\r\n\r\n" after "a" gives one empty line. A lone CR
// stays inside its line.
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
    // An empty list gives no bytes. Every line, the last and any empty one included, gets CR LF,
    // and é is written in UTF-8 as C3 A9.
    EXPECT_EQ(textfile::joinLines({}), QByteArray());
    EXPECT_EQ(textfile::joinLines({"a", "", "é"}), QByteArray("a\r\n\r\n\xC3\xA9\r\n"));
}

TEST(TextFile, ReadsUtf8OrElseWindows1252)
{
    // The leading byte-order mark is dropped and the rest read as UTF-8.
    EXPECT_EQ(textfile::decode("\xEF\xBB\xBFZo\xC3\xAB"), QStringLiteral("Zoë"));
    // These bytes are not valid UTF-8, so the whole text is read as Windows-1252.
    EXPECT_EQ(textfile::decode("Zo\xEB \x80 \x96 \x93"), QStringLiteral("Zoë € – \u201C"));
    // A character Windows-1252 cannot hold is written as '?'.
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
    // The old file mixes CR LF and LF ends, a Windows-1252 é line and a UTF-8 ë line, and ends
    // without a line end.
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
        // Each case starts again from the old bytes and checks they read back as the five expected
        // lines.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(old);
        file.close();
        ASSERT_EQ(textfile::readLines(path),
                  (QStringList{"alcked=0", "name=Café", "note=Zoë", "dysleft=-180", "lckexit=0"}));
        textfile::rewriteLines(path, c.lines);
        EXPECT_EQ(readAll(path), c.bytes);
    }
    const QString missing = dir.path() + QStringLiteral("/dept.dll");
    // With no file there, every line is new and is written as UTF-8 with CR LF.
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
    // On a new file, OwnerOnly gives mode 0600.
    textfile::appendLine(secret, QStringLiteral("1234"), textfile::Access::OwnerOnly);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A missing parent folder is not created. The append throws FileError.
    EXPECT_THROW(textfile::appendLine(dir.path() + QStringLiteral("/missing/admin.txt"), QStringLiteral("x")),
                 kestrum::FileError);
}

// Only a name that leads nowhere is a missing file; a file that is there but cannot be read is an error with the
// reason, so that no caller takes it for an empty one.
TEST(TextFile, ReadingTellsAMissingFileFromOneThatCannotBeRead)
{
    // For each case, both readText and readLines must give an empty optional for a missing name.
    // For a file that is there but cannot be read, both must throw ReadError with the given
    // reason.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("options.cfg"));
    struct Case {
        const char* name;
        std::function<void()> make;
        std::optional<QString> reason; // nothing: read as missing
    } cases[] = {
        {"nothing there", [] {}, std::nullopt},
        {"a link that leads nowhere", [&] { QFile::link(dir.filePath(QStringLiteral("gone")), file); }, std::nullopt},
        {"mode 000",
         [&] {
             // The file is written normally first, then its mode is cleared to 000.
             textfile::writeLines(file, {"x"});
             ::chmod(QFile::encodeName(file).constData(), 0);
         },
         QStringLiteral("Permission denied")},
        {"a folder", [&] { QDir().mkdir(file); }, QStringLiteral("it is a folder, not a file")},
        {"a named pipe", [&] { ::mkfifo(QFile::encodeName(file).constData(), 0600); },
         QStringLiteral("it is a named pipe, not a file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        for (const auto& read : {std::function<bool()>([&] { return textfile::readText(file).has_value(); }),
                                 std::function<bool()>([&] { return textfile::readLines(file).has_value(); })}) {
            const kestrum::testing::WithoutFileOverrides asAnyone;
            try {
                EXPECT_FALSE(read());
                EXPECT_FALSE(c.reason) << "read as missing";
            } catch (const textfile::ReadError& error) {
                ASSERT_TRUE(c.reason) << error.message().toStdString();
                EXPECT_EQ(error.reason(), *c.reason);
                EXPECT_EQ(error.message(), QStringLiteral("Cannot open the file %1: %2").arg(file, *c.reason));
            }
        }
        ::chmod(QFile::encodeName(file).constData(), 0600);
        QFile::remove(file);
        QDir().rmdir(file);
    }
}

TEST(TextFile, ReplacesFilesWholeWithTheRightMode)
{
    QTemporaryDir dir;
    const QString plain = dir.path() + QStringLiteral("/opt64.dll");
    const QString secret = dir.path() + QStringLiteral("/backup.bck");
    // Reading a file that does not exist gives an empty optional, not an error.
    EXPECT_FALSE(textfile::readLines(plain));

    textfile::writeLines(plain, {"alcked=0", "hdpscd=0"});
    // OwnerOnly on a new file must come out as mode 0600, which is checked below.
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
    // The throw and the unchanged old content are checked only when the read-only folder really
    // blocks writing.
    const bool canStillWrite = ::access(QFile::encodeName(dir.path()).constData(), W_OK) == 0; // root can
    if (!canStillWrite) {
        EXPECT_THROW(textfile::writeLines(path, {"new"}), kestrum::FileError);
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    // A missing parent folder fails whatever the permissions are.
    EXPECT_THROW(textfile::writeLines(dir.path() + QStringLiteral("/missing/admin.txt"), {"x"}), kestrum::FileError);
    if (!canStillWrite) {
        EXPECT_EQ(readAll(path), QByteArray("old\r\n"));
    }
}

// A stick's file system that keeps no permissions and makes no hard links (FAT through a FUSE driver): a whole
// file is still written and replaced, and a commit that must keep a file already there still never replaces it.
TEST(TextFile, WritesWholeFilesWhereTheFileSystemKeepsNoPermissions)
{
    QTemporaryDir dir;
    // Back's destructor turns the FAT behaviour off on any exit from the test, so it cannot reach
    // later tests.
    kestrum::filesystemcalls::ActAsFatForTests(true);
    const struct Back {
        ~Back() { kestrum::filesystemcalls::ActAsFatForTests(false); }
    } back;
    const QString backup = dir.path() + QStringLiteral("/m.bck");
    textfile::writeLines(backup, {"1234"}, textfile::Access::OwnerOnly);
    // The second OwnerOnly write must still replace the first whole where permissions are not
    // kept.
    textfile::writeLines(backup, {"5678"}, textfile::Access::OwnerOnly);
    EXPECT_EQ(readAll(backup), QByteArray("5678\r\n"));

    const QString archive = dir.path() + QStringLiteral("/01012024_03312024.bck");
    // Keep creates the archive when the name is free. The second Keep must throw and leave "first"
    // in place.
    textfile::StagedFile(archive, "first").Commit(textfile::StagedFile::Existing::Keep);
    EXPECT_EQ(readAll(archive), QByteArray("first"));
    try {
        textfile::StagedFile(archive, "second").Commit(textfile::StagedFile::Existing::Keep);
        ADD_FAILURE() << "an archive already there was replaced";
    } catch (const kestrum::FileError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Cannot write the file %1: a file of that name already exists").arg(archive));
    }
    EXPECT_EQ(readAll(archive), QByteArray("first"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no staged file left over
}

} // namespace

/*
 * Checks the option-file layer. It covers key=value lookup in a list of lines, whole-number and
 * port parsing, Opt64File's completion and reading into MainFormState, Opt32File's padding,
 * reading and line writing, and small file helpers. Tests that touch disk share a fixture whose
 * temporary folder holds the files and whose state receives what is read. Completion returns the
 * lines and writes missing keys back, while Read only converts lines already in hand, so tests
 * chain the two. The last test makes installation files links, pipes or folders and checks that
 * the readers and the log writer refuse them.
 */
#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "filesnapshot.h"
#include "platform/error.h"
#include "qtprint.h"
#include "unreadablefile.h"

#include "platform/textfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace kestrum;
using kestrum::testing::fileBytes;
using kestrum::testing::putBytes;
using kestrum::testing::UnreadableFile;

namespace {

// Each test gets a fresh temporary folder, removed with it, and a fresh MainFormState.
class OptionFiles : public ::testing::Test {
protected:
    // Joins a bare file name onto the test's temporary folder.
    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QTemporaryDir dir;
    MainFormState state;
};

// A name is the text before the first '=' and matches without regard to case. The first matching
// line wins, a line with no '=' has no name, and a prefix such as "nam" does not match. SetValue
// rewrites the first match with the name spelled as given, and appends a key that is missing.
TEST(KeyValue, LooksUpTheTextBeforeTheFirstEqualsWithoutRegardToCase)
{
    const QStringList lines = {QStringLiteral("nameless line"), QStringLiteral("NAME=Acme=West"),
                               QStringLiteral("name=second"), QStringLiteral("names=third")};
    EXPECT_EQ(keyvalue::IndexOfName(lines, QStringLiteral("name")), 1);
    EXPECT_EQ(keyvalue::Value(lines, QStringLiteral("Name")), QStringLiteral("Acme=West"));
    EXPECT_EQ(keyvalue::Value(lines, QStringLiteral("nameless line")), QString());
    EXPECT_EQ(keyvalue::IndexOfName(lines, QStringLiteral("nam")), -1);

    QStringList changed = lines;
    keyvalue::SetValue(changed, QStringLiteral("name"), QStringLiteral("x"));
    keyvalue::SetValue(changed, QStringLiteral("city"), QStringLiteral("y"));
    EXPECT_EQ(changed,
              (QStringList{QStringLiteral("nameless line"), QStringLiteral("name=x"), QStringLiteral("name=second"),
                           QStringLiteral("names=third"), QStringLiteral("city=y")}));
}

TEST(WholeNumber, AcceptsWhatTheOptionFilesHold)
{
    // Leading spaces, a sign, leading zeros and a '$' hex prefix after the sign are accepted.
    // Trailing spaces, fractions and anything outside the 32-bit int range are not; for example,
    // "-$ff" gives -255. The lowest value is written as an expression because 2147483648 alone is
    // not an int literal.
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"3243", 3243},
        {"-180", -180},
        {"+5", 5},
        {"  15", 15},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"15 ", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$10", 16},
        {"-$ff", -255},
        {"$", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TryWholeNumber(QLatin1String(c.text)), c.value);
    }
    MainFormState state;
    QStringList lines;
    for (const auto& key : Opt64File::Keys(QStringLiteral("03072005")))
        lines << key.name + QLatin1Char('=') + key.defaultValue;
    // hrrnd=yes goes ahead of the default line, so lookup finds it first, and Read must fail with
    // a conversion message naming the value.
    lines.prepend(QStringLiteral("hrrnd=yes"));
    try {
        Opt64File::Read(lines, state);
        FAIL() << "no error";
    } catch (const ConvertError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("'yes' is not a valid integer value"));
    }
}

// A listen port must be a whole number from 1 to 65535, so 0, 65536 and -1 give none. "$CAB" is
// hex CAB, which is 3243.
TEST(ListenPort, OnlyAWholeNumberFrom1To65535)
{
    struct Case {
        const char* text;
        std::optional<quint16> port;
    } cases[] = {{"3243", 3243},          {"1", 1},
                 {"65535", 65535},        {"0", std::nullopt},
                 {"65536", std::nullopt}, {"-1", std::nullopt},
                 {"port", std::nullopt},  {"", std::nullopt},
                 {"$CAB", 3243}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ListenPortOf(QLatin1String(c.text)), c.port);
    }
}

// A missing file is written with all twelve keys in their fixed order, with CRLF after every line
// including the last. fdte and trkday take the date passed in, and dysleft starts at -180.
TEST_F(OptionFiles, NewOpt64HasTwelveLinesInOrderWithTodayInTheDates)
{
    const QStringList lines = Opt64File::Complete(path("opt64.dll"), QStringLiteral("03072005"));
    const QByteArray expected = "alcked=0\r\nhdpscd=0\r\neditemp=1\r\nlcktime=0\r\nhrrnd=0\r\ndirrnd=0\r\n"
                                "otthresh=40\r\nextdev=0\r\nfdte=03072005\r\ntrkday=03072005\r\ndysleft=-180\r\n"
                                "lckexit=0\r\n";
    EXPECT_EQ(fileBytes(path("opt64.dll")), expected);
    EXPECT_EQ(lines.size(), 12);
}

TEST_F(OptionFiles, MissingKeysAreAppendedInOrderAfterTheLinesThere)
{
    // Lines already there keep their order, and the last one, which lacked a line end, gets CRLF.
    // Only keys not yet present follow, in key order, with the date filling fdte and trkday.
    putBytes(path("opt64.dll"), "lckexit=1\r\notthresh=8");
    Opt64File::Complete(path("opt64.dll"), QStringLiteral("11302024"));
    EXPECT_EQ(fileBytes(path("opt64.dll")),
              QByteArray("lckexit=1\r\notthresh=8\r\nalcked=0\r\nhdpscd=0\r\neditemp=1\r\nlcktime=0\r\nhrrnd=0\r\n"
                         "dirrnd=0\r\nextdev=0\r\nfdte=11302024\r\ntrkday=11302024\r\ndysleft=-180\r\n"));
}

// Written back byte for byte: line ends, and lines in Windows-1252 beside lines in UTF-8, stay as they are.
TEST_F(OptionFiles, ACompleteOpt64IsWrittenBackUnchanged)
{
    // Names match without regard to case, so ALCKED counts as present. Since nothing is missing,
    // the file is left byte for byte. Lines beyond the twelve come back decoded: the lone 0xE9
    // byte as Windows-1252 é, and the two-byte sequence as UTF-8 ë.
    const QByteArray complete = "ALCKED=1\nhdpscd=yes\neditemp=0\nlcktime=1\nhrrnd=15\ndirrnd=2\notthresh=45\n"
                                "extdev=M220\nfdte=01012020\ntrkday=02022020\ndysleft=-3\r\nlckexit=1\r\n"
                                "; Ren\xE9"
                                "e\r\n; Zo\xC3\xAB";
    putBytes(path("opt64.dll"), complete);
    const QStringList lines = Opt64File::Complete(path("opt64.dll"), QStringLiteral("11302024"));
    EXPECT_EQ(fileBytes(path("opt64.dll")), complete);
    EXPECT_EQ(lines.mid(12), (QStringList{"; Renée", "; Zoë"}));

    // Read converts the values: alcked=1 sets DesktopLocked, and hdpscd=yes reads as "0". An
    // otthresh of 45 gives an OvertimeBasis of "8", whereas the default 40 gives "40".
    Opt64File::Read(lines, state);
    EXPECT_TRUE(state.DesktopLocked);
    EXPECT_EQ(state.HidePasscodes, QStringLiteral("0"));
    EXPECT_EQ(state.ProtectEditEmployee, QStringLiteral("0"));
    EXPECT_EQ(state.LockSystemTime, QStringLiteral("1"));
    EXPECT_EQ(state.RoundingMinutes, 15);
    EXPECT_EQ(state.RoundingMode, QStringLiteral("2"));
    EXPECT_EQ(state.OvertimeBasis, QStringLiteral("8"));
    EXPECT_EQ(state.ExternalDevice, QStringLiteral("M220"));
    EXPECT_EQ(state.ArchiveFromDate, QStringLiteral("01012020"));
    EXPECT_EQ(state.ArchiveDaysLeft, -3);
    EXPECT_EQ(state.LockExit, QStringLiteral("1"));
}

TEST_F(OptionFiles, DefaultsReadAsTheirMembers)
{
    // The defaults written by Complete read back as these members; editemp=1, for one, gives a
    // ProtectEditEmployee of "1".
    Opt64File::Read(Opt64File::Complete(path("opt64.dll"), QStringLiteral("03072005")), state);
    EXPECT_FALSE(state.DesktopLocked);
    EXPECT_EQ(state.HidePasscodes, QStringLiteral("0"));
    EXPECT_EQ(state.ProtectEditEmployee, QStringLiteral("1"));
    EXPECT_EQ(state.RoundingMinutes, 0);
    EXPECT_EQ(state.OvertimeBasis, QStringLiteral("40"));
    EXPECT_EQ(state.ArchiveDaysLeft, -180);
    EXPECT_EQ(state.ArchiveFromDate, QStringLiteral("03072005"));
}

TEST_F(OptionFiles, ANumberThatIsNotOneIsAnError)
{
    for (const char* bad : {"hrrnd=x", "dysleft=", "dysleft=soon"}) {
        SCOPED_TRACE(bad);
        QStringList lines;
        for (const auto& key : Opt64File::Keys(QStringLiteral("03072005")))
            lines << key.name + QLatin1Char('=') + key.defaultValue;
        // Each bad line is put ahead of the full default set, so it is the one found. An empty
        // value counts as not a number.
        lines.prepend(QLatin1String(bad));
        EXPECT_THROW(Opt64File::Read(lines, state), ConvertError);
    }
}

TEST(Opt32, PaddingAndTheFirstRun)
{
    struct Case {
        QStringList asRead;
        bool firstRun;
        QStringList padded;
    } cases[] = {
        {{}, true, {"0", "0", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {{"a", "b"}, true, {"a", "b", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {{"a", "b", ""}, true, {"a", "b", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {{"a", "b", "PW"}, false, {"a", "b", "PW", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        {{"0", "0", "PW", "0", "1", "0", "1", "0", "COM2", "r", "0", "4000", "0", "1", "15th"},
         false,
         {"0", "0", "PW", "0", "1", "0", "1", "0", "COM2", "r", "0", "4000", "0", "1", "15th"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asRead.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(Opt32File::FirstRunDue(c.asRead), c.firstRun);
        EXPECT_EQ(Opt32File::Padded(c.asRead), c.padded);
    }
}

TEST(Opt32, TenLinesWithAPasswordReadTheMissingLinesAsZero)
{
    MainFormState state;
    const QStringList asRead = {"0", "0", "PW", "0", "1", "0", "1", "0", "COM3", "0"};
    EXPECT_FALSE(Opt32File::FirstRunDue(asRead));
    Opt32File::Read(Opt32File::Padded(asRead), state);
    EXPECT_EQ(state.ProtectAddEmployee, QStringLiteral("1"));
    EXPECT_EQ(state.ProtectRemoveEmployee, QStringLiteral("0"));
    EXPECT_EQ(state.ProtectReports, QStringLiteral("1"));
    EXPECT_EQ(state.ProtectImport, QStringLiteral("0"));
    EXPECT_EQ(state.CommPortName, QStringLiteral("COM3"));
    EXPECT_EQ(state.ServerPort, QStringLiteral("0"));
    EXPECT_TRUE(state.ShowGettingStarted);
}

TEST(Opt32, GettingStartedOnlyWhenLine13IsZero)
{
    struct Case {
        const char* line13;
        bool shown;
    } cases[] = {{"0", true}, {"00", true}, {"1", false}, {"-1", false}, {"7", false}};
    for (const Case& c : cases) {
        MainFormState state;
        QStringList lines = Opt32File::Padded({});
        lines[13] = QLatin1String(c.line13);
        Opt32File::Read(lines, state);
        EXPECT_EQ(state.ShowGettingStarted, c.shown) << c.line13;
    }
    MainFormState state;
    QStringList lines = Opt32File::Padded({});
    lines[13] = QStringLiteral("no");
    EXPECT_THROW(Opt32File::Read(lines, state), ConvertError);
}

TEST_F(OptionFiles, Opt32WritersPadSetTheirLineAndKeepTheRest)
{
    // The lines it leaves keep their bytes, in whichever encoding and with whichever line end they have.
    putBytes(path("opt32.dll"), "first Ren\xE9"
                                "e\r\nsecond Zo\xC3\xAB\n");
    Opt32File::WriteLine(path("opt32.dll"), 11, QStringLiteral("4000"));
    EXPECT_EQ(fileBytes(path("opt32.dll")),
              QByteArray("first Ren\xE9"
                         "e\r\nsecond Zo\xC3\xAB\n"
                         "\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n4000\r\n0\r\n0\r\n"));
    // The mask 0x0077 covers the group and other permission bits, all of which must be clear.
    EXPECT_EQ(QFile::permissions(path("opt32.dll")) & 0x0077, 0) << "readable by its owner only";
}

// The company name is the value of the Name key, found without regard to case; without one it is
// empty.
TEST_F(OptionFiles, CompanyNameComesFromTheNameKey)
{
    EXPECT_EQ(CompanyNameOf({QStringLiteral("address=1 Main St"), QStringLiteral("Name=Acme Tools")}),
              QStringLiteral("Acme Tools"));
    EXPECT_EQ(CompanyNameOf({QStringLiteral("address=1 Main St")}), QString());
}

// An existing file keeps its content, and a missing one is created empty.
TEST_F(OptionFiles, EmptyFilesAreCreatedOnlyWhenMissing)
{
    putBytes(path("dept.dll"), "Sales\r\n");
    CreateEmptyIfMissing(path("dept.dll"));
    CreateEmptyIfMissing(path("rpMem.dll"));
    EXPECT_EQ(fileBytes(path("dept.dll")), QByteArray("Sales\r\n"));
    EXPECT_EQ(fileBytes(path("rpMem.dll")), QByteArray());
}

TEST_F(OptionFiles, AFileThatExistsButCannotBeReadIsNeverReplaced)
{
    // Its settings (the locks among them) would otherwise fall back to the defaults without a word.
    const QByteArray opt64 = "alcked=1\r\nlckexit=1\r\n";
    putBytes(path("opt64.dll"), opt64);
    putBytes(path("dept.dll"), "Sales\r\n");
    {
        // While a file cannot be read, completion and creation throw FileError rather than
        // treating it as missing and writing defaults. Afterwards, both files hold their old
        // bytes.
        UnreadableFile unreadable(path("opt64.dll"));
        EXPECT_THROW(Opt64File::Complete(path("opt64.dll"), QStringLiteral("03072005")), FileError);
    }
    {
        UnreadableFile unreadable(path("dept.dll"));
        EXPECT_THROW(CreateEmptyIfMissing(path("dept.dll")), FileError);
    }
    EXPECT_EQ(fileBytes(path("opt64.dll")), opt64);
    EXPECT_EQ(fileBytes(path("dept.dll")), QByteArray("Sales\r\n"));
}

// The owner's write permission is restored on a read-only file. A missing path is skipped, and the
// file is not created.
TEST_F(OptionFiles, ClearingAttributesMakesAReadOnlyFileWritable)
{
    putBytes(path("opt64.dll"), "alcked=0\r\n");
    QFile::setPermissions(path("opt64.dll"), QFileDevice::ReadOwner);
    ClearFileAttributes(path("opt64.dll"));
    ClearFileAttributes(path("missing.dll"));
    EXPECT_TRUE(QFile::permissions(path("opt64.dll")) & QFileDevice::WriteOwner);
    EXPECT_FALSE(QFile::exists(path("missing.dll")));
}

// An empty file still counts as present. An empty path, a missing name, and a file asked about as
// a folder all count as absent.
TEST_F(OptionFiles, PresenceTests)
{
    putBytes(path("opt32.dll"), "");
    EXPECT_TRUE(FilePresent(path("opt32.dll")));
    EXPECT_FALSE(FilePresent(path("none.dll")));
    EXPECT_FALSE(FilePresent(QString()));
    EXPECT_TRUE(DirectoryPresent(dir.path()));
    EXPECT_FALSE(DirectoryPresent(path("opt32.dll")));
    EXPECT_FALSE(DirectoryPresent(path("Employees")));
    EXPECT_FALSE(DirectoryPresent(QString())) << "an empty InstallPath is no directory";
}

} // namespace

namespace {

// What may stand in the place of a file of the installation instead of the file: each is refused at once with
// its name and what it is, and nothing outside the installation is read, created or changed.
TEST_F(OptionFiles, ALinkOrAnythingButAFileIsRefusedWithItsName)
{
    // The target lies outside the installation and is read-only, and the dangling link points at a
    // name that does not exist. Any read, write, creation or mode change made through a link would
    // therefore show in the checks at the end.
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("secret.txt"));
    putBytes(target, "alcked=0\r\n");
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    const QString dangling = outside.filePath(QStringLiteral("made.txt"));
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"link", [&](const QString& p) { QFile::link(target, p); }, "it is a symbolic link"},
        {"dangling link", [&](const QString& p) { QFile::link(dangling, p); }, "it is a symbolic link"},
        {"named pipe", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
         "it is a named pipe, not a file"},
        {"folder", [](const QString& p) { QDir().mkdir(p); }, "it is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString opt64 = path("opt64.dll");
        const QString dept = path("dept.dll");
        const QString log = path("admin.txt");
        // All three files become the same kind of thing in each case, so each reader meets it on
        // its own file.
        for (const QString& p : {opt64, dept, log})
            c.make(p);
        // Each call must throw a FileError whose message names the verb, the path and what the
        // path is. Returning normally counts as a failure.
        auto expectRefused = [&](const std::function<void()>& read, const QString& file, const char* verb) {
            try {
                read();
                ADD_FAILURE() << "accepted " << file.toStdString();
            } catch (const FileError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Cannot %1 the file %2: %3").arg(QLatin1String(verb), file,
                                                                                     QLatin1String(c.reason)));
            }
        };
        expectRefused([&] { Opt64File::Complete(opt64, QStringLiteral("03072005")); }, opt64, "open");
        expectRefused([&] { CreateEmptyIfMissing(dept); }, dept, "open");
        expectRefused([&] { ReadLinesOrFail(dept); }, dept, "open");
        expectRefused([&] { textfile::appendLine(log, QStringLiteral("Kestrum opened at: 17:04:09 on 03/07/2005")); },
                      log, "write");
        // ClearFileAttributes is run on the link as well, and the final check on the target's mode
        // shows that it did not act through the link.
        ClearFileAttributes(opt64);
        // A real folder is removed with rmdir; links and pipes are removed as files.
        for (const QString& p : {opt64, dept, log})
            QFileInfo(p).isDir() && !QFileInfo(p).isSymLink() ? QDir().rmdir(p) : QFile::remove(p);
    }
    // The target still holds its bytes after all four cases.
    EXPECT_EQ(fileBytes(target), QByteArray("alcked=0\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0400u) << "the target's mode is not widened";
    EXPECT_FALSE(QFile::exists(dangling)) << "a dangling link's target is not created";
}

} // namespace

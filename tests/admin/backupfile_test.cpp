#include "admin/backupfile.h"
#include "platform/error.h"
#include "platform/installer.h"
#include "qtstream.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QStringList fields(const char* name, const char* passcode, const char* inOut)
{
    return {QLatin1String(name),
            QLatin1String(passcode),
            "12 Elm St",
            "Springfield",
            "IL",
            "62701",
            "12.50",
            "Cook",
            QLatin1String(inOut),
            "123-45-6789",
            "Kitchen",
            "M0800-1700TNNNN-NNNNWNNNN-NNNNHNNNN-NNNNFNNNN-NNNNSNNNN-NNNNUNNNN-NNNN",
            "ON",
            "1205",
            "4000",
            "18.75"};
}

// Two option files with an empty line each, an empty company file, and two employees, one without lines.
backupfile::Contents example()
{
    backupfile::Contents contents;
    contents.optionFiles = {QStringList{"0", "0", "$pbkdf2$1000$a/b+c=$d/E+f==", "", "0"},
                            QStringList{"alcked=0", "fdte=01012004"}, QStringList{},
                            QStringList{"Kitchen", "", "Front"}};
    contents.employees.push_back(
        {fields("Ann  Lee", "1234", "o170001052004"), {"i080001052004", "o170001052004"}, {"v080001022004"}});
    contents.employees.push_back({fields("Bo  Chan", "5678", ""), {}, {}});
    return contents;
}

const QByteArray exampleBytes =
    "\r\n"
    "<*OPT32*\r\n0\r\n0\r\n$pbkdf2$1000$a/b+c=$d/E+f==\r\n\r\n0\r\n\r\n*OPT32*>\r\n\r\n"
    "<*OPT64*\r\nalcked=0\r\nfdte=01012004\r\n\r\n*OPT64*>\r\n\r\n"
    "<*COMPANYINFO*\r\n\r\n*COMPANYINFO*>\r\n\r\n"
    "<*DEPARTMENTS*\r\nKitchen\r\n\r\nFront\r\n\r\n*DEPARTMENTS*>\r\n\r\n"
    "\r\n{\r\nAnn  Lee\r\n1234\r\n12 Elm St\r\nSpringfield\r\nIL\r\n62701\r\n12.50\r\nCook\r\n"
    "o170001052004\r\n123-45-6789\r\nKitchen\r\n"
    "M0800-1700TNNNN-NNNNWNNNN-NNNNHNNNN-NNNNFNNNN-NNNNSNNNN-NNNNUNNNN-NNNN\r\nON\r\n1205\r\n"
    "4000\r\n18.75\r\ni080001052004\r\no170001052004\r\nDONEDATA\r\nv080001022004\r\n"
    "DONEVACSIC\r\n}\r\n"
    "\r\n{\r\nBo  Chan\r\n5678\r\n12 Elm St\r\nSpringfield\r\nIL\r\n62701\r\n12.50\r\nCook\r\n"
    "\r\n123-45-6789\r\nKitchen\r\n"
    "M0800-1700TNNNN-NNNNWNNNN-NNNNHNNNN-NNNNFNNNN-NNNNSNNNN-NNNNUNNNN-NNNN\r\nON\r\n1205\r\n"
    "4000\r\n18.75\r\nDONEDATA\r\nDONEVACSIC\r\n}\r\n";

TEST(BackupFile, WritesTheSectionsAndBlocksByteForByte)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    backupfile::Write(buffer, example());
    EXPECT_EQ(buffer.data(), exampleBytes);

    backupfile::Contents none;
    EXPECT_TRUE(backupfile::Bytes(none).endsWith("*DEPARTMENTS*>\r\n\r\n"));
}

TEST(BackupFile, ReadsBackWhatItWrote)
{
    const auto parsed = backupfile::Parse(exampleBytes, installer::EmployeeFields());
    ASSERT_TRUE(parsed.contents) << parsed.error;
    EXPECT_EQ(*parsed.contents, example());

    // Markers and braces in any case; lines ended by LF alone.
    QByteArray lower = exampleBytes;
    for (const char* marker : {"<*OPT32*", "*OPT32*>", "<*COMPANYINFO*", "*DEPARTMENTS*>"})
        lower.replace(marker, QByteArray(marker).toLower());
    lower.replace("\r\n", "\n");
    const auto relaxed = backupfile::Parse(lower, installer::EmployeeFields());
    ASSERT_TRUE(relaxed.contents) << relaxed.error;
    EXPECT_EQ(*relaxed.contents, example());
}

TEST(BackupFile, AcceptsACompleteFileWithoutItsLastLineEnd)
{
    const QByteArray noStaff = backupfile::Bytes({example().optionFiles, {}});
    const struct {
        const char* name;
        QByteArray bytes;
        backupfile::Contents contents;
    } cases[] = {
        {"no CR LF after the last block", exampleBytes.chopped(2), example()},
        {"no LF after the last block", exampleBytes.chopped(1), example()},
        {"no CR LF after the last end marker", noStaff.chopped(4), {example().optionFiles, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = backupfile::Parse(c.bytes, installer::EmployeeFields());
        ASSERT_TRUE(parsed.contents) << parsed.error;
        EXPECT_EQ(*parsed.contents, c.contents);
    }
}

TEST(BackupFile, RefusesFilesItDidNotWriteWhole)
{
    const qsizetype secondBlock = exampleBytes.indexOf("\r\n{\r\nBo");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"binary junk",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01\x00\x00\x00",
                    10),
         "it holds binary data, not text"},
        {"cut in the middle of a line", exampleBytes.left(exampleBytes.size() - 6),
         "its last line stops in the middle: the file is cut short"},
        {"cut in the middle of the last end marker", backupfile::Bytes({example().optionFiles, {}}).chopped(6),
         "its last line stops in the middle: the file is cut short"},
        {"cut in the middle of a block", exampleBytes.left(exampleBytes.indexOf("DONEDATA") + 10),
         "the employee block of line 29 has no \"DONEVACSIC\" line"},
        {"cut inside the fields", exampleBytes.left(secondBlock + 21), "the employee block of line 53 is cut short"},
        {"cut inside a section", exampleBytes.left(exampleBytes.indexOf("*OPT64*>")), "\"*OPT64*>\" is missing"},
        {"cut before the departments", exampleBytes.left(exampleBytes.indexOf("<*DEPARTMENTS*")),
         "the file ends where \"<*DEPARTMENTS*\" should follow"},
        {"a missing end marker", QByteArray(exampleBytes).replace("*OPT32*>\r\n", ""),
         "\"*OPT32*>\" is missing before line 10"},
        {"sections out of order", QByteArray(exampleBytes).replace("<*OPT64*", "<*OPTXX*"),
         "line 11 should be \"<*OPT64*\""},
        {"a block without its end", QByteArray(exampleBytes).replace("DONEVACSIC\r\n}\r\n\r\n{", "DONEVACSIC\r\n\r\n{"),
         "line 51 should be \"}\""},
        {"a block without DONEDATA", QByteArray(exampleBytes).replace("o170001052004\r\nDONEDATA", "o170001052004"),
         "the employee block of line 29 has no \"DONEDATA\" line"},
        {"a block without DONEVACSIC", exampleBytes.left(exampleBytes.size() - 15) + "}\r\n",
         "the employee block of line 53 has no \"DONEVACSIC\" line"},
        {"a stray line between blocks", QByteArray(exampleBytes).insert(secondBlock, "\r\nhello"),
         "line 53 should be \"{\""},
        {"a field too long for the table",
         QByteArray(exampleBytes).replace("\r\nIL\r\n", "\r\nIllinois State of the Union\r\n"),
         "line 34 is too long for the State field (20 characters)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = backupfile::Parse(c.bytes, installer::EmployeeFields());
        EXPECT_FALSE(parsed.contents);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(BackupFile, RefusesToWriteWhatItCouldNotReadBack)
{
    struct Case {
        const char* name;
        std::function<void(backupfile::Contents&)> spoil;
    } cases[] = {
        {"a line break in a field", [](backupfile::Contents& c) { c.employees[0].fields[2] = "12 Elm St\nApt 3"; }},
        {"a card line that ends the card", [](backupfile::Contents& c) { c.employees[0].card.append("DONEDATA"); }},
        {"a brace in the vacation/sick list", [](backupfile::Contents& c) { c.employees[1].vacSic.append("}"); }},
        {"a section's own end marker", [](backupfile::Contents& c) { c.optionFiles[3].append("*departments*>"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backupfile::Contents contents = example();
        c.spoil(contents);
        EXPECT_THROW(backupfile::Bytes(contents), FileError);
    }
}

} // namespace

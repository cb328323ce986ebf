/*
 * Tests the backup file format in both directions. Write and Bytes turn a backupfile::Contents of
 * four option files and employee blocks into CR LF text. Parse reads that text back; when it
 * refuses, it gives an error and the 1-based line the error concerns. ReadBackMismatch compares a
 * written file with what was meant. One fixed example and its exact bytes anchor every case, and
 * the other tests spoil either the bytes or the contents and check the exact message. Parse and
 * the checks in Bytes get installer::EmployeeFields(), whose field lengths decide what is too
 * long.
 */
#include "admin/backupfile.h"
#include "platform/error.h"
#include "platform/installer.h"
#include "qtstream.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The sixteen fields of one employee record in table order. The later error texts show index 0 as
// Name, 1 as Passcode, 2 as Address, 4 as State and 7 as Title. Only the name, the passcode and
// index 8, the InOut field, differ between the two employees.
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
    // Option files in section order: OPT32, OPT64, COMPANYINFO and DEPARTMENTS. The error texts
    // call the last one dept.dll.
    contents.optionFiles = {QStringList{"0", "0", "$pbkdf2$1000$a/b+c=$d/E+f==", "", "0"},
                            QStringList{"alcked=0", "fdte=01012004"}, QStringList{},
                            QStringList{"Kitchen", "", "Front"}};
    // Each employee has fields, then time-card lines, then vacation/sick lines; Ann's InOut field
    // repeats her last card line.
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
    backupfile::Write(buffer, example(), installer::EmployeeFields());
    EXPECT_EQ(buffer.data(), exampleBytes);

    // Even with no option lines and no employees all four sections are written, so the text ends
    // with the departments end marker and its empty line.
    backupfile::Contents none;
    EXPECT_TRUE(backupfile::Bytes(none, {}).endsWith("*DEPARTMENTS*>\r\n\r\n"));
}

TEST(BackupFile, ReadsBackWhatItWrote)
{
    const auto parsed = backupfile::Parse(exampleBytes, installer::EmployeeFields());
    ASSERT_TRUE(parsed.contents) << parsed.error;
    EXPECT_EQ(*parsed.contents, example());

    // Markers and braces in any case; lines ended by LF alone.
    QByteArray lower = exampleBytes;
    // Only some markers are lowered, so the file mixes cases; replacing CR LF afterwards leaves
    // LF-only line ends.
    for (const char* marker : {"<*OPT32*", "*OPT32*>", "<*COMPANYINFO*", "*DEPARTMENTS*>"})
        lower.replace(marker, QByteArray(marker).toLower());
    lower.replace("\r\n", "\n");
    const auto relaxed = backupfile::Parse(lower, installer::EmployeeFields());
    ASSERT_TRUE(relaxed.contents) << relaxed.error;
    EXPECT_EQ(*relaxed.contents, example());
}

// Only the line end after the last line may be missing; a cut inside a line is refused in the next
// test.
TEST(BackupFile, AcceptsACompleteFileWithoutItsLastLineEnd)
{
    // The example's options with no employees, so the file ends in the departments end marker;
    // chopped(4) removes both CR LF pairs after it.
    const QByteArray noStaff = backupfile::Bytes({example().optionFiles, {}}, {});
    // chopped(2) drops the final CR LF after "}", while chopped(1) drops only its LF and leaves a
    // CR as the last byte.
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

// Every refusal names the line of the file the user chose.
TEST(BackupFile, RefusesFilesItDidNotWriteWhole)
{
    const qsizetype secondBlock = exampleBytes.indexOf("\r\n{\r\nBo");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString error;
        qsizetype line;
    } cases[] = {
        {"empty", "", "the file is empty", 0},
        {"binary junk",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01\x00\x00\x00",
                    10),
         "line 1 holds binary data, not text", 1},
        {"a control character in the time card",
         QByteArray(exampleBytes)
             .replace("i080001052004", "i0800\x01"
                                       "052004"),
         "line 46 holds binary data, not text", 46},
        {"cut in the middle of a line", exampleBytes.left(exampleBytes.size() - 6),
         "its last line, line 71, stops in the middle: the file is cut short", 71},
        {"cut in the middle of the last end marker", backupfile::Bytes({example().optionFiles, {}}, {}).chopped(6),
         "its last line, line 26, stops in the middle: the file is cut short", 26},
        {"cut in the middle of a block", exampleBytes.left(exampleBytes.indexOf("DONEDATA") + 10),
         "the employee block of line 29 has no \"DONEVACSIC\" line", 29},
        {"cut inside the fields", exampleBytes.left(secondBlock + 21), "the employee block of line 53 is cut short",
         53},
        {"cut inside a section", exampleBytes.left(exampleBytes.indexOf("*OPT64*>")),
         "the section that begins at line 11 has no \"*OPT64*>\" line", 11},
        {"cut before the departments", exampleBytes.left(exampleBytes.indexOf("<*DEPARTMENTS*")),
         "the file ends after line 20, where \"<*DEPARTMENTS*\" should follow", 20},
        {"only empty lines", "\r\n\r\n", "the file ends after line 2, where \"<*OPT32*\" should follow", 2},
        {"a missing end marker", QByteArray(exampleBytes).replace("*OPT32*>\r\n", ""),
         "\"*OPT32*>\" is missing before line 10", 10},
        {"sections out of order", QByteArray(exampleBytes).replace("<*OPT64*", "<*OPTXX*"),
         "line 11 should be \"<*OPT64*\"", 11},
        {"a block without its end", QByteArray(exampleBytes).replace("DONEVACSIC\r\n}\r\n\r\n{", "DONEVACSIC\r\n\r\n{"),
         "line 51 should be \"}\"", 51},
        {"a block without DONEDATA", QByteArray(exampleBytes).replace("o170001052004\r\nDONEDATA", "o170001052004"),
         "the employee block of line 29 has no \"DONEDATA\" line", 29},
        {"a block without DONEVACSIC", exampleBytes.left(exampleBytes.size() - 15) + "}\r\n",
         "the employee block of line 53 has no \"DONEVACSIC\" line", 53},
        {"a stray line between blocks", QByteArray(exampleBytes).insert(secondBlock, "\r\nhello"),
         "line 53 should be \"{\"", 53},
        {"a field too long for the table",
         QByteArray(exampleBytes).replace("\r\nIL\r\n", "\r\nIllinois State of the Union\r\n"),
         "line 34 is too long for the State field (20 characters)", 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = backupfile::Parse(c.bytes, installer::EmployeeFields());
        EXPECT_FALSE(parsed.contents);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.line, c.line);
    }
}

// Each refusal names the option file and line, or the employee and the field or list line.
TEST(BackupFile, RefusesToWriteWhatItCouldNotReadBack)
{
    // spoil changes one part of example(); Bytes with the real field definitions must then throw
    // FileError with that message instead of giving bytes.
    struct Case {
        const char* name;
        std::function<void(backupfile::Contents&)> spoil;
        QString error;
    } cases[] = {
        {"a line break in a field", [](backupfile::Contents& c) { c.employees[0].fields[2] = "12 Elm St\nApt 3"; },
         "The Address of Ann  Lee cannot go into a backup: it holds a line break"},
        {"a control character in a field", [](backupfile::Contents& c) { c.employees[1].fields[7] = "Co\x1Bok"; },
         "The Title of Bo  Chan cannot go into a backup: it holds a control character"},
        {"a name longer than its field",
         [](backupfile::Contents& c) { c.employees[1].fields[0] = QString(61, QLatin1Char('N')); },
         QStringLiteral("The Name of %1 cannot go into a backup: it is 61 characters long; the Name field holds 60")
             .arg(QString(61, QLatin1Char('N')))},
        {"a state longer than its field",
         [](backupfile::Contents& c) { c.employees[0].fields[4] = "Illinois, United States"; },
         "The State of Ann  Lee cannot go into a backup: it is 23 characters long; the State field holds 20"},
        {"a card line that ends the card", [](backupfile::Contents& c) { c.employees[0].card.append("DONEDATA"); },
         "Line 3 of the time card of Ann  Lee cannot go into a backup: it reads as \"DONEDATA\""},
        {"a brace in the vacation/sick list", [](backupfile::Contents& c) { c.employees[1].vacSic.append("}"); },
         "Line 1 of the vacation/sick list of Bo  Chan cannot go into a backup: it reads as \"}\""},
        {"a section's own end marker", [](backupfile::Contents& c) { c.optionFiles[3].append("*departments*>"); },
         "Line 4 of dept.dll cannot go into a backup: it reads as the section marker \"*DEPARTMENTS*>\""},
        {"a record without all its fields", [](backupfile::Contents& c) { c.employees[1].fields.removeLast(); },
         "The record of Bo  Chan cannot go into a backup: it does not have sixteen fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh example(), so one spoiling never carries into the next.
        // The lowercase section marker is refused under its uppercase name, matching Parse, which
        // reads markers in any case.
        backupfile::Contents contents = example();
        c.spoil(contents);
        try {
            backupfile::Bytes(contents, installer::EmployeeFields());
            // Reached only when Bytes returned, so a case that gets written counts as a failure.
            ADD_FAILURE() << "written";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message(), c.error);
        }
    }
}

// What the read-back finds is named by the employee and field or the option file and line it was written for,
// never by a line of the file that is not kept.
TEST(BackupFile, ReadBackNamesWhereTheFilePartsFromWhatWasMeant)
{
    // 61 characters, one more than the Name field's 60.
    const QString longName(61, QLatin1Char('N'));
    struct Case {
        const char* name;
        std::function<void(backupfile::Contents&)> spoil; // what the file holds instead of example()
        bool meantSo;                                     // the spoilt contents were meant, too
        QString mismatch;
    } cases[] = {
        {"as meant", nullptr, false, QString()},
        {"a name the restore refuses", [&](backupfile::Contents& c) { c.employees[1].fields[0] = longName; }, true,
         QStringLiteral("the restore refuses the Name of %1: line 54 is too long for the Name field (60 characters)")
             .arg(longName)},
        {"another title", [](backupfile::Contents& c) { c.employees[1].fields[7] = "Baker"; }, false,
         "the Title of Bo  Chan reads back otherwise"},
        {"a time-card line less", [](backupfile::Contents& c) { c.employees[0].card.removeLast(); }, false,
         "line 2 of the time card of Ann  Lee reads back otherwise"},
        {"another department", [](backupfile::Contents& c) { c.optionFiles[3][2] = "Back"; }, false,
         "line 3 of dept.dll reads back otherwise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backupfile::Contents written = example();
        if (c.spoil)
            c.spoil(written);
        // With meantSo set, the spoilt contents are also what was meant, so any mismatch comes
        // from Parse refusing them rather than from a difference.
        const backupfile::Contents meant = c.meantSo ? written : example();
        // Bytes gets no field definitions here, so it writes the 61-character name that it refuses
        // when given them. ReadBackMismatch parses with the real definitions and gives an empty
        // text when the read-back equals meant; otherwise it names the place by employee and
        // field, or by option file and line.
        EXPECT_EQ(backupfile::ReadBackMismatch(backupfile::Bytes(written, {}), meant, installer::EmployeeFields()),
                  c.mismatch);
    }
}

} // namespace

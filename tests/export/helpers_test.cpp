/*
 * Checks three helpers. FieldTypeToStr names each field type by its position in the enum.
 * HexIniFile writes integers as 0x followed by at least six upper-case hex digits, and an ordinary
 * IniFile reads them back. IntegerList adds, reads and writes values by index and throws
 * KestrumError for an index outside the list.
 */
#include "export/fieldtypename.h"
#include "export/hexinifile.h"
#include "export/integerlist.h"
#include "platform/error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

TEST(FieldTypeToStr, NamesEveryTypeInOrder)
{
    const char* expected[] = {
        "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",      "ftBoolean",
        "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",      "ftDateTime",
        "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",      "ftGraphic",
        "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",    "ftFixedChar",
        "ftWideString", "ftLargeint",   "ftADT",      "ftArray",       "ftReference", "ftDataSet",
        "ftOraBlob",    "ftOraClob",    "ftVariant",  "ftInterface",   "ftIDispatch", "ftGuid"};
    // The index i is cast straight to FieldType, so the enum must list all 36 types in this exact
    // order, starting at 0.
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(FieldTypeToStr(static_cast<FieldType>(i)), QLatin1String(expected[i])) << i;
}

// The cases cover padding to six digits (255 gives "0x0000FF"), a longer value that keeps all
// seven digits, and -1 written as its 32-bit pattern "0xFFFFFFFF".
TEST(HexIniFile, WritesAtLeastSixUpperCaseDigits)
{
    struct Case {
        int value;
        const char* text;
    } cases[] = {
        {0, "0x000000"},          {255, "0x0000FF"},  {0xC0C0C0, "0xC0C0C0"},
        {0x1ABCDEF, "0x1ABCDEF"}, {-1, "0xFFFFFFFF"}, {0x00FF8000, "0xFF8000"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("colours.htf"));
    {
        HexIniFile file(path);
        for (const Case& c : cases)
            file.WriteHex(QStringLiteral("Colors"), QString::number(c.value), c.value);
        // Writes the file to disk before the separate IniFile below reads it.
        file.UpdateFile();
    }
    const IniFile read(path);
    for (const Case& c : cases) {
        EXPECT_EQ(read.ReadString(QStringLiteral("Colors"), QString::number(c.value)), QLatin1String(c.text));
        // Only non-negative values are read back as integers. The default of -5 shows whether the
        // hex text failed to parse.
        if (c.value >= 0) {
            EXPECT_EQ(read.ReadInteger(QStringLiteral("Colors"), QString::number(c.value), -5), c.value);
        }
    }
}

TEST(IntegerList, AddsGetsAndSetsByIndex)
{
    IntegerList list;
    EXPECT_EQ(list.AddValue(40), 0);
    EXPECT_EQ(list.AddValue(-7), 1);
    list.SetValue(0, 12);
    EXPECT_EQ(list.GetValue(0), 12);
    EXPECT_EQ(list.GetValue(1), -7);
    EXPECT_EQ(list.Count(), 2);
}

TEST(IntegerList, AnIndexOutsideTheListIsAnError)
{
    IntegerList list;
    list.AddValue(1);
    // For a one-element list, -1, 1 and 5 are all out of bounds, and the message includes the
    // index that was asked for.
    for (int index : {-1, 1, 5}) {
        try {
            list.GetValue(index);
            ADD_FAILURE() << index;
        } catch (const KestrumError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("List index out of bounds (%1)").arg(index));
        }
        EXPECT_THROW(list.SetValue(index, 3), KestrumError);
    }
    // The failed calls must leave the one stored value unchanged.
    EXPECT_EQ(list.GetValue(0), 1);
}

} // namespace
} // namespace kestrum

/*
 * Tests the keypad helpers without any widget. VirtualKeyOf turns a Qt key and its modifiers into
 * a code, and KeyOfCode turns that code into an index into the Keys() table, whose entries carry a
 * name, caption, digit and geometry. CheckPasscode classifies the box's text for the Enter key,
 * and CanAppendDigit limits the box to four digits.
 */
#include "clock/keypad.h"
#include "qtprint.h"

#include <gtest/gtest.h>

namespace keypad = kestrum::keypad;

namespace {

TEST(Keypad, KeyCodesLightTheirKeys)
{
    // Top-row and keypad digits give different codes but light the same key. Shift leaves the code
    // alone, and Return and keypad Enter share one code. Letters and space give 0, which KeyOfCode
    // answers with -1.
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int code;
        const char* key; // nullptr: no key
    } cases[] = {
        {Qt::Key_1, Qt::NoModifier, 0x31, "key1"},
        {Qt::Key_1, Qt::KeypadModifier, 0x61, "key1"},
        {Qt::Key_5, Qt::ShiftModifier, 0x35, "key5"},
        {Qt::Key_9, Qt::NoModifier, 0x39, "key9"},
        {Qt::Key_9, Qt::KeypadModifier, 0x69, "key9"},
        {Qt::Key_0, Qt::NoModifier, 0x30, "key0"},
        {Qt::Key_0, Qt::KeypadModifier, 0x60, "key0"},
        {Qt::Key_Return, Qt::NoModifier, 0x0D, "enterKey"},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D, "enterKey"},
        {Qt::Key_A, Qt::NoModifier, 0, nullptr},
        {Qt::Key_Space, Qt::NoModifier, 0, nullptr},
    };
    for (const Case& c : cases) {
        const int code = keypad::VirtualKeyOf(c.qtKey, c.modifiers);
        EXPECT_EQ(code, c.code) << c.qtKey;
        const int key = keypad::KeyOfCode(code);
        if (c.key) {
            ASSERT_GE(key, 0);
            EXPECT_STREQ(keypad::Keys()[static_cast<std::size_t>(key)].name, c.key);
        } else {
            EXPECT_EQ(key, -1);
        }
    }
}

TEST(Keypad, DigitsStandInAThreeByThreeGridWithZeroAndEnterBelow)
{
    const auto& keys = keypad::Keys();
    auto at = [&](const char* caption) {
        for (const auto& key : keys)
            if (QLatin1String(key.caption) == QLatin1String(caption))
                return key.geometry;
        // A missing caption gives an empty rect, which fails the size checks.
        return QRect();
    };
    const char* rows[3][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRect r = at(rows[row][column]);
            EXPECT_EQ(r.size(), QSize(30, 30));
            EXPECT_EQ(r.top(), at(rows[row][0]).top());
            EXPECT_EQ(r.left(), at(rows[0][column]).left());
            // Strictly greater means neighbouring keys never touch or overlap.
            if (row > 0) {
                EXPECT_GT(r.top(), at(rows[row - 1][column]).bottom());
            }
            if (column > 0) {
                EXPECT_GT(r.left(), at(rows[row][column - 1]).right());
            }
        }
    // Zero sits under 1. The 60-wide Enter key shares its row and starts under 2.
    EXPECT_EQ(at("0").left(), at("1").left());
    EXPECT_GT(at("0").top(), at("1").bottom());
    EXPECT_EQ(at("Enter").size(), QSize(60, 30));
    EXPECT_EQ(at("Enter").top(), at("0").top());
    EXPECT_EQ(at("Enter").left(), at("2").left());
    // The first ten entries are the digit keys, each captioned with its own digit.
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(QString(keys[i].digit), QLatin1String(keys[i].caption));
}

TEST(Keypad, EnterChecksTheBoxInOrder)
{
    struct Case {
        const char* box;
        keypad::EnterCheck check;
    } cases[] = {
        {"", keypad::EnterCheck::Empty},
        {"12", keypad::EnterCheck::NotFourDigits},
        {"12a4", keypad::EnterCheck::NotFourDigits},
        {" 123", keypad::EnterCheck::NotFourDigits},
        {"١٢٣٤", keypad::EnterCheck::NotFourDigits},
        {"1234", keypad::EnterCheck::Punch},
        {"0000", keypad::EnterCheck::Punch},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keypad::CheckPasscode(QString::fromUtf8(c.box)), c.check) << c.box;
    EXPECT_TRUE(keypad::CanAppendDigit(QStringLiteral("123")));
    EXPECT_FALSE(keypad::CanAppendDigit(QStringLiteral("1234")));
}

} // namespace

/*
 * Holds the two key tables shared by the main window's keypad and the full-screen one, together
 * with the checks made before a punch. Both tables list the same eleven keys in the same order and
 * differ only in geometry, so an index from a click or from KeyOfCode picks the same key in either
 * table, with Enter at index 10. VirtualKeyOf turns a Qt key into the PC virtual-key code stored
 * in the tables, and KeyOfCode maps that code back to an index.
 */
#include "clock/keypad.h"

#include "timecard/punchline.h"

namespace kestrum::keypad {

namespace {

constexpr int kLeft = 15;
constexpr int kTop = 84;
constexpr int kStep = 33;
constexpr int kSize = 30;

// 7 8 9 on top, 1 2 3 at the bottom, then 0 and the double-width Enter.
QRect cell(int row, int column, int width = kSize)
{
    // For example, Enter's cell(3, 1, 2 * kSize) is QRect(15 + 33, 84 + 99, 60, 30) = (48, 183,
    // 60, 30).
    return QRect(kLeft + column * kStep, kTop + row * kStep, width, kSize);
}

} // namespace

const std::array<Key, 11>& Keys()
{
    // The function-local static is built once, on first use, and the returned reference stays
    // valid for the whole run.
    static const std::array<Key, 11> keys = {{
        {"key1", "1", QLatin1Char('1'), 0x31, 0x61, cell(2, 0)},
        {"key2", "2", QLatin1Char('2'), 0x32, 0x62, cell(2, 1)},
        {"key3", "3", QLatin1Char('3'), 0x33, 0x63, cell(2, 2)},
        {"key4", "4", QLatin1Char('4'), 0x34, 0x64, cell(1, 0)},
        {"key5", "5", QLatin1Char('5'), 0x35, 0x65, cell(1, 1)},
        {"key6", "6", QLatin1Char('6'), 0x36, 0x66, cell(1, 2)},
        {"key7", "7", QLatin1Char('7'), 0x37, 0x67, cell(0, 0)},
        {"key8", "8", QLatin1Char('8'), 0x38, 0x68, cell(0, 1)},
        {"key9", "9", QLatin1Char('9'), 0x39, 0x69, cell(0, 2)},
        {"key0", "0", QLatin1Char('0'), 0x30, 0x60, cell(3, 0)},
        {"enterKey", "Enter", QChar(), VK_RETURN, 0, cell(3, 1, 2 * kSize)},
    }};
    return keys;
}

const std::array<Key, 11>& FullScreenKeys()
{
    constexpr int left = 30;
    constexpr int top = 118;
    constexpr int step = 54;
    // Enter's big(3, 1, 97) gives QRect(84, 280, 97, 39).
    const auto big = [](int row, int column, int width = 42) {
        return QRect(left + column * step, top + row * step, width, 39);
    };
    static const std::array<Key, 11> keys = {{
        {"key1", "1", QLatin1Char('1'), 0x31, 0x61, big(2, 0)},
        {"key2", "2", QLatin1Char('2'), 0x32, 0x62, big(2, 1)},
        {"key3", "3", QLatin1Char('3'), 0x33, 0x63, big(2, 2)},
        {"key4", "4", QLatin1Char('4'), 0x34, 0x64, big(1, 0)},
        {"key5", "5", QLatin1Char('5'), 0x35, 0x65, big(1, 1)},
        {"key6", "6", QLatin1Char('6'), 0x36, 0x66, big(1, 2)},
        {"key7", "7", QLatin1Char('7'), 0x37, 0x67, big(0, 0)},
        {"key8", "8", QLatin1Char('8'), 0x38, 0x68, big(0, 1)},
        {"key9", "9", QLatin1Char('9'), 0x39, 0x69, big(0, 2)},
        {"key0", "0", QLatin1Char('0'), 0x30, 0x60, big(3, 0)},
        {"enterKey", "Enter", QChar(), VK_RETURN, 0, big(3, 1, 97)},
    }};
    return keys;
}

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        return VK_RETURN;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier ? 0x60 : 0x30) + (qtKey - Qt::Key_0);
    return 0;
}

int KeyOfCode(int virtualKey) { return KeyOfCode(Keys(), virtualKey); }

int KeyOfCode(const std::array<Key, 11>& keys, int virtualKey)
{
    for (int i = 0; i < static_cast<int>(keys.size()); ++i)
        if (virtualKey != 0 && (keys[i].code == virtualKey || keys[i].keypadCode == virtualKey))
            return i;
    return -1;
}

// A box holding three characters accepts one more; a box holding four refuses.
bool CanAppendDigit(const QString& box) { return box.size() < 4; }

EnterCheck CheckPasscode(const QString& box)
{
    if (box.isEmpty())
        return EnterCheck::Empty;
    // "123" fails at i = 3 because the box is too short, and "12a4" fails at i = 2. Only the first
    // four characters are examined.
    for (int i = 0; i < 4; ++i)
        if (i >= box.size() || !punchline::IsDigitChar(box.mid(i, 1)))
            return EnterCheck::NotFourDigits;
    return EnterCheck::Punch;
}

} // namespace kestrum::keypad

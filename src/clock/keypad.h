#pragma once

#include <QRect>
#include <QString>
#include <Qt>
#include <array>

// The main window's on-screen keypad: its keys, the PC keyboard codes that light them, and the checks made
// before a passcode is punched.
namespace kestrum::keypad {

struct Key {
    const char* name; // the key's object name: "key1" to "key9", "key0", "enterKey"
    const char* caption;
    QChar digit;    // the digit a click appends; null for Enter
    int code;       // virtual-key code on the main keyboard
    int keypadCode; // on the numeric keypad; 0 when none
    QRect geometry; // in the window's client area
};

// The digits "1" to "9" and "0", then "Enter".
const std::array<Key, 11>& Keys();
constexpr int EnterKey = 10; // index of the Enter key in both tables

constexpr int VK_RETURN = 0x0D;

// The virtual-key code of a Qt key: digits give 0x30-0x39, or 0x60-0x69 from the numeric keypad; either Enter
// gives 0x0D. Other keys give 0.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The full-screen keypad's keys, in the same order (digits "1" to "9", "0", then Enter) and under the same
// object names; geometry within its panel.
const std::array<Key, 11>& FullScreenKeys();

// Index in Keys() (or in `keys`) of the key that a virtual-key code lights; -1 when none.
int KeyOfCode(int virtualKey);
int KeyOfCode(const std::array<Key, 11>& keys, int virtualKey);

// A digit from the on-screen keypad is refused (with a beep) once the box holds four characters.
bool CanAppendDigit(const QString& box);

enum class EnterCheck { Empty, NotFourDigits, Punch };
// The checks of the Enter key, in order: an empty box, then characters 1 to 4 each a digit.
EnterCheck CheckPasscode(const QString& box);

inline const QString EmptyPasscodeMessage = QStringLiteral("Please enter a pass code!");
inline const QString NotFourDigitsMessage = QStringLiteral("Pass code must be 4 numeric digits!");
inline const QString IncorrectPasscodeMessage = QStringLiteral("Incorrect pass code!");

} // namespace kestrum::keypad

#pragma once

#include <QString>

namespace kestrum {

struct MainFormState;

// A program outside Kestrum (a browser, a mail program, a file viewer) takes the screen with its own menus, and
// from there a shell: while the desktop lock is on, only the administrator may start one. True when the lock is
// off or the administrator password was given.
bool MayStartOutsideProgram(MainFormState& state);
// Opens a file or an address with the desktop's opener when MayStartOutsideProgram allows it.
void OpenOutside(MainFormState& state, const QString& fileOrAddress);

} // namespace kestrum

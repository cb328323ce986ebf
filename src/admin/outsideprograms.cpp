/*
 * Lets a file or an address reach the desktop's opener only when the desktop lock is off, or when
 * the administrator password is given at the prompt.
 */
#include "admin/outsideprograms.h"

#include "admin/passwordgate.h"
#include "clock/mainformstate.h"
#include "platform/shell.h"

namespace kestrum {

bool MayStartOutsideProgram(MainFormState& state) { return !state.DesktopLocked || AskAdminPassword(state); }

void OpenOutside(MainFormState& state, const QString& fileOrAddress)
{
    if (MayStartOutsideProgram(state))
        Shell::instance().Open(fileOrAddress);
}

} // namespace kestrum

#pragma once

#include <QString>
#include <functional>

namespace kestrum {

class ClockWindow;

// What the clock window asks of the subsystems built on top of it (administration, reports, the clock
// server). The clock library cannot call them directly without a cycle, so the program fills these slots when
// it starts; a slot left empty does the least its caller allows.
struct DeskServices {
    // Covers or uncovers the desktop; the caller keeps DesktopLocked.
    std::function<void(bool on)> setDesktopLock;
    // Under the desktop lock: brings the program's windows back above the cover, should one have gone out of sight;
    // with `focus` the one to answer first takes the focus, else the focus stays where it is.
    std::function<void(bool focus)> bringWindowsBack;
    // Shows the first-run form, which leaves the password's stored form in PasswordResult.
    std::function<void()> showFirstRunForm;
    // Completes or undoes a restore stopped midway; throws when it cannot.
    std::function<void()> finishInterruptedJobs;
    // Shows the backup/restore/archive window in the given mode and returns when it closes: true when its job
    // finished or the user cancelled it.
    std::function<bool(const QString& mode)> showArchiveForm;
    // Shows the getting-started screen without waiting for it.
    std::function<void()> showGettingStarted;
    // The administrator password gate, for forms below administration: true only for the right password.
    std::function<bool()> askAdminPassword;
};

DeskServices& deskServices();

} // namespace kestrum

#pragma once

#include <QString>

namespace kestrum {

// The desktop lock of the installation a file of its Employees folder belongs to (a report table), read from the
// installation's option files as the clock stores it, for a program that shares no memory with the clock.
struct DesktopLockSetting {
    enum class State {
        NoInstallation, // the file is not in an installation's Employees folder
        Off,
        On,
        Unknown, // the option file cannot be read: the lock may be on
    };
    State state = State::NoInstallation;
    QString installationDir;
    QString reason; // why the state is unknown

    // On, or possibly on.
    bool Engaged() const { return state == State::On || state == State::Unknown; }

    static DesktopLockSetting ForFileIn(const QString& employeesFile);
};

// True when the password is the administrator password the installation stores, read anew from its opt32.dll.
// A password without a letter or digit matches nothing. Throws FileError when opt32.dll cannot be read.
bool IsAdminPassword(const QString& installationDir, const QString& password);

} // namespace kestrum

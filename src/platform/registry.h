#pragma once

#include "platform/inifile.h"

namespace kestrum {

// A desktop-entry Exec argument in double quotes, with the characters the format reserves escaped.
QString quoteExecArgument(const QString& argument);

// The machine registry as Kestrum uses it: an IniFile whose section names are key paths
// ("software\KestrumDesk"), matched without regard to case and to leading or trailing backslashes.
// The file is KESTRUM_REGISTRY, else ~/.config/kestrum/registry.ini. Every change is saved at once.
// A program that writes it holds a RegistryLock from before it reads until it has written.
class Registry {
public:
    static constexpr const char* KestrumKey = "software\\KestrumDesk";
    static constexpr const char* RunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const char* RunValue = "Kestrum";

    static QString filePath();
    // The file a write replaces: filePath(), or the target of the symbolic link it is.
    static QString writtenFilePath();
    // Where the start-with-the-desktop entry for the Run value "Kestrum" lives.
    static QString autostartEntryPath();

    // Reads the file; a missing one is an empty registry. Throws textfile::ReadError ("Cannot read the registry
    // ...") when it is there but cannot be read.
    Registry();

    bool KeyExists(const QString& key) const;
    bool ValueExists(const QString& key, const QString& name) const;
    QString ReadString(const QString& key, const QString& name) const;

    // True when the value, written, reads back as it is: it holds no control character and does not begin or end
    // with white space, which reading drops.
    static bool Holds(const QString& value);

    // Throws FileError when the registry file is there but read-only: a write would replace it all the same.
    void CheckWritable() const;

    // A registry that is a symbolic link is written through to its target. A value it does not hold as it is
    // (see Holds) is refused. Throws FileError.
    // Writing the Run value "Kestrum" also writes the XDG autostart entry; deleting it removes the entry.
    void WriteString(const QString& key, const QString& name, const QString& value);
    void DeleteValue(const QString& key, const QString& name);

private:
    static QString normalKey(const QString& key);
    static bool isAutostartValue(const QString& key, const QString& name);
    static void writeAutostartEntry(const QString& command);

    IniFile file_;
};

// Keeps the registry to one program at a time, across processes, from its reading to its writing back: every
// write rewrites the whole file, so a writer that read it before another's write would undo that write. A lock
// on a file beside the registry (its name and ".lock"); the system drops it when the process ends.
class RegistryLock {
public:
    // Waits while another program holds it. Throws FileError when the lock file cannot be made.
    RegistryLock();
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace kestrum

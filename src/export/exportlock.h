#pragma once

#include "platform/desktophold.h"
#include "platform/desktoplocksetting.h"
#include "platform/prompter.h"
#include "platform/shell.h"

#include <QString>
#include <memory>

namespace kestrum {

// The export tool under the desktop lock of the installation its table belongs to. While the lock is on, every
// file dialog and every outside program (the file opened after the export, a print) asks for the administrator
// password first, each time; on an X11 desktop the tool also holds the keyboard and keeps its windows above the
// clock's cover while they are up. The lock is read again at each request. A table outside any installation, or a
// lock that is off, changes nothing. Where the lock cannot be read it is taken for on, and the user is told why.
class ExportLock {
public:
    explicit ExportLock(const QString& tablePath);
    ~ExportLock();
    ExportLock(const ExportLock&) = delete;
    ExportLock& operator=(const ExportLock&) = delete;

    // True when the lock is off, or the administrator password was given now.
    bool MayPass();
    // True once the lock was seen on (or possibly on): from then on it counts as on for the rest of the run,
    // whatever the option file says later, since the export itself can write over that file.
    bool Engaged() const { return engaged_; }

private:
    QString tablePath_;
    QString installationDir_;
    bool inInstallation_ = false;
    bool engaged_ = false;
    Prompter::FileDialogGate previousDialogGate_;
    Shell::Gate previousShellGate_;
    Shell::Started previousShellStarted_;
    std::unique_ptr<DesktopHold> hold_;
};

namespace exportlock {
inline const QString PromptCaption = QStringLiteral("Authorization...");
inline const QString Prompt = QStringLiteral("The desktop lock is on. Enter the administrator password:");
inline const QString Incorrect = QStringLiteral("Incorrect Password!");
// Why the tool takes the lock for on although it cannot read it.
QString UnknownMessage(const DesktopLockSetting& setting);
} // namespace exportlock

} // namespace kestrum

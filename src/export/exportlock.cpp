#include "export/exportlock.h"

#include "platform/error.h"

#include <QApplication>

namespace kestrum {

QString exportlock::UnknownMessage(const DesktopLockSetting& setting)
{
    return QStringLiteral("Kestrum Export cannot tell whether the desktop lock of the installation in %1 is on: "
                          "%2.\nIt takes the lock for on: file dialogs and opening files ask for the administrator "
                          "password.")
        .arg(setting.installationDir, setting.reason);
}

ExportLock::ExportLock(const QString& tablePath) : tablePath_(tablePath)
{
    const DesktopLockSetting setting = DesktopLockSetting::ForFileIn(tablePath);
    if (setting.state == DesktopLockSetting::State::NoInstallation)
        return;
    inInstallation_ = true;
    installationDir_ = setting.installationDir;
    engaged_ = setting.Engaged();
    previousDialogGate_ = Prompter::SetFileDialogGate([this] { return MayPass(); });
    previousShellGate_ = Shell::SetGate([this](Shell::Request) { return MayPass(); });
    // The file the administrator let open comes above the clock's cover, and its program gets the keyboard.
    previousShellStarted_ = Shell::SetStarted([this](Shell::Request request) {
        if (hold_ && request == Shell::Request::Open)
            hold_->LetOtherProgramsIn();
    });
    if (setting.state == DesktopLockSetting::State::Unknown)
        Prompter::instance().Show(Prompter::Icon::Warning, Prompter::applicationTitle(),
                                  exportlock::UnknownMessage(setting), Prompter::Buttons::Ok);
    if (setting.Engaged() && DesktopHold::CurrentSupport() == DesktopHold::Support::Holds) {
        hold_ = std::make_unique<DesktopHold>();
        hold_->SetSiblingPrograms({QByteArrayLiteral("KestrumDesk")});
        hold_->SetOn(true);
        // The tool's own window is being shown: once it is mapped, the window manager can keep it above. It was
        // started to be used, so it is given the focus too: a window manager may keep a new window from the focus
        // that the clock had a moment before (openbox's focus-stealing rules), and leave it under the clock. Only while
        // it never had the focus: one the window manager gave it at once may since have gone back to the clock (a
        // punch), and a late request would take it away from there.
        QMetaObject::invokeMethod(
            hold_.get(),
            [hold = hold_.get()] {
                QWidget* shown = nullptr;
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->isVisible() && window->windowType() != Qt::Popup) {
                        hold->KeepAbove(window);
                        shown = shown ? shown : window;
                    }
                if (QWidget* modal = QApplication::activeModalWidget())
                    shown = modal;
                if (shown && !hold->OwnWindowWasActive())
                    hold->BringBack(shown);
            },
            Qt::QueuedConnection);
    }
}

ExportLock::~ExportLock()
{
    if (!inInstallation_)
        return;
    Prompter::SetFileDialogGate(std::move(previousDialogGate_));
    Shell::SetGate(std::move(previousShellGate_));
    Shell::SetStarted(std::move(previousShellStarted_));
}

bool ExportLock::MayPass()
{
    // Read again only while it was off: the lock may have been turned on since.
    if (!engaged_)
        engaged_ = DesktopLockSetting::ForFileIn(tablePath_).Engaged();
    if (!engaged_)
        return true;
    const std::optional<QString> answer =
        Prompter::instance().InputText(exportlock::PromptCaption, exportlock::Prompt, QString(), true);
    if (!answer || answer->isEmpty())
        return false;
    try {
        if (IsAdminPassword(installationDir_, *answer))
            return true;
    } catch (const FileError& error) {
        Prompter::instance().ShowError(error.message());
        return false;
    }
    Prompter::instance().ShowMessage(exportlock::Incorrect);
    return false;
}

} // namespace kestrum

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
    previousDialogGate_ = Prompter::SetFileDialogGate([this] { return MayPass(); });
    previousShellGate_ = Shell::SetGate([this](Shell::Request) {
        if (!MayPass())
            return false;
        // The program the administrator let start comes above the clock's cover and gets the keyboard.
        if (hold_)
            hold_->LetOtherProgramsIn();
        return true;
    });
    if (setting.state == DesktopLockSetting::State::Unknown)
        Prompter::instance().Show(Prompter::Icon::Warning, Prompter::applicationTitle(),
                                  exportlock::UnknownMessage(setting), Prompter::Buttons::Ok);
    if (setting.Engaged() && DesktopHold::CurrentSupport() == DesktopHold::Support::Holds) {
        hold_ = std::make_unique<DesktopHold>();
        hold_->SetSiblingPrograms({QByteArrayLiteral("KestrumDesk")});
        hold_->SetOn(true);
        // The tool's own window is being shown: once it is mapped, the window manager can keep it above.
        QMetaObject::invokeMethod(
            hold_.get(),
            [hold = hold_.get()] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->isVisible() && window->windowType() != Qt::Popup)
                        hold->KeepAbove(window);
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
}

bool ExportLock::MayPass()
{
    const DesktopLockSetting setting = DesktopLockSetting::ForFileIn(tablePath_);
    if (!setting.Engaged())
        return true;
    const std::optional<QString> answer =
        Prompter::instance().InputText(exportlock::PromptCaption, exportlock::Prompt, QString(), true);
    if (!answer || answer->isEmpty())
        return false;
    try {
        if (IsAdminPassword(setting.installationDir, *answer))
            return true;
    } catch (const FileError& error) {
        Prompter::instance().ShowError(error.message());
        return false;
    }
    Prompter::instance().ShowMessage(exportlock::Incorrect);
    return false;
}

} // namespace kestrum

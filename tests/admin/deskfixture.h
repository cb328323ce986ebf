#pragma once

#include "../clock/filesnapshot.h"
#include "admin/administration.h"
#include "platform/adminpassword.h"
#include "admin/passwordgate.h"
#include "clock/deskservices.h"
#include "clock/mainform.h"
#include "listenport.h"
#include "modaldriver.h"
#include "netserver/deskclockserver.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "platform/systemclock.h"
#include "platform/textfile.h"
#include "qtstream.h"
#include "records/recordforms.h"
#include "tempinstallation.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace kestrum::testing {

// Readable and writable by its owner, by nobody else.
inline bool ownerOnly(const QString& path)
{
    const auto others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const auto permissions = QFile::permissions(path);
    return (permissions & QFile::ReadOwner) && !(permissions & others);
}

// A main window with administration installed, on a temporary installation whose administrator password is
// "Secret1" (hashed with few iterations, so checks are quick). Call start() to run the real start-up.
class Desk : public ::testing::Test {
protected:
    static inline const QString password = QStringLiteral("Secret1");

    Desk()
    {
        setOpt32Line(2, adminpassword::Hash(adminpassword::Fold(password), 1000));
        setOpt32Line(11, QString::number(kestrum::testing::PortToTry()));
        form.SetStartupPause([](int) {});
        CreateRecordForms(form);
        InstallClockServer(form);
        InstallAdministration(form);
    }
    ~Desk() override { FreeRecordForms(); }

    void start()
    {
        form.show();
        ASSERT_TRUE(form.StartupDone());
        prompter.clear();
    }

    QString opt32Path() const { return install.path(QStringLiteral("opt32.dll")); }
    QStringList opt32() const { return *textfile::readLines(opt32Path()); }
    void setOpt32Line(int index, const QString& value)
    {
        QStringList lines = opt32();
        lines[index] = value;
        textfile::writeLines(opt32Path(), lines);
    }

    // Runs a menu item, as a click on it does.
    void trigger(const char* item)
    {
        auto* action = form.findChild<QAction*>(QLatin1String(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    // The next password prompt gets this answer and Enter; no text means Cancel.
    void answerPrompt(std::optional<QString> answer) { modal.then(promptAnswer(answer)); }
    static ModalDriver::Step promptAnswer(std::optional<QString> answer)
    {
        return [answer](QWidget* window) {
            auto* prompt = qobject_cast<PasswordPrompt*>(window);
            if (!prompt) {
                ADD_FAILURE() << "expected the password prompt, not " << window->objectName().toStdString();
                window->close();
                return;
            }
            if (!answer) {
                prompt->cancelButton->click();
                return;
            }
            prompt->passwordEdit->setText(*answer);
            prompt->enterButton->click();
        };
    }

    TempInstallation install;
    ManualClock clock{QDateTime(QDate(2005, 3, 7), QTime(17, 4, 9))};
    ScriptedPrompter prompter;
    RecordingShell shell;
    ModalDriver modal;
    ClockWindow form;
};

} // namespace kestrum::testing

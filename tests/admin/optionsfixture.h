#pragma once

#include "../clock/filesnapshot.h"
#include "../clock/recordinghost.h"
#include "platform/adminpassword.h"
#include "admin/generalpage.h"
#include "admin/optionsform.h"
#include "admin/passwordpage.h"
#include "admin/securitypage.h"
#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "clock/startupsequence.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "platform/systemclock.h"
#include "platform/textfile.h"
#include "tempinstallation.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace kestrum::testing {

// The options form over a real installation that the real start-up has opened, with a window that records
// the lock calls; the form is filled with onShow and driven through its controls without a modal loop. The
// administrator password is "Secret1", hashed with few iterations so checks are quick.
class OptionsForm : public ::testing::Test {
protected:
    OptionsForm()
    {
        setOpt32Line(2, adminpassword::Hash(adminpassword::Fold(QStringLiteral("Secret1")), 1000));
        start();
    }

    void start()
    {
        ASSERT_EQ(StartupSequence(state, host).Run(), StartupSequence::Result::Running);
        host.calls.clear();
        form = std::make_unique<AdminOptionsForm>(state, host);
        accepted = std::make_unique<QSignalSpy>(form.get(), &QDialog::accepted);
    }

    QString path(const char* name) const { return install.path(QLatin1String(name)); }
    QByteArray bytes(const char* name) const { return fileBytes(path(name)); }
    void setOpt32Line(int index, const QString& value)
    {
        QStringList lines = *textfile::readLines(path("opt32.dll"));
        lines[index] = value;
        textfile::writeLines(path("opt32.dll"), lines);
    }
    QStringList opt32() const { return *textfile::readLines(path("opt32.dll")); }
    QStringList opt64() const { return *textfile::readLines(path("opt64.dll")); }
    QString opt64Key(const char* key) const { return keyvalue::Value(opt64(), QLatin1String(key)); }

    GeneralPage& general() { return *form->General; }
    SecurityPage& security() { return *form->Security; }
    PasswordPage& password() { return *form->Password; }

    TempInstallation install;
    ManualClock clock{QDateTime(QDate(2005, 3, 7), QTime(17, 4, 9))};
    ScriptedPrompter prompter;
    RecordingShell shell;
    MainFormState state;
    RecordingHost host{state};
    std::unique_ptr<AdminOptionsForm> form;
    std::unique_ptr<QSignalSpy> accepted;
};

} // namespace kestrum::testing

#pragma once

#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "clock/startupsequence.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace kestrum::testing {

// Stands in for the main window: records each call the start-up makes, in order.
class RecordingHost : public StartupHost {
public:
    explicit RecordingHost(MainFormState& state) : state_(state) {}

    QStringList calls;
    // What the first-run form leaves in PasswordResult; empty when it is closed without a password.
    QString firstRunPassword = QStringLiteral("FIRSTRUN");
    bool serverListens = true; // for a valid port
    bool archiveEnds = true;   // the archive form finishes or is cancelled

    // Only the calls that tell the sequence's road, without the cursor.
    QStringList road() const { return calls.filter(QRegularExpression(QStringLiteral("^(?!cursor)"))); }

    void ShowStartupStatus(const QString& text, int pauseMs) override
    {
        calls << QStringLiteral("status %1 %2").arg(text).arg(pauseMs);
    }
    void HideSplash() override { calls << QStringLiteral("hide splash"); }
    void ShowSplashAgain() override { calls << QStringLiteral("show splash"); }
    void FreeSplash() override { calls << QStringLiteral("free splash"); }
    void SetBusyCursor(bool busy) override
    {
        calls << (busy ? QStringLiteral("cursor busy") : QStringLiteral("cursor arrow"));
    }
    void SetClockCaption(const QString& caption) override { calls << QStringLiteral("caption ") + caption; }
    void FocusPasscodeBox() override { calls << QStringLiteral("focus"); }
    void ApplyPasscodeMask() override { calls << QStringLiteral("mask ") + state_.HidePasscodes; }
    void RefreshClockedInList() override { calls << QStringLiteral("refresh list"); }
    void SetDesktopLock(bool on) override { calls << QStringLiteral("desktop lock %1").arg(on); }
    void ShowFirstRunForm() override
    {
        calls << QStringLiteral("first run");
        state_.PasswordResult = firstRunPassword;
    }
    void FinishInterruptedJobs() override { calls << QStringLiteral("finish interrupted jobs"); }
    bool ShowArchiveForm(const QString& mode) override
    {
        state_.ArchiveMode = mode;
        calls << QStringLiteral("archive ") + mode + QStringLiteral(" from ") + state_.ArchiveFromDate;
        return archiveEnds;
    }
    void ShowGettingStartedScreen() override { calls << QStringLiteral("getting started"); }
    void OpenCommPort(const QString& portName) override { calls << QStringLiteral("open port ") + portName; }
    void CloseCommPort() override { calls << QStringLiteral("close port"); }
    bool OpenClockServer() override
    {
        calls << QStringLiteral("server ") + state_.ServerPort;
        return serverListens && ListenPortOf(state_.ServerPort).has_value();
    }
    void CloseClockServer() override { calls << QStringLiteral("close server"); }

private:
    MainFormState& state_;
};

} // namespace kestrum::testing

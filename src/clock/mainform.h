#pragma once

#include "clock/mainformstate.h"
#include "clock/startupsequence.h"

#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTcpServer;

namespace kestrum {

class StatusDot;

// The main clock window. It carries the program's shared state, runs the start-up the first time it is
// shown and the shut-down when it closes.
class TForm1 : public QWidget, public MainFormState, public StartupHost {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Blocks for the start-up pauses; tests replace it.
    void SetStartupPause(std::function<void(int)> pause) { pause_ = std::move(pause); }
    // True once the start-up has ended the program; the caller must then leave the event loop.
    bool StartupEnded() const { return phase_ == Phase::Ended; }
    bool StartupDone() const { return phase_ == Phase::Running; }

    void FormShow();
    // False refuses the close (with its message).
    bool FormCloseQuery();
    void FormClose();
    void Table1AfterPost();

    // StartupHost
    void ShowStartupStatus(const QString& text, int pauseMs) override;
    void HideSplash() override;
    void ShowSplashAgain() override;
    void FreeSplash() override;
    void SetBusyCursor(bool busy) override;
    void SetClockCaption(const QString& caption) override;
    void FocusPasscodeBox() override;
    void ApplyPasscodeMask() override;
    void RefreshClockedInList() override;
    void SetDesktopLock(bool on) override;
    bool ShowFirstRunForm() override;
    void ShowArchiveForm(const QString& mode) override;
    void ShowGettingStartedScreen() override;
    void OpenCommPort(const QString& portName) override;
    void CloseCommPort() override;
    bool OpenClockServer() override;
    void CloseClockServer() override;

    QLabel* Label1;          // the clock caption
    QLineEdit* Edit1;        // the passcode box
    QLabel* Label12;         // the keypad's Enter key
    QPlainTextEdit* Memo2;   // the employees clocked in
    StatusDot* Shape1;       // the clock server's status dot
    QTcpServer* ServerSocket1;
    QAction* ChangePort1;
    QAction* SetupNetwork1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Phase { NotStarted, Running, Ended };

    Phase phase_ = Phase::NotStarted;
    bool busy_ = false;
    std::function<void(int)> pause_;
};

extern TForm1* Form1;

} // namespace kestrum

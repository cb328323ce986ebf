#pragma once

#include "clock/clockedinlist.h"
#include "clock/clocklock.h"
#include "clock/mainformstate.h"
#include "clock/startupsequence.h"

#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTcpServer;
class QTimer;

namespace kestrum {

class ClickLabel;
class ClockChangeNotifier;
class PictureSpot;
class SerialDevice;
class StatusDot;
class TFullScreen;
struct PunchOutcome;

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

    // Punches the employee whose passcode is exactly `passcode`. A local punch shows "Incorrect pass code!" for
    // an unknown passcode and returns nothing; a remote one returns the reply for the client. Table errors are
    // thrown to the caller, after the edit has been cancelled.
    QString PunchByPasscode(QString passcode, bool local);
    static QString FormatTime12(const QString& hhmm);
    static bool IsDigitChar(const QString& text);

    // Event handlers of the window.
    void Timer1Timer();
    void Label2Click();
    void Label3Click();
    void Label4Click();
    void Label5Click();
    void Label6Click();
    void Label7Click();
    void Label8Click();
    void Label9Click();
    void Label10Click();
    void Label11Click();
    void Label12Click();
    void Label2MouseDown();
    void Label3MouseDown();
    void Label4MouseDown();
    void Label5MouseDown();
    void Label6MouseDown();
    void Label7MouseDown();
    void Label8MouseDown();
    void Label9MouseDown();
    void Label10MouseDown();
    void Label11MouseDown();
    void Label12MouseDown();
    void Label2MouseUp();
    void Label3MouseUp();
    void Label4MouseUp();
    void Label5MouseUp();
    void Label6MouseUp();
    void Label7MouseUp();
    void Label8MouseUp();
    void Label9MouseUp();
    void Label10MouseUp();
    void Label11MouseUp();
    void Label12MouseUp();
    // `key` is the PC keyboard's virtual-key code.
    void Edit1KeyDown(int key);
    void Edit1KeyUp(int key);
    void FormClick();
    void Memo2Click();
    void FormKeyPress();
    void Image1MouseDown(QPoint globalPos, Qt::MouseButtons buttons);
    void Image1MouseMove(QPoint globalPos, Qt::MouseButtons buttons);
    void Image9Click();
    void Image10Click();
    // The clock lock: the machine's clock has been set.
    void TimeChanged();

    // The full-screen keypad, shown modally.
    void ShowFullScreenKeypad();
    // True while the serial clock device's port is open.
    bool CommPortOpen() const;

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
    void FinishInterruptedJobs() override;
    bool ShowArchiveForm(const QString& mode) override;
    void ShowGettingStartedScreen() override;
    void OpenCommPort(const QString& portName) override;
    void CloseCommPort() override;
    bool OpenClockServer() override;
    void CloseClockServer() override;

    PictureSpot* Image1; // the clock face; dragging it moves the window
    QLabel* Label1;      // the clock caption
    QLineEdit* Edit1;    // the passcode box
    ClickLabel* Label2;  // digit keys "1" to "9" and "0"
    ClickLabel* Label3;
    ClickLabel* Label4;
    ClickLabel* Label5;
    ClickLabel* Label6;
    ClickLabel* Label7;
    ClickLabel* Label8;
    ClickLabel* Label9;
    ClickLabel* Label10;
    ClickLabel* Label11;
    ClickLabel* Label12;   // the keypad's Enter key
    QPlainTextEdit* Memo2; // the employees clocked in
    PictureSpot* Image9;   // refreshes the list
    PictureSpot* Image10;  // opens the full-screen keypad
    QTimer* Timer1;
    ClockChangeNotifier* TimeChangeNotice;
    StatusDot* Shape1; // the clock server's status dot
    QTcpServer* ServerSocket1;
    QAction* ChangePort1;
    QAction* SetupNetwork1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Phase { NotStarted, Running, Ended };

    void KeypadDigit(QChar digit);
    void LightKey(QLabel* key, bool lit);
    void UpdateClockedInList(const PunchOutcome& punch, quint64 postsBefore);

    Phase phase_ = Phase::NotStarted;
    std::array<ClickLabel*, 11> keys_{};
    ClockLock clockLock_;
    QPoint dragFrom_;
    QPoint dragWindowFrom_;

    // The list as last shown, and what the table was then: a punch that is the only post since, on a table of
    // the same size, moves one line instead of rebuilding the whole list.
    ClockedInList clockedIn_;
    quint64 posts_ = 0;
    bool listBuilt_ = false;
    quint64 listPosts_ = 0;
    int listRecords_ = 0;
    bool busy_ = false;
    std::function<void(int)> pause_;
    std::unique_ptr<SerialDevice> serialDevice_;
    TFullScreen* fullScreen_ = nullptr;
};

extern TForm1* Form1;

} // namespace kestrum

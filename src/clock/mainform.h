#pragma once

#include "clock/clockedinlist.h"
#include "clock/clocklock.h"
#include "clock/keypad.h"
#include "clock/mainformstate.h"
#include "clock/startupsequence.h"
#include "platform/clientlistener.h"

#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace kestrum {

class ClickLabel;
class ClockChangeNotifier;
class PictureSpot;
class SerialDevice;
class StatusDot;
class FullScreenKeypad;
struct PunchOutcome;

// The main clock window. It carries the program's shared state, runs the start-up the first time it is
// shown and the shut-down when it closes.
class ClockWindow : public QWidget, public MainFormState, public StartupHost {
    Q_OBJECT
public:
    explicit ClockWindow(QWidget* parent = nullptr);
    ~ClockWindow() override;

    // Blocks for the start-up pauses; tests replace it.
    void SetStartupPause(std::function<void(int)> pause) { pause_ = std::move(pause); }
    // True once the start-up has ended the program; the caller must then leave the event loop.
    bool StartupEnded() const { return phase_ == Phase::Ended; }
    bool StartupDone() const { return phase_ == Phase::Running; }
    // True while the start-up sequence runs.
    bool StartingUp() const { return startingUp_; }

    void onShow();
    // False refuses the close (with its message).
    bool confirmClose();
    void onClose();
    void onEmployeePosted();

    // Punches the employee whose passcode is exactly `passcode`. A local punch shows "Incorrect pass code!" for
    // an unknown passcode and returns nothing; a remote one returns the reply for the client. Table errors are
    // thrown to the caller, after the edit has been cancelled. A local punch is typed at the clock and puts the focus
    // back in the passcode box; a remote one leaves the focus where it is.
    QString PunchByPasscode(QString passcode, bool local);
    // The serial device's passcode takes the Enter key's road, checks and messages included, as if typed into the
    // passcode box; but nobody is typing at the clock, so the focus stays where it is.
    void EnterDevicePasscode(const QString& passcode);
    static QString FormatTime12(const QString& hhmm);
    static bool IsDigitChar(const QString& text);

    // Event handlers of the window.
    void onClockTick();
    // `key` is the index in the key table: the digits "1" to "9", "0", then Enter.
    void onKeyClicked(int key);
    void onKeyPressed(int key);
    void onKeyReleased(int key);
    void onEnterClicked();
    // `key` is the PC keyboard's virtual-key code.
    void onPasscodeKeyDown(int key);
    void onPasscodeKeyUp(int key);
    void onWindowClicked();
    void onClockedInViewClicked();
    void onWindowKeyPressed();
    void onClockFacePressed(QPoint globalPos, Qt::MouseButtons buttons);
    void onClockFaceDragged(QPoint globalPos, Qt::MouseButtons buttons);
    void onRefreshClicked();
    void onFullScreenClicked();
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
    void ShowFirstRunForm() override;
    void FinishInterruptedJobs() override;
    bool ShowArchiveForm(const QString& mode) override;
    void ShowGettingStartedScreen() override;
    void OpenCommPort(const QString& portName) override;
    void CloseCommPort() override;
    bool OpenClockServer() override;
    void CloseClockServer() override;

    PictureSpot* clockFace;  // the clock face; dragging it moves the window
    QLabel* clockCaption;    // the clock caption
    QLineEdit* passcodeEdit; // the passcode box
    ClickLabel* digitKey(int digit) const { return keys_[digit == 0 ? 9 : digit - 1]; } // "0" to "9"
    ClickLabel* enterKey() const { return keys_[keypad::EnterKey]; }
    QPlainTextEdit* clockedInView; // the employees clocked in
    PictureSpot* refreshSpot;      // refreshes the list
    PictureSpot* fullScreenSpot;   // opens the full-screen keypad
    QTimer* clockTimer;
    ClockChangeNotifier* TimeChangeNotice;
    StatusDot* serverStatusDot; // the clock server's status dot
    ClientListener* serverListener;
    QAction* changePortAction;
    QAction* setupNetworkAction;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Phase { NotStarted, Running, Ended };
    // Only someone at the clock (its keypads, its keyboard) gets the focus with a punch: a punch from the serial
    // device or the network must not take the keys from whoever is typing in another window.
    enum class PunchSource { AtTheClock, Device, Network };

    void enterPasscode(PunchSource source);
    QString punchFrom(PunchSource source, QString passcode);
    void UpdateClockedInList(const PunchOutcome& punch, quint64 postsBefore);

    Phase phase_ = Phase::NotStarted;
    bool startingUp_ = false;
    std::array<ClickLabel*, 11> keys_{};
    ClockLock clockLock_;
    QPoint dragFrom_;
    QPoint dragWindowFrom_;
    bool movedBySystem_ = false; // the window system took over the drag since the face was pressed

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
    FullScreenKeypad* fullScreen_ = nullptr;
};

extern ClockWindow* clockWindow;

} // namespace kestrum

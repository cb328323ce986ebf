/*
 * The small frameless clock window shows the time, an on-screen keypad with a passcode box, and
 * the list of employees clocked in. It punches passcodes typed at the clock, entered by a device
 * or received over the network. phase_ moves from NotStarted to Running at the first showing, when
 * the start-up sequence runs, and to Ended when that sequence ends the program or the window
 * closes; closeEvent asks for confirmation and runs the shutdown only while the phase is Running.
 * Every punch goes through punchFrom, which punches against the employees table and then either
 * moves one line of the list or rebuilds it, using a count of table posts to tell the two cases
 * apart.
 */
#include "clock/mainform.h"

#include "clock/clockwidgets.h"
#include "clock/deskservices.h"
#include "clock/keypad.h"
#include "clock/optionfiles.h"
#include "clock/punch.h"
#include "clock/serialreader.h"
#include "timecard/punchline.h"
#include "clock/splashform.h"
#include "clock/statusdot.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

namespace kestrum {

// The destructor clears this only while it still points at the window being destroyed.
ClockWindow* clockWindow = nullptr;

namespace {

// The splash stays painted during a pause, but nothing typed or clicked is handled before the start-up ends.
void waitWithoutInput(int ms)
{
    QEventLoop loop;
    // The timer is parented to the loop, and quitting the loop ends exec after `ms` milliseconds.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The list's lines are the document's blocks; an empty list is one empty block. Each change is one edit block,
// so the cursor does not lay the line out to find its place on the screen.
void removeLine(QPlainTextEdit* memo, int index, int lines)
{
    // One line: clearing leaves the single empty block that stands for an empty list.
    if (lines == 1) {
        memo->clear();
        return;
    }
    QTextCursor cursor(memo->document()->findBlockByNumber(index));
    cursor.beginEditBlock();
    if (index + 1 < lines) {
        // A line with another after it: the selection runs from its start to the start of the next
        // line, taking its line break too. For "A","B","C" at index 1, "B\n" is removed.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.movePosition(QTextCursor::EndOfBlock);
        // The last line: the selection starts at the end of the previous line, so the preceding
        // break goes as well and no empty block is left behind. For "A","B","C" at index 2, "\nC"
        // is removed.
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void insertLine(QPlainTextEdit* memo, int index, int lines, const QString& line)
{
    if (lines == 0) {
        // An empty list is one empty block, and setPlainText makes the line that single block
        // instead of adding a blank line.
        memo->setPlainText(line);
        return;
    }
    QTextCursor cursor(memo->document());
    cursor.beginEditBlock();
    if (index < lines) {
        cursor.setPosition(memo->document()->findBlockByNumber(index).position());
        cursor.insertText(line);
        // Inserting before an existing line: the text goes in first and the new break after it,
        // pushing the old line down. "A","B" with "X" at index 0 becomes "X","A","B".
        cursor.insertBlock();
    } else {
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        // Past the end: the break comes first, so no trailing empty block is left.
        cursor.insertText(line);
    }
    cursor.endEditBlock();
}

} // namespace

// pause_ is the wait used by ShowStartupStatus; an empty pause_ means no wait.
ClockWindow::ClockWindow(QWidget* parent) : QWidget(parent), pause_(waitWithoutInput)
{
    setObjectName(QStringLiteral("clockWindow"));
    setWindowTitle(QStringLiteral("Kestrum"));
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(327, 270);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    clockFace = named(new PictureSpot(PictureSpot::Look::ClockFace, this), "clockFace");
    clockFace->setGeometry(rect());

    clockCaption = named(new QLabel(QStringLiteral("12:00pm"), this), "clockCaption");
    clockCaption->setGeometry(20, 33, 80, 25);
    clockCaption->setAlignment(Qt::AlignCenter);
    clockCaption->setToolTip(QStringLiteral("Double click to change"));
    clockCaption->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 21));
    paint(clockCaption, navy, silver);

    passcodeEdit = named(new QLineEdit(this), "passcodeEdit");
    passcodeEdit->setGeometry(38, 62, 43, 17);
    passcodeEdit->setMaxLength(4);
    QFont editFont = passcodeEdit->font();
    editFont.setBold(true);
    StylePasscodeBox(passcodeEdit, editFont);
    // The filter lets eventFilter turn typed digits and Enter into lit keys and punches.
    passcodeEdit->installEventFilter(this);

    keys_ = MakeKeypadLabels(this, keypad::Keys(), 24);
    ConnectKeypad(this, keys_);

    QFont memoFont = font();
    memoFont.setBold(true);
    clockedInView = named(new ClockedInView(memoFont, this), "clockedInView");
    clockedInView->setGeometry(125, 36, 186, 204);
    // Clicks on the list land on the viewport, so the filter is installed there to send the focus
    // back to the box.
    clockedInView->viewport()->installEventFilter(this);

    refreshSpot = named(new PictureSpot(PictureSpot::Look::RefreshSpot, this), "refreshSpot");
    refreshSpot->setGeometry(125, 244, 20, 20);
    refreshSpot->setToolTip(QStringLiteral("Refresh"));
    fullScreenSpot = named(new PictureSpot(PictureSpot::Look::FullScreenSpot, this), "fullScreenSpot");
    fullScreenSpot->setGeometry(150, 244, 20, 20);
    connect(clockFace, &PictureSpot::mouseDown, this, &ClockWindow::onClockFacePressed);
    connect(clockFace, &PictureSpot::mouseMove, this, &ClockWindow::onClockFaceDragged);
    connect(refreshSpot, &PictureSpot::clicked, this, [this] { Guarded([&] { onRefreshClicked(); }); });
    connect(fullScreenSpot, &PictureSpot::clicked, this, [this] { Guarded([&] { onFullScreenClicked(); }); });

    serverStatusDot = named(new StatusDot(this), "serverStatusDot");
    serverStatusDot->setGeometry(305, 250, 9, 9);
    // The dot and the network action stay hidden and disabled until OpenClockServer runs.
    serverStatusDot->hide();
    serverListener = named(new ClientListener(this), "serverListener");
    changePortAction = named(new QAction(QStringLiteral("Change Port"), this), "changePortAction");
    setupNetworkAction = named(new QAction(QStringLiteral("Setup Network"), this), "setupNetworkAction");
    setupNetworkAction->setEnabled(false);

    clockTimer = named(new QTimer(this), "clockTimer");
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, [this] { Guarded([&] { onClockTick(); }); });
    clockTimer->start();
    TimeChangeNotice = named(new ClockChangeNotifier(this), "TimeChangeNotice");
    connect(TimeChangeNotice, &ClockChangeNotifier::clockChanged, this, [this] { Guarded([&] { TimeChanged(); }); });

    // Every post to the employees table raises posts_, including posts made by a punch.
    employees.SetAfterPost([this](Table&) { onEmployeePosted(); });
}

ClockWindow::~ClockWindow()
{
    // Restores the override cursor if the window is destroyed while busy, so the cursor is not
    // left pushed.
    SetBusyCursor(false);
    if (clockWindow == this)
        clockWindow = nullptr;
}

void ClockWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again after being minimised, the window must not start a second time.
    if (phase_ == Phase::NotStarted)
        onShow();
}

void ClockWindow::onShow()
{
    if (phase_ != Phase::NotStarted)
        return;
    // The phase becomes Running before the sequence starts, so a show event delivered during its
    // pauses finds the window already started.
    phase_ = Phase::Running;
    startingUp_ = true;
    // The guard clears startingUp_ however Run leaves, including by an exception.
    const auto started = qScopeGuard([this] { startingUp_ = false; });
    if (StartupSequence(*this, *this).Run() == StartupSequence::Result::Ended)
        phase_ = Phase::Ended;
}

void ClockWindow::closeEvent(QCloseEvent* event)
{
    // A start-up that ended the program has nothing to shut down and no "opened at" line to answer.
    if (phase_ != Phase::Running) {
        event->accept();
        return;
    }
    // An ignored close makes close() return false, which FullScreenKeypad::onExitClicked relies
    // on.
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    onClose();
    event->accept();
}

void ClockWindow::onClose()
{
    // Set before the shutdown, so any later close event is accepted at once and the shutdown does
    // not run a second time.
    phase_ = Phase::Ended;
    Guarded([&] { RunShutdown(*this, *this); });
}

// The table engine commits each post durably itself, so nothing is left to flush here; counting the posts
// tells the list of employees clocked in whether anything but a punch has changed the table.
void ClockWindow::onEmployeePosted() { ++posts_; }

void ClockWindow::ShowStartupStatus(const QString& text, int pauseMs)
{
    // With no splash or no pause, each step is skipped, so the status call can be made at any
    // point.
    if (splashForm)
        splashForm->ShowStatus(text);
    if (pause_)
        pause_(pauseMs);
}

void ClockWindow::HideSplash()
{
    if (splashForm)
        splashForm->hide();
}

void ClockWindow::ShowSplashAgain()
{
    if (!splashForm)
        return;
    splashForm->show();
    splashForm->repaint();
}

void ClockWindow::FreeSplash()
{
    delete splashForm;
    // Set to null so that later splash calls do nothing.
    splashForm = nullptr;
}

void ClockWindow::SetBusyCursor(bool busy)
{
    // busy_ makes every override pushed here be popped once. Without an application object, the
    // call does nothing.
    if (busy == busy_ || !qApp)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ClockWindow::SetClockCaption(const QString& caption) { clockCaption->setText(caption); }

void ClockWindow::FocusPasscodeBox()
{
    passcodeEdit->setFocus();
    // A punch that arrives while a modal window (the full-screen keypad, a dialog) is up must not raise this
    // small window over it.
    if (!isActiveWindow() && !QApplication::activeModalWidget())
        activateWindow();
}

void ClockWindow::ApplyPasscodeMask()
{
    passcodeEdit->setEchoMode(HidePasscodes == QLatin1String("1") ? QLineEdit::Password : QLineEdit::Normal);
}

void ClockWindow::RefreshClockedInList()
{
    clockedInView->clear();
    clockedIn_.Clear();
    // Cleared first: when the table is inactive, the list stays empty and unbuilt, so the next
    // punch rebuilds it.
    listBuilt_ = false;
    if (!employees.Active())
        return;
    const int records = employees.RecordCount();
    if (records > 0) {
        clockedIn_.Rebuild(employees);
        clockedInView->setPlainText(clockedIn_.Lines().join(QLatin1Char('\n')));
    }
    // The record count and post count are kept so that UpdateClockedInList can tell whether
    // anything but its own punch changed the table.
    listRecords_ = records;
    listPosts_ = posts_;
    listBuilt_ = true;
}

// After a punch that is the only change since the list was built, only that employee's line moves.
void ClockWindow::UpdateClockedInList(const PunchOutcome& punch, quint64 postsBefore)
{
    const int lines = static_cast<int>(clockedIn_.size());
    // The list must be built, with no post between the build and this punch and exactly one post
    // during the punch. The view must also show as many blocks as the list has lines (an empty
    // list shows one block), and the record count must be unchanged. With listPosts_ = 7, a punch
    // that starts at 7 and ends at 8 qualifies.
    const bool onlyThisPunch = listBuilt_ && listPosts_ == postsBefore && posts_ == postsBefore + 1 &&
                               clockedInView->document()->blockCount() == std::max(lines, 1) &&
                               employees.RecordCount() == listRecords_;
    if (onlyThisPunch) {
        // When ApplyPunch gives no change, the code falls through to a full rebuild.
        if (const auto change = clockedIn_.ApplyPunch(punch.name, punch.previousInOut, punch.line)) {
            int shown = lines;
            if (change->removedAt >= 0)
                removeLine(clockedInView, static_cast<int>(change->removedAt), shown--);
            if (change->insertedAt >= 0)
                insertLine(clockedInView, static_cast<int>(change->insertedAt), shown,
                           ClockedInList::LineOf(punch.name, punch.line));
            // The post count advances so that the next punch compares against this one.
            listPosts_ = posts_;
            return;
        }
    }
    RefreshClockedInList();
}

QString ClockWindow::PunchByPasscode(QString passcode, bool local)
{
    return punchFrom(local ? PunchSource::AtTheClock : PunchSource::Network, std::move(passcode));
}

QString ClockWindow::punchFrom(PunchSource source, QString passcode)
{
    const bool local = source != PunchSource::Network;
    // A device punch counts as local (a message and no reply) but is not at the clock, so it
    // leaves the focus alone.
    const bool atTheClock = source == PunchSource::AtTheClock;
    // Taken before Punch, so UpdateClockedInList can count the posts that the punch itself made.
    const quint64 postsBefore = posts_;
    const PunchOutcome punch = Punch(employees, passcode, SystemClock::Now());
    // Employees must always see the clock: a punch brings it back should it have gone out of sight.
    if (DesktopLocked && deskServices().bringWindowsBack)
        deskServices().bringWindowsBack(atTheClock);
    // No match: only local punches show the message, while a network punch gets a reply built from
    // the outcome.
    if (!punch.found) {
        if (local)
            Prompter::instance().ShowMessage(keypad::IncorrectPasscodeMessage);
        keypad::EmptyBox(passcodeEdit);
        if (atTheClock)
            FocusPasscodeBox();
        // The Enter key's light is turned off after a failed punch.
        LightKey(enterKey(), false);
        return local ? QString() : RemotePunchReply(punch);
    }
    UpdateClockedInList(punch, postsBefore);
    keypad::EmptyBox(passcodeEdit);
    if (atTheClock)
        FocusPasscodeBox();
    return local ? QString() : RemotePunchReply(punch);
}

QString ClockWindow::FormatTime12(const QString& hhmm) { return punchline::FormatTime12(hhmm); }

bool ClockWindow::IsDigitChar(const QString& text) { return punchline::IsDigitChar(text); }

void ClockWindow::onClockTick()
{
    const QDateTime now = SystemClock::Now();
    // CurrentDateTime is refreshed every second, along with the caption.
    CurrentDateTime = punchline::SnapshotText(now);
    clockCaption->setText(punchline::MainClockText(now.time()));
    // The snapshot pairs the wall time with the monotonic count that TimeChanged gives to
    // ClockChanged.
    clockLock_.Snapshot(now, SystemClock::instance().monotonicMs());
}

void ClockWindow::TimeChanged()
{
    const auto outcome = clockLock_.ClockChanged(LockSystemTime == QLatin1String("1"), SystemClock::instance());
    // The message is shown only when the outcome is Failed and takeFailureToReport also returns
    // true.
    if (outcome == ClockLock::Outcome::Failed && clockLock_.takeFailureToReport())
        Prompter::instance().ShowMessage(ClockLock::FailureMessage(clockLock_.failure()));
}

void ClockWindow::onKeyClicked(int key)
{
    if (key == keypad::EnterKey)
        onEnterClicked();
    else
        keypad::TypeDigit(passcodeEdit, keypad::Keys()[key].digit, [this] { FocusPasscodeBox(); });
}

void ClockWindow::onKeyPressed(int key) { LightKey(keys_[key], true); }

void ClockWindow::onKeyReleased(int key) { LightKey(keys_[key], false); }

void ClockWindow::onEnterClicked() { enterPasscode(PunchSource::AtTheClock); }

void ClockWindow::EnterDevicePasscode(const QString& passcode)
{
    passcodeEdit->setText(passcode);
    // The device passcode goes into the box and through the same checks as typing, but as
    // PunchSource::Device.
    enterPasscode(PunchSource::Device);
}

void ClockWindow::enterPasscode(PunchSource source)
{
    // Only punches made at the clock take the focus back, so device input does not pull the window
    // forward.
    const auto focusBox = [this, source] {
        if (source == PunchSource::AtTheClock)
            FocusPasscodeBox();
    };
    if (keypad::ChecksPass(passcodeEdit, enterKey(), focusBox))
        punchFrom(source, passcodeEdit->text());
}

void ClockWindow::onPasscodeKeyDown(int key)
{
    if (keypad::LightOnKeyDown(keypad::Keys(), keys_, key, HidePasscodes == QLatin1String("1")))
        onEnterClicked();
}

void ClockWindow::onPasscodeKeyUp(int key) { keypad::UnlightOnKeyUp(keypad::Keys(), keys_, key); }

bool ClockWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == passcodeEdit && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keypad::VirtualKeyOf(keyEvent->key(), keyEvent->modifiers());
        Guarded([&] {
            if (event->type() == QEvent::KeyPress)
                onPasscodeKeyDown(key);
            else
                onPasscodeKeyUp(key);
        });
    } else if (watched == clockedInView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        onClockedInViewClicked();
    }
    // Unlike the full-screen keypad, nothing is consumed here: Enter also reaches the line edit.
    return QWidget::eventFilter(watched, event);
}

void ClockWindow::onWindowClicked() { FocusPasscodeBox(); }
void ClockWindow::onClockedInViewClicked() { FocusPasscodeBox(); }
void ClockWindow::onWindowKeyPressed() { FocusPasscodeBox(); }

void ClockWindow::keyPressEvent(QKeyEvent* event)
{
    // Any key that produces text sends the focus back to the passcode box.
    if (!event->text().isEmpty())
        onWindowKeyPressed();
    QWidget::keyPressEvent(event);
}

void ClockWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        onWindowClicked();
    QWidget::mouseReleaseEvent(event);
}

void ClockWindow::onClockFacePressed(QPoint globalPos, Qt::MouseButtons)
{
    dragFrom_ = globalPos;
    dragWindowFrom_ = pos();
    // A new press starts a new drag, which may ask the window system to move the window again.
    movedBySystem_ = false;
}

// The window has no title bar: the window system moves it as if its caption were dragged; where it cannot,
// the window follows the mouse. It is asked once per drag: motions queued before it took over would ask it again,
// and a window manager may start the move over from wherever the pointer is by then (fluxbox).
void ClockWindow::onClockFaceDragged(QPoint globalPos, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton) || movedBySystem_)
        return;
    if (QWindow* window = windowHandle(); window && window->startSystemMove()) {
        movedBySystem_ = true;
        return;
    }
    // Pressed at (100, 100) with the window at (50, 50), a mouse now at (130, 110) moves the
    // window to (80, 60).
    move(dragWindowFrom_ + (globalPos - dragFrom_));
}

void ClockWindow::onRefreshClicked()
{
    RefreshClockedInList();
    FocusPasscodeBox();
}

void ClockWindow::onFullScreenClicked() { ShowFullScreenKeypad(); }

bool ClockWindow::OpenClockServer()
{
    // The network action is enabled as soon as a server start is attempted, even if listening
    // fails.
    setupNetworkAction->setEnabled(true);
    // Closing first lets the server reopen on a changed port.
    serverListener->close();
    const auto port = ListenPortOf(ServerPort);
    // When ListenPortOf gives no port, nothing listens and the result is false.
    const bool listening = port && serverListener->listen(QHostAddress::Any, *port);
    // The dot is green only when the server is listening and ServerShortfall is empty; otherwise
    // it is red.
    serverStatusDot->SetBrushColor(listening && ServerShortfall.isEmpty() ? QColor(0, 255, 0) : QColor(255, 0, 0));
    serverStatusDot->show();
    return listening;
}

void ClockWindow::CloseClockServer()
{
    serverListener->close();
    for (QTcpSocket* client : serverListener->findChildren<QTcpSocket*>())
        client->abort();
    serverStatusDot->hide();
}

} // namespace kestrum

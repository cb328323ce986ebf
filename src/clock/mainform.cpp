#include "clock/mainform.h"

#include "clock/clockwidgets.h"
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
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

namespace kestrum {

TForm1* Form1 = nullptr;

namespace {

// The splash stays painted during a pause, but nothing typed or clicked is handled before the start-up ends.
void waitWithoutInput(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The list's lines are the document's blocks; an empty list is one empty block. Each change is one edit block,
// so the cursor does not lay the line out to find its place on the screen.
void removeLine(QPlainTextEdit* memo, int index, int lines)
{
    if (lines == 1) {
        memo->clear();
        return;
    }
    QTextCursor cursor(memo->document()->findBlockByNumber(index));
    cursor.beginEditBlock();
    if (index + 1 < lines) {
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void insertLine(QPlainTextEdit* memo, int index, int lines, const QString& line)
{
    if (lines == 0) {
        memo->setPlainText(line);
        return;
    }
    QTextCursor cursor(memo->document());
    cursor.beginEditBlock();
    if (index < lines) {
        cursor.setPosition(memo->document()->findBlockByNumber(index).position());
        cursor.insertText(line);
        cursor.insertBlock();
    } else {
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(line);
    }
    cursor.endEditBlock();
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), pause_(waitWithoutInput)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrum"));
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(327, 270);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Image1 = named(new PictureSpot(PictureSpot::Look::ClockFace, this), "Image1");
    Image1->setGeometry(rect());

    Label1 = named(new QLabel(QStringLiteral("12:00pm"), this), "Label1");
    Label1->setGeometry(20, 33, 80, 25);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setToolTip(QStringLiteral("Double click to change"));
    Label1->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 21));
    paint(Label1, navy, silver);

    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->setGeometry(38, 62, 43, 17);
    Edit1->setMaxLength(4);
    QFont editFont = Edit1->font();
    editFont.setBold(true);
    StylePasscodeBox(Edit1, editFont);
    Edit1->installEventFilter(this);

    keys_ = MakeKeypadLabels(this, keypad::Keys(), 24);
    Label2 = keys_[0];
    Label3 = keys_[1];
    Label4 = keys_[2];
    Label5 = keys_[3];
    Label6 = keys_[4];
    Label7 = keys_[5];
    Label8 = keys_[6];
    Label9 = keys_[7];
    Label10 = keys_[8];
    Label11 = keys_[9];
    Label12 = keys_[10];
    const std::array<void (TForm1::*)(), 11> clicks = {
        &TForm1::Label2Click,  &TForm1::Label3Click,  &TForm1::Label4Click, &TForm1::Label5Click,
        &TForm1::Label6Click,  &TForm1::Label7Click,  &TForm1::Label8Click, &TForm1::Label9Click,
        &TForm1::Label10Click, &TForm1::Label11Click, &TForm1::Label12Click};
    const std::array<void (TForm1::*)(), 11> downs = {
        &TForm1::Label2MouseDown,  &TForm1::Label3MouseDown,  &TForm1::Label4MouseDown, &TForm1::Label5MouseDown,
        &TForm1::Label6MouseDown,  &TForm1::Label7MouseDown,  &TForm1::Label8MouseDown, &TForm1::Label9MouseDown,
        &TForm1::Label10MouseDown, &TForm1::Label11MouseDown, &TForm1::Label12MouseDown};
    const std::array<void (TForm1::*)(), 11> ups = {
        &TForm1::Label2MouseUp,  &TForm1::Label3MouseUp,  &TForm1::Label4MouseUp, &TForm1::Label5MouseUp,
        &TForm1::Label6MouseUp,  &TForm1::Label7MouseUp,  &TForm1::Label8MouseUp, &TForm1::Label9MouseUp,
        &TForm1::Label10MouseUp, &TForm1::Label11MouseUp, &TForm1::Label12MouseUp};
    ConnectKeypad(this, keys_, clicks, downs, ups);

    Memo2 = named(new QPlainTextEdit(this), "Memo2");
    Memo2->setGeometry(125, 36, 186, 204);
    Memo2->setReadOnly(true);
    QFont memoFont = Memo2->font();
    memoFont.setBold(true);
    StyleClockedInList(Memo2, memoFont);
    Memo2->viewport()->installEventFilter(this);

    Image9 = named(new PictureSpot(PictureSpot::Look::RefreshSpot, this), "Image9");
    Image9->setGeometry(125, 244, 20, 20);
    Image9->setToolTip(QStringLiteral("Refresh"));
    Image10 = named(new PictureSpot(PictureSpot::Look::FullScreenSpot, this), "Image10");
    Image10->setGeometry(150, 244, 20, 20);
    connect(Image1, &PictureSpot::mouseDown, this, &TForm1::Image1MouseDown);
    connect(Image1, &PictureSpot::mouseMove, this, &TForm1::Image1MouseMove);
    connect(Image9, &PictureSpot::clicked, this, [this] { Guarded([&] { Image9Click(); }); });
    connect(Image10, &PictureSpot::clicked, this, [this] { Guarded([&] { Image10Click(); }); });

    Shape1 = named(new StatusDot(this), "Shape1");
    Shape1->setGeometry(305, 250, 9, 9);
    Shape1->hide();
    ServerSocket1 = named(new QTcpServer(this), "ServerSocket1");
    ChangePort1 = named(new QAction(QStringLiteral("Change Port"), this), "ChangePort1");
    SetupNetwork1 = named(new QAction(QStringLiteral("Setup Network"), this), "SetupNetwork1");
    SetupNetwork1->setEnabled(false);

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([&] { Timer1Timer(); }); });
    Timer1->start();
    TimeChangeNotice = named(new ClockChangeNotifier(this), "TimeChangeNotice");
    connect(TimeChangeNotice, &ClockChangeNotifier::clockChanged, this, [this] { Guarded([&] { TimeChanged(); }); });

    Table1.SetAfterPost([this](Table&) { Table1AfterPost(); });
}

TForm1::~TForm1()
{
    SetBusyCursor(false);
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again after being minimised, the window must not start a second time.
    if (phase_ == Phase::NotStarted)
        FormShow();
}

void TForm1::FormShow()
{
    if (phase_ != Phase::NotStarted)
        return;
    phase_ = Phase::Running;
    if (StartupSequence(*this, *this).Run() == StartupSequence::Result::Ended)
        phase_ = Phase::Ended;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A start-up that ended the program has nothing to shut down and no "opened at" line to answer.
    if (phase_ != Phase::Running) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    phase_ = Phase::Ended;
    Guarded([&] { RunShutdown(*this, *this); });
}

// The table engine commits each post durably itself, so nothing is left to flush here; counting the posts
// tells the list of employees clocked in whether anything but a punch has changed the table.
void TForm1::Table1AfterPost() { ++posts_; }

void TForm1::ShowStartupStatus(const QString& text, int pauseMs)
{
    if (SplashForm)
        SplashForm->ShowStatus(text);
    if (pause_)
        pause_(pauseMs);
}

void TForm1::HideSplash()
{
    if (SplashForm)
        SplashForm->hide();
}

void TForm1::ShowSplashAgain()
{
    if (!SplashForm)
        return;
    SplashForm->show();
    SplashForm->repaint();
}

void TForm1::FreeSplash()
{
    delete SplashForm;
    SplashForm = nullptr;
}

void TForm1::SetBusyCursor(bool busy)
{
    if (busy == busy_ || !qApp)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TForm1::SetClockCaption(const QString& caption) { Label1->setText(caption); }

void TForm1::FocusPasscodeBox()
{
    Edit1->setFocus();
    // A punch that arrives while a modal window (the full-screen keypad, a dialog) is up must not raise this
    // small window over it.
    if (!isActiveWindow() && !QApplication::activeModalWidget())
        activateWindow();
}

void TForm1::ApplyPasscodeMask()
{
    Edit1->setEchoMode(HidePasscodes == QLatin1String("1") ? QLineEdit::Password : QLineEdit::Normal);
}

void TForm1::RefreshClockedInList()
{
    RichEdit1.clear();
    Memo2->clear();
    clockedIn_.Clear();
    listBuilt_ = false;
    if (!Table1.Active())
        return;
    const int records = Table1.RecordCount();
    if (records > 0) {
        clockedIn_.Rebuild(Table1);
        Memo2->setPlainText(clockedIn_.Lines().join(QLatin1Char('\n')));
    }
    listRecords_ = records;
    listPosts_ = posts_;
    listBuilt_ = true;
}

// After a punch that is the only change since the list was built, only that employee's line moves.
void TForm1::UpdateClockedInList(const PunchOutcome& punch, quint64 postsBefore)
{
    const int lines = static_cast<int>(clockedIn_.size());
    const bool onlyThisPunch = listBuilt_ && listPosts_ == postsBefore && posts_ == postsBefore + 1 &&
                               Memo2->document()->blockCount() == std::max(lines, 1) &&
                               Table1.RecordCount() == listRecords_;
    if (onlyThisPunch) {
        if (const auto change = clockedIn_.ApplyPunch(punch.name, punch.previousInOut, punch.line)) {
            RichEdit1.clear();
            int shown = lines;
            if (change->removedAt >= 0)
                removeLine(Memo2, static_cast<int>(change->removedAt), shown--);
            if (change->insertedAt >= 0)
                insertLine(Memo2, static_cast<int>(change->insertedAt), shown,
                           ClockedInList::LineOf(punch.name, punch.line));
            listPosts_ = posts_;
            return;
        }
    }
    RefreshClockedInList();
}

QString TForm1::PunchByPasscode(QString passcode, bool local)
{
    const quint64 postsBefore = posts_;
    const PunchOutcome punch = Punch(Table1, passcode, SystemClock::Now());
    if (!punch.found) {
        if (local)
            Prompter::instance().ShowMessage(keypad::IncorrectPasscodeMessage);
        Edit1->clear();
        FocusPasscodeBox();
        LightKey(Label12, false);
        return local ? QString() : RemotePunchReply(punch);
    }
    UpdateClockedInList(punch, postsBefore);
    Edit1->clear();
    FocusPasscodeBox();
    return local ? QString() : RemotePunchReply(punch);
}

QString TForm1::FormatTime12(const QString& hhmm) { return punchline::FormatTime12(hhmm); }

bool TForm1::IsDigitChar(const QString& text) { return punchline::IsDigitChar(text); }

void TForm1::Timer1Timer()
{
    const QDateTime now = SystemClock::Now();
    CurrentDateTime = punchline::SnapshotText(now);
    Label1->setText(punchline::MainClockText(now.time()));
    clockLock_.Snapshot(now, SystemClock::instance().monotonicMs());
}

void TForm1::TimeChanged()
{
    const auto outcome = clockLock_.ClockChanged(LockSystemTime == QLatin1String("1"), SystemClock::instance());
    if (outcome == ClockLock::Outcome::Failed && clockLock_.takeFailureToReport())
        Prompter::instance().ShowMessage(ClockLock::FailureMessage(clockLock_.failure()));
}

void TForm1::KeypadDigit(QChar digit)
{
    keypad::TypeDigit(Edit1, digit, [this] { FocusPasscodeBox(); });
}

void TForm1::Label2Click() { KeypadDigit(QLatin1Char('1')); }
void TForm1::Label3Click() { KeypadDigit(QLatin1Char('2')); }
void TForm1::Label4Click() { KeypadDigit(QLatin1Char('3')); }
void TForm1::Label5Click() { KeypadDigit(QLatin1Char('4')); }
void TForm1::Label6Click() { KeypadDigit(QLatin1Char('5')); }
void TForm1::Label7Click() { KeypadDigit(QLatin1Char('6')); }
void TForm1::Label8Click() { KeypadDigit(QLatin1Char('7')); }
void TForm1::Label9Click() { KeypadDigit(QLatin1Char('8')); }
void TForm1::Label10Click() { KeypadDigit(QLatin1Char('9')); }
void TForm1::Label11Click() { KeypadDigit(QLatin1Char('0')); }

void TForm1::Label12Click()
{
    if (keypad::ChecksPass(Edit1, Label12, [this] { FocusPasscodeBox(); }))
        PunchByPasscode(Edit1->text(), true);
}

void TForm1::LightKey(QLabel* key, bool lit) { kestrum::LightKey(key, lit); }

void TForm1::Label2MouseDown() { LightKey(Label2, true); }
void TForm1::Label3MouseDown() { LightKey(Label3, true); }
void TForm1::Label4MouseDown() { LightKey(Label4, true); }
void TForm1::Label5MouseDown() { LightKey(Label5, true); }
void TForm1::Label6MouseDown() { LightKey(Label6, true); }
void TForm1::Label7MouseDown() { LightKey(Label7, true); }
void TForm1::Label8MouseDown() { LightKey(Label8, true); }
void TForm1::Label9MouseDown() { LightKey(Label9, true); }
void TForm1::Label10MouseDown() { LightKey(Label10, true); }
void TForm1::Label11MouseDown() { LightKey(Label11, true); }
void TForm1::Label12MouseDown() { LightKey(Label12, true); }
void TForm1::Label2MouseUp() { LightKey(Label2, false); }
void TForm1::Label3MouseUp() { LightKey(Label3, false); }
void TForm1::Label4MouseUp() { LightKey(Label4, false); }
void TForm1::Label5MouseUp() { LightKey(Label5, false); }
void TForm1::Label6MouseUp() { LightKey(Label6, false); }
void TForm1::Label7MouseUp() { LightKey(Label7, false); }
void TForm1::Label8MouseUp() { LightKey(Label8, false); }
void TForm1::Label9MouseUp() { LightKey(Label9, false); }
void TForm1::Label10MouseUp() { LightKey(Label10, false); }
void TForm1::Label11MouseUp() { LightKey(Label11, false); }
void TForm1::Label12MouseUp() { LightKey(Label12, false); }

void TForm1::Edit1KeyDown(int key)
{
    if (keypad::LightOnKeyDown(keypad::Keys(), keys_, key, HidePasscodes == QLatin1String("1")))
        Label12Click();
}

void TForm1::Edit1KeyUp(int key) { keypad::UnlightOnKeyUp(keypad::Keys(), keys_, key); }

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keypad::VirtualKeyOf(keyEvent->key(), keyEvent->modifiers());
        Guarded([&] {
            if (event->type() == QEvent::KeyPress)
                Edit1KeyDown(key);
            else
                Edit1KeyUp(key);
        });
    } else if (watched == Memo2->viewport() && event->type() == QEvent::MouseButtonRelease) {
        Memo2Click();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormClick() { FocusPasscodeBox(); }
void TForm1::Memo2Click() { FocusPasscodeBox(); }
void TForm1::FormKeyPress() { FocusPasscodeBox(); }

void TForm1::keyPressEvent(QKeyEvent* event)
{
    if (!event->text().isEmpty())
        FormKeyPress();
    QWidget::keyPressEvent(event);
}

void TForm1::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FormClick();
    QWidget::mouseReleaseEvent(event);
}

void TForm1::Image1MouseDown(QPoint globalPos, Qt::MouseButtons)
{
    dragFrom_ = globalPos;
    dragWindowFrom_ = pos();
}

// The window has no title bar: the window system moves it as if its caption were dragged; where it cannot,
// the window follows the mouse.
void TForm1::Image1MouseMove(QPoint globalPos, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton))
        return;
    if (QWindow* window = windowHandle(); window && window->startSystemMove())
        return;
    move(dragWindowFrom_ + (globalPos - dragFrom_));
}

void TForm1::Image9Click()
{
    RefreshClockedInList();
    FocusPasscodeBox();
}

void TForm1::Image10Click() { ShowFullScreenKeypad(); }

bool TForm1::OpenClockServer()
{
    SetupNetwork1->setEnabled(true);
    ServerSocket1->close();
    const auto port = ListenPortOf(ServerPort);
    const bool listening = port && ServerSocket1->listen(QHostAddress::Any, *port);
    Shape1->SetBrushColor(listening ? QColor(0, 255, 0) : QColor(255, 0, 0));
    Shape1->show();
    return listening;
}

void TForm1::CloseClockServer()
{
    ServerSocket1->close();
    for (QTcpSocket* client : ServerSocket1->findChildren<QTcpSocket*>())
        client->abort();
    Shape1->hide();
}

} // namespace kestrum

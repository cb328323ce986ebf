#include "clock/mainform.h"

#include "clock/optionfiles.h"
#include "clock/splashform.h"
#include "clock/statusdot.h"
#include "platform/application.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTcpServer>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrum {

TForm1* Form1 = nullptr;

namespace {

// Typed passcodes show as "*", whatever the desktop style draws by default.
class StarEchoStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The splash stays painted during a pause, but nothing typed or clicked is handled before the start-up ends.
void waitWithoutInput(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), pause_(waitWithoutInput)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrum"));
    setFixedSize(327, 270);

    Label1 = named(new QLabel(QStringLiteral("12:00pm"), this), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setToolTip(QStringLiteral("Double click to change"));
    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->setMaxLength(4);
    auto* echoStyle = new StarEchoStyle;
    echoStyle->setParent(Edit1);
    Edit1->setStyle(echoStyle);
    Label12 = named(new QLabel(QStringLiteral("Enter"), this), "Label12");
    Memo2 = named(new QPlainTextEdit(this), "Memo2");
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Shape1 = named(new StatusDot(this), "Shape1");
    Shape1->hide();
    ServerSocket1 = named(new QTcpServer(this), "ServerSocket1");
    ChangePort1 = named(new QAction(QStringLiteral("Change Port"), this), "ChangePort1");
    SetupNetwork1 = named(new QAction(QStringLiteral("Setup Network"), this), "SetupNetwork1");
    SetupNetwork1->setEnabled(false);

    // A plain column until the clock face and keypad take their places.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(Label12);
    layout->addWidget(Memo2);
    layout->addWidget(Shape1);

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

// The table engine commits each post durably itself, so nothing is left to flush here.
void TForm1::Table1AfterPost() {}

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
    if (!isActiveWindow())
        activateWindow();
}

void TForm1::ApplyPasscodeMask()
{
    Edit1->setEchoMode(HidePasscodes == QLatin1String("1") ? QLineEdit::Password : QLineEdit::Normal);
}

// Only what the start-up needs so far: the list starts empty. Listing the employees clocked in comes with
// the keypad and punching.
void TForm1::RefreshClockedInList()
{
    RichEdit1.clear();
    Memo2->clear();
}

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
    Shape1->hide();
}

} // namespace kestrum

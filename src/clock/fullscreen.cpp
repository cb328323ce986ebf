#include "clock/fullscreen.h"

#include "clock/clockwidgets.h"
#include "clock/keypad.h"
#include "clock/mainform.h"
#include "platform/application.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

namespace kestrum {

TFullScreen::TFullScreen(TForm1& main) : QDialog(&main), main_(main)
{
    setObjectName(QStringLiteral("FullScreen"));
    setWindowTitle(QStringLiteral("Kestrum"));
    setWindowFlag(Qt::FramelessWindowHint);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    Panel1 = named(new QWidget(this), "Panel1");
    Panel1->resize(489, 405);
    Panel1->setPalette(black);
    Panel1->setAutoFillBackground(true);
    Image1 = named(new PictureSpot(PictureSpot::Look::KeypadFace, Panel1), "Image1");
    Image1->setGeometry(1, 1, 487, 403);

    Label1 = named(new QLabel(QStringLiteral("12:00pm"), Panel1), "Label1");
    Label1->setGeometry(30, 24, 150, 36);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(pixelFont(QStringLiteral("MS Serif"), 24));
    paint(Label1, navy, silver);

    Edit1 = named(new QLineEdit(Panel1), "Edit1");
    Edit1->setGeometry(81, 74, 47, 23);
    Edit1->setMaxLength(4);
    StylePasscodeBox(Edit1, pixelFont(QStringLiteral("MS Serif"), 16));
    Edit1->installEventFilter(this);

    keys_ = MakeKeypadLabels(Panel1, keypad::FullScreenKeys(), 32);
    Label11 = keys_[0];
    Label12 = keys_[1];
    Label13 = keys_[2];
    Label8 = keys_[3];
    Label9 = keys_[4];
    Label10 = keys_[5];
    Label2 = keys_[6];
    Label3 = keys_[7];
    Label4 = keys_[8];
    Label14 = keys_[9];
    Label15 = keys_[10];
    const std::array<void (TFullScreen::*)(), 11> clicks = {
        &TFullScreen::Label11Click, &TFullScreen::Label12Click, &TFullScreen::Label13Click, &TFullScreen::Label8Click,
        &TFullScreen::Label9Click,  &TFullScreen::Label10Click, &TFullScreen::Label2Click,  &TFullScreen::Label3Click,
        &TFullScreen::Label4Click,  &TFullScreen::Label14Click, &TFullScreen::Label15Click};
    const std::array<void (TFullScreen::*)(), 11> downs = {
        &TFullScreen::Label11MouseDown, &TFullScreen::Label12MouseDown, &TFullScreen::Label13MouseDown,
        &TFullScreen::Label8MouseDown,  &TFullScreen::Label9MouseDown,  &TFullScreen::Label10MouseDown,
        &TFullScreen::Label2MouseDown,  &TFullScreen::Label3MouseDown,  &TFullScreen::Label4MouseDown,
        &TFullScreen::Label14MouseDown, &TFullScreen::Label15MouseDown};
    const std::array<void (TFullScreen::*)(), 11> ups = {
        &TFullScreen::Label11MouseUp, &TFullScreen::Label12MouseUp, &TFullScreen::Label13MouseUp,
        &TFullScreen::Label8MouseUp,  &TFullScreen::Label9MouseUp,  &TFullScreen::Label10MouseUp,
        &TFullScreen::Label2MouseUp,  &TFullScreen::Label3MouseUp,  &TFullScreen::Label4MouseUp,
        &TFullScreen::Label14MouseUp, &TFullScreen::Label15MouseUp};
    ConnectKeypad(this, keys_, clicks, downs, ups);

    Memo1 = named(new QPlainTextEdit(Panel1), "Memo1");
    Memo1->setGeometry(210, 24, 248, 276);
    StyleClockedInList(Memo1, pixelFont(QStringLiteral("MS Sans Serif"), 13));
    Memo1->viewport()->installEventFilter(this);

    Image4 = named(new PictureSpot(PictureSpot::Look::RefreshSpot, Panel1), "Image4");
    Image4->setGeometry(210, 330, 32, 32);
    Image4->setToolTip(QStringLiteral("Refresh"));
    Image2 = named(new PictureSpot(PictureSpot::Look::CloseSpot, Panel1), "Image2");
    Image2->setGeometry(386, 330, 32, 32);
    Image3 = named(new PictureSpot(PictureSpot::Look::ExitSpot, Panel1), "Image3");
    Image3->setGeometry(426, 330, 32, 32);
    connect(Image2, &PictureSpot::clicked, this, [this] { Guarded([&] { Image2Click(); }); });
    connect(Image3, &PictureSpot::clicked, this, [this] { Guarded([&] { Image3Click(); }); });
    connect(Image4, &PictureSpot::clicked, this, [this] { Guarded([&] { Image4Click(); }); });

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([&] { Timer1Timer(); }); });
    Timer1->start();
}

QPoint TFullScreen::PanelOrigin(const QSize& screen)
{
    return QPoint(screen.width() / 2 - 244, screen.height() / 2 - 202);
}

void TFullScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFullScreen::FormShow()
{
    // Without a window manager to maximise it, the form covers the screen itself.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
        Panel1->move(PanelOrigin(screen->geometry().size()));
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    CopyMainWindow();
    Edit1->clear();
    Edit1->setEchoMode(main_.HidePasscodes == QLatin1String("1") ? QLineEdit::Password : QLineEdit::Normal);
    FocusPasscodeBox();
}

void TFullScreen::Timer1Timer() { CopyMainWindow(); }

// The list is only replaced when it changed, so someone scrolling a long list is not thrown back every second.
void TFullScreen::CopyMainWindow()
{
    Label1->setText(main_.Label1->text());
    const QString list = main_.Memo2->toPlainText();
    if (Memo1->toPlainText() != list)
        Memo1->setPlainText(list);
}

void TFullScreen::FocusPasscodeBox()
{
    Edit1->setFocus();
    if (!isActiveWindow())
        activateWindow();
}

void TFullScreen::KeypadDigit(QChar digit)
{
    keypad::TypeDigit(Edit1, digit, [this] { FocusPasscodeBox(); });
}

void TFullScreen::Label11Click() { KeypadDigit(QLatin1Char('1')); }
void TFullScreen::Label12Click() { KeypadDigit(QLatin1Char('2')); }
void TFullScreen::Label13Click() { KeypadDigit(QLatin1Char('3')); }
void TFullScreen::Label8Click() { KeypadDigit(QLatin1Char('4')); }
void TFullScreen::Label9Click() { KeypadDigit(QLatin1Char('5')); }
void TFullScreen::Label10Click() { KeypadDigit(QLatin1Char('6')); }
void TFullScreen::Label2Click() { KeypadDigit(QLatin1Char('7')); }
void TFullScreen::Label3Click() { KeypadDigit(QLatin1Char('8')); }
void TFullScreen::Label4Click() { KeypadDigit(QLatin1Char('9')); }
void TFullScreen::Label14Click() { KeypadDigit(QLatin1Char('0')); }

void TFullScreen::Label15Click()
{
    if (!keypad::ChecksPass(Edit1, Label15, [this] { FocusPasscodeBox(); }))
        return;
    main_.PunchByPasscode(Edit1->text(), true);
    Edit1->clear();
    CopyMainWindow();
}

void TFullScreen::Label2MouseDown() { LightKey(Label2, true); }
void TFullScreen::Label3MouseDown() { LightKey(Label3, true); }
void TFullScreen::Label4MouseDown() { LightKey(Label4, true); }
void TFullScreen::Label8MouseDown() { LightKey(Label8, true); }
void TFullScreen::Label9MouseDown() { LightKey(Label9, true); }
void TFullScreen::Label10MouseDown() { LightKey(Label10, true); }
void TFullScreen::Label11MouseDown() { LightKey(Label11, true); }
void TFullScreen::Label12MouseDown() { LightKey(Label12, true); }
void TFullScreen::Label13MouseDown() { LightKey(Label13, true); }
void TFullScreen::Label14MouseDown() { LightKey(Label14, true); }
void TFullScreen::Label15MouseDown() { LightKey(Label15, true); }
void TFullScreen::Label2MouseUp() { LightKey(Label2, false); }
void TFullScreen::Label3MouseUp() { LightKey(Label3, false); }
void TFullScreen::Label4MouseUp() { LightKey(Label4, false); }
void TFullScreen::Label8MouseUp() { LightKey(Label8, false); }
void TFullScreen::Label9MouseUp() { LightKey(Label9, false); }
void TFullScreen::Label10MouseUp() { LightKey(Label10, false); }
void TFullScreen::Label11MouseUp() { LightKey(Label11, false); }
void TFullScreen::Label12MouseUp() { LightKey(Label12, false); }
void TFullScreen::Label13MouseUp() { LightKey(Label13, false); }
void TFullScreen::Label14MouseUp() { LightKey(Label14, false); }
void TFullScreen::Label15MouseUp() { LightKey(Label15, false); }

void TFullScreen::Edit1KeyDown(int key)
{
    if (keypad::LightOnKeyDown(keypad::FullScreenKeys(), keys_, key, main_.HidePasscodes == QLatin1String("1")))
        Label15Click();
}

void TFullScreen::Edit1KeyUp(int key) { keypad::UnlightOnKeyUp(keypad::FullScreenKeys(), keys_, key); }

bool TFullScreen::eventFilter(QObject* watched, QEvent* event)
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
        // Enter is the keypad's; the dialog must not take it as its default button.
        if (key == keypad::VK_RETURN)
            return true;
    } else if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        Memo1Click();
    }
    return QDialog::eventFilter(watched, event);
}

// Only the close spot ends the keypad: Escape, which would reject a dialog, does nothing here.
void TFullScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFullScreen::Memo1Click() { FocusPasscodeBox(); }

void TFullScreen::Image2Click() { reject(); }

// The main window's own close rules decide; a refused close leaves the keypad up.
void TFullScreen::Image3Click()
{
    if (main_.close())
        reject();
}

void TFullScreen::Image4Click()
{
    main_.RefreshClockedInList();
    FocusPasscodeBox();
}

} // namespace kestrum

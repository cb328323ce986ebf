/*
 * A frameless black dialog covers the screen with a large on-screen keypad, mirrors the main
 * window's clock caption and clocked-in list, and sends each punch through the main window. The
 * constructor builds a fixed-size panel and places every widget in panel coordinates. onShow,
 * which runs on every showing, stretches the dialog to the screen, centres the panel, empties the
 * passcode box and copies the main window. A one-second timer keeps that copy current. Key events
 * on the passcode box are caught by eventFilter, which lights keys or calls onEnterClicked to
 * check the passcode and punch.
 */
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

// With the main window as its Qt parent, the dialog is deleted with it and stands over it.
FullScreenKeypad::FullScreenKeypad(ClockWindow& main) : QDialog(&main), main_(main)
{
    setObjectName(QStringLiteral("fullScreenKeypad"));
    setWindowTitle(QStringLiteral("Kestrum"));
    setWindowFlag(Qt::FramelessWindowHint);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // The panel is 489 by 405, with the face inset one pixel on each side; PanelOrigin's offsets
    // are half of these sizes rounded down (489/2 = 244, 405/2 = 202).
    keypadPanel = named(new QWidget(this), "keypadPanel");
    keypadPanel->resize(489, 405);
    keypadPanel->setPalette(black);
    keypadPanel->setAutoFillBackground(true);
    keypadFace = named(new PictureSpot(PictureSpot::Look::KeypadFace, keypadPanel), "keypadFace");
    keypadFace->setGeometry(1, 1, 487, 403);

    clockCaption = named(new QLabel(QStringLiteral("12:00pm"), keypadPanel), "clockCaption");
    clockCaption->setGeometry(30, 24, 150, 36);
    clockCaption->setAlignment(Qt::AlignCenter);
    clockCaption->setFont(pixelFont(QStringLiteral("MS Serif"), 24));
    paint(clockCaption, navy, silver);

    passcodeEdit = named(new QLineEdit(keypadPanel), "passcodeEdit");
    passcodeEdit->setGeometry(81, 74, 47, 23);
    // Four characters at most, the same length that CheckPasscode demands.
    passcodeEdit->setMaxLength(4);
    StylePasscodeBox(passcodeEdit, pixelFont(QStringLiteral("MS Serif"), 16));
    // The filter lets eventFilter see each press and release in the box before the line edit
    // handles it.
    passcodeEdit->installEventFilter(this);

    // keys_ follows the FullScreenKeys order, so one index picks both a label and its table entry;
    // Enter is index 10.
    keys_ = MakeKeypadLabels(keypadPanel, keypad::FullScreenKeys(), 32);
    ConnectKeypad(this, keys_);

    clockedInView =
        named(new ClockedInView(pixelFont(QStringLiteral("MS Sans Serif"), 13), keypadPanel), "clockedInView");
    clockedInView->setGeometry(210, 24, 248, 276);
    // Mouse releases arrive at the viewport, not at the text edit itself, so the filter goes there
    // to send clicks on the list back to the passcode box.
    clockedInView->viewport()->installEventFilter(this);

    refreshSpot = named(new PictureSpot(PictureSpot::Look::RefreshSpot, keypadPanel), "refreshSpot");
    refreshSpot->setGeometry(210, 330, 32, 32);
    refreshSpot->setToolTip(QStringLiteral("Refresh"));
    closeSpot = named(new PictureSpot(PictureSpot::Look::CloseSpot, keypadPanel), "closeSpot");
    closeSpot->setGeometry(386, 330, 32, 32);
    exitSpot = named(new PictureSpot(PictureSpot::Look::ExitSpot, keypadPanel), "exitSpot");
    exitSpot->setGeometry(426, 330, 32, 32);
    connect(closeSpot, &PictureSpot::clicked, this, [this] { Guarded([&] { onCloseClicked(); }); });
    connect(exitSpot, &PictureSpot::clicked, this, [this] { Guarded([&] { onExitClicked(); }); });
    connect(refreshSpot, &PictureSpot::clicked, this, [this] { Guarded([&] { onRefreshClicked(); }); });

    copyTimer = named(new QTimer(this), "copyTimer");
    copyTimer->setInterval(1000);
    connect(copyTimer, &QTimer::timeout, this, [this] { Guarded([&] { onCopyTick(); }); });
    // The timer starts here, not in onShow, so it keeps copying while the dialog is hidden as
    // well.
    copyTimer->start();
}

QPoint FullScreenKeypad::PanelOrigin(const QSize& screen)
{
    // On a 1920x1080 screen the panel stands at (960-244, 540-202) = (716, 338). A screen narrower
    // than 489 gives a negative x.
    return QPoint(screen.width() / 2 - 244, screen.height() / 2 - 202);
}

void FullScreenKeypad::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // onShow runs on every showing, so each opening starts with an empty box and a fresh copy of
    // the main window.
    onShow();
}

void FullScreenKeypad::onShow()
{
    // Without a window manager to maximise it, the form covers the screen itself.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // Falls back to the primary screen when the dialog is not yet placed on one.
        setGeometry(screen->geometry());
        keypadPanel->move(PanelOrigin(screen->geometry().size()));
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    CopyMainWindow();
    keypad::EmptyBox(passcodeEdit);
    // The mask is read on each showing, so a change to HidePasscodes takes effect the next time
    // the keypad opens.
    passcodeEdit->setEchoMode(main_.HidePasscodes == QLatin1String("1") ? QLineEdit::Password : QLineEdit::Normal);
    FocusPasscodeBox();
}

void FullScreenKeypad::onCopyTick() { CopyMainWindow(); }

// The list is only replaced when it changed, so someone scrolling a long list is not thrown back every second.
void FullScreenKeypad::CopyMainWindow()
{
    // The caption is copied unconditionally; only the list is compared first.
    clockCaption->setText(main_.clockCaption->text());
    const QString list = main_.clockedInView->toPlainText();
    if (clockedInView->toPlainText() != list)
        clockedInView->setPlainText(list);
}

void FullScreenKeypad::FocusPasscodeBox()
{
    passcodeEdit->setFocus();
    // Activation is requested only when needed, which keeps the focus call cheap on every key.
    if (!isActiveWindow())
        activateWindow();
}

void FullScreenKeypad::onKeyClicked(int key)
{
    // Any index but EnterKey appends that table entry's digit: index 9 appends '0', index 0
    // appends '1'.
    if (key == keypad::EnterKey)
        onEnterClicked();
    else
        keypad::TypeDigit(passcodeEdit, keypad::FullScreenKeys()[key].digit, [this] { FocusPasscodeBox(); });
}

void FullScreenKeypad::onKeyPressed(int key) { LightKey(keys_[key], true); }

void FullScreenKeypad::onKeyReleased(int key) { LightKey(keys_[key], false); }

void FullScreenKeypad::onEnterClicked()
{
    // Only a passcode that passes keypad::ChecksPass is punched. Passing true makes
    // PunchByPasscode treat it as typed at the clock.
    if (!keypad::ChecksPass(passcodeEdit, enterKey(), [this] { FocusPasscodeBox(); }))
        return;
    main_.PunchByPasscode(passcodeEdit->text(), true);
    keypad::EmptyBox(passcodeEdit);
    // The copy is refreshed at once instead of after the next timer tick, so the punch shows
    // without delay.
    CopyMainWindow();
}

void FullScreenKeypad::onPasscodeKeyDown(int key)
{
    // A true result means the key acts as Enter.
    if (keypad::LightOnKeyDown(keypad::FullScreenKeys(), keys_, key, main_.HidePasscodes == QLatin1String("1")))
        onEnterClicked();
}

void FullScreenKeypad::onPasscodeKeyUp(int key) { keypad::UnlightOnKeyUp(keypad::FullScreenKeys(), keys_, key); }

bool FullScreenKeypad::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == passcodeEdit && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Keys other than digits and Enter map to 0, which lights no key.
        const int key = keypad::VirtualKeyOf(keyEvent->key(), keyEvent->modifiers());
        Guarded([&] {
            if (event->type() == QEvent::KeyPress)
                onPasscodeKeyDown(key);
            else
                onPasscodeKeyUp(key);
        });
        // Enter is the keypad's; the dialog must not take it as its default button.
        if (key == keypad::VK_RETURN)
            return true;
    } else if (watched == clockedInView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The click still goes on to the base filter below; only the focus moves.
        onClockedInViewClicked();
    }
    return QDialog::eventFilter(watched, event);
}

// Only the close spot ends the keypad: Escape, which would reject a dialog, does nothing here.
void FullScreenKeypad::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FullScreenKeypad::onClockedInViewClicked() { FocusPasscodeBox(); }

// Rejecting hides the dialog; the main window stays open.
void FullScreenKeypad::onCloseClicked() { reject(); }

// The main window's own close rules decide; a refused close leaves the keypad up.
void FullScreenKeypad::onExitClicked()
{
    // ClockWindow::closeEvent ignores the close when confirmClose refuses it, and close() then
    // returns false.
    if (main_.close())
        reject();
}

void FullScreenKeypad::onRefreshClicked()
{
    // Only the main window's list is rebuilt here; this dialog's copy follows on the next timer
    // tick, within a second.
    main_.RefreshClockedInList();
    FocusPasscodeBox();
}

} // namespace kestrum

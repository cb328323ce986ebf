/*
 * Tests FullScreenKeypad, a frameless, maximised window that copies the main window's clock and
 * clocked-in list on a one-second timer. It offers clickable digit labels, an Enter key and a
 * passcode box that punch through the main window. Refresh, close and exit spots act on the main
 * window. Most tests show the keypad directly and call onCopyTick by hand. whileShownModally
 * instead opens it through the main window's full-screen spot, which makes it modal.
 */
#include "clock/clockwidgets.h"
#include "clock/fullscreen.h"
#include "scannerform.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <functional>

using namespace kestrum;

namespace {

using kestrum::testing::black;
using kestrum::testing::fontColor;
using kestrum::testing::lime;

// The expected origins centre the 489 by 405 panel checked below, with halves rounded up. For 1024
// wide, 1024 minus 489 leaves 535, whose half of 267.5 becomes 268. For 1023 wide, 534 halves
// exactly to 267.
TEST(FullScreenPanel, StandsInTheMiddleOfTheScreen)
{
    struct Case {
        QSize screen;
        QPoint origin;
    } cases[] = {{{1024, 768}, {268, 182}}, {{1023, 767}, {267, 181}}, {{800, 600}, {156, 98}}};
    for (const Case& c : cases)
        EXPECT_EQ(FullScreenKeypad::PanelOrigin(c.screen), c.origin) << c.screen.width() << "x" << c.screen.height();
}

class FullScreen : public kestrum::testing::ScannerForm {
protected:
    void startAndShow(const QByteArray& opt64 = {})
    {
        // Ann starts out and Bob starts in at 8:00am. onClockTick fills the main window's clock
        // and list before the keypad copies them.
        start({{"Ann Lee", "1234", "", ""}, {"Bob Roe", "5678", "i080012142026", "i080012142026\r\n"}}, opt64);
        form.onClockTick();
        full.show();
    }
    QStringList copied() const { return full.clockedInView->toPlainText().split(QLatin1Char('\n')); }
    // Runs `body` while the keypad is up modally, as the main window shows it.
    void whileShownModally(std::function<void(FullScreenKeypad&)> body)
    {
        bool ran = false;
        // The click below does not return until the modal keypad closes. A zero-delay timer queued
        // first fires inside that modal loop, so the body runs while the keypad is up.
        QTimer::singleShot(0, &form, [&] {
            auto* shown = qobject_cast<FullScreenKeypad*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            body(*shown);
            ran = true;
            // Closing the keypad if the body left it open is what lets the click, and this helper,
            // return.
            if (shown->isVisible())
                QTest::mouseClick(shown->closeSpot, Qt::LeftButton);
        });
        QTest::mouseClick(form.fullScreenSpot, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }

    FullScreenKeypad full{form};
};

TEST_F(FullScreen, ShowsTheMainWindowsClockAndListOverTheWholeScreen)
{
    startAndShow();
    EXPECT_TRUE(full.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(full.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(full.geometry(), full.screen()->geometry()) << "it covers the screen even without a window manager";
    EXPECT_EQ(full.windowTitle(), QStringLiteral("Kestrum"));
    EXPECT_EQ(full.keypadPanel->pos(), FullScreenKeypad::PanelOrigin(full.screen()->geometry().size()));
    EXPECT_EQ(full.keypadPanel->size(), QSize(489, 405));
    EXPECT_EQ(full.clockCaption->text(), QStringLiteral("05:04pm"));
    EXPECT_EQ(copied(), QStringList{"Bob Roe (8:00am)"});
    EXPECT_EQ(full.passcodeEdit->size(), QSize(47, 23));
    EXPECT_EQ(full.passcodeEdit->maxLength(), 4);
    EXPECT_EQ(full.passcodeEdit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(full.focusWidget(), full.passcodeEdit);
    EXPECT_EQ(full.clockedInView->size(), QSize(248, 276));
    EXPECT_EQ(full.clockedInView->palette().color(QPalette::Text), lime);
    EXPECT_EQ(full.enterKey()->size(), QSize(97, 39));
    EXPECT_EQ(full.enterKey()->text(), QStringLiteral("Enter"));
    // The one-second timer does the copying. The tests call onCopyTick themselves rather than
    // waiting for it.
    EXPECT_EQ(full.copyTimer->interval(), 1000);
    EXPECT_TRUE(full.copyTimer->isActive());

    // The timer copies the clock and the list.
    clock.setCurrent(QDateTime(QDate(2026, 12, 14), QTime(18, 30)));
    form.onClockTick();
    // A punch made in the main window reaches the keypad only through the copy tick.
    form.PunchByPasscode(QStringLiteral("1234"), false);
    full.onCopyTick();
    EXPECT_EQ(full.clockCaption->text(), QStringLiteral("06:30pm"));
    EXPECT_EQ(copied(), (QStringList{"Ann Lee (6:30pm)", "Bob Roe (8:00am)"}));
}

TEST_F(FullScreen, TheKeysTypeTheirDigitsAndEnterPunches)
{
    startAndShow();
    struct Key {
        ClickLabel* label;
        const char* digit;
    } keys[] = {{full.digitKey(1), "1"}, {full.digitKey(2), "2"}, {full.digitKey(3), "3"}, {full.digitKey(4), "4"},
                {full.digitKey(5), "5"}, {full.digitKey(6), "6"}, {full.digitKey(7), "7"}, {full.digitKey(8), "8"},
                {full.digitKey(9), "9"}, {full.digitKey(0), "0"}};
    // Each key types its digit even when focus is elsewhere, then hands focus back to the box.
    for (const Key& key : keys) {
        full.passcodeEdit->clear();
        full.clockedInView->setFocus();
        EXPECT_EQ(key.label->text(), QLatin1String(key.digit));
        EXPECT_EQ(key.label->size(), QSize(42, 39));
        QTest::mouseClick(key.label, Qt::LeftButton);
        EXPECT_EQ(full.passcodeEdit->text(), QLatin1String(key.digit));
        EXPECT_EQ(full.focusWidget(), full.passcodeEdit);
    }
    full.passcodeEdit->clear();
    // Four digits fill the box. A fifth only beeps and is dropped.
    for (ClickLabel* key : {full.digitKey(1), full.digitKey(2), full.digitKey(3), full.digitKey(4)})
        QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_EQ(beeper.count, 0);
    QTest::mouseClick(full.digitKey(5), Qt::LeftButton);
    EXPECT_EQ(full.passcodeEdit->text(), QStringLiteral("1234"));
    EXPECT_EQ(beeper.count, 1);

    // Enter punches Ann in and refreshes the copy at once, without waiting for the timer, then
    // empties the box.
    QTest::mouseClick(full.enterKey(), Qt::LeftButton);
    EXPECT_EQ(field("1234", "InOut"), QStringLiteral("i170412142026"));
    EXPECT_EQ(copied(), (QStringList{"Ann Lee (5:04pm)", "Bob Roe (8:00am)"})) << "shown at once";
    EXPECT_EQ(full.passcodeEdit->text(), QString());

    // Return in the box also punches, here Bob out, and does not act as a default button that
    // would close the keypad.
    QTest::keyClicks(full.passcodeEdit, QStringLiteral("5678"));
    QTest::keyClick(full.passcodeEdit, Qt::Key_Return);
    EXPECT_EQ(copied(), QStringList{"Ann Lee (5:04pm)"});
    EXPECT_TRUE(full.isVisible()) << "Enter is the keypad's, not the dialog's";
    EXPECT_EQ(prompter.messages(), QStringList());
}

TEST_F(FullScreen, TheEnterKeysChecksShowTheirMessages)
{
    startAndShow();
    struct Case {
        const char* typed;
        const char* message;
        bool checkFails; // the checks put the Enter key back to black; a punch leaves that to the key's release
    } cases[] = {{"", "Please enter a pass code!", true},
                 {"12", "Pass code must be 4 numeric digits!", true},
                 {"12a4", "Pass code must be 4 numeric digits!", true},
                 {"9999", "Incorrect pass code!", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.clear();
        // The main box gets a character each round. The last case, an unknown passcode, shows that
        // it empties that box too.
        form.passcodeEdit->setText(QStringLiteral("7"));
        QTest::keyClicks(full.passcodeEdit, QLatin1String(c.typed));
        // Press and release are sent separately, so the Enter key's colour can be read while it is
        // held.
        QTest::keyPress(full.passcodeEdit, Qt::Key_Return);
        EXPECT_EQ(prompter.messages(), QStringList{QLatin1String(c.message)});
        EXPECT_EQ(fontColor(full.enterKey()), c.checkFails ? black : lime);
        EXPECT_EQ(full.passcodeEdit->text(), QString());
        EXPECT_EQ(full.focusWidget(), full.passcodeEdit);
        QTest::keyRelease(full.passcodeEdit, Qt::Key_Return);
        EXPECT_EQ(fontColor(full.enterKey()), black);
    }
    EXPECT_EQ(form.passcodeEdit->text(), QString()) << "an unknown passcode empties the main box too";
    EXPECT_EQ(copied(), QStringList{"Bob Roe (8:00am)"});
}

// Once a passcode box is emptied (after a punch, an unknown passcode, a wrong one, a scanned badge), nothing brings
// back what it held: neither Ctrl+Z nor Alt+Backspace, and its menu offers no Undo.
TEST_F(FullScreen, NoUndoBringsBackTheLastPasscode)
{
    startAndShow();
    ASSERT_TRUE(form.CommPortOpen());
    // A box counts as having kept nothing when Ctrl+Z and Alt+Backspace leave it empty and it
    // reports no undo.
    const auto keptNothing = [](QLineEdit* box) {
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace, Qt::AltModifier);
        return box->text().isEmpty() && !box->isUndoAvailable();
    };
    for (QLineEdit* box : {form.passcodeEdit, full.passcodeEdit}) {
        // Each box gets a known passcode, an unknown one and one with a letter. Ann's 1234 punches
        // her in from the main box and out again from the keypad.
        for (const char* typed : {"1234", "9999", "12a"}) {
            SCOPED_TRACE(std::string(box == form.passcodeEdit ? "the main window's box, " : "the keypad's box, ") +
                         typed);
            box->setFocus();
            QTest::keyClicks(box, QLatin1String(typed));
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_TRUE(keptNothing(box)) << box->text().toStdString();
        }
    }
    // Bob's badge then punches him out, leaving the list empty, and the main box must still hold
    // nothing.
    scanner.send("5678\r\n");
    ASSERT_TRUE(waitForList({}));
    EXPECT_TRUE(keptNothing(form.passcodeEdit)) << form.passcodeEdit->text().toStdString();
}

TEST_F(FullScreen, KeysLightWhilePressedUnlessPasscodesAreHidden)
{
    startAndShow();
    QTest::mousePress(full.digitKey(5), Qt::LeftButton);
    EXPECT_EQ(fontColor(full.digitKey(5)), lime);
    QTest::mouseRelease(full.digitKey(5), Qt::LeftButton);
    EXPECT_EQ(fontColor(full.digitKey(5)), black);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        ClickLabel* lit;
    } cases[] = {{Qt::Key_5, Qt::NoModifier, full.digitKey(5)},
                 {Qt::Key_7, Qt::KeypadModifier, full.digitKey(7)},
                 {Qt::Key_0, Qt::KeypadModifier, full.digitKey(0)}};
    for (const Case& c : cases) {
        QTest::keyPress(full.passcodeEdit, c.key, c.modifiers);
        EXPECT_EQ(fontColor(c.lit), lime) << c.lit->objectName().toStdString();
        QTest::keyRelease(full.passcodeEdit, c.key, c.modifiers);
        EXPECT_EQ(fontColor(c.lit), black);
    }

    // Hidden passcodes take effect on the next showing, which switches the box to password echo.
    form.HidePasscodes = QStringLiteral("1");
    full.hide();
    full.show();
    EXPECT_EQ(full.passcodeEdit->echoMode(), QLineEdit::Password);
    // While passcodes are hidden, digits do not light their labels, though Enter still does.
    QTest::keyPress(full.passcodeEdit, Qt::Key_5);
    EXPECT_EQ(fontColor(full.digitKey(5)), black);
    QTest::keyRelease(full.passcodeEdit, Qt::Key_5);
    QTest::keyClicks(full.passcodeEdit, QStringLiteral("678"));
    EXPECT_EQ(full.passcodeEdit->displayText(), QStringLiteral("****"));
    QTest::keyPress(full.passcodeEdit, Qt::Key_Return);
    EXPECT_EQ(fontColor(full.enterKey()), lime);
    QTest::keyRelease(full.passcodeEdit, Qt::Key_Return);
    EXPECT_EQ(fontColor(full.enterKey()), black);
}

TEST_F(FullScreen, TheRefreshSpotRebuildsTheListForTheNextTick)
{
    startAndShow();
    // Ann's row is changed directly in the table, so only a rebuild can show her.
    ASSERT_TRUE(form.employees.Locate(QStringLiteral("Passcode"), QStringLiteral("1234")));
    form.employees.Edit();
    form.employees.SetFieldByName(QStringLiteral("InOut"), QStringLiteral("i070012142026"));
    form.employees.Post();
    full.clockedInView->setFocus();
    // The refresh spot rebuilds the main list and refocuses the box. The keypad shows the change
    // only after its next copy tick.
    QTest::mouseClick(full.refreshSpot, Qt::LeftButton);
    EXPECT_EQ(full.focusWidget(), full.passcodeEdit);
    EXPECT_EQ(copied(), QStringList{"Bob Roe (8:00am)"}) << "not at once";
    full.onCopyTick();
    EXPECT_EQ(copied(), (QStringList{"Ann Lee (7:00am)", "Bob Roe (8:00am)"}));

    full.clockedInView->setFocus();
    // Clicking the list also gives focus back to the box.
    QTest::mouseClick(full.clockedInView->viewport(), Qt::LeftButton);
    EXPECT_EQ(full.focusWidget(), full.passcodeEdit);
}

TEST_F(FullScreen, TheCloseSpotReturnsToTheMainWindowAndTheNextShowingStartsEmpty)
{
    start({{"Ann Lee", "1234", "", ""}});
    whileShownModally([&](FullScreenKeypad& shown) {
        EXPECT_TRUE(shown.isModal());
        QTest::keyClicks(shown.passcodeEdit, QStringLiteral("12"));
        QTest::keyClick(shown.passcodeEdit, Qt::Key_Escape);
        EXPECT_TRUE(shown.isVisible()) << "Escape does not close it";
        QTest::mouseClick(shown.closeSpot, Qt::LeftButton);
        EXPECT_FALSE(shown.isVisible());
    });
    // A second showing proves that the "12" typed during the first did not survive the close.
    whileShownModally([&](FullScreenKeypad& shown) { EXPECT_EQ(shown.passcodeEdit->text(), QString()); });
}

TEST_F(FullScreen, TheExitSpotClosesTheMainWindowUnlessItIsLocked)
{
    start({{"Ann Lee", "1234", "", ""}}, "lckexit=1\r\n");
    whileShownModally([&](FullScreenKeypad& shown) {
        QTest::mouseClick(shown.exitSpot, Qt::LeftButton);
        EXPECT_EQ(prompter.messages(),
                  QStringList{"Kestrum is locked, an administrator must unlock\nKestrum before you can close it."});
        EXPECT_TRUE(shown.isVisible());
        EXPECT_TRUE(form.isVisible());

        // With the lock lifted, the exit spot closes the main window and the keypad with it.
        form.LockExit = QStringLiteral("0");
        QTest::mouseClick(shown.exitSpot, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(shown.isVisible());
    });
    EXPECT_TRUE(textfile::readText(install.path(QStringLiteral("admin.txt")))->contains(QStringLiteral("closed at")));
}

TEST_F(FullScreen, ADevicePunchNeverRaisesTheMainWindowOverIt)
{
    startWithEmployees();
    whileShownModally([&](FullScreenKeypad& shown) {
        // Waiting for the keypad to become active first is what gives the later active-window
        // checks their meaning.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        scanner.send("1234\r\n");
        ASSERT_TRUE(waitForList({"Ann Lee (5:04pm)"}));
        EXPECT_EQ(QApplication::activeWindow(), &shown);
        EXPECT_FALSE(form.isActiveWindow());
        // An unknown badge shows a message, still without activating the main window.
        scanner.send("9999\r\n");
        ASSERT_TRUE(waitForMessages(1));
        EXPECT_EQ(QApplication::activeWindow(), &shown);
        shown.onCopyTick();
        EXPECT_EQ(shown.clockedInView->toPlainText(), QStringLiteral("Ann Lee (5:04pm)"));
    });
}

} // namespace

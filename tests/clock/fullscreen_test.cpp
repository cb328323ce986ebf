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

TEST(FullScreenPanel, StandsInTheMiddleOfTheScreen)
{
    struct Case {
        QSize screen;
        QPoint origin;
    } cases[] = {{{1024, 768}, {268, 182}}, {{1023, 767}, {267, 181}}, {{800, 600}, {156, 98}}};
    for (const Case& c : cases)
        EXPECT_EQ(TFullScreen::PanelOrigin(c.screen), c.origin) << c.screen.width() << "x" << c.screen.height();
}

class FullScreen : public kestrum::testing::ScannerForm {
protected:
    void startAndShow(const QByteArray& opt64 = {})
    {
        start({{"Ann Lee", "1234", "", ""}, {"Bob Roe", "5678", "i080012142026", "i080012142026\r\n"}}, opt64);
        form.Timer1Timer();
        full.show();
    }
    QStringList copied() const { return full.Memo1->toPlainText().split(QLatin1Char('\n')); }
    // Runs `body` while the keypad is up modally, as the main window shows it.
    void whileShownModally(std::function<void(TFullScreen&)> body)
    {
        bool ran = false;
        QTimer::singleShot(0, &form, [&] {
            auto* shown = qobject_cast<TFullScreen*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            body(*shown);
            ran = true;
            if (shown->isVisible())
                QTest::mouseClick(shown->Image2, Qt::LeftButton);
        });
        QTest::mouseClick(form.Image10, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }

    TFullScreen full{form};
};

TEST_F(FullScreen, ShowsTheMainWindowsClockAndListOverTheWholeScreen)
{
    startAndShow();
    EXPECT_TRUE(full.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(full.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(full.geometry(), full.screen()->geometry()) << "it covers the screen even without a window manager";
    EXPECT_EQ(full.windowTitle(), QStringLiteral("Kestrum"));
    EXPECT_EQ(full.Panel1->pos(), TFullScreen::PanelOrigin(full.screen()->geometry().size()));
    EXPECT_EQ(full.Panel1->size(), QSize(489, 405));
    EXPECT_EQ(full.Label1->text(), QStringLiteral("05:04pm"));
    EXPECT_EQ(copied(), QStringList{"Bob Roe (8:00am)"});
    EXPECT_EQ(full.Edit1->size(), QSize(47, 23));
    EXPECT_EQ(full.Edit1->maxLength(), 4);
    EXPECT_EQ(full.Edit1->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(full.focusWidget(), full.Edit1);
    EXPECT_EQ(full.Memo1->size(), QSize(248, 276));
    EXPECT_EQ(full.Memo1->palette().color(QPalette::Text), lime);
    EXPECT_EQ(full.Label15->size(), QSize(97, 39));
    EXPECT_EQ(full.Label15->text(), QStringLiteral("Enter"));
    EXPECT_EQ(full.Timer1->interval(), 1000);
    EXPECT_TRUE(full.Timer1->isActive());

    // The timer copies the clock and the list.
    clock.setCurrent(QDateTime(QDate(2026, 12, 14), QTime(18, 30)));
    form.Timer1Timer();
    form.PunchByPasscode(QStringLiteral("1234"), false);
    full.Timer1Timer();
    EXPECT_EQ(full.Label1->text(), QStringLiteral("06:30pm"));
    EXPECT_EQ(copied(), (QStringList{"Ann Lee (6:30pm)", "Bob Roe (8:00am)"}));
}

TEST_F(FullScreen, TheKeysTypeTheirDigitsAndEnterPunches)
{
    startAndShow();
    struct Key {
        ClickLabel* label;
        const char* digit;
    } keys[] = {{full.Label11, "1"}, {full.Label12, "2"}, {full.Label13, "3"}, {full.Label8, "4"}, {full.Label9, "5"},
                {full.Label10, "6"}, {full.Label2, "7"},  {full.Label3, "8"},  {full.Label4, "9"}, {full.Label14, "0"}};
    for (const Key& key : keys) {
        full.Edit1->clear();
        full.Memo1->setFocus();
        EXPECT_EQ(key.label->text(), QLatin1String(key.digit));
        EXPECT_EQ(key.label->size(), QSize(42, 39));
        QTest::mouseClick(key.label, Qt::LeftButton);
        EXPECT_EQ(full.Edit1->text(), QLatin1String(key.digit));
        EXPECT_EQ(full.focusWidget(), full.Edit1);
    }
    full.Edit1->clear();
    for (ClickLabel* key : {full.Label11, full.Label12, full.Label13, full.Label8})
        QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_EQ(beeper.count, 0);
    QTest::mouseClick(full.Label9, Qt::LeftButton);
    EXPECT_EQ(full.Edit1->text(), QStringLiteral("1234"));
    EXPECT_EQ(beeper.count, 1);

    QTest::mouseClick(full.Label15, Qt::LeftButton);
    EXPECT_EQ(field("1234", "InOut"), QStringLiteral("i170412142026"));
    EXPECT_EQ(copied(), (QStringList{"Ann Lee (5:04pm)", "Bob Roe (8:00am)"})) << "shown at once";
    EXPECT_EQ(full.Edit1->text(), QString());

    QTest::keyClicks(full.Edit1, QStringLiteral("5678"));
    QTest::keyClick(full.Edit1, Qt::Key_Return);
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
        form.Edit1->setText(QStringLiteral("7"));
        QTest::keyClicks(full.Edit1, QLatin1String(c.typed));
        QTest::keyPress(full.Edit1, Qt::Key_Return);
        EXPECT_EQ(prompter.messages(), QStringList{QLatin1String(c.message)});
        EXPECT_EQ(fontColor(full.Label15), c.checkFails ? black : lime);
        EXPECT_EQ(full.Edit1->text(), QString());
        EXPECT_EQ(full.focusWidget(), full.Edit1);
        QTest::keyRelease(full.Edit1, Qt::Key_Return);
        EXPECT_EQ(fontColor(full.Label15), black);
    }
    EXPECT_EQ(form.Edit1->text(), QString()) << "an unknown passcode empties the main box too";
    EXPECT_EQ(copied(), QStringList{"Bob Roe (8:00am)"});
}

TEST_F(FullScreen, KeysLightWhilePressedUnlessPasscodesAreHidden)
{
    startAndShow();
    QTest::mousePress(full.Label9, Qt::LeftButton);
    EXPECT_EQ(fontColor(full.Label9), lime);
    QTest::mouseRelease(full.Label9, Qt::LeftButton);
    EXPECT_EQ(fontColor(full.Label9), black);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        ClickLabel* lit;
    } cases[] = {{Qt::Key_5, Qt::NoModifier, full.Label9},
                 {Qt::Key_7, Qt::KeypadModifier, full.Label2},
                 {Qt::Key_0, Qt::KeypadModifier, full.Label14}};
    for (const Case& c : cases) {
        QTest::keyPress(full.Edit1, c.key, c.modifiers);
        EXPECT_EQ(fontColor(c.lit), lime) << c.lit->objectName().toStdString();
        QTest::keyRelease(full.Edit1, c.key, c.modifiers);
        EXPECT_EQ(fontColor(c.lit), black);
    }

    form.HidePasscodes = QStringLiteral("1");
    full.hide();
    full.show();
    EXPECT_EQ(full.Edit1->echoMode(), QLineEdit::Password);
    QTest::keyPress(full.Edit1, Qt::Key_5);
    EXPECT_EQ(fontColor(full.Label9), black);
    QTest::keyRelease(full.Edit1, Qt::Key_5);
    QTest::keyClicks(full.Edit1, QStringLiteral("678"));
    EXPECT_EQ(full.Edit1->displayText(), QStringLiteral("****"));
    QTest::keyPress(full.Edit1, Qt::Key_Return);
    EXPECT_EQ(fontColor(full.Label15), lime);
    QTest::keyRelease(full.Edit1, Qt::Key_Return);
    EXPECT_EQ(fontColor(full.Label15), black);
}

TEST_F(FullScreen, TheRefreshSpotRebuildsTheListForTheNextTick)
{
    startAndShow();
    ASSERT_TRUE(form.Table1.Locate(QStringLiteral("Passcode"), QStringLiteral("1234")));
    form.Table1.Edit();
    form.Table1.SetFieldByName(QStringLiteral("InOut"), QStringLiteral("i070012142026"));
    form.Table1.Post();
    full.Memo1->setFocus();
    QTest::mouseClick(full.Image4, Qt::LeftButton);
    EXPECT_EQ(full.focusWidget(), full.Edit1);
    EXPECT_EQ(copied(), QStringList{"Bob Roe (8:00am)"}) << "not at once";
    full.Timer1Timer();
    EXPECT_EQ(copied(), (QStringList{"Ann Lee (7:00am)", "Bob Roe (8:00am)"}));

    full.Memo1->setFocus();
    QTest::mouseClick(full.Memo1->viewport(), Qt::LeftButton);
    EXPECT_EQ(full.focusWidget(), full.Edit1);
}

TEST_F(FullScreen, TheCloseSpotReturnsToTheMainWindowAndTheNextShowingStartsEmpty)
{
    start({{"Ann Lee", "1234", "", ""}});
    whileShownModally([&](TFullScreen& shown) {
        EXPECT_TRUE(shown.isModal());
        QTest::keyClicks(shown.Edit1, QStringLiteral("12"));
        QTest::keyClick(shown.Edit1, Qt::Key_Escape);
        EXPECT_TRUE(shown.isVisible()) << "Escape does not close it";
        QTest::mouseClick(shown.Image2, Qt::LeftButton);
        EXPECT_FALSE(shown.isVisible());
    });
    whileShownModally([&](TFullScreen& shown) { EXPECT_EQ(shown.Edit1->text(), QString()); });
}

TEST_F(FullScreen, TheExitSpotClosesTheMainWindowUnlessItIsLocked)
{
    start({{"Ann Lee", "1234", "", ""}}, "lckexit=1\r\n");
    whileShownModally([&](TFullScreen& shown) {
        QTest::mouseClick(shown.Image3, Qt::LeftButton);
        EXPECT_EQ(prompter.messages(),
                  QStringList{"Kestrum is locked, an administrator must unlock\nKestrum before you can close it."});
        EXPECT_TRUE(shown.isVisible());
        EXPECT_TRUE(form.isVisible());

        form.LockExit = QStringLiteral("0");
        QTest::mouseClick(shown.Image3, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(shown.isVisible());
    });
    EXPECT_TRUE(textfile::readText(install.path(QStringLiteral("admin.txt")))->contains(QStringLiteral("closed at")));
}

TEST_F(FullScreen, ADevicePunchNeverRaisesTheMainWindowOverIt)
{
    startWithEmployees();
    whileShownModally([&](TFullScreen& shown) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        scanner.send("1234\r\n");
        ASSERT_TRUE(waitForList({"Ann Lee (5:04pm)"}));
        EXPECT_EQ(QApplication::activeWindow(), &shown);
        EXPECT_FALSE(form.isActiveWindow());
        scanner.send("9999\r\n");
        ASSERT_TRUE(waitForMessages(1));
        EXPECT_EQ(QApplication::activeWindow(), &shown);
        shown.Timer1Timer();
        EXPECT_EQ(shown.Memo1->toPlainText(), QStringLiteral("Ann Lee (5:04pm)"));
    });
}

} // namespace

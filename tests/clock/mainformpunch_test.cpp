/*
 * Drives the clock's main form through its test fixture and checks what each punch writes to the
 * employee table and to the clocked-in list. Passcodes arrive typed on the keyboard, clicked on
 * the on-screen keypad, over the network and from the scanner. The fixture's start() loads
 * employee rows as name, passcode, InOut and card Data, and may also take option-file text such as
 * "hdpscd=1". field() reads a column back by passcode, and listed() returns the list's lines. The
 * fixture clock reads 5:04pm, so each punch writes its letter, then 1704, then the day's date.
 */
#include "clock/clocklock.h"
#include "clock/clockwidgets.h"
#include "clock/deskservices.h"
#include "clock/mainform.h"
#include "clock/punch.h"
#include "clock/serialreader.h"
#include "clock/splashform.h"
#include "filesnapshot.h"
#include "platform/beeper.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "qtprint.h"
#include "startedform.h"
#include "tempinstallation.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kestrum;
using kestrum::testing::putBytes;
using kestrum::testing::TempInstallation;

namespace {

using kestrum::testing::Employee;
using MainFormPunch = kestrum::testing::StartedForm;
using kestrum::testing::black;
using kestrum::testing::fontColor;
using kestrum::testing::lime;

// A punch looks only at the last line of the card in Data. A lowercase 'i' there gives an
// out-punch; anything else gives an in-punch, whether it is no line, a blank line, an uppercase
// 'I' or an 'o'. InOut then takes the new line. For example, Two Breaks ends in a blank line, so
// although its InOut says in, it gets another in-punch and stays listed.
TEST_F(MainFormPunch, EachPunchAppendsTheOppositeOfTheCardsLastLine)
{
    start({
        {"Empty Card", "1001", "", ""},
        {"Last In", "1002", "i080012142026", "o170012132026\r\ni080012142026"},
        {"Last Out", "1003", "o170012142026", "i080012142026\r\no170012142026\r\n"},
        {"Upper I", "1004", "I080012142026", "I080012142026\r\n"},
        {"Two Breaks", "1005", "i080012142026", "i080012142026\r\n\r\n"},
        {"Forgot To Leave", "1006", "i080012132026", "i080012132026\r\n"},
    });
    EXPECT_EQ(listed(), (QStringList{"Forgot To Leave (8:00am)", "Last In (8:00am)", "Two Breaks (8:00am)"}));

    // Each case gives the card and InOut expected after one punch. A card that ends without a line
    // break, as 1002's does, gets one before the new line and is itself left without one. The
    // other cards end in CRLF.
    struct Case {
        const char* passcode;
        const char* card;
        const char* inOut;
    } cases[] = {
        {"1001", "i170412142026\r\n", "i170412142026"},
        {"1002", "o170012132026\r\ni080012142026\r\no170412142026", "o170412142026"},
        {"1003", "i080012142026\r\no170012142026\r\ni170412142026\r\n", "i170412142026"},
        {"1004", "I080012142026\r\ni170412142026\r\n", "i170412142026"},
        {"1005", "i080012142026\r\n\r\ni170412142026\r\n", "i170412142026"},
        {"1006", "i080012132026\r\no170412142026\r\n", "o170412142026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passcode);
        // Focus is moved away first, so the check below shows that the punch itself hands the
        // focus back to the passcode box.
        focusElsewhere();
        punch(c.passcode);
        EXPECT_EQ(form.passcodeEdit->text(), QString());
        EXPECT_EQ(form.focusWidget(), form.passcodeEdit);
        EXPECT_EQ(field(c.passcode, "Data"), QLatin1String(c.card));
        EXPECT_EQ(field(c.passcode, "InOut"), QLatin1String(c.inOut));
    }
    EXPECT_EQ(prompter.messages(), QStringList()) << "a punch shows no message";
    EXPECT_EQ(listed(),
              (QStringList{"Empty Card (5:04pm)", "Last Out (5:04pm)", "Two Breaks (5:04pm)", "Upper I (5:04pm)"}));

    // Committed: another connection reads both lines after the program lets go of the table.
    form.employees.Close();
    // A second Table on the same path finds 1001's new card, so the punch reached the file itself.
    Table reader(tablePath());
    reader.Open();
    ASSERT_TRUE(reader.Locate(QStringLiteral("Passcode"), QStringLiteral("1001")));
    EXPECT_EQ(reader.FieldByName(QStringLiteral("Data")), QStringLiteral("i170412142026\r\n"));
}

// Each rejected entry shows exactly one message, clears the box and returns focus to it. No
// rejection writes to the card, as the checks after the loop show.
TEST_F(MainFormPunch, TheEnterKeysChecksShowTheirMessages)
{
    start({{"Ann Lee", "1234", "", ""}});
    const QString empty = QStringLiteral("Please enter a pass code!");
    const QString notFour = QStringLiteral("Pass code must be 4 numeric digits!");
    const QString incorrect = QStringLiteral("Incorrect pass code!");
    // "12a4" and "123 " are four characters long yet get the same message as "12". Only a
    // well-formed code that matches no employee, such as "1235" beside "1234", is reported as
    // incorrect.
    struct Case {
        const char* typed;
        QString message;
    } cases[] = {{"", empty},       {"12", notFour},     {"12a4", notFour},
                 {"123 ", notFour}, {"9999", incorrect}, {"1235", incorrect}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.clear();
        type(c.typed);
        focusElsewhere();
        // The press alone runs the checks. The release at the end of each round keeps presses and
        // releases paired for the next case.
        QTest::keyPress(form.passcodeEdit, Qt::Key_Return);
        EXPECT_EQ(prompter.messages(), QStringList{c.message});
        EXPECT_EQ(fontColor(form.enterKey()), black) << "the checks put the Enter key back to black";
        EXPECT_EQ(form.passcodeEdit->text(), QString());
        EXPECT_EQ(form.focusWidget(), form.passcodeEdit);
        QTest::keyRelease(form.passcodeEdit, Qt::Key_Return);
    }
    EXPECT_EQ(field("1234", "Data"), QString());
    EXPECT_EQ(field("1234", "InOut"), QString());

    // Clicked with the mouse: an empty box stays as it is.
    prompter.clear();
    QTest::mouseClick(form.enterKey(), Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), QStringList{empty});
    QTest::mouseClick(form.digitKey(1), Qt::LeftButton);
    QTest::mouseClick(form.digitKey(2), Qt::LeftButton);
    // The two clicked digits are rejected as too short, and the box is emptied just as it is after
    // a Return key press.
    QTest::mouseClick(form.enterKey(), Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), (QStringList{empty, notFour}));
    EXPECT_EQ(form.passcodeEdit->text(), QString());
}

// Each digit key clicked with the mouse types its digit and moves the focus to the passcode box. A
// fifth digit is not typed but beeps once instead. Enter then punches the four digits in, as 7410
// shows.
TEST_F(MainFormPunch, TheKeypadTypesUpToFourDigitsAndBeepsAtTheFifth)
{
    start({{"Ann Lee", "7410", "", ""}});
    QLabel* const keys[] = {form.digitKey(0), form.digitKey(1), form.digitKey(2), form.digitKey(3), form.digitKey(4),
                            form.digitKey(5), form.digitKey(6), form.digitKey(7), form.digitKey(8), form.digitKey(9)};
    for (int digit = 0; digit < 10; ++digit) {
        form.passcodeEdit->clear();
        // The box is emptied and focus moved away before each click, so each check sees one digit
        // and a focus that the click itself restored.
        focusElsewhere();
        QTest::mouseClick(keys[digit], Qt::LeftButton);
        EXPECT_EQ(form.passcodeEdit->text(), QString::number(digit));
        EXPECT_EQ(form.focusWidget(), form.passcodeEdit);
    }
    form.passcodeEdit->clear();
    for (QLabel* key : {form.digitKey(7), form.digitKey(4), form.digitKey(1)})
        QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_EQ(form.passcodeEdit->text(), QStringLiteral("741"));
    QTest::mouseClick(form.digitKey(0), Qt::LeftButton);
    EXPECT_EQ(form.passcodeEdit->text(), QStringLiteral("7410"));
    EXPECT_EQ(beeper.count, 0);
    QTest::mouseClick(form.digitKey(5), Qt::LeftButton);
    EXPECT_EQ(form.passcodeEdit->text(), QStringLiteral("7410"));
    EXPECT_EQ(beeper.count, 1);

    QTest::mouseClick(form.enterKey(), Qt::LeftButton);
    EXPECT_EQ(field("7410", "InOut"), QStringLiteral("i170412142026"));
    EXPECT_EQ(listed(), QStringList{"Ann Lee (5:04pm)"});
}

// A key turns lime while the mouse or a matching keyboard key is down, and black on release. The
// right button lights a digit key but types nothing, which is why the box holds only "2". A digit
// from the main row or the numeric keypad lights the same key, while a letter lights none.
TEST_F(MainFormPunch, KeysAreLimeWhilePressed)
{
    start({{"Ann Lee", "1234", "", ""}});
    QTest::mousePress(form.digitKey(2), Qt::LeftButton);
    EXPECT_EQ(fontColor(form.digitKey(2)), lime);
    QTest::mouseRelease(form.digitKey(2), Qt::LeftButton);
    EXPECT_EQ(fontColor(form.digitKey(2)), black);
    QTest::mousePress(form.digitKey(9), Qt::RightButton);
    EXPECT_EQ(fontColor(form.digitKey(9)), lime);
    QTest::mouseRelease(form.digitKey(9), Qt::RightButton);
    EXPECT_EQ(fontColor(form.digitKey(9)), black);
    EXPECT_EQ(form.passcodeEdit->text(), QStringLiteral("2")) << "only the left button types";

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QLabel* lit;
    } cases[] = {{Qt::Key_5, Qt::NoModifier, form.digitKey(5)},
                 {Qt::Key_7, Qt::KeypadModifier, form.digitKey(7)},
                 {Qt::Key_0, Qt::KeypadModifier, form.digitKey(0)}};
    for (const Case& c : cases) {
        form.passcodeEdit->clear();
        QTest::keyPress(form.passcodeEdit, c.key, c.modifiers);
        EXPECT_EQ(fontColor(c.lit), lime) << c.lit->objectName().toStdString();
        QTest::keyRelease(form.passcodeEdit, c.key, c.modifiers);
        EXPECT_EQ(fontColor(c.lit), black);
    }
    QTest::keyPress(form.passcodeEdit, Qt::Key_A);
    QTest::keyRelease(form.passcodeEdit, Qt::Key_A);
    for (QLabel* key : {form.digitKey(1), form.digitKey(5), form.enterKey()})
        EXPECT_EQ(fontColor(key), black);
}

// With hdpscd=1 in the options, the box masks its text and typed digits light no key. Enter still
// lights.
TEST_F(MainFormPunch, HiddenPasscodesLightOnlyTheEnterKey)
{
    start({{"Ann Lee", "1234", "", ""}}, "hdpscd=1\r\n");
    for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4}) {
        QTest::keyPress(form.passcodeEdit, key);
        for (QLabel* label : {form.digitKey(1), form.digitKey(2), form.digitKey(3), form.digitKey(4)})
            EXPECT_EQ(fontColor(label), black);
        QTest::keyRelease(form.passcodeEdit, key);
    }
    EXPECT_EQ(form.passcodeEdit->text(), QStringLiteral("1234"));
    EXPECT_EQ(form.passcodeEdit->displayText(), QStringLiteral("****"));
    QTest::keyPress(form.passcodeEdit, Qt::Key_Enter, Qt::KeypadModifier);
    // The card is checked between press and release, which shows the punch is made on the key
    // press.
    EXPECT_EQ(fontColor(form.enterKey()), lime);
    EXPECT_EQ(field("1234", "InOut"), QStringLiteral("i170412142026"));
    QTest::keyRelease(form.passcodeEdit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(fontColor(form.enterKey()), black);
}

// Only InOut values that start with a lowercase 'i' and carry a readable time are listed.
// Apricot's 'o', Capital's 'I' and the 'x' in Damaged's hour keep those three out. Names compare
// without regard to case, so apricot falls between apple and Banana.
TEST_F(MainFormPunch, TheListIsInNameOrderWithoutRegardToCase)
{
    start({
        {"Banana", "1111", "i090512142026", "i090512142026\r\n"},
        {"Ann", "2222", "", ""},
        {"apple", "3333", "i080012142026", "i080012142026\r\n"},
        {"Never", "4444", "", ""},
        {"apricot", "5555", "o080012142026", "o080012142026\r\n"},
        {"Ann", "6666", "i070012142026", "i070012142026\r\n"},
        {"Damaged", "7777", "i0x0012142026", "i0x0012142026\r\n"},
        {"Capital", "8888", "I080012142026", "I080012142026\r\n"},
    });
    EXPECT_EQ(listed(), (QStringList{"Ann (7:00am)", "apple (8:00am)", "Banana (9:05am)"}));

    punch("5555");
    EXPECT_EQ(listed(), (QStringList{"Ann (7:00am)", "apple (8:00am)", "apricot (5:04pm)", "Banana (9:05am)"}));
    // Of two employees named Ann, the later record stands first, whatever their times.
    punch("2222");
    EXPECT_EQ(listed(),
              (QStringList{"Ann (7:00am)", "Ann (5:04pm)", "apple (8:00am)", "apricot (5:04pm)", "Banana (9:05am)"}));
    // An hour later the clock reads 6:04pm. The three punches below take Banana, apple and the
    // later Ann out, and Never's in-punch afterwards shows the new time.
    clock.advanceSeconds(3600);
    punch("1111");
    punch("3333");
    punch("6666");
    EXPECT_EQ(listed(), (QStringList{"Ann (5:04pm)", "apricot (5:04pm)"}));
    punch("2222");
    punch("5555");
    EXPECT_EQ(listed(), QStringList());
    punch("4444");
    EXPECT_EQ(listed(), QStringList{"Never (6:04pm)"});
    // ClockedInLines, applied to the same table, gives the same lines as the view.
    EXPECT_EQ(listed(), ClockedInLines(form.employees));
}

// The list is built from the table and is not kept in step with it. Edits made through the table
// by other code show only once a punch, or a click on the refresh spot, rebuilds the list.
TEST_F(MainFormPunch, ChangesByOthersReachTheListAtTheNextPunch)
{
    start({
        {"apple", "1111", "i080012142026", "i080012142026\r\n"},
        {"Banana", "2222", "i090012142026", "i090012142026\r\n"},
        {"cherry", "3333", "i100012142026", "i100012142026\r\n"},
    });
    // An editor renames an employee: the list lags until it is rebuilt.
    ASSERT_TRUE(form.employees.Locate(QStringLiteral("Passcode"), QStringLiteral("1111")));
    form.employees.Edit();
    form.employees.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Zed"));
    form.employees.Post();
    EXPECT_EQ(listed(), (QStringList{"apple (8:00am)", "Banana (9:00am)", "cherry (10:00am)"}));
    // Punching Banana out rebuilds the whole list, so the renamed Zed now appears, sorted after
    // cherry.
    punch("2222");
    EXPECT_EQ(listed(), (QStringList{"cherry (10:00am)", "Zed (8:00am)"}));

    // A record removed without a post.
    ASSERT_TRUE(form.employees.Locate(QStringLiteral("Passcode"), QStringLiteral("3333")));
    // Delete removes cherry without a Post. The next punch, which takes Banana back in, drops
    // cherry from the list.
    form.employees.Delete();
    punch("2222");
    EXPECT_EQ(listed(), (QStringList{"Banana (5:04pm)", "Zed (8:00am)"}));

    // A time card edited by hand changes InOut; the refresh spot rebuilds the list.
    ASSERT_TRUE(form.employees.Locate(QStringLiteral("Passcode"), QStringLiteral("1111")));
    form.employees.Edit();
    form.employees.SetFieldByName(QStringLiteral("InOut"), QStringLiteral("o120012142026"));
    form.employees.Post();
    focusElsewhere();
    // A click on the refresh spot rebuilds the list without a punch and, like a punch, leaves the
    // focus in the passcode box.
    QTest::mouseClick(form.refreshSpot, Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList{"Banana (5:04pm)"});
    EXPECT_EQ(form.focusWidget(), form.passcodeEdit);
}

// A punch with false as its second argument returns a reply instead of showing a message: a status
// digit, the time, '#', then the name. Ann, who was in, goes out with "2"; a malformed code gets
// "5" and no name; her next in-punch gets "1". With true, an unknown code returns an empty reply
// and shows the usual message.
TEST_F(MainFormPunch, ARemotePunchRepliesAndClearsTheBox)
{
    start({{"Ann Lee", "1234", "i080012142026", "i080012142026\r\n"}});
    // Digits already typed at the clock are wiped by the remote punch, as the empty box after it
    // shows.
    type("12");
    EXPECT_EQ(form.PunchByPasscode(QStringLiteral("1234"), false), QStringLiteral("25:04pm#Ann Lee"));
    EXPECT_EQ(form.passcodeEdit->text(), QString());
    EXPECT_EQ(listed(), QStringList());
    EXPECT_EQ(form.PunchByPasscode(QStringLiteral("12x4"), false), QStringLiteral("55:04pm#"));
    EXPECT_EQ(form.PunchByPasscode(QStringLiteral("1234"), false), QStringLiteral("15:04pm#Ann Lee"));
    EXPECT_EQ(listed(), QStringList{"Ann Lee (5:04pm)"});
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(form.PunchByPasscode(QStringLiteral("9999"), true), QString());
    EXPECT_EQ(prompter.messages(), QStringList{"Incorrect pass code!"});
}

// Under the desktop lock every punch brings the clock back into sight, but only one made at the clock takes the
// focus with it: a punch from the network or the scanner leaves it with whoever is typing elsewhere.
TEST_F(MainFormPunch, UnderTheLockOnlyAPunchAtTheClockTakesTheFocusBack)
{
    start({{"Ann Lee", "1234", "", ""}});
    form.DesktopLocked = true;
    QList<bool> focusAsked;
    // The hook records each focus request. The guard clears it when the test ends, since the
    // lambda refers to this test's locals.
    deskServices().bringWindowsBack = [&](bool focus) { focusAsked << focus; };
    const auto unset = qScopeGuard([] { deskServices().bringWindowsBack = nullptr; });
    const struct {
        const char* name;
        std::function<void()> punch;
        bool focus;
    } cases[] = {
        {"typed at the clock", [&] { punch("1234"); }, true},
        {"typed at the clock, unknown", [&] { punch("9999"); }, true},
        {"the full-screen keypad's", [&] { form.PunchByPasscode(QStringLiteral("1234"), true); }, true},
        {"from the network", [&] { form.PunchByPasscode(QStringLiteral("1234"), false); }, false},
        {"from the network, unknown", [&] { form.PunchByPasscode(QStringLiteral("9999"), false); }, false},
        {"from the scanner", [&] { PunchByDeviceLine(form, QStringLiteral("1234")); }, false},
        {"from the scanner, unknown", [&] { PunchByDeviceLine(form, QStringLiteral("9999")); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focusAsked.clear();
        c.punch();
        EXPECT_EQ(focusAsked, QList<bool>{c.focus});
    }
    // Only the four punches with the known code change the card, alternating in and out. Unknown
    // codes write nothing, whichever path they come by.
    EXPECT_EQ(field("1234", "Data"), QStringLiteral("i170412142026\r\no170412142026\r\ni170412142026\r\n"
                                                    "o170412142026\r\n"));
}

// A trigger added through plain SQLite makes each update of the data table fail with 'disk full'.
// The punch must then show that error, return the table to Browse, and leave the card, InOut and
// the list as they were.
TEST_F(MainFormPunch, APostThatFailsShowsTheErrorAndLeavesTheCard)
{
    {
        // The Table is opened and dropped in its own block, so the file is released before SQLite
        // opens it to add the trigger.
        Table table(tablePath());
        table.Open(Table::OpenMode::Exclusive);
    }
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(tablePath()).constData(), &db);
    sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE UPDATE ON data BEGIN SELECT RAISE(ABORT, 'disk full'); END", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    start({{"Ann Lee", "1234", "i080012142026", "i080012142026\r\n"}});

    punch("1234");
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].contains(QStringLiteral("disk full"))) << prompter.messages()[0].toStdString();
    EXPECT_EQ(form.employees.GetState(), Table::State::Browse);
    EXPECT_EQ(field("1234", "Data"), QStringLiteral("i080012142026\r\n"));
    EXPECT_EQ(field("1234", "InOut"), QStringLiteral("i080012142026"));
    EXPECT_EQ(listed(), QStringList{"Ann Lee (8:00am)"});
}

// A table cut short while the clock runs is a database error at the keypad and on the network, never an
// unknown passcode.
TEST_F(MainFormPunch, ADamagedTableIsNeverAnUnknownPasscode)
{
    start({{"Ann Lee", "1234", "i080012142026", "i080012142026\r\n"}});
    // The file is truncated to zero bytes while the form runs. The keypad punch then reports
    // SQLite's malformed-image error with the table path, while the network call lets TableError
    // escape.
    ASSERT_TRUE(QFile::resize(tablePath(), 0));
    punch("1234");
    EXPECT_EQ(prompter.messages(), QStringList{tablePath() + QStringLiteral(": database disk image is malformed.")});
    EXPECT_THROW(form.PunchByPasscode(QStringLiteral("1234"), false), TableError);
    // The file is still empty, so neither punch rebuilt or rewrote the table.
    EXPECT_EQ(QFileInfo(tablePath()).size(), 0);
}

// Each tick, once a second, sets the caption in twelve-hour form with a leading zero. It also
// stores the date and 24-hour time in CurrentDateTime as MM/dd/yyyy HH:mm:ss. Midnight shows as
// 12:00am and noon as 12:00pm.
TEST_F(MainFormPunch, TheClockTicksTheCaptionAndTheSnapshot)
{
    start({});
    EXPECT_EQ(form.clockTimer->interval(), 1000);
    EXPECT_TRUE(form.clockTimer->isActive());
    struct Case {
        QDateTime now;
        const char* caption;
        const char* snapshot;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 15), QTime(0, 0, 5)), "12:00am", "12/15/2026 00:00:05"},
        {QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0)), "12:00pm", "12/15/2026 12:00:00"},
        {QDateTime(QDate(2027, 1, 2), QTime(13, 5, 59)), "01:05pm", "01/02/2027 13:05:59"},
        {QDateTime(QDate(2027, 1, 2), QTime(9, 7, 0)), "09:07am", "01/02/2027 09:07:00"},
    };
    for (const Case& c : cases) {
        clock.setCurrent(c.now);
        form.onClockTick();
        EXPECT_EQ(form.clockCaption->text(), QLatin1String(c.caption));
        EXPECT_EQ(form.CurrentDateTime, QLatin1String(c.snapshot));
    }
}

// With lcktime=1, a notice that the time changed sets the system clock back to the last ticked
// time plus the time advanced since. Here the tick saw shown, two seconds pass and the clock jumps
// an hour, so the one set request is shown plus two seconds.
TEST_F(MainFormPunch, TheClockLockSetsTheClockBack)
{
    start({}, "lcktime=1\r\n");
    ASSERT_EQ(form.LockSystemTime, QStringLiteral("1"));
    const QDateTime shown = clock.now();
    form.onClockTick();
    clock.advanceSeconds(2);
    clock.setCurrent(shown.addSecs(3600));
    Q_EMIT form.TimeChangeNotice->clockChanged();
    EXPECT_EQ(clock.setRequests, QList<QDateTime>{shown.addSecs(2)});
    EXPECT_EQ(clock.now(), shown.addSecs(2));
    Q_EMIT form.TimeChangeNotice->clockChanged(); // the notice of its own set-back
    // The notice raised by its own set-back makes no second request.
    EXPECT_EQ(clock.setRequests.size(), 1);

    // Once LockSystemTime is no longer "1", even a jump back of ten minutes is left alone, and
    // nothing is shown.
    form.LockSystemTime = QStringLiteral("0");
    clock.setCurrent(shown.addSecs(-600));
    Q_EMIT form.TimeChangeNotice->clockChanged();
    EXPECT_EQ(clock.setRequests.size(), 1);
    EXPECT_EQ(prompter.messages(), QStringList());
}

// When setting the time fails, each later notice still makes a request. The message naming the
// failure is shown once only.
TEST_F(MainFormPunch, WithoutTheRightToSetTheTimeTheLockSaysSoOnce)
{
    start({}, "lcktime=1\r\n");
    clock.setFailure = QStringLiteral("Operation not permitted");
    Q_EMIT form.TimeChangeNotice->clockChanged();
    EXPECT_TRUE(clock.setRequests.isEmpty()) << "nothing to set back to before the first tick";
    form.onClockTick();
    Q_EMIT form.TimeChangeNotice->clockChanged();
    Q_EMIT form.TimeChangeNotice->clockChanged();
    EXPECT_EQ(clock.setRequests.size(), 2);
    EXPECT_EQ(prompter.messages(),
              QStringList{"The system time has been changed, but Kestrum could not set it back (Operation not "
                          "permitted).\nThe time lock needs the right to set the system time; the clock was not "
                          "reset."});
}

// The window has no frame and a fixed size, with a clock face covering it and the caption,
// passcode box, keys and list styled as checked. Pressing on the face and moving the mouse by (30,
// 10) moves the window by the same amount, which is how the frameless window is moved.
TEST_F(MainFormPunch, TheWindowIsABorderlessClockFace)
{
    start({});
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.size(), QSize(327, 270));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kestrum"));
    EXPECT_EQ(form.clockFace->geometry(), form.rect());
    EXPECT_EQ(form.clockCaption->size(), QSize(80, 25));
    EXPECT_EQ(form.clockCaption->font().pixelSize(), 21);
    EXPECT_EQ(fontColor(form.clockCaption), QColor(0, 0, 128));
    EXPECT_EQ(form.passcodeEdit->size(), QSize(43, 17));
    EXPECT_EQ(form.passcodeEdit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(form.enterKey()->text(), QStringLiteral("Enter"));
    EXPECT_EQ(form.enterKey()->size(), QSize(60, 30));
    EXPECT_EQ(form.digitKey(1)->text(), QStringLiteral("1"));
    EXPECT_EQ(form.digitKey(0)->text(), QStringLiteral("0"));
    EXPECT_EQ(form.digitKey(1)->font().pixelSize(), 24);
    EXPECT_TRUE(form.clockedInView->isReadOnly());
    EXPECT_EQ(form.clockedInView->palette().color(QPalette::Text), lime);
    EXPECT_EQ(form.clockedInView->palette().color(QPalette::Base), black);
    for (const char* name : {"clockFace", "refreshSpot", "fullScreenSpot", "key1", "key0", "enterKey", "clockTimer"})
        EXPECT_NE(form.findChild<QObject*>(QLatin1String(name)), nullptr) << name;

    // Dragging the face moves the window.
    const QPoint before = form.pos();
    QTest::mousePress(form.clockFace, Qt::LeftButton, Qt::NoModifier, QPoint(200, 250));
    // The move event is built by hand so that it carries the held left button.
    QMouseEvent drag(QEvent::MouseMove, QPointF(230, 260), form.clockFace->mapToGlobal(QPointF(230, 260)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.clockFace, &drag);
    QTest::mouseRelease(form.clockFace, Qt::LeftButton, Qt::NoModifier, QPoint(230, 260));
    EXPECT_EQ(form.pos(), before + QPoint(30, 10));
}

} // namespace

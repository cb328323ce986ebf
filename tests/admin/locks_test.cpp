/*
 * Tests for the desktop lock. DesktopCover is tested on its own, and the clock window is tested
 * under the alcked and lckexit options. lockOptions writes those options into opt64.dll before the
 * clock starts, and startup reads them. The Locks fixture finds visible covers among the top-level
 * widgets by object name and reads admin.txt, whose last line should record the close. Shutdown is
 * checked for signals, a Quit event and a separate process ended by terminate().
 */
#include "admin/desktopcover.h"
#include "admin/optionsform.h"
#include "deskfixture.h"
#include "deskprocess.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// This is the exact text expected for every refused close. The \n splits it into two lines.
const QString lockedMessage =
    QStringLiteral("Kestrum is locked, an administrator must unlock\nKestrum before you can close it.");

// Trimming the whole log first stops a trailing line break from making the last part empty. For
// example, "a\r\nb\r\n" gives "b", and the second trim drops a leftover \r.
QByteArray lastLine(const QByteArray& log)
{
    const QList<QByteArray> lines = log.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last().trimmed();
}

TEST(DesktopLock, ACoverHidesEveryScreenUntilOneCallLiftsIt)
{
    DesktopCover cover;
    // Lifting a lock that was never set must be harmless and leave no covers.
    SetDesktopLock(cover, false);
    EXPECT_TRUE(cover.Covers().isEmpty()) << "lifting a lock that is not on shows nothing";

    QWidget own;
    own.show();
    SetDesktopLock(cover, true);
    const QList<QWidget*> covers = cover.Covers();
    // There is one cover per screen, matched by index to that screen's geometry.
    // WindowDoesNotAcceptFocus keeps the covers from taking the keyboard.
    ASSERT_EQ(covers.size(), QGuiApplication::screens().size());
    for (int i = 0; i < covers.size(); ++i) {
        EXPECT_TRUE(covers[i]->isVisible());
        EXPECT_EQ(covers[i]->geometry(), QGuiApplication::screens()[i]->geometry());
        EXPECT_TRUE(covers[i]->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    }
    EXPECT_TRUE(own.isVisible()) << "the program's own windows stay";

    // Locking twice keeps the same covers, and one unlock lifts them. The calls are not counted.
    SetDesktopLock(cover, true);
    EXPECT_EQ(cover.Covers(), covers) << "no counting";
    SetDesktopLock(cover, false);
    EXPECT_TRUE(cover.Covers().isEmpty());
    EXPECT_FALSE(cover.Covering());
}

// Notes each window's raise, in order.
class RaiseLog : public QObject {
public:
    // Installs itself as an event filter on each window given. A window shown later must be added
    // with installEventFilter, as the test does for setup.
    explicit RaiseLog(std::initializer_list<QWidget*> windows)
    {
        for (QWidget* window : windows)
            window->installEventFilter(this);
    }
    QStringList raised;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            raised << watched->objectName();
        // Returning false passes the event on, so the window still handles its own restacking.
        return false;
    }
};

TEST(DesktopLock, TheCoverStaysUnderEveryOwnWindowAndBringsBackAMinimisedOne)
{
    QWidget clock;
    clock.setObjectName("clock");
    QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    splash.setObjectName("splash");
    QDialog options;
    options.setObjectName("options");
    options.setModal(true);
    options.show();
    splash.show();
    clock.show();
    // The log is made after the windows are shown, so only raises caused by the lock are recorded.
    RaiseLog log{&clock, &splash, &options};

    DesktopCover cover;
    SetDesktopLock(cover, true);
    // Ordinary windows are raised first, then the splash screen, then the open modal dialog, so
    // the dialog ends up on top.
    EXPECT_EQ(log.raised, (QStringList{"clock", "splash", "options"})) << "the open modal form stays on top";

    // A window shown while the lock is on goes above the others of its kind, under the modal form.
    QWidget setup;
    setup.setObjectName("setup");
    setup.installEventFilter(&log);
    log.raised.clear();
    setup.show();
    // processEvents lets the lock restack for the newly shown window before the order is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.raised, (QStringList{"clock", "setup", "splash", "options"})) << log.raised.join(' ').toStdString();

    // A click on the cover brings a minimised clock back.
    options.hide();
    // With the modal dialog hidden, a click on a cover should restore the minimised clock.
    clock.showMinimized();
    ASSERT_TRUE(clock.isMinimized());
    QTest::mouseClick(cover.Covers().first(), Qt::LeftButton);
    EXPECT_FALSE(clock.isMinimized());
    SetDesktopLock(cover, false);
}

class Locks : public Desk {
protected:
    // Writes the two keys as CRLF lines. For example, ("1", "0") gives
    // "alcked=1\r\nlckexit=0\r\n".
    void lockOptions(const char* alcked, const char* lckexit)
    {
        putBytes(install.path(QStringLiteral("opt64.dll")),
                 QByteArray("alcked=") + alcked + "\r\nlckexit=" + lckexit + "\r\n");
    }
    QList<QWidget*> covers() const
    {
        QList<QWidget*> found;
        // Only visible top-level widgets named DesktopCover count, so a hidden cover reads as
        // unlocked.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("DesktopCover") && window->isVisible())
                found << window;
        return found;
    }
    QByteArray log() const { return fileBytes(install.path(QStringLiteral("admin.txt"))); }
};

TEST_F(Locks, EitherLockRefusesTheCloseWithOneMessage)
{
    // Either key set to "1" refuses the close, and only alcked "1" covers the desktop. In the last
    // case an empty lckexit counts as off.
    const struct {
        const char* alcked;
        const char* lckexit;
        bool refused;
        bool covered;
    } cases[] = {{"1", "1", true, true}, {"1", "0", true, true}, {"0", "1", true, false}, {"0", "", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.alcked) + "/" + c.lckexit);
        ClockWindow desk;
        // The startup pause is replaced by a no-op, so StartupDone is already true when show()
        // returns.
        desk.SetStartupPause([](int) {});
        InstallAdministration(desk);
        lockOptions(c.alcked, c.lckexit);
        desk.show();
        ASSERT_TRUE(desk.StartupDone());
        EXPECT_EQ(!covers().isEmpty(), c.covered);
        prompter.clear();
        EXPECT_EQ(desk.close(), !c.refused);
        EXPECT_EQ(prompter.messages(), c.refused ? QStringList{lockedMessage} : QStringList());
        EXPECT_EQ(!covers().isEmpty(), c.covered) << "a refused close keeps the lock";
        // Clearing both flags and lifting the cover lets the final close succeed, and each case
        // starts uncovered.
        desk.DesktopLocked = false;
        desk.LockExit = QStringLiteral("0");
        deskServices().setDesktopLock(false);
        EXPECT_TRUE(desk.close());
        EXPECT_TRUE(covers().isEmpty());
    }
}

// Where the desktop keeps the keyboard and the windows' order to itself, or no window manager runs, a locked clock
// says so at its start and the Security page says so too; where there is no desktop at all (offscreen), there is
// nothing to say.
TEST_F(Locks, ADesktopThatCannotBeHeldIsSaidAtTheStartAndOnTheSecurityPage)
{
    const struct {
        DesktopHold::Support support;
        bool said;
    } cases[] = {{DesktopHold::Support::Cannot, true},
                 {DesktopHold::Support::NoWindowManager, true},
                 {DesktopHold::Support::NoDesktop, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // Forces the result of the desktop check. It is reset to std::nullopt after the loop,
        // where the limitation text is expected to be empty.
        DesktopHold::PretendSupport(c.support);
        ClockWindow desk;
        desk.SetStartupPause([](int) {});
        InstallAdministration(desk);
        lockOptions("1", "0");
        prompter.clear();
        desk.show();
        ASSERT_TRUE(desk.StartupDone());
        EXPECT_EQ(prompter.messages().contains(DesktopLockLimitation()), c.said) << prompter.messages().join('|');
        auto* note = adminOptionsForm->findChild<QLabel*>(QStringLiteral("desktopLockNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(!note->isHidden(), c.said);
        // The Security page note shows the same text as the startup message. Otherwise it is
        // hidden and empty.
        EXPECT_EQ(note->text(), c.said ? DesktopLockLimitation() : QString());
        desk.DesktopLocked = false;
        deskServices().setDesktopLock(false);
        EXPECT_TRUE(desk.close());
    }
    DesktopHold::PretendSupport(std::nullopt);
    EXPECT_TRUE(DesktopLockLimitation().isEmpty());
}

// Pairs a label for the test name with a function that starts one way of ending the program.
struct Ending {
    const char* name;
    void (*end)();
};

class Endings : public Locks, public ::testing::WithParamInterface<Ending> {};

// The signals and the session's end stop the program the ordinary way, locks or not: the cover goes and the
// log gets its "closed at" line.
TEST_P(Endings, RunTheOrdinaryShutDownWhateverTheLocks)
{
    lockOptions("1", "1");
    start();
    ASSERT_FALSE(covers().isEmpty());
    // A zero-delay timer fires the ending only once exec() has started the event loop.
    QTimer::singleShot(0, GetParam().end);
    // After 20 seconds the guard exits with 99, so a shutdown that never happens fails the
    // exit-code check.
    QTimer guard; // never hang the suite
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    // An exit code of 0 means the program quit by itself through its ordinary shutdown.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(form.StartupEnded());
    EXPECT_FALSE(form.DesktopLocked);
    EXPECT_TRUE(covers().isEmpty());
    EXPECT_FALSE(form.employees.Active());
    EXPECT_TRUE(lastLine(log()).startsWith("Kestrum closed at: ")) << log().toStdString();
    EXPECT_EQ(prompter.messages(), QStringList());
}

// Each ending's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Signals, Endings,
    ::testing::Values(Ending{"SIGTERM", [] { std::raise(SIGTERM); }}, Ending{"SIGINT", [] { std::raise(SIGINT); }},
                      Ending{"SIGHUP", [] { std::raise(SIGHUP); }},
                      Ending{"SessionEnd", [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); }}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST_F(Locks, TheProgramEndsItsWayOnSigterm)
{
    lockOptions("1", "1");
    // Up once this very process listens on its port: another program may answer on a port it was given to try.
    DeskProcess desk(install);
    desk.channels = QProcess::SeparateChannels;
    ASSERT_TRUE(desk.listen()) << desk.process.readAllStandardError().toStdString();

    // terminate() asks the child to end. A normal exit with code 0 and a closing log line show it
    // ran its own shutdown despite both locks.
    desk.process.terminate();
    ASSERT_TRUE(desk.process.waitForFinished(DeskProcess::WaitMs));
    EXPECT_EQ(desk.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desk.process.exitCode(), 0);
    EXPECT_TRUE(lastLine(log()).startsWith("Kestrum closed at: ")) << log().toStdString();
}

} // namespace

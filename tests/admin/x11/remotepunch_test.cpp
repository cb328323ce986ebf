#include "../../netserver/testclient.h"
#include "admin/desktopcover.h"
#include "lockfixture.h"
#include "platform/textfile.h"
#include "tablefiles.h"
#include "xsession.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// Where someone types while a client on another computer punches: a program of its own (a terminal, an editor),
// or KestrumExport.
enum class Elsewhere { AnotherProgram, KestrumExport };

struct Setting {
    const char* name;
    WindowManager manager;
    bool locked;
    Elsewhere elsewhere;
};

void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

class RemotePunchOnX11 : public DesktopLockOnX11, public ::testing::WithParamInterface<Setting> {
protected:
    RemotePunchOnX11() : DesktopLockOnX11(GetParam().manager)
    {
        if (!GetParam().locked)
            putBytes(install.path(QStringLiteral("opt64.dll")), "alcked=0\r\n");
        kestrum::testing::addEmployee(install.employeesDir() + QStringLiteral("/trkddx.db"), QStringLiteral("Ann Lee"),
                                      QStringLiteral("1234"));
    }
    ~RemotePunchOnX11() override
    {
        // KestrumExport ends as its script says once told to; the other program is ended.
        if (GetParam().elsewhere == Elsewhere::KestrumExport && program.state() == QProcess::Running) {
            textfile::writeLines(scripts.filePath(QStringLiteral("end")), {});
            EXPECT_TRUE(waitUntil([this] { return program.state() == QProcess::NotRunning; }));
            EXPECT_EQ(program.exitCode(), 0);
        }
        program.kill();
        program.waitForFinished();
    }

    // Starts the clock, locked or not, with its server listening.
    void startClock()
    {
        if (GetParam().locked) {
            startLocked();
        } else {
            ASSERT_TRUE(windowManagerUp) << "the window manager did not start";
            ASSERT_TRUE(waitUntil([this] { return x.Stacking().size() == 1 && x.Viewable(x.Stacking().first()); }));
            otherWindow = x.Stacking().first();
            start();
            ASSERT_FALSE(form.DesktopLocked);
            ASSERT_TRUE(waitUntil([this] { return x.Viewable(clock()); })) << Describe();
        }
        // The port tried may be another program's: then another is tried.
        while (!form.serverListener->isListening()) {
            form.ServerPort = QString::number(PortToTry());
            setOpt32Line(11, form.ServerPort);
            form.OpenClockServer();
        }
    }

    // Starts the program someone types in (under the lock, the administrator password let it start) and waits
    // until its window has the focus.
    void startTypingElsewhere()
    {
        QProcessEnvironment environment = other.processEnvironment();
        if (GetParam().elsewhere == Elsewhere::KestrumExport) {
            const QString script = scripts.filePath(QStringLiteral("script.txt"));
            textfile::writeLines(script, {QStringLiteral("waitfor ") + scripts.filePath(QStringLiteral("end")),
                                          QStringLiteral("click btCancel")});
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
            environment.insert(QStringLiteral("KESTRUM_EXPORT_SCRIPT"), script);
            program.setProcessEnvironment(environment);
            program.start(binDir() + QStringLiteral("/KestrumExport"),
                          {install.employeesDir() + QStringLiteral("/reportData.DB")});
        } else {
            if (GetParam().locked)
                Shell::instance().Open(QStringLiteral("notes.txt"));
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral("xmessage"),
                          {QStringLiteral("-geometry"), QStringLiteral("+40+40"), QStringLiteral("A terminal")});
        }
        ASSERT_TRUE(program.waitForStarted());
        // The window manager gives a new window the focus, or not (a grab of the clock's may void its change, a
        // rule may keep the focus where it was): then the window is given it as a pager would, and again each time
        // the window manager has answered and the focus is still elsewhere. The clock has heard that it lost the
        // focus: a punch that came before would find the clock still active to Qt, and have nothing to take.
        ASSERT_TRUE(waitUntil([&] {
            typedIn = 0;
            for (const XSession::Window window : x.Stacking())
                if (window != otherWindow && window != cover() && !IsKestrumWindow(window) && x.Viewable(window))
                    typedIn = window;
            if (!typedIn)
                return false;
            if (x.ActiveWindow() == typedIn)
                return !QApplication::activeWindow();
            x.Activate(typedIn);
            x.SyncWithWindowManager();
            x.SyncWithWindowManager();
            return false;
        })) << Describe();
    }

    // Every request the clock made of the X server and the window manager for a punch has been carried out, and
    // so has whatever the window manager did about them.
    bool Settled()
    {
        QGuiApplication::sync();
        return x.SyncWithWindowManager() && x.SyncWithWindowManager();
    }

    QTemporaryDir scripts;
    QProcess program;
    XSession::Window typedIn = 0;
};

// A punch from a client over the network updates the clock, but the window someone types in keeps the focus: what
// they type next reaches it, not the clock's passcode box. Under the lock the clock stays above the cover and the
// keyboard stays with that window.
TEST_P(RemotePunchOnX11, LeavesTheKeyboardWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(startClock());
    ASSERT_NO_FATAL_FAILURE(startTypingElsewhere());
    auto* desk = form.findChild<DesktopCover*>();
    ASSERT_NE(desk, nullptr);
    TestClient client(form.serverListener->serverPort());
    ASSERT_TRUE(client.takeLine().startsWith('4')) << "the greeting";
    const struct {
        const char* request;
        char code;
        const char* listed;
    } punches[] = {
        {"PASSCODE1234&ZQ", '1', "Ann Lee (5:04pm)"},
        {"PASSCODE1234&ZQ", '2', ""},
        {"PASSCODE9999&ZQ", '5', ""},
    };
    for (const auto& punch : punches) {
        SCOPED_TRACE(punch.code);
        client.send(punch.request);
        const QByteArray reply = client.takeLine();
        ASSERT_TRUE(reply.startsWith(punch.code)) << reply.toStdString();
        EXPECT_EQ(form.clockedInView->toPlainText(), QLatin1String(punch.listed));
        ASSERT_TRUE(Settled());
        EXPECT_EQ(x.ActiveWindow(), typedIn) << Describe();
        ASSERT_TRUE(x.Type(QStringLiteral("42")));
        ASSERT_TRUE(x.SettleInput(clock()));
        EXPECT_EQ(form.passcodeEdit->text(), QString()) << "the keys went to the clock";
        if (GetParam().locked) {
            EXPECT_TRUE(CoverAndClockOnScreen()) << Describe();
            EXPECT_FALSE(desk->Hold().HoldsKeyboard());
        }
    }
}

const Setting settings[] = {
    {"openbox_unlocked_another_program", WindowManager::Openbox, false, Elsewhere::AnotherProgram},
    {"openbox_unlocked_KestrumExport", WindowManager::Openbox, false, Elsewhere::KestrumExport},
    {"openbox_locked_another_program", WindowManager::Openbox, true, Elsewhere::AnotherProgram},
    {"openbox_locked_KestrumExport", WindowManager::Openbox, true, Elsewhere::KestrumExport},
    {"fluxbox_unlocked_another_program", WindowManager::Fluxbox, false, Elsewhere::AnotherProgram},
    {"fluxbox_unlocked_KestrumExport", WindowManager::Fluxbox, false, Elsewhere::KestrumExport},
    {"fluxbox_locked_another_program", WindowManager::Fluxbox, true, Elsewhere::AnotherProgram},
    {"fluxbox_locked_KestrumExport", WindowManager::Fluxbox, true, Elsewhere::KestrumExport},
};

INSTANTIATE_TEST_SUITE_P(, RemotePunchOnX11, ::testing::ValuesIn(settings),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

} // namespace

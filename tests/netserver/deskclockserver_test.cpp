/*
 * Drives the clock window's built-in network server in the test process. The DeskClockServer
 * fixture edits the installation's option file to a test port, adds one employee and starts the
 * window with a manual clock and a scripted prompter. It then retries ports until the listener is
 * open. Tests connect TestClients, send requests and check the wire replies, the status dot's
 * colour, the port line of the option file and the prompter's messages. A second fixture lowers
 * the open-file soft limit before the window is built, and the free functions behind the network
 * setup screen are also checked without a window.
 */
#include "clock/mainform.h"
#include "clock/splashform.h"
#include "clock/statusdot.h"
#include "listenport.h"
#include "netserver/deskclockserver.h"
#include "netserver/setupnetwork.h"
#include "platform/descriptorlimit.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "platform/textfile.h"
#include "tablefiles.h"
#include "tempinstallation.h"
#include "testclient.h"
#include "windowtypedin.h"
#include "wire.h"

#include <QAction>
#include <QHostInfo>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QSysInfo>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace kestrum;
using kestrum::testing::TestClient;
using kestrum::testing::wire;

namespace {

// Status dot colours: red when the server takes no clients or has hit a port conflict, lime when
// it listens with room.
const QColor red(255, 0, 0);
const QColor lime(0, 255, 0);

class DeskClockServer : public ::testing::Test {
protected:
    DeskClockServer()
    {
        QStringList lines = *textfile::readLines(opt32());
        lines[2] = QStringLiteral("SCRAMBLED");
        lines[11] = QString::number(kestrum::testing::PortToTry());
        lines[13] = QStringLiteral("1");
        textfile::writeLines(opt32(), lines);
        // Ann Lee, with passcode 1234, is the only employee, so every punch request sent with 1234
        // names her.
        kestrum::testing::addEmployee(install.employeesDir() + QStringLiteral("/trkddx.db"), QStringLiteral("Ann Lee"),
                                      QStringLiteral("1234"));
        form.SetStartupPause([](int) {});
        InstallClockServer(form);
        // The destructor deletes splashForm and nulls it, so each test starts with a fresh one.
        splashForm = new SplashForm;
        form.show();
        EXPECT_TRUE(form.StartupDone());
        // The port tried may be another program's: then another is tried.
        while (!form.serverListener->isListening()) {
            form.ServerPort = QString::number(kestrum::testing::PortToTry());
            QStringList options = *textfile::readLines(opt32());
            options[11] = form.ServerPort;
            textfile::writeLines(opt32(), options);
            form.OpenClockServer();
        }
        // Prompts and messages raised during startup are dropped, so each test sees only its own.
        prompter.clear();
    }
    ~DeskClockServer() override
    {
        delete splashForm;
        splashForm = nullptr;
    }
    QString opt32() const { return install.path(QStringLiteral("opt32.dll")); }
    // value(11) gives an empty string when the file has fewer lines.
    QString portLine() const { return textfile::readLines(opt32())->value(11); }
    quint16 port() const { return form.serverListener->serverPort(); }
    std::unique_ptr<TestClient> connectClient()
    {
        auto client = std::make_unique<TestClient>(port());
        // Every new client is greeted first, with the manual clock's 9:30am. Taking the greeting
        // here leaves the next takeLine to read a reply.
        EXPECT_EQ(client->takeLine(), wire({"49:30am#"}));
        return client;
    }

    kestrum::testing::TempInstallation install;
    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30))};
    ScriptedPrompter prompter;
    ClockWindow form;
};

// Holds the soft limit on open files at the descriptors the program keeps for itself while a test runs.
class LimitAtTheReserve {
protected:
    // DeskClockServerWithoutRoom lists this base first, so this constructor runs before
    // DeskClockServer's and the server opens under the lowered limit. The destructor then restores
    // the saved limits after the form is gone.
    LimitAtTheReserve()
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        // The soft limit is capped at the hard limit because setrlimit rejects a soft value above
        // it.
        low.rlim_cur = std::min<rlim_t>(rlim_t(DescriptorReserve(QThread::idealThreadCount())), saved_.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &low);
        // Holds the value actually set, which the expected log message names.
        limit = qint64(low.rlim_cur);
    }
    ~LimitAtTheReserve() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

    qint64 limit = 0;

private:
    rlimit saved_{};
};

// Started with no room for clients beside its own descriptors.
class DeskClockServerWithoutRoom : public LimitAtTheReserve, public DeskClockServer {};

TEST_F(DeskClockServerWithoutRoom, TheDotIsRedAndTheLogSaysWhy)
{
    ASSERT_TRUE(form.serverListener->isListening());
    // The listener is open, yet the dot is red because no descriptor is left for a client.
    EXPECT_EQ(form.serverStatusDot->BrushColor(), red);
    EXPECT_TRUE(form.serverStatusDot->isVisible());
    const QStringList log = *textfile::readLines(install.path(QStringLiteral("admin.txt")));
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1], QStringLiteral("The clock server takes no network clients: the limit of open files is %1; at "
                                     "least %2 are needed.")
                          .arg(limit)
                          .arg(DescriptorReserve(QThread::idealThreadCount()) + 1));

    TestClient client(port());
    // The connection is accepted and closed at once, before any greeting is sent.
    EXPECT_TRUE(client.waitForDisconnect());
    EXPECT_EQ(client.received, QByteArray());

    // Opened again on the same port, the server has no more room than before.
    prompter.textNext(std::nullopt);
    ChangeServerPort(form);
    EXPECT_TRUE(form.serverListener->isListening());
    EXPECT_EQ(form.serverStatusDot->BrushColor(), red);
    EXPECT_EQ(prompter.messages(), QStringList());
}

TEST_F(DeskClockServer, ARemotePunchIsAPunchOfTheMainWindow)
{
    ASSERT_TRUE(form.serverListener->isListening());
    EXPECT_EQ(form.serverStatusDot->BrushColor(), lime);
    auto client = connectClient();
    // The passcode box holds text before the punch, so the test can show that the remote punch
    // empties it.
    form.passcodeEdit->setText(QStringLiteral("12"));
    client->send("PASSCODE1234&ZQ");
    // The leading 1 together with the clocked-in view shows a clock-in at the manual clock's time.
    EXPECT_EQ(client->takeLine(), wire({"19:30am#Ann Lee"}));
    EXPECT_EQ(form.clockedInView->toPlainText(), QStringLiteral("Ann Lee (9:30am)"));
    EXPECT_EQ(form.passcodeEdit->text(), QString()) << "a remote punch empties the passcode box, as a local one does";
    EXPECT_EQ(prompter.messages(), QStringList());

    form.close(); // the shut-down drops every client
    EXPECT_TRUE(client->waitForDisconnect());
}

// Someone typing in another window keeps the keyboard through every punch from the network, whatever its outcome:
// what they type next must not go into the clock's passcode box.
TEST_F(DeskClockServer, ARemotePunchLeavesTheKeyboardWhereItIs)
{
    auto client = connectClient();
    kestrum::testing::WindowTypedIn elsewhere;
    // The other window must own the keyboard before any punch, or the check after each punch would
    // mean nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere.HasTheKeyboard(); }, TestClient::WaitMs));
    // The same passcode a second time replies with a leading 2. A passcode that no employee has
    // replies with a leading 5 and no name.
    const struct {
        const char* reply;
        const char* request;
    } punches[] = {
        {"19:30am#Ann Lee", "PASSCODE1234&ZQ"},
        {"29:30am#Ann Lee", "PASSCODE1234&ZQ"},
        {"59:30am#", "PASSCODE9999&ZQ"},
    };
    for (const auto& punch : punches) {
        SCOPED_TRACE(punch.reply);
        client->send(punch.request);
        EXPECT_EQ(client->takeLine(), wire({punch.reply}));
        EXPECT_TRUE(elsewhere.HasTheKeyboard());
    }
    EXPECT_EQ(prompter.messages(), QStringList());
}

TEST_F(DeskClockServer, ChangePort)
{
    const QString before = form.ServerPort;
    auto client = connectClient();
    const QString refused =
        QStringLiteral("Port Number must be a numeric value\nAutomatically resolving back to previous port [") +
        before + QStringLiteral("].");
    // Letters, an empty answer, a leading space, zero, 65536 and a number too long for any integer
    // are each refused with the same message. The port, the option line and the connected client
    // are all left as they were.
    for (const char* answer : {"32a0", "", " 3250", "0", "65536", "99999999999999999999"}) {
        SCOPED_TRACE(answer);
        prompter.clear();
        prompter.textNext(QLatin1String(answer));
        ChangeServerPort(form);
        // Two records: the text prompt and the refusal message.
        ASSERT_EQ(prompter.records().size(), 2);
        EXPECT_EQ(prompter.records()[0].caption, QStringLiteral("Port Change"));
        EXPECT_EQ(prompter.records()[0].text, QStringLiteral("Enter new port number"));
        EXPECT_EQ(prompter.messages(), QStringList{refused});
        EXPECT_EQ(form.ServerPort, before);
        EXPECT_EQ(portLine(), before);
        EXPECT_TRUE(client->connected()) << "nothing changes";
    }

    QString next;
    do { // until a port nobody else holds
        // A leading zero is accepted. ServerPort and the option line keep it as typed, while the
        // listener uses the number, so "03250" listens on 3250.
        next = QLatin1Char('0') + QString::number(kestrum::testing::PortToTry());
        prompter.clear();
        prompter.textNext(next);
        ChangeServerPort(form);
    } while (!form.serverListener->isListening());
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(form.ServerPort, next) << "as typed";
    EXPECT_EQ(portLine(), next);
    EXPECT_EQ(QString::number(port()), next.mid(1));
    EXPECT_EQ(form.serverStatusDot->BrushColor(), lime);
    // Reopening on a new port drops the clients of the old one.
    EXPECT_TRUE(client->waitForDisconnect());
    // connectClient's greeting check is the whole test here, and the returned client is discarded.
    connectClient();

    // A port another program holds: red dot and the conflict message.
    QTcpServer other;
    // Port 0 lets the system pick a free port, which `other` then holds for the conflict.
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    const QString taken = QString::number(other.serverPort());
    prompter.clear();
    prompter.textNext(taken);
    ChangeServerPort(form);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Kestrum has experienced a conflict on port ") + taken +
                                               QStringLiteral(".\nPlease try changing ports under EDIT.")});
    EXPECT_EQ(form.serverStatusDot->BrushColor(), red);
    EXPECT_TRUE(form.serverStatusDot->isVisible());
    EXPECT_FALSE(form.serverListener->isListening());
    // The refused port is still written to the option line.
    EXPECT_EQ(portLine(), taken);

    // Cancel keeps the port and opens the server again on it.
    other.close();
    prompter.clear();
    prompter.textNext(std::nullopt);
    ChangeServerPort(form);
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(form.serverStatusDot->BrushColor(), lime);
    EXPECT_EQ(QString::number(port()), taken);
}

TEST_F(DeskClockServer, ConnectionErrorsTurnTheDotRed)
{
    // A network error only turns the dot red, with no message and the listener left open.
    onClientError(form, QAbstractSocket::NetworkError);
    EXPECT_EQ(form.serverStatusDot->BrushColor(), red);
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_TRUE(form.serverListener->isListening());

    onClientError(form, QAbstractSocket::AddressInUseError);
    // This path's conflict message says "the Edit menu", unlike ChangeServerPort's "EDIT".
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("Kestrum has experienced a conflict on port ") + form.ServerPort +
                          QStringLiteral(".\nPlease try changing ports under the Edit menu.")});
}

TEST_F(DeskClockServer, TheSetupScreenShowsThisPcAndThePortInUse)
{
    EXPECT_TRUE(form.setupNetworkAction->isEnabled());
    ASSERT_TRUE(networkSetupForm);
    ShowNetworkSetup(false);
    EXPECT_TRUE(networkSetupForm->isVisible());
    EXPECT_FALSE(networkSetupForm->isModal()) << "the main window stays usable";
    EXPECT_EQ(networkSetupForm->windowTitle(), QStringLiteral("Setting up Network..."));
    // The help is the flowed form of NetworkHelpText for the port in use.
    EXPECT_EQ(networkSetupForm->helpText->toPlainText(), FlowingText(NetworkHelpText(form.ServerPort)));
    EXPECT_EQ(networkSetupForm->helpText->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(networkSetupForm->hostNameEdit->text(), QSysInfo::machineHostName());
    EXPECT_EQ(
        networkSetupForm->addressEdit->text(),
        ClientAddress(QHostInfo::fromName(QHostInfo::localHostName()).addresses(), QNetworkInterface::allAddresses()));
    // Closing hides the form rather than destroying it.
    networkSetupForm->onCloseClicked();
    EXPECT_FALSE(networkSetupForm->isVisible());
}

TEST(SetupNetwork, TheHelpFlowsInParagraphs)
{
    const QString text = FlowingText(NetworkHelpText(QStringLiteral("3243")));
    // Paragraphs are separated by a blank line.
    const QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 9);
    EXPECT_EQ(paragraphs[0], QStringLiteral("Setting up a Kestrum network connection."));
    EXPECT_EQ(paragraphs[3], QStringLiteral("2.) Write down the information you see in the silver box to the left "
                                            "(HostName & IP Address).  You will need this information when "
                                            "installing Kestrum Client on the client computers."));
    EXPECT_TRUE(paragraphs[4].endsWith(QStringLiteral("DESK IS OPENED AND RUNNING on the administrators computer.")));
    EXPECT_FALSE(text.contains(QStringLiteral("\n "))) << "no line starts with a space";
}

TEST(SetupNetwork, TheAddressForTheClients)
{
    const QHostAddress loopback(QStringLiteral("127.0.1.1"));
    const QHostAddress lan(QStringLiteral("192.0.2.10"));
    const QHostAddress second(QStringLiteral("198.51.100.7"));
    const QHostAddress v6(QStringLiteral("2001:db8::1"));
    // The cases show the choice: the name's first IPv4 address other than loopback, otherwise the
    // first such interface address, otherwise an empty string. IPv6 and loopback addresses are
    // skipped in both lists.
    struct Case {
        const char* name;
        QList<QHostAddress> lookedUp;
        QList<QHostAddress> interfaces;
        const char* shown;
    } cases[] = {
        {"first address of the name", {v6, lan, second}, {second}, "192.0.2.10"},
        {"the name is only loopback", {loopback}, {QHostAddress::LocalHost, v6, second, lan}, "198.51.100.7"},
        {"the name is not found", {}, {QHostAddress::LocalHost, lan}, "192.0.2.10"},
        {"no network at all", {}, {QHostAddress::LocalHost}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientAddress(c.lookedUp, c.interfaces), QLatin1String(c.shown)) << c.name;
}

TEST(SetupNetwork, TheHelpTextNamesThePort)
{
    const QStringList help = NetworkHelpText(QStringLiteral("3243"));
    ASSERT_EQ(help.size(), 40);
    EXPECT_EQ(help[3], QStringLiteral("if you follow these simple steps.  Kestrum has analyzed "));
    EXPECT_EQ(help[27], QStringLiteral(" b) Open Kestrum Client and click \"FILE\" then click"));
    EXPECT_EQ(help[28], QStringLiteral(" \"CONNECT\".  Enter the information you gathered from"));
    EXPECT_EQ(help[33], QStringLiteral(" Client is \"3243\" and does not need to be changed unless"));
    EXPECT_EQ(help[39], QStringLiteral(" administrator."));
}

} // namespace

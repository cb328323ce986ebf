/*
 * Tests SerialPort against a pseudo-terminal that the fixture maps as COM3 inside a temporary
 * environment. The tests cover which names resolve to a device, the raw line settings an open
 * applies and a close puts back, exclusive holding, refusal of anything that is not a terminal,
 * and reads that return what has arrived or time out empty. Each test gets a fresh fixture, so
 * mappings and terminal state never carry over between tests.
 */
#include "platform/serialport.h"

#include "pseudoterminal.h"
#include "tempinstallation.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrum;
using kestrum::testing::MapPorts;
using kestrum::testing::PseudoTerminal;
using kestrum::testing::SameSettings;
using kestrum::testing::TempEnvironment;

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the terminal and its path already exist when
    // COM3 is mapped to it.
    SerialPortTest() { MapPorts({{QStringLiteral("COM3"), terminal.path()}}); }

    QByteArray readAll(SerialPort& port, int size)
    {
        // Holds 100 bytes, so size must not exceed 100; every call here passes 50.
        char buffer[100] = {};
        const int count = port.Read(buffer, size);
        return QByteArray(buffer, count);
    }

    TempEnvironment environment;
    PseudoTerminal terminal;
};

TEST_F(SerialPortTest, OnlyComOneToNineNameADevice)
{
    // COM1 and COM9 map to empty strings yet are expected as /dev/ttyS0 and /dev/ttyS8, so an
    // empty mapping falls back to /dev/ttyS(n-1). COM4's explicit mapping wins over that default.
    Registry().WriteString(QLatin1String(SerialPort::PortsKey), QStringLiteral("COM4"), QStringLiteral("/dev/ttyACM0"));
    Registry().WriteString(QLatin1String(SerialPort::PortsKey), QStringLiteral("COM1"), QString());
    Registry().WriteString(QLatin1String(SerialPort::PortsKey), QStringLiteral("COM9"), QString());
    struct Case {
        const char* name;
        const char* device; // nullptr: not a port
    } cases[] = {
        {"COM1", "/dev/ttyS0"}, {"COM9", "/dev/ttyS8"}, {"COM4", "/dev/ttyACM0"}, {"COM0", nullptr},
        {"COM10", nullptr},     {"COM1 ", nullptr},     {"com1", nullptr},        {"LPT1", nullptr},
        {"COM", nullptr},       {"", nullptr},          {"/dev/ttyS0", nullptr},  {"0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto device = SerialPort::DevicePathOf(QLatin1String(c.name));
        if (c.device)
            EXPECT_EQ(device, QString::fromLatin1(c.device));
        else
            EXPECT_FALSE(device.has_value());
    }
}

TEST_F(SerialPortTest, AnOpenPortIsRawNineSixHundredEightNoneOneAndClosingRestoresIt)
{
    // Captured first so that both the explicit close and the destructor can be compared against
    // the original line-mode settings.
    const termios before = terminal.settings();
    ASSERT_TRUE(before.c_lflag & ICANON) << "a new terminal starts in line mode";
    {
        SerialPort port;
        ASSERT_TRUE(port.Open(QStringLiteral("COM3")));
        const termios open = terminal.settings();
        EXPECT_EQ(cfgetispeed(&open), speed_t(B9600));
        EXPECT_EQ(cfgetospeed(&open), speed_t(B9600));
        EXPECT_EQ(open.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(open.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(open.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
        EXPECT_EQ(open.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(open.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u) << "CR and LF arrive as sent";
        EXPECT_EQ(open.c_oflag & OPOST, 0u);
        port.Close();
        EXPECT_FALSE(port.IsOpen());
        EXPECT_TRUE(SameSettings(terminal.settings(), before));
        // Reopened so that leaving the scope has to restore the settings through the destructor,
        // as the check after the block requires.
        ASSERT_TRUE(port.Open(QStringLiteral("COM3")));
    }
    EXPECT_TRUE(SameSettings(terminal.settings(), before)) << "the destructor closes too";
}

TEST_F(SerialPortTest, APortIsHeldExclusively)
{
    SerialPort first;
    ASSERT_TRUE(SerialPort::CanOpen(QStringLiteral("COM3")));
    ASSERT_TRUE(first.Open(QStringLiteral("COM3")));
    SerialPort second;
    // While the first port holds COM3, a second open fails and leaves its port closed, and CanOpen
    // agrees.
    EXPECT_FALSE(second.Open(QStringLiteral("COM3")));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_FALSE(SerialPort::CanOpen(QStringLiteral("COM3")));
    first.Close();
    EXPECT_TRUE(SerialPort::CanOpen(QStringLiteral("COM3")));
    EXPECT_TRUE(second.Open(QStringLiteral("COM3")));
}

TEST_F(SerialPortTest, OnlyTerminalsAreOpened)
{
    const QString file = environment.root() + QStringLiteral("/plain");
    const QString fifo = environment.root() + QStringLiteral("/fifo");
    {
        QFile plain(file);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("keep");
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each mapping names something other than a terminal: a character device that is no tty, a
    // regular file, a fifo and a directory.
    MapPorts({{QStringLiteral("COM1"), QStringLiteral("/dev/null")},
              {QStringLiteral("COM2"), file},
              {QStringLiteral("COM3"), fifo},
              {QStringLiteral("COM4"), environment.root()}});
    for (const char* name : {"COM1", "COM2", "COM3", "COM4", "COM5", "COM0", "/dev/null"}) {
        SCOPED_TRACE(name);
        SerialPort port;
        EXPECT_FALSE(port.Open(QLatin1String(name)));
        EXPECT_FALSE(port.IsOpen());
        EXPECT_FALSE(SerialPort::CanOpen(QLatin1String(name)));
    }
    // Opening attempts must not truncate or write the regular file.
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("keep"));
}

TEST_F(SerialPortTest, AReadTakesWhatHasArrivedUpToItsSize)
{
    SerialPort port;
    ASSERT_TRUE(port.Open(QStringLiteral("COM3")));
    EXPECT_EQ(readAll(port, 50), QByteArray()) << "nothing has arrived: the read times out empty";
    // 82 bytes are sent, and waitUnread makes sure all of them are pending before reading. The
    // first 50-byte read takes 30 'a' and 20 'b'. The second takes the other 30 'b' plus CR LF,
    // which raw mode leaves untranslated. The third read finds nothing.
    terminal.send(QByteArray(30, 'a') + QByteArray(50, 'b') + "\r\n");
    ASSERT_TRUE(terminal.waitUnread(82));
    EXPECT_EQ(readAll(port, 50), QByteArray(30, 'a') + QByteArray(20, 'b'));
    EXPECT_EQ(readAll(port, 50), QByteArray(30, 'b') + "\r\n");
    EXPECT_EQ(readAll(port, 50), QByteArray());
}

TEST_F(SerialPortTest, AReadFromADeviceThatWentAwayWaitsOutTheTimeOut)
{
    SerialPort port;
    ASSERT_TRUE(port.Open(QStringLiteral("COM3")));
    terminal.hangUp();
    // Repeated three times, because every failed read after the hang-up must wait out the timeout;
    // 5 ms of slack allows for timer granularity.
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(readAll(port, 50), QByteArray());
        EXPECT_GE(timer.elapsed(), SerialPort::ReadTimeoutMs - 5) << "a failing read must not make its reader spin";
    }
}

} // namespace

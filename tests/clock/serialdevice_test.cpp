/*
 * Tests the splitting of device bytes into lines, the masking of device messages, and the serial
 * device on pseudo-terminals mapped to COM names. Each complete line reaches the device's
 * callback, which appends it to the fixture's list. The device tests cover reads split across
 * lines, a reopen onto another port, and a close while a line waits for the GUI thread. They also
 * cover a close from inside the callback, a close while lines stream in, and a port that cannot be
 * opened.
 */
#include "clock/devicelines.h"
#include "clock/serialreader.h"
#include "pseudoterminal.h"
#include "qtprint.h"
#include "tempinstallation.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kestrum;
using kestrum::testing::MapPorts;
using kestrum::testing::PseudoTerminal;
using kestrum::testing::SameSettings;
using kestrum::testing::TempEnvironment;

namespace {

// CR LF or a lone LF ends a line, and a CR elsewhere stays in it. An unended tail waits in
// Pending. Bytes are read as Windows-1252.
TEST(DeviceLines, EveryCompleteLineInOrderAndTheTailWaits)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> reads;
        QStringList lines;
        QByteArray pending;
    } cases[] = {
        {"CR LF", {"1234\r\n"}, {"1234"}, ""},
        {"split across reads", {"12", "34\r\n"}, {"1234"}, ""},
        {"split inside the line end", {"1234\r", "\n"}, {"1234"}, ""},
        {"two lines in one read", {"1234\r\n5678\r\n"}, {"1234", "5678"}, ""},
        {"a line and the start of the next", {"1234\r\n56", "78\r\n"}, {"1234", "5678"}, ""},
        {"LF alone keeps the last character", {"1234\n"}, {"1234"}, ""},
        {"LF alone, five characters", {"12345\n"}, {"12345"}, ""},
        {"an empty line", {"\r\n"}, {""}, ""},
        {"a CR inside a line stays", {"12\r34\r\n"}, {"12\r34"}, ""},
        {"no line end yet", {"123"}, {}, "123"},
        {"a zero byte ends the read",
         {QByteArray("12\0"
                     "99\r\n",
                     7),
          "34\r\n"},
         {"1234"},
         ""},
        {"Windows-1252 text", {"Caf\xe9!\r\n"}, {QStringLiteral("Caf\u00e9!")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceLines received;
        QStringList lines;
        for (const QByteArray& read : c.reads)
            lines += received.Append(read.constData());
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(received.Pending(), c.pending);
    }
}

// Each digit becomes a star and every other character stays: "ID 12-3a" gives "ID **-*a".
TEST(DeviceLines, MessagesHideDigitsWhenPasscodesAreHidden)
{
    EXPECT_EQ(DeviceLineMessage(QStringLiteral("12345678"), false), QStringLiteral("12345678"));
    EXPECT_EQ(DeviceLineMessage(QStringLiteral("12345678"), true), QStringLiteral("********"));
    EXPECT_EQ(DeviceLineMessage(QStringLiteral("ID 12-3a"), true), QStringLiteral("ID **-*a"));
}

class SerialDeviceTest : public ::testing::Test {
protected:
    SerialDeviceTest()
    {
        MapPorts({{QStringLiteral("COM3"), terminal.path()}, {QStringLiteral("COM5"), other.path()}});
    }

    bool waitForLines(int count)
    {
        // The long wait gives room on a loaded machine; the wait ends as soon as enough lines
        // arrive.
        return QTest::qWaitFor([&] { return lines.size() >= count; }, 60000);
    }
    // Keeps the GUI thread away from its events, as a long handler would.
    static void busy(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    TempEnvironment environment;
    PseudoTerminal terminal;
    PseudoTerminal other;
    QStringList lines;
    // Declared after the terminals and the list, so it is destroyed before them.
    SerialDevice device{[this](const QString& line) { lines << line; }};
};

TEST_F(SerialDeviceTest, LinesArriveWholeWhateverTheReads)
{
    ASSERT_TRUE(device.Open(QStringLiteral("COM3")));
    terminal.send("12");
    // The partial "12" is held as Pending until its line end arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.ReceivedText().Pending() == "12"; }, 5000));
    EXPECT_EQ(lines, QStringList());
    terminal.send("34\r\n");
    ASSERT_TRUE(waitForLines(1));
    terminal.send("1111\r\n2222\r\n");
    ASSERT_TRUE(waitForLines(3));
    EXPECT_EQ(lines, (QStringList{"1234", "1111", "2222"}));
}

TEST_F(SerialDeviceTest, TextWithoutItsLineEndWaitsForTheNextPort)
{
    ASSERT_TRUE(device.Open(QStringLiteral("COM3")));
    terminal.send("12");
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.ReceivedText().Pending() == "12"; }, 5000));
    // Opening COM5 closes COM3, but the pending "12" carries over and is completed by COM5's
    // "34\r\n".
    ASSERT_TRUE(device.Open(QStringLiteral("COM5")));
    EXPECT_TRUE(SerialPort::CanOpen(QStringLiteral("COM3"))) << "opening another port closes the first";
    other.send("34\r\n");
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(lines, QStringList{"1234"});
}

TEST_F(SerialDeviceTest, ClosingRunsAHandOverThatWaitsForTheGuiThread)
{
    // The line is in the terminal before the port opens, so once nothing is left unread the reader has it and,
    // with this thread kept from its events, waits for it.
    // (LF alone: the terminal, not yet raw, would turn a CR into a second line end.)
    terminal.send("1234\n");
    // The five bytes of "1234\n" wait unread before the port opens.
    ASSERT_TRUE(terminal.waitUnread(5));
    ASSERT_TRUE(device.Open(QStringLiteral("COM3")));
    ASSERT_TRUE(terminal.waitAllRead());
    // The close hands the waiting line over before it returns.
    device.Close();
    EXPECT_EQ(lines, QStringList{"1234"});
    EXPECT_FALSE(device.IsOpen());
    // Events run here, and the line must not be delivered a second time.
    QTest::qWait(50);
    EXPECT_EQ(lines, QStringList{"1234"}) << "handed over once";
    terminal.send("5678\r\n");
    QTest::qWait(300);
    EXPECT_EQ(lines, QStringList{"1234"}) << "nothing is read after the close";
}

TEST_F(SerialDeviceTest, ClosingFromInsideAHandOverReturns)
{
    const termios before = terminal.settings();
    // The callback captures closer by reference, so it can close the device from inside a
    // handover.
    SerialDevice closer([&](const QString& line) {
        lines << line;
        closer.Close(); // as a user would through a message box the line raised
    });
    ASSERT_TRUE(closer.Open(QStringLiteral("COM3")));
    terminal.send("ABCDEF\r\n9\r\n");
    ASSERT_TRUE(waitForLines(2));
    // The second line of the same read is still delivered after the close.
    EXPECT_EQ(lines, (QStringList{"ABCDEF", "9"})) << "the rest of the read is still handled";
    EXPECT_FALSE(closer.IsOpen());
    EXPECT_TRUE(SerialPort::CanOpen(QStringLiteral("COM3")));
    // Closing restores the terminal settings found before the open.
    EXPECT_TRUE(SameSettings(terminal.settings(), before));
}

TEST_F(SerialDeviceTest, ClosingWhileLinesStreamInEndsCleanly)
{
    const termios before = terminal.settings();
    ASSERT_TRUE(device.Open(QStringLiteral("COM3")));
    std::atomic<bool> stop{false};
    std::thread scanner([&] {
        // Sends up to 400 lines a millisecond apart until told to stop.
        for (int i = 0; i < 400 && !stop; ++i) {
            terminal.send("1234\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_TRUE(waitForLines(3));
    // The GUI thread is kept busy so that lines pile up before the close.
    busy(150);
    device.Close();
    stop = true;
    scanner.join();
    EXPECT_FALSE(device.IsOpen());
    // filter keeps the lines containing 1234, so equal sizes mean no line was cut or merged.
    EXPECT_EQ(lines.filter(QStringLiteral("1234")).size(), lines.size()) << "every line whole";
    EXPECT_TRUE(SameSettings(terminal.settings(), before));
    EXPECT_TRUE(SerialPort::CanOpen(QStringLiteral("COM3")));
}

TEST_F(SerialDeviceTest, APortThatCannotBeOpenedLeavesNothingRunning)
{
    SerialPort holder;
    // The holder keeps COM3 open, so the device cannot open it.
    ASSERT_TRUE(holder.Open(QStringLiteral("COM3")));
    EXPECT_FALSE(device.Open(QStringLiteral("COM3")));
    EXPECT_FALSE(device.IsOpen());
    // COM7 is not mapped, so it fails too; closing a device that never opened must still return.
    EXPECT_FALSE(device.Open(QStringLiteral("COM7")));
    device.Close();
}

} // namespace

/*
 * Checks that lines the scanner writes on COM3 punch, report and mask the way keypad entry does.
 * Each test starts the ScannerForm fixture with its employees and writes raw bytes on the scanner
 * side. It then waits on the clocked-in list or on the prompter's messages. Windows typed in
 * elsewhere show that device punches never take the keyboard. The parameterised suite shows that a
 * port the form cannot open is reported once at start-up, while the keypad still punches.
 */
#include "scannerform.h"
#include "windowtypedin.h"

using namespace kestrum;
using kestrum::testing::MapPorts;
using kestrum::testing::PseudoTerminal;
using kestrum::testing::SameSettings;

namespace {

using SerialPunch = kestrum::testing::ScannerForm;

TEST_F(SerialPunch, ADeviceLinePunchesAsTheKeypadDoes)
{
    // The terminal's settings are kept so the end of the test can check that closing the form put
    // them back.
    const termios before = scanner.settings();
    startWithEmployees();
    EXPECT_EQ(form.CommPortName, QStringLiteral("COM3"));
    EXPECT_EQ(startupMessages, QStringList());

    scanner.send("1234\r\n");
    ASSERT_TRUE(waitForList({"Ann Lee (5:04pm)"}));
    // Data gains the punch record with its CR LF end, while InOut holds the latest record alone.
    EXPECT_EQ(field("1234", "Data"), QStringLiteral("i170412142026\r\n"));
    EXPECT_EQ(field("1234", "InOut"), QStringLiteral("i170412142026"));
    // The passcode box stays empty because a device line never passes through it.
    EXPECT_EQ(form.passcodeEdit->text(), QString());

    // A line split across two reads, a line ended by LF alone, and two lines in one read.
    scanner.send("56");
    // The pause lets "56" arrive as its own read, so the reader must keep the partial line until
    // "78" and its line end come.
    QTest::qWait(300);
    scanner.send("78\r\n");
    // 5678 clocks Bob in, the LF-ended 1234 clocks Ann out, then one read with two lines clocks
    // Bob out and Ann back in.
    ASSERT_TRUE(waitForList({"Ann Lee (5:04pm)", "Bob Roe (5:04pm)"}));
    scanner.send("1234\n");
    ASSERT_TRUE(waitForList({"Bob Roe (5:04pm)"}));
    scanner.send("5678\r\n1234\r\n");
    ASSERT_TRUE(waitForList({"Ann Lee (5:04pm)"}));
    // Bob's Data now holds both his records, each with its own CR LF.
    EXPECT_EQ(field("5678", "Data"), QStringLiteral("i170412142026\r\no170412142026\r\n"));
    EXPECT_EQ(prompter.messages(), QStringList());

    form.close();
    EXPECT_FALSE(form.CommPortOpen()) << "the shut-down closes the port";
    // The terminal settings match those taken before the start, and COM3 can be opened again, so
    // the form let go of the port.
    EXPECT_TRUE(SameSettings(scanner.settings(), before));
    EXPECT_TRUE(SerialPort::CanOpen(QStringLiteral("COM3")));
}

// Each line that is no passcode of an employee shows its message; the clock takes no keyboard from another window.
TEST_F(SerialPunch, LinesThatAreNotPasscodesShowTheirMessages)
{
    startWithEmployees();
    kestrum::testing::WindowTypedIn elsewhere;
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere.HasTheKeyboard(); }, 30000));
    struct Case {
        const char* sent;
        const char* message;
    } cases[] = {
        {"ABCD\r\n", "Pass code must be 4 numeric digits!"},
        {"9999\r\n", "Incorrect pass code!"},
        {"123\r\n", "123"},
        {"12345\r\n", "12345"},
        {"1234 5678\r\n", "1234 5678"},
        {"<b>12</b>\r\n", "<b>12</b>"},
    };
    // Each case clears the prompter, sends one line and expects exactly that line's message while
    // the other window keeps the keyboard.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        prompter.clear();
        scanner.send(c.sent);
        ASSERT_TRUE(waitForMessages(1));
        // The short wait gives a second, unexpected message time to appear before the list is
        // compared.
        QTest::qWait(50);
        EXPECT_EQ(prompter.messages(), QStringList{QLatin1String(c.message)});
        EXPECT_EQ(form.passcodeEdit->text(), QString());
        EXPECT_TRUE(elsewhere.HasTheKeyboard());
    }
    // The prompter is not cleared here, so the count of one is still the last case's message.
    scanner.send("\r\n");
    QTest::qWait(300);
    EXPECT_EQ(prompter.messages().size(), 1) << "an empty line is ignored";
    EXPECT_EQ(field("1234", "Data"), QString());
    EXPECT_EQ(listed(), QStringList());
}

// Someone typing in another window keeps the keyboard through the scanner's punches.
TEST_F(SerialPunch, ADevicePunchLeavesTheKeyboardWhereItIs)
{
    startWithEmployees();
    kestrum::testing::WindowTypedIn elsewhere;
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere.HasTheKeyboard(); }, 30000));
    scanner.send("1234\r\n");
    ASSERT_TRUE(waitForList({"Ann Lee (5:04pm)"}));
    EXPECT_TRUE(elsewhere.HasTheKeyboard());
    EXPECT_EQ(form.passcodeEdit->text(), QString());
}

TEST_F(SerialPunch, HiddenPasscodesAreNotShownInTheMessages)
{
    startWithEmployees("hdpscd=1\r\n");
    scanner.send("12345678\r\nID 42x\r\n");
    ASSERT_TRUE(waitForMessages(2));
    // With hdpscd=1 each digit in a reported line becomes an asterisk: "12345678" shows as eight
    // of them, and "ID 42x" keeps its letters as "ID **x".
    EXPECT_EQ(prompter.messages(), (QStringList{"********", "ID **x"}));
}

TEST_F(SerialPunch, ClosingThePortWhileItsMessageIsUpDoesNotHang)
{
    startWithEmployees();
    // The handler closes the port while the first message is still up. The test then checks that
    // this returns, and that the later 1234 is never read.
    prompter.onShow([&](const ScriptedPrompter::Record&) { form.CloseCommPort(); });
    scanner.send("123\r\n");
    ASSERT_TRUE(waitForMessages(1));
    EXPECT_FALSE(form.CommPortOpen());
    EXPECT_TRUE(SerialPort::CanOpen(QStringLiteral("COM3")));
    scanner.send("1234\r\n");
    QTest::qWait(300);
    EXPECT_EQ(listed(), QStringList());
}

// One way COM3 is refused: the text written to the serial port line of opt32.dll, and what COM3
// maps to.
struct Refusal {
    const char* name;
    const char* line8;
    const char* device; // what COM3 stands for; nullptr: the scanner, held by someone else
};

// Lets gtest print a case by its name alone.
void PrintTo(const Refusal& refusal, std::ostream* os) { *os << refusal.name; }

class SerialStartupRefusal : public SerialPunch, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SerialStartupRefusal, APortThatCannotBeOpenedIsReportedAndTheStartGoesOn)
{
    const Refusal& c = GetParam();
    Opt32File::WriteLine(install.path(QStringLiteral("opt32.dll")), Opt32File::SerialPortLine, QLatin1String(c.line8));
    SerialPort holder;
    // Either COM3 maps to a device that is not a terminal, or the scanner port is held open by
    // another SerialPort for the whole test.
    if (c.device)
        MapPorts({{QStringLiteral("COM3"), QString::fromLatin1(c.device)}});
    else
        ASSERT_TRUE(holder.Open(QStringLiteral("COM3")));
    start({{"Ann Lee", "1234", "", ""}});
    EXPECT_EQ(startupMessages, QStringList{"Invalid handle on comm port!"});
    // After the refusal the port name falls back to "0", the same value a start with no serial
    // port leaves.
    EXPECT_EQ(form.CommPortName, QStringLiteral("0"));
    EXPECT_FALSE(form.CommPortOpen());
    punch("1234");
    EXPECT_EQ(listed(), QStringList{"Ann Lee (5:04pm)"}) << "the keypad still punches";
}

// APath writes a device path to the serial port line instead of a COM name, and it is refused the
// same way.
INSTANTIATE_TEST_SUITE_P(Ports, SerialStartupRefusal,
                         ::testing::Values(Refusal{"NotATerminal", "COM3", "/dev/null"},
                                           Refusal{"InUse", "COM3", nullptr},
                                           Refusal{"APath", "/dev/ttyS0", "/dev/null"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

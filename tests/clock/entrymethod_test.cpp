/*
 * Drives EntryMethodForm, the dialog that chooses between a plain keyboard and a barcode scanner
 * on a serial port, over the ScannerForm fixture's main window and its scanner devices. OK applies
 * the choice to the window's open port and to the port line stored in opt32, and Cancel leaves
 * both alone. The tests cover closing the port for the keyboard, refusing OK with no port chosen,
 * reopening the port already in use, and a port that fails to open but is stored anyway.
 */
#include "clock/entrymethod.h"
#include "scannerform.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace kestrum;

namespace {

class EntryMethod : public kestrum::testing::ScannerForm {
protected:
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < dialog.portList->count(); ++i)
            texts << dialog.portList->item(i)->text();
        return texts;
    }
    // Exactly one item must match, so a missing or duplicated entry fails before the choice is
    // made.
    void choose(const char* item)
    {
        const auto found = dialog.portList->findItems(QLatin1String(item), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << item;
        dialog.portList->setCurrentItem(found.first());
    }
    void ok() { QTest::mouseClick(dialog.okButton, Qt::LeftButton); }

    // The dialog is built on the fixture's window, so OK changes that window's port and its stored
    // settings.
    EntryMethodForm dialog{form};
};

TEST_F(EntryMethod, ShowsTheUsablePortsAndTheOneInUse)
{
    startWithEmployees();
    dialog.show();
    EXPECT_EQ(dialog.promptLabel->text(), QStringLiteral("Please select a method for clocking in/out."));
    EXPECT_EQ(dialog.keyboardRadio->text(), QStringLiteral("Standard Keyboard"));
    EXPECT_EQ(dialog.scannerRadio->text(), QStringLiteral("Barcode Scanner && Keyboard"));
    EXPECT_EQ(items(), (QStringList{"Comm Port 3", "Comm Port 5"})) << "the port in use, and the free one";
    EXPECT_TRUE(dialog.scannerRadio->isChecked());
    EXPECT_TRUE(dialog.portList->isEnabled());
    EXPECT_EQ(dialog.portStatusLabel->text(), QStringLiteral("Currently Connected to COM3"));

    // The port list is usable only while the scanner is chosen.
    QTest::mouseClick(dialog.keyboardRadio, Qt::LeftButton);
    EXPECT_FALSE(dialog.portList->isEnabled());
    QTest::mouseClick(dialog.scannerRadio, Qt::LeftButton);
    EXPECT_TRUE(dialog.portList->isEnabled());
    QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(form.CommPortOpen()) << "Cancel changes nothing";
    EXPECT_EQ(opt32()[Opt32File::SerialPortLine], QStringLiteral("COM3"));
}

TEST_F(EntryMethod, TheKeyboardClosesThePortAndStoresZero)
{
    // The device's terminal settings are read before start-up, so the test can show that closing
    // the port leaves them as they were.
    const termios before = scanner.settings();
    startWithEmployees();
    dialog.show();
    QTest::mouseClick(dialog.keyboardRadio, Qt::LeftButton);
    ok();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(form.CommPortOpen());
    EXPECT_TRUE(kestrum::testing::SameSettings(scanner.settings(), before));
    // The keyboard is stored as "0". The file keeps its full line count, and the password line is
    // untouched.
    EXPECT_EQ(form.CommPortName, QStringLiteral("0"));
    const QStringList lines = opt32();
    EXPECT_EQ(lines.size(), Opt32File::LineCount);
    EXPECT_EQ(lines[Opt32File::SerialPortLine], QStringLiteral("0"));
    EXPECT_EQ(lines[Opt32File::PasswordLine], QStringLiteral("SCRAMBLED"));

    // Reopening shows the stored keyboard choice with no status text, yet both ports are still
    // listed.
    dialog.show();
    EXPECT_TRUE(dialog.keyboardRadio->isChecked());
    EXPECT_FALSE(dialog.portList->isEnabled());
    EXPECT_EQ(dialog.portStatusLabel->text(), QString());
    EXPECT_EQ(items(), (QStringList{"Comm Port 3", "Comm Port 5"}));
    // With the port closed, a scanned passcode punches nobody.
    scanner.send("1234\r\n");
    QTest::qWait(300);
    EXPECT_EQ(listed(), QStringList());
}

TEST_F(EntryMethod, APortIsOpenedAtOnceAndStored)
{
    startWithoutPort();
    dialog.show();
    QTest::mouseClick(dialog.scannerRadio, Qt::LeftButton);
    ok();
    // OK with the scanner chosen but no port selected only shows a message, and the dialog stays
    // open.
    EXPECT_EQ(prompter.messages(), QStringList{"Please select a comm port!"});
    EXPECT_TRUE(dialog.isVisible());

    choose("Comm Port 5");
    ok();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(form.CommPortOpen());
    EXPECT_EQ(form.CommPortName, QStringLiteral("COM5"));
    EXPECT_EQ(opt32()[Opt32File::SerialPortLine], QStringLiteral("COM5"));
    // The second device answers on COM5, so this read proves the new port is live.
    second.send("5678\r\n");
    ASSERT_TRUE(waitForList({"Bob Roe (5:04pm)"}));

    // The port already open: closed and opened again, still read once.
    dialog.show();
    EXPECT_EQ(dialog.portStatusLabel->text(), QStringLiteral("Currently Connected to COM5"));
    choose("Comm Port 5");
    ok();
    EXPECT_TRUE(form.CommPortOpen());
    second.send("1234\r\n");
    ASSERT_TRUE(waitForList({"Ann Lee (5:04pm)", "Bob Roe (5:04pm)"}));
    // Data holds a single punch, so the code was read once even though the port was opened twice.
    EXPECT_EQ(field("1234", "Data"), QStringLiteral("i170412142026\r\n"));
    EXPECT_EQ(prompter.messages(), QStringList{"Please select a comm port!"});
}

TEST_F(EntryMethod, APortThatCannotBeOpenedIsStoredAllTheSame)
{
    startWithEmployees();
    dialog.show();
    SerialPort holder;
    ASSERT_TRUE(holder.Open(QStringLiteral("COM5"))); // taken by another program after the list was made
    choose("Comm Port 5");
    ok();
    // The open fails with a message, yet the dialog closes and COM5 becomes both the current and
    // the stored name.
    EXPECT_EQ(prompter.messages(), QStringList{"Invalid handle on comm port!"});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(form.CommPortOpen());
    EXPECT_TRUE(SerialPort::CanOpen(QStringLiteral("COM3"))) << "the old port was let go";
    EXPECT_EQ(form.CommPortName, QStringLiteral("COM5"));
    EXPECT_EQ(opt32()[Opt32File::SerialPortLine], QStringLiteral("COM5"));

    dialog.show();
    EXPECT_EQ(items(), (QStringList{"Comm Port 3", "Comm Port 5"}));
    EXPECT_TRUE(dialog.scannerRadio->isChecked());
    EXPECT_EQ(dialog.portStatusLabel->text(), QString()) << "not connected to a port that is not open";
}

} // namespace

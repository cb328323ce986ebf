/*
 * A dialog that chooses between keyboard entry and a barcode scanner on a COM port. Each time it
 * is shown, it lists COM1 to COM9 where a port can be opened, or where the clock window already
 * holds it, and checks the radio button that matches the window's CommPortName. OK closes the
 * window's port, opens the chosen one if a scanner was picked, and stores the choice both in the
 * opt32 file and in CommPortName. Cancel changes nothing.
 */
#include "clock/entrymethod.h"

#include "clock/clockwidgets.h"
#include "clock/mainform.h"
#include "clock/optionfiles.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/serialport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace kestrum {

EntryMethodForm::EntryMethodForm(ClockWindow& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("entryMethodForm"));
    setWindowTitle(QStringLiteral("Entry Method..."));
    setFixedSize(300, 272);
    // Centred on the primary screen; with no screen, the dialog keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    promptLabel = named(new QLabel(QStringLiteral("Please select a method for clocking in/out."), this), "promptLabel");
    promptLabel->setGeometry(16, 12, 268, 20);
    keyboardRadio = named(new QRadioButton(QStringLiteral("Standard Keyboard"), this), "keyboardRadio");
    keyboardRadio->setGeometry(24, 40, 250, 22);
    // This is only the initial state; onShow checks the button that matches the stored port.
    keyboardRadio->setChecked(true);
    // "&&" shows one literal ampersand, because a single "&" would mark a keyboard mnemonic.
    scannerRadio = named(new QRadioButton(QStringLiteral("Barcode Scanner && Keyboard"), this), "scannerRadio");
    scannerRadio->setGeometry(24, 64, 250, 22);
    portList = named(new QListWidget(this), "portList");
    portList->setGeometry(46, 92, 160, 110);
    portList->setEnabled(false);
    portStatusLabel = named(new QLabel(this), "portStatusLabel");
    portStatusLabel->setGeometry(16, 208, 268, 20);
    portStatusLabel->setAlignment(Qt::AlignCenter);
    okButton = named(new QPushButton(QStringLiteral("OK"), this), "okButton");
    okButton->setGeometry(60, 236, 84, 26);
    cancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton");
    cancelButton->setGeometry(156, 236, 84, 26);

    connect(keyboardRadio, &QRadioButton::clicked, this, [this] { onKeyboardClicked(); });
    connect(scannerRadio, &QRadioButton::clicked, this, [this] { onScannerClicked(); });
    // Only OK runs under Guarded; it is the handler that opens a port and writes the option file.
    connect(okButton, &QPushButton::clicked, this, [this] { Guarded([&] { onOkClicked(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelClicked(); });
}

void EntryMethodForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // onShow runs on every show, so the port list and status are built fresh each time the dialog
    // opens.
    Guarded([&] { onShow(); });
}

void EntryMethodForm::onShow()
{
    portList->clear();
    for (int n = 1; n <= 9; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        // The port this program holds cannot be opened a second time; it is listed all the same.
        if (name == main_.CommPortName || SerialPort::CanOpen(name))
            portList->addItem(QStringLiteral("Comm Port %1").arg(n));
    }
    // An empty name or "0" means keyboard entry; any other name means the scanner.
    const bool port = !main_.CommPortName.isEmpty() && main_.CommPortName != QLatin1String("0");
    (port ? scannerRadio : keyboardRadio)->setChecked(true);
    portList->setEnabled(port);
    // Only a port that is really open is called connected.
    portStatusLabel->setText(
        port && main_.CommPortOpen() ? QStringLiteral("Currently Connected to ") + main_.CommPortName : QString());
}

void EntryMethodForm::onKeyboardClicked() { portList->setEnabled(false); }

void EntryMethodForm::onScannerClicked() { portList->setEnabled(true); }

void EntryMethodForm::onCancelClicked() { reject(); }

void EntryMethodForm::onOkClicked()
{
    if (keyboardRadio->isChecked()) {
        // Closing the port before "0" is stored means keyboard entry never leaves a scanner port
        // held.
        main_.CloseCommPort();
        StorePort(QStringLiteral("0"));
        accept();
        return;
    }
    const QList<QListWidgetItem*> selected = portList->selectedItems();
    if (selected.isEmpty()) {
        Prompter::instance().ShowMessage(QStringLiteral("Please select a comm port!"));
        return;
    }
    // Takes the item's last character: "Comm Port 7" becomes "COM7". This works because the list
    // holds only ports 1 to 9.
    const QString portName = QStringLiteral("COM") + selected.first()->text().right(1);
    // The old port is closed first, so picking the port already held opens it again.
    main_.CloseCommPort();
    main_.OpenCommPort(portName);
    // Stored even when the port could not be opened: the next start tries it again.
    StorePort(portName);
    accept();
}

void EntryMethodForm::StorePort(const QString& portName)
{
    // The file is written before the member, so a throw from WriteLine leaves CommPortName
    // unchanged.
    Opt32File::WriteLine(main_.Opt32Path, Opt32File::SerialPortLine, portName);
    main_.CommPortName = portName;
}

} // namespace kestrum

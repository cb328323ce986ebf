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

TForm5::TForm5(TForm1& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Entry Method..."));
    setFixedSize(300, 272);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    Label1 = named(new QLabel(QStringLiteral("Please select a method for clocking in/out."), this), "Label1");
    Label1->setGeometry(16, 12, 268, 20);
    RadioButton1 = named(new QRadioButton(QStringLiteral("Standard Keyboard"), this), "RadioButton1");
    RadioButton1->setGeometry(24, 40, 250, 22);
    RadioButton1->setChecked(true);
    RadioButton2 = named(new QRadioButton(QStringLiteral("Barcode Scanner && Keyboard"), this), "RadioButton2");
    RadioButton2->setGeometry(24, 64, 250, 22);
    ListBox1 = named(new QListWidget(this), "ListBox1");
    ListBox1->setGeometry(46, 92, 160, 110);
    ListBox1->setEnabled(false);
    Label2 = named(new QLabel(this), "Label2");
    Label2->setGeometry(16, 208, 268, 20);
    Label2->setAlignment(Qt::AlignCenter);
    Button1 = named(new QPushButton(QStringLiteral("OK"), this), "Button1");
    Button1->setGeometry(60, 236, 84, 26);
    Button2 = named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
    Button2->setGeometry(156, 236, 84, 26);

    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([&] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([&] { FormShow(); });
}

void TForm5::FormShow()
{
    ListBox1->clear();
    for (int n = 1; n <= 9; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        // The port this program holds cannot be opened a second time; it is listed all the same.
        if (name == main_.CommPortName || SerialPort::CanOpen(name))
            ListBox1->addItem(QStringLiteral("Comm Port %1").arg(n));
    }
    const bool port = !main_.CommPortName.isEmpty() && main_.CommPortName != QLatin1String("0");
    (port ? RadioButton2 : RadioButton1)->setChecked(true);
    ListBox1->setEnabled(port);
    // Only a port that is really open is called connected.
    Label2->setText(port && main_.CommPortOpen() ? QStringLiteral("Currently Connected to ") + main_.CommPortName
                                                 : QString());
}

void TForm5::RadioButton1Click() { ListBox1->setEnabled(false); }

void TForm5::RadioButton2Click() { ListBox1->setEnabled(true); }

void TForm5::Button2Click() { reject(); }

void TForm5::Button1Click()
{
    if (RadioButton1->isChecked()) {
        main_.CloseCommPort();
        StorePort(QStringLiteral("0"));
        accept();
        return;
    }
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) {
        Prompter::instance().ShowMessage(QStringLiteral("Please select a comm port!"));
        return;
    }
    const QString portName = QStringLiteral("COM") + selected.first()->text().right(1);
    main_.CloseCommPort();
    main_.OpenCommPort(portName);
    // Stored even when the port could not be opened: the next start tries it again.
    StorePort(portName);
    accept();
}

void TForm5::StorePort(const QString& portName)
{
    Opt32File::WriteLine(main_.Opt32Path, Opt32File::SerialPortLine, portName);
    main_.CommPortName = portName;
}

} // namespace kestrum

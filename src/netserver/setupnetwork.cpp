/*
 * Builds the network set-up dialog. It shows help text on connecting clients, plus this machine's
 * host name and an IPv4 address to give them. The dialog is built once with fixed pixel geometry
 * and keeps the main state by reference. Each time it is shown, onShow fills in the help text with
 * the current server port and looks up the host name and address again, so a port change appears
 * on the next showing. The one dialog lives in the global networkSetupForm.
 */
#include "netserver/setupnetwork.h"

#include "clock/mainformstate.h"

#include <QFrame>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>

namespace kestrum {

// Null until InstallClockServer creates the form; ShowNetworkSetup uses it without checking.
NetworkSetupForm* networkSetupForm = nullptr;

namespace {

template <class W> W* named(W* widget, const char* name)
{
    // Sets the object name and returns the same pointer, so a widget is created and named in one
    // expression.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The lines are broken at a fixed width, and empty strings mark paragraph breaks; FlowingText
// joins them again for the wrapping editor. The port appears in step c.
QStringList NetworkHelpText(const QString& serverPort)
{
    return {
        QStringLiteral("Setting up a Kestrum network connection."),
        QString(),
        QStringLiteral("Setting up your programs to connect can be very easy"),
        QStringLiteral("if you follow these simple steps.  Kestrum has analyzed "),
        QStringLiteral("your computer and to the left is the information you'll"),
        QStringLiteral("need to complete the network setup."),
        QString(),
        QStringLiteral("1.) Install this program (Kestrum Desk) on the"),
        QStringLiteral("administrators computer, or the computer you wish to"),
        QStringLiteral("be the central location where all reports will be generated."),
        QString(),
        QStringLiteral("2.) Write down the information you see in the silver box"),
        QStringLiteral("to the left (HostName & IP Address).  You will need this"),
        QStringLiteral("information when installing Kestrum Client on the client "),
        QStringLiteral("computers."),
        QString(),
        QStringLiteral("3.) For each computer you want to connect to the"),
        QStringLiteral("administrator do the following.  Please remember that "),
        QStringLiteral("the computer must be connected to the same network, and"),
        QStringLiteral("when installing Kestrum Client, MAKE SURE KESTRUM"),
        QStringLiteral("DESK IS OPENED AND RUNNING on the admin-"),
        QStringLiteral("istrators computer."),
        QString(),
        QStringLiteral(" a) Install Kestrum Client.  If you are installing it on a pc"),
        QStringLiteral(" that is running Windows NT, 2000, or XP make sure you"),
        QStringLiteral(" are logged in as the administrator when installing."),
        QString(),
        QStringLiteral(" b) Open Kestrum Client and click \"FILE\" then click"),
        QStringLiteral(" \"CONNECT\".  Enter the information you gathered from"),
        QStringLiteral(" the Kestrum Desk program in step 2 (You only need"),
        QStringLiteral(" to enter 1 of the two HostName or IP Address)."),
        QString(),
        QStringLiteral(" c) The default port number for Kestrum Desk and Kestrum"),
        QStringLiteral(" Client is \"") + serverPort + QStringLiteral("\" and does not need to be changed unless"),
        QStringLiteral(" you experience connecting problems.  If you have to change"),
        QStringLiteral(" the port number, remember to change it on all clients, including "),
        QStringLiteral(" the administrators computer."),
        QString(),
        QStringLiteral(" d) Click connect, now Kestrum should connect to the"),
        QStringLiteral(" administrator."),
    };
}

QString FlowingText(const QStringList& lines)
{
    // Each line is trimmed. Lines in the same paragraph are joined with one space, and an empty
    // line closes the paragraph with "\n\n".
    QString text;
    bool paragraphOpen = false;
    for (const QString& line : lines) {
        const QString words = line.trimmed();
        if (words.isEmpty()) {
            // Each further empty line adds two more newlines. An empty first line puts "\n\n" at
            // the start.
            text += QStringLiteral("\n\n");
            paragraphOpen = false;
            continue;
        }
        // A word split at the end of a line is joined again.
        if (paragraphOpen && !text.endsWith(u'-'))
            text += u' ';
        else if (paragraphOpen)
            text.chop(1);
        text += words;
        paragraphOpen = true;
    }
    return text;
}

// Picks the address to show. It prefers the first IPv4 address from the host-name lookup; if that
// is missing or loopback, it takes the first non-loopback IPv4 address of the interfaces. An empty
// string comes back when neither list has one.
QString ClientAddress(const QList<QHostAddress>& hostNameAddresses, const QList<QHostAddress>& interfaceAddresses)
{
    const auto firstIPv4 = [](const QList<QHostAddress>& addresses, bool loopbackToo) {
        for (const QHostAddress& address : addresses)
            if (address.protocol() == QAbstractSocket::IPv4Protocol && (loopbackToo || !address.isLoopback()))
                return address;
        return QHostAddress();
    };
    QHostAddress address = firstIPv4(hostNameAddresses, true);
    // Only the first IPv4 entry of the lookup is considered. If it is loopback, later entries of
    // the lookup are not tried; the interfaces are used instead.
    if (address.isNull() || address.isLoopback())
        address = firstIPv4(interfaceAddresses, false);
    return address.isNull() ? QString() : address.toString();
}

NetworkSetupForm::NetworkSetupForm(const MainFormState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("networkSetupForm"));
    setWindowTitle(QStringLiteral("Setting up Network..."));
    // The size is fixed because every child is placed at absolute pixel positions.
    setFixedSize(544, 363);

    helpText = named(new QPlainTextEdit(this), "helpText");
    helpText->setGeometry(208, 8, 321, 281);
    helpText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    helpText->setReadOnly(true);
    helpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    closeButton = named(new QPushButton(QStringLiteral("Close"), this), "closeButton");
    closeButton->setGeometry(328, 296, 75, 25);
    connect(closeButton, &QPushButton::clicked, this, &NetworkSetupForm::onCloseClicked);
    banner = named(new QLabel(this), "banner");
    // The banner fills the left 200 pixels for the dialog's full height, in dark blue.
    banner->setGeometry(0, 0, 200, height());
    banner->setStyleSheet(QStringLiteral("background-color: #000080;"));

    addressPanel = named(new QFrame(this), "addressPanel");
    addressPanel->setGeometry(8, 196, 185, 96);
    addressPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // autoFillBackground is needed for the palette's Window colour to be painted, giving the panel
    // its silver fill.
    addressPanel->setAutoFillBackground(true);
    QPalette silver = addressPanel->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    addressPanel->setPalette(silver);
    hostNameLabel = named(new QLabel(QStringLiteral("HostName:"), addressPanel), "hostNameLabel");
    hostNameLabel->setGeometry(6, 4, 173, 18);
    addressLabel = named(new QLabel(QStringLiteral("IP Address:"), addressPanel), "addressLabel");
    addressLabel->setGeometry(6, 48, 173, 18);
    // Each box under its caption, as wide as the panel: a long host name fits.
    hostNameEdit = named(new QLineEdit(addressPanel), "hostNameEdit");
    hostNameEdit->setGeometry(6, 22, 173, 22);
    addressEdit = named(new QLineEdit(addressPanel), "addressEdit");
    addressEdit->setGeometry(6, 66, 173, 22);
}

void NetworkSetupForm::showEvent(QShowEvent* event)
{
    // The base handler runs first, then the contents are refreshed on every showing, modal or not.
    QDialog::showEvent(event);
    onShow();
}

void NetworkSetupForm::onShow()
{
    // ServerPort is read at show time, so the help text names the current port.
    helpText->setPlainText(FlowingText(NetworkHelpText(state_.ServerPort)));
    hostNameEdit->setText(QSysInfo::machineHostName());
    // QHostInfo::fromName resolves synchronously, so showing the dialog waits for the lookup.
    addressEdit->setText(
        ClientAddress(QHostInfo::fromName(QHostInfo::localHostName()).addresses(), QNetworkInterface::allAddresses()));
}

// close() ends exec() when the dialog is modal and hides it when modeless. The form itself is kept
// for the next showing.
void NetworkSetupForm::onCloseClicked() { close(); }

} // namespace kestrum

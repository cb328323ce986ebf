#pragma once

#include <QDialog>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrum {

struct MainFormState;

// The help text of the network set-up screen, naming the port the server uses.
QStringList NetworkHelpText(const QString& serverPort);

// Lines joined into paragraphs that wrap at the width of the box showing them; an empty line ends a paragraph.
QString FlowingText(const QStringList& lines);

// The address the clients should be given: the first IPv4 address the host name looks up to, or, when that is
// only this machine's loopback, the first IPv4 address of a network interface that is not; empty when there is
// none.
QString ClientAddress(const QList<QHostAddress>& hostNameAddresses, const QList<QHostAddress>& interfaceAddresses);

// "Setting up Network...": shows this PC's name and address for setting up the clients.
class NetworkSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit NetworkSetupForm(const MainFormState& state, QWidget* parent = nullptr);

    // Fills the name and address boxes, and the help text with the port in use.
    void onShow();
    void onCloseClicked();

    QPlainTextEdit* helpText;
    QPushButton* closeButton;
    QLabel* banner;
    QFrame* addressPanel;
    QLabel* hostNameLabel;
    QLabel* addressLabel;
    QLineEdit* hostNameEdit;
    QLineEdit* addressEdit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const MainFormState& state_;
};

extern NetworkSetupForm* networkSetupForm;

} // namespace kestrum

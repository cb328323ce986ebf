#include "admin/passwordgate.h"

#include "admin/adminpassword.h"
#include "admin/formparts.h"
#include "admin/pictures.h"
#include "admin/siteaddresses.h"
#include "clock/clockwidgets.h"
#include "clock/keypad.h"
#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/shell.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrum {

TForm9* Form9 = nullptr;

TForm9::TForm9(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Authorization..."));
    // A fixed frame without border icons: the two buttons are the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(330, 150);
    setAttribute(Qt::WA_QuitOnClose, false);

    Image1 = named(new QLabel(this), "Image1");
    Image1->setGeometry(8, 8, 72, 134);
    Image1->setPixmap(DrawPicture(Picture::Key, Image1->size()));

    auto* userLabel = new QLabel(QStringLiteral("User name"), this);
    userLabel->setGeometry(92, 8, 120, 16);
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox1->setGeometry(92, 26, 228, 22);
    ComboBox1->addItem(QStringLiteral("Administrator"));

    auto* passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setGeometry(92, 52, 120, 16);
    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->setGeometry(92, 70, 228, 22);
    Edit1->setEchoMode(QLineEdit::Password);
    UseStarEcho(Edit1);
    Edit1->installEventFilter(this);

    Button1 = named(new QPushButton(QStringLiteral("Enter"), this), "Button1");
    Button1->setGeometry(160, 100, 75, 25);
    Button2 = named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
    Button2->setGeometry(245, 100, 75, 25);
    // No default button: Enter acts only in the password box.
    for (QPushButton* button : {Button1, Button2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    Label1 = named(new QLabel(QStringLiteral("Forgot Admin Password?"), this), "Label1");
    Label1->setGeometry(92, 130, 228, 16);
    StyleAsLink(Label1, navy);
    Label1->installEventFilter(this);

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([&] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

std::optional<QString> TForm9::Ask()
{
    answer_.clear();
    FormShow();
    const bool entered = exec() == QDialog::Accepted;
    std::optional<QString> answer;
    if (entered)
        answer = answer_;
    answer_.clear();
    Edit1->clear();
    return answer;
}

void TForm9::FormShow()
{
    Edit1->clear();
    Edit1->setFocus();
}

void TForm9::Button1Click()
{
    if (Edit1->text().isEmpty()) {
        Prompter::instance().ShowMessage(gatemessages::Empty);
        return;
    }
    answer_ = Edit1->text();
    accept();
}

void TForm9::Button2Click() { reject(); }

void TForm9::Label1Click() { Shell::instance().Open(siteaddress::ForgotPassword); }

void TForm9::Edit1KeyDown(int key)
{
    if (key == keypad::VK_RETURN)
        Button1Click();
}

bool TForm9::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && EnterPressed(event)) {
        Guarded([&] { Edit1KeyDown(keypad::VK_RETURN); });
        return true;
    }
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        Label1Click();
    }
    return QDialog::eventFilter(watched, event);
}

bool AskAdminPassword(MainFormState& state)
{
    state.PasswordResult.clear();
    if (!Form9)
        return false;
    // The forgot-password page would open a browser, which the desktop lock keeps out.
    Form9->Label1->setVisible(!state.DesktopLocked);
    const std::optional<QString> answer = Form9->Ask();
    if (!answer || adminpassword::Fold(*answer).isEmpty())
        return false;
    if (!CheckAdminPassword(state, *answer)) {
        Prompter::instance().ShowMessage(gatemessages::Incorrect);
        return false;
    }
    return true;
}

bool AskAdminPasswordIf(MainFormState& state, const QString& protectFlag)
{
    return protectFlag != QLatin1String("1") || AskAdminPassword(state);
}

bool CheckAdminPassword(MainFormState& state, const QString& password)
{
    const QStringList lines = ReadLinesOrFail(state.Opt32Path);
    const QString stored = lines.value(Opt32File::PasswordLine);
    if (!adminpassword::Matches(password, stored)) {
        state.PasswordResult.clear();
        return false;
    }
    if (adminpassword::IsHashed(stored)) {
        state.PasswordResult = stored;
        return true;
    }
    StoreAdminPassword(state, password);
    return true;
}

void StoreAdminPassword(MainFormState& state, const QString& password)
{
    const QString stored = ScramblePassword(password);
    Opt32File::WriteLine(state.Opt32Path, Opt32File::PasswordLine, stored);
    state.PasswordResult = stored;
}

} // namespace kestrum

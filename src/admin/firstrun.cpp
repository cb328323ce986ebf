#include "admin/firstrun.h"

#include "admin/adminpassword.h"
#include "admin/formparts.h"
#include "admin/pictures.h"
#include "clock/clockwidgets.h"
#include "clock/keypad.h"
#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrum {

TForm12* Form12 = nullptr;

std::optional<FirstRunProblem> CheckFirstPassword(const QString& password, const QString& retyped)
{
    if (password.isEmpty())
        return FirstRunProblem{firstrunmessages::Empty, false};
    if (password.size() < 3 || password.size() > 10)
        return FirstRunProblem{firstrunmessages::Length, false};
    // A password without a letter or digit would store nothing that can be typed at the gate.
    if (adminpassword::Fold(password).isEmpty())
        return FirstRunProblem{firstrunmessages::NoLetterOrDigit, false};
    if (retyped != password)
        return FirstRunProblem{firstrunmessages::Mismatch, true};
    return std::nullopt;
}

TForm12::TForm12(MainFormState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Welcome..."));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(380, 190);
    setAttribute(Qt::WA_QuitOnClose, false);

    Image1 = named(new QLabel(this), "Image1");
    Image1->setGeometry(8, 8, 90, 174);
    Image1->setPixmap(DrawPicture(Picture::Welcome, Image1->size()));
    Label1 = named(new QLabel(QStringLiteral("You must choose an administrator password that consist of 3-10 "
                                             "alphanumeric characters."),
                              this),
                   "Label1");
    Label1->setGeometry(110, 8, 260, 48);
    Label1->setWordWrap(true);
    auto* passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setGeometry(110, 62, 100, 16);
    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->setGeometry(110, 80, 180, 22);
    Edit1->setEchoMode(QLineEdit::Password);
    UseStarEcho(Edit1);
    Label2 = named(new QLabel(QStringLiteral("Re-type"), this), "Label2");
    Label2->setGeometry(110, 108, 100, 16);
    Edit2 = named(new QLineEdit(this), "Edit2");
    Edit2->setGeometry(110, 126, 180, 22);
    Edit2->setEchoMode(QLineEdit::Password);
    UseStarEcho(Edit2);
    Edit2->installEventFilter(this);
    Button1 = named(new QPushButton(QStringLiteral("Next"), this), "Button1");
    Button1->setGeometry(295, 156, 75, 25);
    // Enter in the first box does nothing; in the second it is Next.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([&] { Button1Click(); }); });
}

void TForm12::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm12::FormShow() { Edit1->setFocus(); }

void TForm12::Button1Click()
{
    if (const auto problem = CheckFirstPassword(Edit1->text(), Edit2->text())) {
        Prompter::instance().ShowMessage(problem->message);
        (problem->retypeBox ? Edit2 : Edit1)->setFocus();
        return;
    }
    state_.PasswordResult = ScramblePassword(Edit1->text());
    Edit1->clear();
    Edit2->clear();
    accept();
}

void TForm12::keyPressEvent(QKeyEvent* event)
{
    // There is no way round choosing the password: Escape leaves the form as it is.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm12::Edit2KeyDown(int key)
{
    if (key == keypad::VK_RETURN)
        Button1Click();
}

bool TForm12::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit2 && EnterPressed(event)) {
        Guarded([&] { Edit2KeyDown(keypad::VK_RETURN); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowFirstRunForm(MainFormState& state)
{
    state.PasswordResult.clear();
    if (Form12)
        Form12->exec();
}

} // namespace kestrum

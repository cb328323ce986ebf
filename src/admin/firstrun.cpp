/*
 * Lets the administrator choose the first password in a modal dialog and keeps its scrambled form
 * in the shared main-form state. CheckFirstPassword runs its checks in a fixed order and returns
 * only the first that fails. Both the Next button and Enter in the retype box reach it through
 * onNextClicked. On success the form writes PasswordResult, empties both boxes and accepts.
 * ShowFirstRunForm clears PasswordResult before exec, so a form closed any other way leaves it
 * empty, and Escape alone is swallowed so it does not reject the dialog.
 */
#include "admin/firstrun.h"

#include "platform/adminpassword.h"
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

// Must point at a built form before ShowFirstRunForm is called, which uses it without a check.
FirstRunForm* firstRunForm = nullptr;

std::optional<FirstRunProblem> CheckFirstPassword(const QString& password, const QString& retyped)
{
    if (password.isEmpty())
        return FirstRunProblem{firstrunmessages::Empty, false};
    // Length is counted in QChar units, so "ab" fails and "abc" passes. The mismatch check comes
    // last, so a two-character password that was also retyped wrongly reports Length, with the
    // focus in the first box.
    if (password.size() < 3 || password.size() > 10)
        return FirstRunProblem{firstrunmessages::Length, false};
    // A password without a letter or digit would store nothing that can be typed at the gate.
    if (adminpassword::Fold(password).isEmpty())
        return FirstRunProblem{firstrunmessages::NoLetterOrDigit, false};
    // Only this problem sends the focus to the retype box, since by now the first box holds an
    // acceptable password.
    if (retyped != password)
        return FirstRunProblem{firstrunmessages::Mismatch, true};
    return std::nullopt;
}

FirstRunForm::FirstRunForm(MainFormState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("firstRunForm"));
    setWindowTitle(QStringLiteral("Welcome..."));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(380, 190);
    // Closing this dialog does not quit the application, even when it is the last visible window.
    setAttribute(Qt::WA_QuitOnClose, false);

    picture = named(new QLabel(this), "picture");
    picture->setGeometry(8, 8, 90, 174);
    picture->setPixmap(DrawPicture(Picture::Welcome, picture->size()));
    instructionsLabel =
        named(new QLabel(QStringLiteral("You must choose an administrator password that consist of 3-10 "
                                        "alphanumeric characters."),
                         this),
              "instructionsLabel");
    instructionsLabel->setGeometry(110, 8, 260, 48);
    instructionsLabel->setWordWrap(true);
    auto* passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setGeometry(110, 62, 100, 16);
    passwordEdit = named(new QLineEdit(this), "passwordEdit");
    passwordEdit->setGeometry(110, 80, 180, 22);
    passwordEdit->setEchoMode(QLineEdit::Password);
    UseStarEcho(passwordEdit);
    retypeLabel = named(new QLabel(QStringLiteral("Re-type"), this), "retypeLabel");
    retypeLabel->setGeometry(110, 108, 100, 16);
    retypeEdit = named(new QLineEdit(this), "retypeEdit");
    retypeEdit->setGeometry(110, 126, 180, 22);
    retypeEdit->setEchoMode(QLineEdit::Password);
    UseStarEcho(retypeEdit);
    // The filter lets Enter in the retype box act as Next; the first box has no filter, so Enter
    // there does nothing.
    retypeEdit->installEventFilter(this);
    nextButton = named(new QPushButton(QStringLiteral("Next"), this), "nextButton");
    nextButton->setGeometry(295, 156, 75, 25);
    // Enter in the first box does nothing; in the second it is Next.
    nextButton->setAutoDefault(false);
    connect(nextButton, &QPushButton::clicked, this, [this] { Guarded([&] { onNextClicked(); }); });
}

void FirstRunForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus is set after the base handling, so the first box has it each time the form
    // appears.
    onShow();
}

void FirstRunForm::onShow() { passwordEdit->setFocus(); }

void FirstRunForm::onNextClicked()
{
    if (const auto problem = CheckFirstPassword(passwordEdit->text(), retypeEdit->text())) {
        Prompter::instance().ShowMessage(problem->message);
        (problem->retypeBox ? retypeEdit : passwordEdit)->setFocus();
        return;
    }
    // Only the scrambled text is kept; clearing both boxes afterwards keeps the typed password out
    // of the widgets if the form is shown again.
    state_.PasswordResult = ScramblePassword(passwordEdit->text());
    passwordEdit->clear();
    retypeEdit->clear();
    accept();
}

void FirstRunForm::keyPressEvent(QKeyEvent* event)
{
    // There is no way round choosing the password: Escape leaves the form as it is.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    // Every other key, Escape with a modifier included, gets the normal dialog handling.
    QDialog::keyPressEvent(event);
}

void FirstRunForm::onRetypeKeyDown(int key)
{
    if (key == keypad::VK_RETURN)
        onNextClicked();
}

bool FirstRunForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == retypeEdit && EnterPressed(event)) {
        Guarded([&] { onRetypeKeyDown(keypad::VK_RETURN); });
        // Returning true consumes the Enter, so neither the line edit nor the dialog's
        // default-button handling sees it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowFirstRunForm(MainFormState& state)
{
    // Cleared first so a result from an earlier run cannot survive a form closed without Next.
    state.PasswordResult.clear();
    firstRunForm->exec();
}

} // namespace kestrum

/*
 * Implements the administrator password gate: the modal "Authorization..." prompt, the check
 * against the password line of the opt32 file, and a stack of AdminAction objects that lets one
 * menu action remember a passed check. AskAdminPassword shows the prompt through Ask, drops an
 * answer without a letter or digit, and checks the rest with CheckAdminPassword. It then records
 * the password on the innermost running AdminAction. MayOpenFileDialog and AskAdminPasswordIf put
 * this gate in front of file dialogs and flag-protected functions. The global passwordPrompt must
 * be set before any gate runs, since it is used without a check.
 */
#include "admin/passwordgate.h"

#include "platform/adminpassword.h"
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

PasswordPrompt* passwordPrompt = nullptr;

namespace {

// This is the innermost running action; each AdminAction keeps a link to the one it hides.
AdminAction* runningAction = nullptr;

} // namespace

// The constructor pushes and the destructor pops, so actions must end in the reverse order they
// began, as nested local objects do.
AdminAction::AdminAction() : outer_(runningAction) { runningAction = this; }

AdminAction::~AdminAction() { runningAction = outer_; }

// Only the innermost action is asked, so a password given to an outer action does not count while
// an inner one runs.
bool AdminAction::PasswordGiven() { return runningAction && runningAction->passwordGiven_; }

QString AdminAction::GivenPassword() { return runningAction ? runningAction->givenPassword_ : QString(); }

PasswordPrompt::PasswordPrompt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("passwordPrompt"));
    setWindowTitle(QStringLiteral("Authorization..."));
    // A fixed frame without border icons: the two buttons are the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(330, 150);
    setAttribute(Qt::WA_QuitOnClose, false);

    keyPicture = named(new QLabel(this), "keyPicture");
    keyPicture->setGeometry(8, 8, 72, 134);
    keyPicture->setPixmap(DrawPicture(Picture::Key, keyPicture->size()));

    auto* userLabel = new QLabel(QStringLiteral("User name"), this);
    userLabel->setGeometry(92, 8, 120, 16);
    userNameBox = named(new QComboBox(this), "userNameBox");
    userNameBox->setGeometry(92, 26, 228, 22);
    userNameBox->addItem(QStringLiteral("Administrator"));

    auto* passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setGeometry(92, 52, 120, 16);
    passwordEdit = named(new QLineEdit(this), "passwordEdit");
    passwordEdit->setGeometry(92, 70, 228, 22);
    passwordEdit->setEchoMode(QLineEdit::Password);
    UseStarEcho(passwordEdit);
    passwordEdit->installEventFilter(this);

    enterButton = named(new QPushButton(QStringLiteral("Enter"), this), "enterButton");
    enterButton->setGeometry(160, 100, 75, 25);
    cancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton");
    cancelButton->setGeometry(245, 100, 75, 25);
    // No default button: Enter acts only in the password box.
    for (QPushButton* button : {enterButton, cancelButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    forgotPasswordLink = named(new QLabel(QStringLiteral("Forgot Admin Password?"), this), "forgotPasswordLink");
    forgotPasswordLink->setGeometry(92, 130, 228, 16);
    StyleAsLink(forgotPasswordLink, navy);
    // The filter turns a mouse release on this label into a click.
    forgotPasswordLink->installEventFilter(this);

    connect(enterButton, &QPushButton::clicked, this, [this] { Guarded([&] { onEnterClicked(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelClicked(); });
}

std::optional<QString> PasswordPrompt::Ask()
{
    // The answer is cleared before and after the dialog runs, so the typed text does not outlive
    // one call of Ask.
    answer_.clear();
    onShow();
    // Only onEnterClicked accepts, so a returned value always holds non-empty text.
    const bool entered = exec() == QDialog::Accepted;
    std::optional<QString> answer;
    if (entered)
        answer = answer_;
    answer_.clear();
    passwordEdit->clear();
    return answer;
}

void PasswordPrompt::onShow()
{
    passwordEdit->clear();
    passwordEdit->setFocus();
}

void PasswordPrompt::onEnterClicked()
{
    // An empty box is refused with a message, and the prompt stays open.
    if (passwordEdit->text().isEmpty()) {
        Prompter::instance().ShowMessage(gatemessages::Empty);
        return;
    }
    answer_ = passwordEdit->text();
    accept();
}

void PasswordPrompt::onCancelClicked() { reject(); }

void PasswordPrompt::onForgotPasswordClicked() { Shell::instance().Open(siteaddress::ForgotPassword); }

void PasswordPrompt::onPasswordKeyDown(int key)
{
    if (key == keypad::VK_RETURN)
        onEnterClicked();
}

bool PasswordPrompt::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true here stops Enter from reaching the line edit or any button.
    if (watched == passwordEdit && EnterPressed(event)) {
        Guarded([&] { onPasswordKeyDown(keypad::VK_RETURN); });
        return true;
    }
    // The release is not consumed and still goes on to the base filter.
    if (watched == forgotPasswordLink && event->type() == QEvent::MouseButtonRelease) {
        onForgotPasswordClicked();
    }
    return QDialog::eventFilter(watched, event);
}

bool AskAdminPassword(MainFormState& state)
{
    // The result is cleared first, so any false return leaves it empty.
    state.PasswordResult.clear();
    // The forgot-password page would open a browser, which the desktop lock keeps out.
    passwordPrompt->forgotPasswordLink->setVisible(!state.DesktopLocked);
    const std::optional<QString> answer = passwordPrompt->Ask();
    // A cancel, or text that folds to nothing, returns without a message.
    if (!answer || adminpassword::Fold(*answer).isEmpty())
        return false;
    if (!CheckAdminPassword(state, *answer)) {
        Prompter::instance().ShowMessage(gatemessages::Incorrect);
        return false;
    }
    // With no action running, the pass is not remembered, and each later file dialog asks again.
    if (runningAction) {
        runningAction->passwordGiven_ = true;
        runningAction->givenPassword_ = *answer;
    }
    return true;
}

bool AskAdminPasswordIf(MainFormState& state, const QString& protectFlag)
{
    return protectFlag != QLatin1String("1") || AskAdminPassword(state);
}

bool MayOpenFileDialog(MainFormState& state)
{
    // The checks run in order, so with the lock off, or with a pass already given in the running
    // action, no prompt appears.
    return !state.DesktopLocked || AdminAction::PasswordGiven() || AskAdminPassword(state);
}

bool CheckAdminPassword(MainFormState& state, const QString& password)
{
    // The file is read on every check. If it is shorter than the password line, value gives an
    // empty string to compare against.
    const QStringList lines = ReadLinesOrFail(state.Opt32Path);
    const QString stored = lines.value(Opt32File::PasswordLine);
    if (!adminpassword::Matches(password, stored)) {
        state.PasswordResult.clear();
        return false;
    }
    // A stored hash is kept as it is. A match in the older form is written again through
    // StoreAdminPassword, which also sets PasswordResult.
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

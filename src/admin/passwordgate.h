#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrum {

struct MainFormState;

// The administrator password prompt, "Authorization...".
class PasswordPrompt : public QDialog {
    Q_OBJECT
public:
    explicit PasswordPrompt(QWidget* parent = nullptr);

    // Shows the prompt modally. The typed text on Enter; nothing when it was cancelled or closed any other way.
    std::optional<QString> Ask();

    void onShow();
    void onEnterClicked();
    void onCancelClicked();
    void onForgotPasswordClicked();
    void onPasswordKeyDown(int key);

    QLabel* keyPicture;
    QLineEdit* passwordEdit;
    QComboBox* userNameBox;
    QPushButton* enterButton;
    QPushButton* cancelButton;
    QLabel* forgotPasswordLink;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString answer_;
};

extern PasswordPrompt* passwordPrompt;

namespace gatemessages {
inline const QString Incorrect = QStringLiteral("Incorrect Password!");
inline const QString Empty = QStringLiteral("You must enter a password!");
} // namespace gatemessages

// The gate in front of every protected function: asks for the administrator password and checks it against
// the one stored in opt32.dll, read again at every check. True only for the right password. A cancel, or an
// answer without a letter or digit, returns false without a word; a wrong one says "Incorrect Password!".
// PasswordResult is cleared first and holds the stored form after a pass. Throws FileError when opt32.dll
// cannot be read.
bool AskAdminPassword(MainFormState& state);
// The gate of a function protected by an option flag: asks only when the flag is "1".
bool AskAdminPasswordIf(MainFormState& state, const QString& protectFlag);

// One action of the administrator's menus, from its click until its forms close. A right password given during
// it covers the rest of it: its file dialogs do not ask again.
class AdminAction {
public:
    AdminAction();
    ~AdminAction();
    AdminAction(const AdminAction&) = delete;
    AdminAction& operator=(const AdminAction&) = delete;

    // True while an action runs for which the right password was given.
    static bool PasswordGiven();
    // The right password as it was typed during the running action, so that a restore can test the backup's
    // password line against it; empty when none was. Held in memory only, until the action ends.
    static QString GivenPassword();

private:
    friend bool AskAdminPassword(MainFormState& state);
    AdminAction* outer_;
    bool passwordGiven_ = false;
    QString givenPassword_;
};

// The gate of every file dialog of the clock. A file dialog reaches the whole file system, so under the desktop
// lock only the administrator may open one: it asks for the password unless the action running already had it.
bool MayOpenFileDialog(MainFormState& state);

// Checks a password against the stored one without a prompt. A right password stored in the older form is
// stored again as a hash. Sets PasswordResult to the stored form when it matches. Throws FileError.
bool CheckAdminPassword(MainFormState& state, const QString& password);
// Stores a new administrator password in opt32.dll line 2 and in PasswordResult; a password without a letter
// or digit stores an empty line, so the next start asks for a first password. Throws FileError.
void StoreAdminPassword(MainFormState& state, const QString& password);

} // namespace kestrum

#pragma once

#include "admin/optionspage.h"

class QLineEdit;
class QPushButton;

namespace kestrum {

struct MainFormState;

// The Password page: the administrator's password changed after the old one is checked against the stored
// hash. The new one takes effect at the next password prompt.
class PasswordPage : public OptionsPage {
public:
    PasswordPage(MainFormState& main, QWidget* parent);

    void onShow() override;
    // New or Confirm changed: Apply is enabled while either holds text.
    void onNewPasswordChanged();
    void onApplyClicked(); // Apply

    QLineEdit* oldPasswordEdit;     // Old
    QLineEdit* newPasswordEdit;     // New
    QLineEdit* confirmPasswordEdit; // Confirm
    QPushButton* applyButton;

private:
    void clearBoxes();

    MainFormState& main_;
};

namespace passwordmessages {
inline const QString OldIncorrect = QStringLiteral("Old password is incorrect.");
inline const QString Blank = QStringLiteral("No password field can be blank!");
inline const QString Mismatch = QStringLiteral("New password does not match confirmation.");
// A password without a letter or digit could never be typed at the prompt again.
inline const QString NoLetterOrDigit = QStringLiteral("The new password must hold at least one letter or digit.");
} // namespace passwordmessages

} // namespace kestrum

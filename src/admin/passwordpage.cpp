/*
 * Builds the Password page of the options form and changes the administrator password there.
 * Typing in New or Confirm enables Apply. onApplyClicked first checks Old with CheckAdminPassword,
 * then requires New and Confirm to agree and to hold a letter or digit, and only then does
 * StoreAdminPassword write the new one. Each showing and each successful change empties the boxes
 * and disables Apply.
 */
#include "admin/passwordpage.h"

#include "platform/adminpassword.h"
#include "admin/passwordgate.h"
#include "clock/clockwidgets.h"
#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrum {

PasswordPage::PasswordPage(MainFormState& main, QWidget* parent) : OptionsPage(parent), main_(main)
{
    auto* panel = new QGroupBox(QStringLiteral("Administrator Password..."), this);
    panel->setGeometry(8, 8, 300, 140);
    const std::array<std::pair<const char*, const char*>, 3> boxes{
        {{"Old", "oldPasswordEdit"}, {"New", "newPasswordEdit"}, {"Confirm", "confirmPasswordEdit"}}};
    std::array<QLineEdit*, 3> edits{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // The rows sit at y 26, 58 and 90. Each caption is placed 2 pixels lower so it lines up
        // with its 21-pixel box.
        const int y = 26 + 32 * static_cast<int>(i);
        auto* caption = new QLabel(QLatin1String(boxes[i].first), panel);
        caption->setGeometry(12, y + 2, 70, 16);
        edits[i] = named(new QLineEdit(panel), boxes[i].second);
        edits[i]->setGeometry(90, y, 196, 21);
        edits[i]->setEchoMode(QLineEdit::Password);
        UseStarEcho(edits[i]);
    }
    oldPasswordEdit = edits[0];
    newPasswordEdit = edits[1];
    confirmPasswordEdit = edits[2];

    applyButton = named(new QPushButton(QStringLiteral("Apply"), this), "applyButton");
    applyButton->setGeometry(545, 316, 75, 25);
    applyButton->setEnabled(false);

    connect(newPasswordEdit, &QLineEdit::textChanged, this, [this] { onNewPasswordChanged(); });
    connect(confirmPasswordEdit, &QLineEdit::textChanged, this, [this] { onNewPasswordChanged(); });
    connect(applyButton, &QPushButton::clicked, this, [this] { Guarded([&] { onApplyClicked(); }); });
}

void PasswordPage::onShow()
{
    clearBoxes();
    applyButton->setEnabled(false);
}

void PasswordPage::onNewPasswordChanged()
{
    // The Old box is not connected, so typing only the old password leaves Apply disabled.
    applyButton->setEnabled(!newPasswordEdit->text().isEmpty() || !confirmPasswordEdit->text().isEmpty());
}

void PasswordPage::clearBoxes()
{
    oldPasswordEdit->clear();
    newPasswordEdit->clear();
    confirmPasswordEdit->clear();
}

void PasswordPage::onApplyClicked()
{
    // The old password is checked first, so a wrong one empties all three boxes even when New and
    // Confirm agree. A right one stored in the older form is rewritten as a hash here, even if the
    // change then fails.
    if (!CheckAdminPassword(main_, oldPasswordEdit->text())) {
        Prompter::instance().ShowMessage(passwordmessages::OldIncorrect);
        clearBoxes();
        oldPasswordEdit->setFocus();
        applyButton->setEnabled(false);
        return;
    }
    if (confirmPasswordEdit->text() != newPasswordEdit->text()) {
        // When the boxes differ and New is empty, only Confirm holds text.
        if (newPasswordEdit->text().isEmpty()) {
            Prompter::instance().ShowMessage(passwordmessages::Blank);
            return;
        }
        Prompter::instance().ShowMessage(passwordmessages::Mismatch);
        confirmPasswordEdit->clear();
        confirmPasswordEdit->setFocus();
        return;
    }
    // New and Confirm are equal at this point, so checking New alone covers both.
    if (adminpassword::Fold(newPasswordEdit->text()).isEmpty()) {
        Prompter::instance().ShowMessage(passwordmessages::NoLetterOrDigit);
        newPasswordEdit->clear();
        confirmPasswordEdit->clear();
        newPasswordEdit->setFocus();
        return;
    }
    StoreAdminPassword(main_, newPasswordEdit->text());
    clearBoxes();
    applyButton->setEnabled(false);
}

} // namespace kestrum

/*
 * Drives the options form's password page through its three boxes and Apply, and checks the
 * prompter's messages, what the boxes hold afterwards, whether Apply stays enabled and what
 * reaches opt32.dll. Each refusal case fills the boxes after onShow, clicks Apply and requires
 * opt32.dll to be unchanged byte for byte. The success test changes the password and then finds
 * that the former one no longer passes as the old password. The fixture's stored password is one
 * that "Secret1" matches.
 */
#include "platform/adminpassword.h"
#include "admin/passwordpage.h"
#include "optionsfixture.h"

#include <QLineEdit>
#include <QPushButton>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// One refused Apply: the three texts typed, the single message expected, the box texts after the
// refusal and whether Apply is still enabled.
struct RefusalCase {
    const char* name;
    QString old, fresh, confirm;
    QString message;
    QStringList boxesAfter; // Old, New, Confirm
    bool applyStaysEnabled;
};

class PasswordRefusal : public OptionsForm, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PasswordRefusal, WritesNothing)
{
    const RefusalCase& c = GetParam();
    // Taken before onShow, so that a write by showing the page or by Apply shows up in the last
    // check.
    const QByteArray before = bytes("opt32.dll");
    form->onShow();
    PasswordPage& page = password();
    page.oldPasswordEdit->setText(c.old);
    page.newPasswordEdit->setText(c.fresh);
    page.confirmPasswordEdit->setText(c.confirm);
    page.applyButton->click();

    EXPECT_EQ(prompter.messages(), QStringList{c.message});
    EXPECT_EQ(
        (QStringList{page.oldPasswordEdit->text(), page.newPasswordEdit->text(), page.confirmPasswordEdit->text()}),
        c.boxesAfter);
    EXPECT_EQ(page.applyButton->isEnabled(), c.applyStaysEnabled);
    EXPECT_EQ(bytes("opt32.dll"), before);
}

// A wrong or empty old password clears all three boxes and disables Apply. A mismatch clears only
// the confirmation and a blank new password clears nothing, and both keep Apply enabled. A new
// password of punctuation only clears new and confirm and disables Apply.
INSTANTIATE_TEST_SUITE_P(
    Password, PasswordRefusal,
    ::testing::Values(
        RefusalCase{"WrongOld", "Secret2", "New1", "New1", passwordmessages::OldIncorrect, {"", "", ""}, false},
        RefusalCase{"NoOld", "", "New1", "New1", passwordmessages::OldIncorrect, {"", "", ""}, false},
        RefusalCase{"Mismatch", "Secret1", "New1", "New2", passwordmessages::Mismatch, {"Secret1", "New1", ""}, true},
        RefusalCase{"BlankNew", "Secret1", "", "New1", passwordmessages::Blank, {"Secret1", "", "New1"}, true},
        RefusalCase{
            "NoLetterOrDigit", "Secret1", "!!!", "!!!", passwordmessages::NoLetterOrDigit, {"Secret1", "", ""}, false}),
    [](const auto& info) { return std::string(info.param.name); });

using Password = OptionsForm;

TEST_F(Password, ANewPasswordIsStoredAsAHashAndTheNextChangeNeedsIt)
{
    form->onShow();
    PasswordPage& page = password();
    page.oldPasswordEdit->setText(QStringLiteral("Secret1"));
    // Apply waits for text in the new password box, not the old one.
    EXPECT_FALSE(page.applyButton->isEnabled()) << "typing the old password alone enables nothing";
    page.newPasswordEdit->setText(QStringLiteral("new-pass 2"));
    EXPECT_TRUE(page.applyButton->isEnabled());
    page.confirmPasswordEdit->setText(QStringLiteral("new-pass 2"));
    page.oldPasswordEdit->setText(QStringLiteral("sEcReT 1")); // the old one in other case, with a blank
    page.applyButton->click();

    EXPECT_TRUE(prompter.messages().isEmpty());
    // Entry 2 of opt32()'s lines holds the stored administrator password.
    const QString stored = opt32()[2];
    EXPECT_TRUE(adminpassword::IsHashed(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("NEWPASS2"), Qt::CaseInsensitive));
    // Typed as "new-pass 2", the password still matches "NEWPASS2", so neither case nor the hyphen
    // and blank count.
    EXPECT_TRUE(adminpassword::Matches(QStringLiteral("NEWPASS2"), stored));
    EXPECT_EQ(state.PasswordResult, stored);
    EXPECT_EQ(
        (QStringList{page.oldPasswordEdit->text(), page.newPasswordEdit->text(), page.confirmPasswordEdit->text()}),
        (QStringList{"", "", ""}));
    EXPECT_FALSE(page.applyButton->isEnabled());

    // The former password now fails as the old one, and that refusal leaves the new hash in place.
    page.oldPasswordEdit->setText(QStringLiteral("Secret1"));
    page.newPasswordEdit->setText(QStringLiteral("x"));
    page.confirmPasswordEdit->setText(QStringLiteral("x"));
    page.applyButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{passwordmessages::OldIncorrect});
    EXPECT_EQ(opt32()[2], stored);
}

} // namespace

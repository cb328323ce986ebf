#include "admin/adminpassword.h"
#include "admin/passwordpage.h"
#include "optionsfixture.h"

#include <QLineEdit>
#include <QPushButton>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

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
    const QByteArray before = bytes("opt32.dll");
    form->FormShow();
    PasswordPage& page = password();
    page.Edit2->setText(c.old);
    page.Edit3->setText(c.fresh);
    page.Edit4->setText(c.confirm);
    page.Button3->click();

    EXPECT_EQ(prompter.messages(), QStringList{c.message});
    EXPECT_EQ((QStringList{page.Edit2->text(), page.Edit3->text(), page.Edit4->text()}), c.boxesAfter);
    EXPECT_EQ(page.Button3->isEnabled(), c.applyStaysEnabled);
    EXPECT_EQ(bytes("opt32.dll"), before);
}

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
    form->FormShow();
    PasswordPage& page = password();
    page.Edit2->setText(QStringLiteral("Secret1"));
    EXPECT_FALSE(page.Button3->isEnabled()) << "typing the old password alone enables nothing";
    page.Edit3->setText(QStringLiteral("new-pass 2"));
    EXPECT_TRUE(page.Button3->isEnabled());
    page.Edit4->setText(QStringLiteral("new-pass 2"));
    page.Edit2->setText(QStringLiteral("sEcReT 1")); // the old one in other case, with a blank
    page.Button3->click();

    EXPECT_TRUE(prompter.messages().isEmpty());
    const QString stored = opt32()[2];
    EXPECT_TRUE(adminpassword::IsHashed(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("NEWPASS2"), Qt::CaseInsensitive));
    EXPECT_TRUE(adminpassword::Matches(QStringLiteral("NEWPASS2"), stored));
    EXPECT_EQ(state.PasswordResult, stored);
    EXPECT_EQ((QStringList{page.Edit2->text(), page.Edit3->text(), page.Edit4->text()}), (QStringList{"", "", ""}));
    EXPECT_FALSE(page.Button3->isEnabled());

    page.Edit2->setText(QStringLiteral("Secret1"));
    page.Edit3->setText(QStringLiteral("x"));
    page.Edit4->setText(QStringLiteral("x"));
    page.Button3->click();
    EXPECT_EQ(prompter.messages(), QStringList{passwordmessages::OldIncorrect});
    EXPECT_EQ(opt32()[2], stored);
}

} // namespace

/*
 * Exercises the administrator password gate directly through AskAdminPassword, CheckAdminPassword
 * and StoreAdminPassword on a started desk. Scripted handlers drive the prompt's controls to show
 * that an empty box keeps the prompt open, that Escape or a window close is a cancel, and that
 * PasswordResult holds the stored line only after a pass. Other tests check that the stored line
 * is reread at every check, that an older scrambled line is rehashed on success, and that forms
 * below administration reach the gate through their service slots.
 */
#include "admin/optionsform.h"
#include "clock/deskservices.h"
#include "deskfixture.h"
#include "records/recordsservices.h"
#include "records/timeeditpage.h"

#include <QComboBox>
#include <QFile>
#include <QTest>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

class Gate : public Desk {
protected:
    // Each test starts the desk before its body runs.
    void SetUp() override { start(); }
};

TEST_F(Gate, ThePromptStaysOpenOnAnEmptyBox)
{
    modal.then([](QWidget* window) {
        auto* prompt = qobject_cast<PasswordPrompt*>(window);
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Authorization..."));
        EXPECT_EQ(prompt->userNameBox->currentText(), QStringLiteral("Administrator"));
        EXPECT_EQ(prompt->passwordEdit->echoMode(), QLineEdit::Password);
        // Both Enter and Return with an empty box must show the message and keep the prompt open.
        // A lower-case password then passes.
        prompt->enterButton->click();
        QTest::keyClick(prompt->passwordEdit, Qt::Key_Return);
        EXPECT_TRUE(prompt->isVisible());
        QTest::keyClicks(prompt->passwordEdit, QStringLiteral("secret1"));
        QTest::keyClick(prompt->passwordEdit, Qt::Key_Return);
    });
    EXPECT_TRUE(AskAdminPassword(form));
    EXPECT_EQ(prompter.messages(), (QStringList{"You must enter a password!", "You must enter a password!"}));
    // After a pass, PasswordResult holds the stored line, and the edit box is emptied.
    EXPECT_EQ(form.PasswordResult, opt32()[2]) << "the stored form after a pass";
    EXPECT_EQ(passwordPrompt->passwordEdit->text(), QString()) << "the typed password is not kept";
}

TEST_F(Gate, EscapeCancelsThePrompt)
{
    modal.then([](QWidget* window) {
        auto* prompt = qobject_cast<PasswordPrompt*>(window);
        ASSERT_NE(prompt, nullptr);
        QTest::keyClicks(prompt->passwordEdit, QStringLiteral("secret1"));
        QTest::keyClick(prompt->passwordEdit, Qt::Key_Escape);
        EXPECT_FALSE(prompt->isVisible());
    });
    EXPECT_FALSE(AskAdminPassword(form));
    EXPECT_EQ(prompter.messages(), QStringList()) << "a cancel, not a wrong password";
    EXPECT_EQ(form.PasswordResult, QString());
}

TEST_F(Gate, NoCheckPassesOnAStaleOrEmptyAnswer)
{
    // A stale result from earlier must be cleared before the prompt, so a cancel returns false
    // with an empty result.
    form.PasswordResult = opt32()[2];
    answerPrompt(std::nullopt);
    EXPECT_FALSE(AskAdminPassword(form));
    EXPECT_EQ(form.PasswordResult, QString()) << "cleared before the prompt";

    // An answer with no letter or digit is treated as a cancel and shows no message.
    answerPrompt(QStringLiteral("-*-"));
    EXPECT_FALSE(AskAdminPassword(form));
    EXPECT_EQ(prompter.messages(), QStringList()) << "no letter or digit is taken as a cancel";

    // A prompt closed by the window system is a cancel.
    modal.then([](QWidget* window) {
        qobject_cast<PasswordPrompt*>(window)->passwordEdit->setText(QStringLiteral("Secret1"));
        window->close();
    });
    EXPECT_FALSE(AskAdminPassword(form));
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(modal.pending(), 0);
}

TEST_F(Gate, AnEmptyStoredPasswordLetsNobodyIn)
{
    // Neither an empty stored line nor "0" may match the answer "0".
    for (const char* stored : {"", "0"}) {
        setOpt32Line(2, QLatin1String(stored));
        answerPrompt(QStringLiteral("0"));
        EXPECT_FALSE(AskAdminPassword(form)) << stored;
    }
    EXPECT_EQ(prompter.messages(), (QStringList{"Incorrect Password!", "Incorrect Password!"}));
}

TEST_F(Gate, TheStoredPasswordIsReadAtEveryCheck)
{
    answerPrompt(password);
    EXPECT_TRUE(AskAdminPassword(form));
    // The new password takes effect at the next check. The old one then fails and clears
    // PasswordResult.
    StoreAdminPassword(form, QStringLiteral("Other9"));
    EXPECT_TRUE(CheckAdminPassword(form, QStringLiteral("other9")));
    answerPrompt(password);
    EXPECT_FALSE(AskAdminPassword(form));
    EXPECT_EQ(form.PasswordResult, QString());
    EXPECT_TRUE(adminpassword::Matches(QStringLiteral("OTHER9"), opt32()[2]));
}

TEST_F(Gate, AnOlderScrambledLineIsAcceptedAndStoredAgainAsAHash)
{
    const QString legacy = adminpassword::LegacyScramble(QStringLiteral("Secret1"));
    setOpt32Line(2, legacy);
    const QStringList before = opt32();

    answerPrompt(QStringLiteral("secret2"));
    EXPECT_FALSE(AskAdminPassword(form));
    EXPECT_EQ(opt32(), before) << "a wrong answer changes nothing";

    answerPrompt(QStringLiteral("SECRET-1"));
    EXPECT_TRUE(AskAdminPassword(form));
    const QStringList after = opt32();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(adminpassword::IsHashed(after[2])) << after[2];
    EXPECT_TRUE(adminpassword::Matches(password, after[2]));
    EXPECT_EQ(form.PasswordResult, after[2]);
    for (int i = 0; i < after.size(); ++i)
        if (i != 2) {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    EXPECT_FALSE(fileBytes(opt32Path()).contains(legacy.toUtf8()));
    EXPECT_TRUE(ownerOnly(opt32Path()));
}

TEST_F(Gate, AMissingOptionFileStopsTheFunctionWithItsError)
{
    // The check reads opt32 at every call, so a missing file surfaces as a FileError.
    QFile::remove(opt32Path());
    answerPrompt(password);
    EXPECT_THROW(AskAdminPassword(form), FileError);
}

TEST_F(Gate, FormsBelowAdministrationReachTheGateThroughTheirSlots)
{
    ASSERT_TRUE(deskServices().askAdminPassword);
    answerPrompt(password);
    EXPECT_TRUE(deskServices().askAdminPassword());
    answerPrompt(std::nullopt);
    EXPECT_FALSE(deskServices().askAdminPassword());

    // The employee editor's Time Edit button.
    form.employees.Append();
    form.employees.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Ann"));
    form.employees.Post();
    const qint64 ann = form.employees.RecordId();
    ASSERT_TRUE(recordsServices().showTimeEdit);
    // A wrong answer shows the incorrect message and opens nothing. The right one opens the
    // options form on Time Edit for that employee.
    answerPrompt(QStringLiteral("wrong1"));
    recordsServices().showTimeEdit(QStringLiteral("Ann"), ann);
    answerPrompt(password);
    modal.then([](QWidget* window) {
        auto* options = qobject_cast<AdminOptionsForm*>(window);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->CurrentPage(), QStringLiteral("Time Edit"));
        EXPECT_EQ(options->TimeEdit->employeeBox->currentText(), QStringLiteral("Ann"));
        window->close();
    });
    recordsServices().showTimeEdit(QStringLiteral("Ann"), ann);
    EXPECT_EQ(prompter.messages(), QStringList{gatemessages::Incorrect});
    EXPECT_EQ(modal.pending(), 0);
}

} // namespace

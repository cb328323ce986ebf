/*
 * Tests the administrator's first password, chosen at the very first start. CheckFirstPassword is
 * tested on its own for which message wins when several inputs are wrong. The FirstRun fixture
 * then empties the stored hash, so that form.show() opens the welcome form. A modal step drives
 * that form to its end, and the test checks what reaches opt32.dll. Closing the welcome form
 * instead ends start-up and leaves the file untouched.
 */
#include "admin/firstrun.h"
#include "deskfixture.h"

#include <QFile>
#include <QTest>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// The cases fix the order of the checks. Empty comes first, then length, then letters or digits,
// and a mismatch comes last: "!!" fails on length while "!!!" fails on symbols. Only a mismatch
// sets retypeBox, and the comparison is case-sensitive ("abc" against "ABC").
TEST(FirstPassword, TheChecksComeInOrder)
{
    const QString empty = QStringLiteral("You must enter a password!");
    const QString length = QStringLiteral("Your password must be 3 to 10 characters in length!");
    const QString mismatch = QStringLiteral("Your passwords do not match!");
    const QString symbols = QStringLiteral("The password must hold at least one letter or digit.");
    const struct {
        const char* password;
        const char* retyped;
        QString message; // empty: accepted
        bool retypeBox;
    } cases[] = {
        {"", "", empty, false},
        {"", "abc", empty, false},
        {"ab", "xy", length, false},
        {"abcdefghijk", "abcdefghijk", length, false},
        {"!!!", "!!!", symbols, false},
        {"#-!?", "x", symbols, false}, // nothing a prompt could compare
        {"!!", "!!", length, false},
        {"abc", "abd", mismatch, true},
        {"abc", "ABC", mismatch, true},
        {"abc", "abc", {}, false},
        {"abcdefghij", "abcdefghij", {}, false},
        {"a-b", "a-b", {}, false},
    };
    for (const auto& c : cases) {
        const auto problem = CheckFirstPassword(QLatin1String(c.password), QLatin1String(c.retyped));
        EXPECT_EQ(problem ? problem->message : QString(), c.message) << c.password << " / " << c.retyped;
        if (problem) {
            EXPECT_EQ(problem->retypeBox, c.retypeBox) << c.password;
        }
    }
}

class FirstRun : public Desk {
protected:
    FirstRun() { setOpt32Line(2, QString()); }
};

TEST_F(FirstRun, TheFirstStartStoresAHashOfTheChosenPassword)
{
    // Escape does not close the form. A too-short "ab" puts the focus back in the first box, and
    // Enter there does nothing. A mismatch at Enter in the retype box keeps the focus there, and
    // the last Enter, with both boxes equal, closes the form.
    modal.then([this](QWidget* window) {
        auto* welcome = qobject_cast<FirstRunForm*>(window);
        ASSERT_NE(welcome, nullptr);
        EXPECT_EQ(welcome->windowTitle(), QStringLiteral("Welcome..."));
        EXPECT_EQ(welcome->focusWidget(), welcome->passwordEdit);
        QTest::keyClick(welcome, Qt::Key_Escape);
        EXPECT_TRUE(welcome->isVisible()) << "Escape leaves the form open";
        welcome->passwordEdit->setText(QStringLiteral("ab"));
        welcome->nextButton->click();
        EXPECT_EQ(welcome->focusWidget(), welcome->passwordEdit);
        welcome->passwordEdit->setText(QStringLiteral("Pass-Word9"));
        QTest::keyClick(welcome->passwordEdit, Qt::Key_Return); // Enter in the first box does nothing
        welcome->retypeEdit->setText(QStringLiteral("pass-word9"));
        QTest::keyClick(welcome->retypeEdit, Qt::Key_Return);
        EXPECT_EQ(welcome->focusWidget(), welcome->retypeEdit);
        EXPECT_EQ(prompter.messages(),
                  (QStringList{"Your password must be 3 to 10 characters in length!", "Your passwords do not match!"}));
        welcome->retypeEdit->setText(QStringLiteral("Pass-Word9"));
        QTest::keyClick(welcome->retypeEdit, Qt::Key_Return);
    });
    form.show();
    ASSERT_TRUE(form.StartupDone());
    EXPECT_EQ(modal.pending(), 0);

    const QByteArray bytes = fileBytes(opt32Path());
    const QString stored = opt32()[2];
    // The stored value must show the full-strength prefix, not the fixture's 1000-iteration hash.
    // Matching "PASSWORD9" against a chosen "Pass-Word9" shows that the hash is taken of the
    // folded text.
    EXPECT_TRUE(stored.startsWith(QLatin1String("$pbkdf2-sha256$600000$"))) << stored;
    EXPECT_TRUE(adminpassword::Matches(QStringLiteral("PASSWORD9"), stored));
    // None of the plain, folded or legacy-scrambled forms may appear anywhere in the file's raw
    // bytes.
    for (const QString& reversible : {QStringLiteral("Pass-Word9"), QStringLiteral("PASSWORD9"),
                                      adminpassword::LegacyScramble(QStringLiteral("PASSWORD9"))})
        EXPECT_FALSE(bytes.contains(reversible.toUtf8())) << reversible;
    EXPECT_EQ(opt32().size(), 14);
    EXPECT_TRUE(ownerOnly(opt32Path()));
    EXPECT_EQ(form.PasswordResult, stored);

    // A later prompt accepts "password9" for the same reason: case and the hyphen are folded away.
    answerPrompt(QStringLiteral("password9"));
    EXPECT_TRUE(AskAdminPassword(form));
}

TEST_F(FirstRun, ClosingTheFormEndsTheProgramAndStoresNothing)
{
    modal.then([](QWidget* window) {
        qobject_cast<FirstRunForm*>(window)->passwordEdit->setText(QStringLiteral("abcdef"));
        window->close();
    });
    // The bytes are read before show(), and start-up must end with them unchanged and the
    // employees table never opened.
    const QByteArray before = fileBytes(opt32Path());
    form.show();
    EXPECT_TRUE(form.StartupEnded());
    EXPECT_EQ(fileBytes(opt32Path()), before);
    EXPECT_FALSE(form.employees.Active());
}

} // namespace

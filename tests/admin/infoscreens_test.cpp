/*
 * Tests for the getting-started form, its shortcut buttons and the about box, each run against a
 * started Desk fixture. setOpt32Line changes an entry of the opt32 options before start(), and
 * entry 13 decides whether the getting-started form appears. The form's Done button writes its
 * checkbox back into that entry. The shortcut test scripts password answers with answerPrompt and
 * queues modal.then handlers, which record the object name of each modal window that opens and
 * then close it. A modal.pending() of zero shows that every queued handler was used.
 */
#include "admin/aboutbox.h"
#include "admin/gettingstarted.h"
#include "admin/menus.h"
#include "deskfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

using InfoScreens = Desk;

TEST_F(InfoScreens, GettingStartedComesAtTheEndOfTheStartWhenLine13IsZero)
{
    // The entry is set before start() because the check happens while starting. "0" means show at
    // startup.
    setOpt32Line(13, QStringLiteral("0"));
    start();
    ASSERT_NE(gettingStartedForm, nullptr);
    EXPECT_TRUE(gettingStartedForm->isVisible());
    EXPECT_FALSE(gettingStartedForm->isModal());
    EXPECT_TRUE(gettingStartedForm->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(gettingStartedForm->windowTitle(), QStringLiteral("Getting Started..."));
    // The startup box mirrors entry 13, so "0" leaves it ticked.
    EXPECT_TRUE(gettingStartedForm->showAtStartupBox->isChecked());
    EXPECT_EQ(gettingStartedForm->closingTextLabel->text(),
              QStringLiteral("After completing these steps, you are ready to track employee "
                             "hours & generate quick reports."));
}

TEST_F(InfoScreens, NoGettingStartedWhenSwitchedOff)
{
    setOpt32Line(13, QStringLiteral("1"));
    start();
    // The form still exists when switched off, because it is dereferenced without a null check.
    // Only its visibility differs.
    EXPECT_FALSE(gettingStartedForm->isVisible());
}

TEST_F(InfoScreens, DoneWritesTheChoiceIntoLine13)
{
    start();
    // There are two rounds: unticked writes "1" and ticked writes "0". Comparing the whole list
    // against a copy taken just before the click proves that only entry 13 changes.
    for (const auto& [ticked, line] : {std::pair{false, "1"}, std::pair{true, "0"}}) {
        gettingStartedForm->show();
        const QStringList before = opt32();
        gettingStartedForm->showAtStartupBox->setChecked(ticked);
        gettingStartedForm->doneButton->click();
        EXPECT_FALSE(gettingStartedForm->isVisible());
        QStringList expected = before;
        expected[13] = QLatin1String(line);
        EXPECT_EQ(opt32(), expected);
    }
}

TEST_F(InfoScreens, TheShortcutsOpenWhatTheMenusOpenBehindTheSamePasswords)
{
    start();
    gettingStartedForm->show();
    // Cancelling the password prompt opens no form and shows no message. The form does drop its
    // stays-on-top flag, so any opened form is not hidden behind it.
    answerPrompt(std::nullopt);
    gettingStartedForm->optionsStepButton->click();
    EXPECT_EQ(prompter.messages(), QStringList()) << "the options form always asks";
    EXPECT_FALSE(gettingStartedForm->windowFlags() & Qt::WindowStaysOnTopHint)
        << "no longer on top once a shortcut is used";
    EXPECT_TRUE(gettingStartedForm->isVisible());
    answerPrompt(password);
    QString options;
    // The handler closes the modal window, so the click returns, and keeps its object name for the
    // check.
    modal.then([&options](QWidget* window) {
        options = window->objectName();
        window->close();
    });
    gettingStartedForm->optionsStepButton->click();
    EXPECT_EQ(options, QStringLiteral("adminOptionsForm"));
    EXPECT_EQ(prompter.messages(), QStringList());

    prompter.clear();
    // With protection "0", no prompt is expected. EmployeeEditMode starts true to prove that the
    // shortcut switches the employee form into add mode.
    form.ProtectAddEmployee = QStringLiteral("0");
    form.EmployeeEditMode = true;
    QString opened;
    modal.then([&opened](QWidget* window) {
        opened = window->objectName();
        window->close();
    });
    gettingStartedForm->employeeStepButton->click();
    EXPECT_EQ(opened, QStringLiteral("employeeForm"));
    EXPECT_FALSE(form.EmployeeEditMode) << "in add mode";
    EXPECT_EQ(prompter.messages(), QStringList());
    prompter.clear();
    // With protection on, a wrong password yields only the Incorrect message and opens nothing, so
    // no handler is queued.
    form.ProtectAddEmployee = QStringLiteral("1");
    answerPrompt(QStringLiteral("wrong1"));
    gettingStartedForm->employeeStepButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{gatemessages::Incorrect});

    prompter.clear();
    modal.then([&opened](QWidget* window) {
        opened = window->objectName();
        window->close();
    });
    gettingStartedForm->networkStepButton->click();
    EXPECT_EQ(opened, QStringLiteral("networkSetupForm")) << "modal";
    EXPECT_EQ(prompter.messages(), QStringList());
    // All three queued handlers ran: options, employee and network setup.
    EXPECT_EQ(modal.pending(), 0);
}

TEST_F(InfoScreens, TheAboutBoxShowsTheProductAndItsLinks)
{
    start();
    // The checks run inside the modal handler because trigger() only returns after the about box
    // closes.
    modal.then([this](QWidget* window) {
        auto* about = qobject_cast<AboutBox*>(window);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
        EXPECT_TRUE(about->productNameLabel->text().startsWith(QLatin1String("Kestrum Desk 1.")));
        // A double click on the picture shows the product name and build number in one message.
        QTest::mouseDClick(about->picture, Qt::LeftButton);
        EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Kestrum Desk\nMake ") + abouttexts::BuildNumber});

        auto colour = [](QLabel* label) { return label->palette().color(QPalette::WindowText); };
        // A press turns the link red. A release outside the link keeps it red and opens nothing. A
        // full click turns it blue and opens the target.
        QTest::mousePress(about->siteLink, Qt::LeftButton);
        EXPECT_EQ(colour(about->siteLink), QColor(Qt::red));
        QTest::mouseRelease(about->siteLink, Qt::LeftButton, {}, QPoint(-5, -5));
        EXPECT_EQ(colour(about->siteLink), QColor(Qt::red)) << "released outside: still red";
        QTest::mouseClick(about->siteLink, Qt::LeftButton);
        EXPECT_EQ(colour(about->siteLink), QColor(Qt::blue));
        QTest::mouseClick(about->supportMailLink, Qt::LeftButton);
        EXPECT_EQ(colour(about->supportMailLink), QColor(Qt::blue));
        // Exactly two opens are expected, which confirms that the release outside the link opened
        // nothing.
        ASSERT_EQ(shell.calls.size(), 2);
        EXPECT_EQ(shell.calls[0].target, about->siteLink->text());
        EXPECT_EQ(shell.calls[1].target, QStringLiteral("mailto:") + about->supportMailLink->text());
        about->okButton->click();
    });
    form.findChild<QAction*>(QStringLiteral("aboutAction"))->trigger();
    EXPECT_EQ(modal.pending(), 0);
    // After OK the box is hidden but still reachable through aboutBox.
    EXPECT_FALSE(aboutBox->isVisible());
}

} // namespace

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
    setOpt32Line(13, QStringLiteral("0"));
    start();
    ASSERT_NE(Form6, nullptr);
    EXPECT_TRUE(Form6->isVisible());
    EXPECT_FALSE(Form6->isModal());
    EXPECT_TRUE(Form6->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Form6->windowTitle(), QStringLiteral("Getting Started..."));
    EXPECT_TRUE(Form6->CheckBox1->isChecked());
    EXPECT_EQ(Form6->Label2->text(), QStringLiteral("After completing these steps, you are ready to track employee "
                                                    "hours & generate quick reports."));
}

TEST_F(InfoScreens, NoGettingStartedWhenSwitchedOff)
{
    setOpt32Line(13, QStringLiteral("1"));
    start();
    EXPECT_FALSE(Form6->isVisible());
}

TEST_F(InfoScreens, DoneWritesTheChoiceIntoLine13)
{
    start();
    for (const auto& [ticked, line] : {std::pair{false, "1"}, std::pair{true, "0"}}) {
        Form6->show();
        const QStringList before = opt32();
        Form6->CheckBox1->setChecked(ticked);
        Form6->Button1->click();
        EXPECT_FALSE(Form6->isVisible());
        QStringList expected = before;
        expected[13] = QLatin1String(line);
        EXPECT_EQ(opt32(), expected);
    }
}

TEST_F(InfoScreens, TheShortcutsOpenWhatTheMenusOpenBehindTheSamePasswords)
{
    start();
    Form6->show();
    answerPrompt(std::nullopt);
    Form6->SpeedButton1->click();
    EXPECT_EQ(prompter.messages(), QStringList()) << "the options form always asks";
    EXPECT_FALSE(Form6->windowFlags() & Qt::WindowStaysOnTopHint) << "no longer on top once a shortcut is used";
    EXPECT_TRUE(Form6->isVisible());
    answerPrompt(password);
    QString options;
    modal.then([&options](QWidget* window) {
        options = window->objectName();
        window->close();
    });
    Form6->SpeedButton1->click();
    EXPECT_EQ(options, QStringLiteral("Form8"));
    EXPECT_EQ(prompter.messages(), QStringList());

    prompter.clear();
    form.ProtectAddEmployee = QStringLiteral("0");
    form.EmployeeEditMode = true;
    QString opened;
    modal.then([&opened](QWidget* window) {
        opened = window->objectName();
        window->close();
    });
    Form6->SpeedButton2->click();
    EXPECT_EQ(opened, QStringLiteral("employeeForm"));
    EXPECT_FALSE(form.EmployeeEditMode) << "in add mode";
    EXPECT_EQ(prompter.messages(), QStringList());
    prompter.clear();
    form.ProtectAddEmployee = QStringLiteral("1");
    answerPrompt(QStringLiteral("wrong1"));
    Form6->SpeedButton2->click();
    EXPECT_EQ(prompter.messages(), QStringList{gatemessages::Incorrect});

    prompter.clear();
    modal.then([&opened](QWidget* window) {
        opened = window->objectName();
        window->close();
    });
    Form6->SpeedButton3->click();
    EXPECT_EQ(opened, QStringLiteral("networkSetupForm")) << "modal";
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(modal.pending(), 0);
}

TEST_F(InfoScreens, TheAboutBoxShowsTheProductAndItsLinks)
{
    start();
    modal.then([this](QWidget* window) {
        auto* about = qobject_cast<TAboutBox*>(window);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
        EXPECT_TRUE(about->ProductName->text().startsWith(QLatin1String("Kestrum Desk 1.")));
        QTest::mouseDClick(about->Image1, Qt::LeftButton);
        EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Kestrum Desk\nMake ") + abouttexts::BuildNumber});

        auto colour = [](QLabel* label) { return label->palette().color(QPalette::WindowText); };
        QTest::mousePress(about->Label3, Qt::LeftButton);
        EXPECT_EQ(colour(about->Label3), QColor(Qt::red));
        QTest::mouseRelease(about->Label3, Qt::LeftButton, {}, QPoint(-5, -5));
        EXPECT_EQ(colour(about->Label3), QColor(Qt::red)) << "released outside: still red";
        QTest::mouseClick(about->Label3, Qt::LeftButton);
        EXPECT_EQ(colour(about->Label3), QColor(Qt::blue));
        QTest::mouseClick(about->Label5, Qt::LeftButton);
        EXPECT_EQ(colour(about->Label5), QColor(Qt::blue));
        ASSERT_EQ(shell.calls.size(), 2);
        EXPECT_EQ(shell.calls[0].target, about->Label3->text());
        EXPECT_EQ(shell.calls[1].target, QStringLiteral("mailto:") + about->Label5->text());
        about->OKButton->click();
    });
    form.findChild<QAction*>(QStringLiteral("About2"))->trigger();
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_FALSE(AboutBox->isVisible());
}

} // namespace

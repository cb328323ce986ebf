#include "admin/optionsform.h"
#include "admin/securitypage.h"
#include "deskfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

using OptionsOnTheDesk = Desk;

// What the Security page applies acts at once on the running window: the exit lock on close, the protect flags
// at the gate.
TEST_F(OptionsOnTheDesk, SecurityAppliedActsOnTheWindowAtOnce)
{
    start();
    answerPrompt(password);
    modal.then([](QWidget* window) {
        auto* options = qobject_cast<AdminOptionsForm*>(window);
        ASSERT_NE(options, nullptr);
        options->Security->lockCloseBox->click();         // lock closing Kestrum
        options->Security->unlockAddEmployeeBox->click(); // Add employee asks no more
        options->Security->applyButton->click();
        options->exitButton->click();
    });
    form.findChild<QAction*>(QStringLiteral("adminOptionsAction"))->trigger();
    ASSERT_EQ(modal.pending(), 0);
    EXPECT_TRUE(prompter.messages().isEmpty());

    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("Kestrum is locked, an administrator must unlock\nKestrum before you can "
                                         "close it.")});

    QString opened;
    modal.then([&opened](QWidget* window) {
        opened = window->objectName();
        window->close();
    });
    form.findChild<QAction*>(QStringLiteral("addEmployeeAction"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("employeeForm")) << "opened without a prompt";
    EXPECT_EQ(modal.pending(), 0);
}

} // namespace

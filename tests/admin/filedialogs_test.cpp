#include "deskfixture.h"
#include "records/importemployee.h"

using namespace kestrum;
using namespace kestrum::testing;

namespace {

const QString incorrect = QStringLiteral("Incorrect Password!");
const std::optional<QString> cancel; // the password prompt's Cancel

class FileDialogs : public Desk {
protected:
    QList<ScriptedPrompter::Record> fileDialogs() const
    {
        QList<ScriptedPrompter::Record> found;
        for (const ScriptedPrompter::Record& r : prompter.records())
            if (r.kind == ScriptedPrompter::Kind::OpenFile || r.kind == ScriptedPrompter::Kind::SaveFile)
                found << r;
        return found;
    }

    // Clicks the import form's Select File; a password prompt that comes gets `answer`. Returns whether a prompt
    // came.
    bool selectFile(std::optional<QString> answer)
    {
        ModalDriver prompts;
        prompts.then(promptAnswer(answer));
        importEmployeeForm->selectFileButton->click();
        return prompts.pending() == 0;
    }
};

// From the import form's file dialog the installation's own folders could be renamed or deleted; a kiosk user
// must not reach it while the desktop is locked, even when Import itself is left open to all.
TEST_F(FileDialogs, UnderTheDesktopLockSelectFileAsksForThePasswordFirst)
{
    start();
    form.DesktopLocked = true;
    form.ProtectImport = QStringLiteral("0");
    const QString chosen = install.path(QStringLiteral("anne.ddx"));
    modal.then([&](QWidget* window) {
        if (window != importEmployeeForm) {
            ADD_FAILURE() << "Import asks for nothing itself";
            window->close();
            return;
        }
        for (const std::optional<QString>& refused :
             {std::optional<QString>(), std::optional(QStringLiteral("Wrong1"))}) {
            prompter.clear();
            EXPECT_TRUE(selectFile(refused));
            EXPECT_TRUE(fileDialogs().isEmpty()) << "no file dialog";
            EXPECT_EQ(prompter.messages(), refused ? QStringList{incorrect} : QStringList());
            EXPECT_TRUE(importEmployeeForm->fileEdit->text().isEmpty());
        }
        prompter.clear();
        prompter.textNext(chosen);
        EXPECT_TRUE(selectFile(password));
        EXPECT_EQ(fileDialogs().size(), 1);
        EXPECT_EQ(importEmployeeForm->fileEdit->text(), chosen);

        // The password now covers the rest of this import.
        EXPECT_FALSE(selectFile(std::nullopt)) << "asked a second time";
        EXPECT_EQ(fileDialogs().size(), 2);
        window->close();
    });
    trigger("importAction");
    EXPECT_EQ(modal.pending(), 0);

    // A new action asks again.
    modal.then([&](QWidget* window) {
        prompter.clear();
        EXPECT_TRUE(selectFile(std::nullopt));
        EXPECT_TRUE(fileDialogs().isEmpty());
        window->close();
    });
    trigger("importAction");
    EXPECT_EQ(modal.pending(), 0);
}

TEST_F(FileDialogs, WithoutTheDesktopLockTheyOpenWithoutAPassword)
{
    start();
    form.ProtectImport = QStringLiteral("0");
    modal.then([&](QWidget* window) {
        EXPECT_FALSE(selectFile(std::nullopt)) << "asked for the password";
        EXPECT_EQ(fileDialogs().size(), 1);
        window->close();
    });
    trigger("importAction");
    EXPECT_EQ(modal.pending(), 0);
}

// What the password let through asks no second time for its file dialog; every file dialog is read-only as a
// file manager and Qt's own, whose options hold whatever the desktop's theme.
TEST_F(FileDialogs, AnActionTheLockedDesktopLetThroughAsksOnce)
{
    start();
    form.DesktopLocked = true;
    form.ProtectImport = QStringLiteral("1");
    const struct {
        const char* item;
        const char* button; // the one that opens the file dialog
        ScriptedPrompter::Kind kind;
    } cases[] = {
        {"importAction", "selectFileButton", ScriptedPrompter::Kind::OpenFile},
        {"backupAction", "startButton", ScriptedPrompter::Kind::SaveFile},
        {"restoreAction", "startButton", ScriptedPrompter::Kind::OpenFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        prompter.clear();
        ModalDriver driver;
        driver.then(promptAnswer(password));
        driver.then([&c](QWidget* window) {
            if (auto* button = window->findChild<QPushButton*>(QLatin1String(c.button)))
                button->click();
            else
                ADD_FAILURE() << "no " << c.button;
            if (window->isVisible())
                window->close();
        });
        driver.then(promptAnswer(cancel)); // a second prompt, which must not come
        trigger(c.item);
        EXPECT_EQ(driver.pending(), 1) << "asked twice";
        const QList<ScriptedPrompter::Record> dialogs = fileDialogs();
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].kind, c.kind);
        EXPECT_TRUE(dialogs[0].fileDialogOptions.testFlag(QFileDialog::ReadOnly));
        EXPECT_TRUE(dialogs[0].fileDialogOptions.testFlag(QFileDialog::DontUseNativeDialog));
    }
}

} // namespace

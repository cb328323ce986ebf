/*
 * Tests the prompter's file dialogs in two ways. A scripted prompter shows that a gate is asked
 * before each open or save dialog, and that a dialog it lets through carries the read-only and
 * non-native options. The real QtPrompter is run through a modal driver, which inspects each
 * dialog while it is open and then closes it. Qt treats the close as a cancel, so no path comes
 * back. A folder made beforehand must still exist afterwards.
 */
#include "modaldriver.h"
#include "platform/prompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The gate decides before any dialog: refused, nothing opens; let through, the dialog gets the read-only options.
TEST(FileDialogGate, RefusedOpensNothingLetThroughOpensReadOnly)
{
    // ScriptedPrompter returns the queued texts in order and keeps a record of each dialog it
    // would have shown.
    ScriptedPrompter prompter;
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        int asked = 0;
        // SetFileDialogGate hands back the gate it replaces, which is put back after both dialogs.
        // The counter shows the gate is asked once per dialog, whether it refuses or not.
        const Prompter::FileDialogGate before = Prompter::SetFileDialogGate([&] {
            ++asked;
            return allowed;
        });
        prompter.clear();
        prompter.textNext(QStringLiteral("/tmp/a.ddx"));
        prompter.textNext(QStringLiteral("/tmp/b.bck"));
        const std::optional<QString> opened =
            prompter.OpenFileName(QStringLiteral("Open"), {}, QStringLiteral("*.ddx"));
        const std::optional<QString> saved =
            prompter.SaveFileName(QStringLiteral("Save As"), {}, QStringLiteral("*.bck"));
        Prompter::SetFileDialogGate(before);
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(opened, allowed ? std::optional(QStringLiteral("/tmp/a.ddx")) : std::nullopt);
        EXPECT_EQ(saved, allowed ? std::optional(QStringLiteral("/tmp/b.bck")) : std::nullopt);
        // A refused gate leaves no records, so the option checks below run only on the allowed
        // pass.
        ASSERT_EQ(prompter.records().size(), allowed ? 2 : 0);
        for (const ScriptedPrompter::Record& record : prompter.records()) {
            EXPECT_TRUE(record.fileDialogOptions.testFlag(QFileDialog::ReadOnly));
            EXPECT_TRUE(record.fileDialogOptions.testFlag(QFileDialog::DontUseNativeDialog));
        }
    }
}

// The real dialogs, opened and looked at while they run, then cancelled.
TEST(QtPrompterFileDialogs, AreQtsOwnAndCannotRenameDeleteOrMakeFolders)
{
    QTemporaryDir root;
    // A real subfolder gives the dialog something it could rename, delete or add a folder beside.
    // The last check confirms it is still a directory after each dialog.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Employees")));
    QtPrompter prompter;
    const struct {
        const char* name;
        std::function<std::optional<QString>()> open;
    } kinds[] = {
        {"open",
         [&] { return prompter.OpenFileName(QStringLiteral("Open"), root.path(), QStringLiteral("*.ddx (*.ddx)")); }},
        {"save",
         [&] {
             return prompter.SaveFileName(QStringLiteral("Save As"), root.filePath(QStringLiteral("Kestrum_1")),
                                          QStringLiteral("Backup (*.bck)"));
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The step given to then() receives the dialog's window. pending() reaching 0 afterwards
        // shows the step ran, which means the dialog really opened.
        kestrum::testing::ModalDriver modal;
        bool inspected = false;
        // Qt's own child widgets and actions are found by their object names. A failed ASSERT
        // returns from this lambda only, so inspected stays false and the check after the call
        // reports it.
        const auto inspect = [&inspected](QFileDialog* dialog) {
            ASSERT_NE(dialog, nullptr) << "not a QFileDialog";
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));
            auto* model = dialog->findChild<QFileSystemModel*>(QStringLiteral("qt_filesystem_model"));
            ASSERT_NE(model, nullptr);
            EXPECT_TRUE(model->isReadOnly()) << "names cannot be edited nor files dropped";
            for (const char* name : {"qt_rename_action", "qt_delete_action"}) {
                auto* action = dialog->findChild<QAction*>(QLatin1String(name));
                ASSERT_NE(action, nullptr) << name;
                EXPECT_FALSE(action->isEnabled()) << name;
            }
            auto* newFolder = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
            ASSERT_NE(newFolder, nullptr);
            EXPECT_FALSE(newFolder->isEnabled());

            // The list's context menu, looked at while it runs: whatever it offers besides showing hidden files
            // is disabled.
            auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_NE(list, nullptr) << "Qt's own widgets";
            QStringList offered;
            // The context menu runs its own event loop inside the emit below, so a zero-delay
            // timer is how the test reaches it while it is open. Closing the menu lets the emit
            // return.
            QTimer::singleShot(0, list, [&offered] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction* action : menu->actions()) {
                    if (action->isSeparator() || action->objectName() == QLatin1String("qt_show_hidden_action"))
                        continue;
                    offered << action->objectName();
                    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
                }
                menu->close();
            });
            Q_EMIT list->customContextMenuRequested(QPoint(1, 1));
            // Requiring the new-folder action shows the menu was found and walked, not skipped by
            // the early return.
            EXPECT_TRUE(offered.contains(QStringLiteral("qt_new_folder_action"))) << offered.join(' ').toStdString();
            inspected = true;
        };
        modal.then([&inspect](QWidget* window) {
            inspect(qobject_cast<QFileDialog*>(window));
            window->close();
        });
        // Closing the window cancels the dialog, so both the open and the save call must return
        // nullopt.
        EXPECT_EQ(kind.open(), std::nullopt) << "cancelled";
        EXPECT_EQ(modal.pending(), 0);
        EXPECT_TRUE(inspected);
        EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("Employees"))).isDir());
    }
}

} // namespace

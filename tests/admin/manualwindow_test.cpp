/*
 * Tests for ShowManual, given a bin directory. It looks for share/doc/kestrum/manual.html beside
 * that directory and shows the file in a read-only ManualWindow. A second call returns the same
 * window, and a missing file is reported through the prompter with its path. The fixture's
 * prompter and shell record messages and outside opens, so the tests can check that nothing opens
 * outside the program. TearDown deletes every ManualWindow left over, so each test starts without
 * one.
 */
#include "admin/manualwindow.h"
#include "platform/prompter.h"
#include "platform/shell.h"
#include "tempinstallation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ManualHelp : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Deleting the leftover windows makes the next test's ShowManual build a fresh window.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<kestrum::ManualWindow*>(window))
                delete window;
    }

    QTemporaryDir prefix;
    kestrum::ScriptedPrompter prompter;
    kestrum::RecordingShell shell;
};

TEST_F(ManualHelp, ShowsTheInstalledManualInsideTheProgram)
{
    // The manual is looked up in share/doc/kestrum, a sibling of bin.
    QDir(prefix.path()).mkpath(QStringLiteral("bin"));
    QDir(prefix.path()).mkpath(QStringLiteral("share/doc/kestrum"));
    QFile manual(prefix.filePath(QStringLiteral("share/doc/kestrum/manual.html")));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.write("<html><body><p><a href=\"#punch\">Punching</a> <a href=\"https://kestrum.example/\">site</a></p>"
                 "<h2 id=\"punch\">Punching in and out</h2></body></html>");
    manual.close();

    kestrum::ManualWindow* window = kestrum::ShowManual(nullptr, prefix.filePath(QStringLiteral("bin")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestrum Desk Help"));
    EXPECT_TRUE(window->isReadOnly());
    EXPECT_TRUE(window->toPlainText().contains(QLatin1String("Punching in and out")));
    const QUrl page = window->source();
    // Neither the outside link nor the in-page anchor changes the page's source. The outside link
    // also does not call the shell.
    Q_EMIT window->anchorClicked(QUrl(QStringLiteral("https://kestrum.example/")));
    Q_EMIT window->anchorClicked(QUrl(QStringLiteral("#punch")));
    EXPECT_EQ(window->source(), page);
    EXPECT_EQ(kestrum::ShowManual(nullptr, prefix.filePath(QStringLiteral("bin"))), window) << "one window";
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(prompter.messages(), QStringList());
}

TEST_F(ManualHelp, SaysWhereItLookedWhenTheManualIsMissing)
{
    QDir(prefix.path()).mkpath(QStringLiteral("bin"));
    // A missing manual returns nullptr and shows one message naming the full path that was tried.
    EXPECT_EQ(kestrum::ShowManual(nullptr, prefix.filePath(QStringLiteral("bin"))), nullptr);
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("The Kestrum Desk manual is not installed: %1 was not found.")
                              .arg(prefix.filePath(QStringLiteral("share/doc/kestrum/manual.html")))});
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(ManualHelp, TheBuildTreeCarriesTheManual)
{
    // binDir() points at the build tree, which is expected to hold the manual in the same layout.
    kestrum::ManualWindow* window = kestrum::ShowManual(nullptr, kestrum::testing::binDir());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->toPlainText().contains(QLatin1String("Kestrum Desk")));
    EXPECT_EQ(prompter.messages(), QStringList());
}

} // namespace

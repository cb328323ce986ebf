/*
 * Checks the prompters. Guarded runs a callable and, when it throws, shows the message as an error
 * box captioned with the application name, adding a full stop unless one ends it. The real
 * QtPrompter box must be wide enough for its caption.
 */
#include "platform/application.h"
#include "platform/error.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ExceptionCatcher, ShowsTheMessageAsAnErrorBoxEndingInAFullStop)
{
    kestrum::ScriptedPrompter prompter;
    QCoreApplication::setApplicationName(QStringLiteral("Kestrum Export"));
    // Neither throw escapes Guarded, so the later call still runs.
    kestrum::Guarded([] { throw kestrum::TableError(QStringLiteral("No table name was given")); });
    kestrum::Guarded([] { throw kestrum::ConvertError(QStringLiteral("'x' is not a valid date.")); });
    bool ran = false;
    kestrum::Guarded([&] { ran = true; });

    EXPECT_TRUE(ran);
    ASSERT_EQ(prompter.records().size(), 2);
    EXPECT_EQ(prompter.records()[0].caption, QStringLiteral("Kestrum Export"));
    EXPECT_EQ(prompter.records()[0].icon, kestrum::Prompter::Icon::Error);
    EXPECT_EQ(prompter.messages(), (QStringList{"No table name was given.", "'x' is not a valid date."}));
}

TEST(MessageBox, AShortMessageLeavesRoomForItsWholeCaption)
{
    int width = 0;
    int captionWidth = 0;
    // Show blocks in the box's own loop, so this zero-delay timer runs while the box is modal,
    // measures it and closes it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        captionWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        box->accept();
    });
    kestrum::QtPrompter prompter;
    prompter.Show(kestrum::Prompter::Icon::None, QStringLiteral("Kestrum Export"),
                  QStringLiteral("3 record(s) are exported!"), kestrum::Prompter::Buttons::Ok);
    EXPECT_GE(width, captionWidth + 150) << "the caption and the title bar's buttons fit";
}

} // namespace

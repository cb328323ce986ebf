#include "platform/application.h"
#include "platform/error.h"
#include "platform/prompter.h"

#include <gtest/gtest.h>

namespace {

TEST(ExceptionCatcher, ShowsTheMessageAsAnErrorBoxEndingInAFullStop)
{
    kestrum::ScriptedPrompter prompter;
    QCoreApplication::setApplicationName(QStringLiteral("Kestrum Export"));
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

} // namespace

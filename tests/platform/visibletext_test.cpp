#include "platform/visibletext.h"

#include "../admin/qtstream.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

TEST(VisibleText, ControlCharactersAndEscapesAreWrittenOut)
{
    const struct {
        const char16_t* text;
        const char* quoted;
        bool control;
    } cases[] = {
        {u"59479", R"("59479")", false},
        {u"59479\r", R"("59479\r")", true},
        {u"\r", R"("\r")", true},
        {u"a\tb\nc", R"("a\tb\nc")", true},
        {u"Back\x1bOffice", R"("Back\x1bOffice")", true},
        {u"\x7f\x85", R"("\x7f\x85")", true},
        {u"", R"("")", false},
        {u" ", R"(" ")", false},
        // The characters an escape is made of are escaped too, so "\r" typed out is not taken for a CR.
        {u"C:\\r", R"("C:\\r")", false},
        {u"say \"hi\"", R"("say \"hi\"")", false},
        {u"Zoë Ödön", R"("Zoë Ödön")", false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(QuotedText(text), QString::fromUtf8(c.quoted)) << c.quoted;
        EXPECT_EQ(HoldsControlCharacter(text), c.control) << c.quoted;
    }
}

} // namespace

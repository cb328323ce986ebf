/*
 * Tests the colour helpers that trade the red and blue bytes between ColorRef values and HTML
 * colours, and HtmlWriter's templates. They cover a new writer's classic defaults, when
 * SetHTMLTemplate overwrites colours, and saving and loading the template values in an INI-style
 * file. The loading tests check which values a bad entry leaves unchanged.
 */
#include "export/htmlexport.h"
#include "writersample.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using writertest::ReadFile;

// D2HTMLColor keeps the low 24 bits and swaps their first and last bytes, so 0x01FF0000 drops the
// 0x01 and becomes 0x0000FF. HTML2DColor swaps them back, so a round trip gives color & 0xFFFFFF.
TEST(HTMLColor, ExchangesRedAndBlue)
{
    const std::pair<ColorRef, int> cases[] = {
        {0x993333, 0x333399}, {0x0000FF, 0xFF0000}, {0xF0FBFF, 0xFFFBF0}, {0x01FF0000, 0x0000FF}, {0, 0}};
    for (const auto& [color, html] : cases) {
        EXPECT_EQ(D2HTMLColor(color), html) << color;
        EXPECT_EQ(HTML2DColor(D2HTMLColor(color)), color & 0xFFFFFF) << color;
    }
    // Six upper-case, zero-padded hex digits after '#', so 0x0A0B0C gives #0C0B0A.
    EXPECT_EQ(HTMLColorText(0x993333), QStringLiteral("#333399"));
    EXPECT_EQ(HTMLColorText(0x0A0B0C), QStringLiteral("#0C0B0A"));
}

TEST(HTMLTemplate, ANewWriterHasTheClassicColours)
{
    const HtmlWriter writer;
    EXPECT_EQ(writer.HTMLTemplate(), HtmlTemplate::htClassic);
    EXPECT_EQ(writer.HTMLOptions.BackgroundColor, 0x993333);
    EXPECT_EQ(ColorFromQColor(writer.HTMLOptions.TextFont.color), 0xFFFFFF);
    EXPECT_EQ(writer.HTMLOptions.TextFont.name, QStringLiteral("Arial"));
    EXPECT_EQ(writer.TableOptions.OddRowBgColor, 0xCE6B00);
    EXPECT_EQ(writer.TableOptions.BorderColor, 0xFFFFFF);
}

// Setting the template already in use, or htCustom, keeps a hand-set colour. Switching to another
// template replaces the colours with that template's own.
TEST(HTMLTemplate, ApplyingTheTemplateAlreadySetKeepsColoursChangedByHand)
{
    HtmlWriter writer;
    writer.TableOptions.TableBgColor = 0x123456;
    writer.SetHTMLTemplate(HtmlTemplate::htClassic);
    EXPECT_EQ(writer.TableOptions.TableBgColor, 0x123456);
    writer.SetHTMLTemplate(HtmlTemplate::htCustom);
    EXPECT_EQ(writer.TableOptions.TableBgColor, 0x123456);
    writer.SetHTMLTemplate(HtmlTemplate::htMS_Money);
    EXPECT_EQ(writer.TableOptions.TableBgColor, 0xDEE7DE);
    EXPECT_EQ(writer.TableOptions.OddRowBgColor, 0xF0FBFF);
    EXPECT_EQ(writer.TableOptions.HeadersRowFontColor, 0x000000);
    EXPECT_EQ(TemplateToStr(HtmlTemplate::htBW), QStringLiteral("Black&White"));
}

// The file gets two sections with six values each, stored as hex in ColorRef order. Sections
// already in the file are kept.
TEST(HTMLTemplateFile, SavesTheTwelveValuesAndLoadsThemBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("blue.htf"));
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("[Mine]\r\nkept=1\r\n");
    }
    HtmlWriter writer;
    writer.TableOptions.BorderColor = 0xABCDEF;
    writer.SaveTemplateToFile(file);
    EXPECT_EQ(ReadFile(file), QByteArray("[Mine]\r\nkept=1\r\n"
                                         "[HTML options]\r\n"
                                         "Background-color=0x993333\r\n"
                                         "Font-color=0xFFFFFF\r\n"
                                         "Font-family=Arial\r\n"
                                         "LinkColor=0x7DEF69\r\n"
                                         "VLinkColor=0xFF00FF\r\n"
                                         "ALinkColor=0x00FF00\r\n"
                                         "[Table options]\r\n"
                                         "Header-bgcolor=0x0000FF\r\n"
                                         "Header-color=0xFFFFFF\r\n"
                                         "Table-color=0xFFFFFF\r\n"
                                         "Even_row-bgcolor=0xEC7A00\r\n"
                                         "Odd_row-bgcolor=0xCE6B00\r\n"
                                         "Border-color=0xABCDEF\r\n"));

    // The loading writer starts from other values to show that loading replaces every one of them.
    // The template selection stays htGray, because loading changes only the values.
    HtmlWriter loaded;
    loaded.SetHTMLTemplate(HtmlTemplate::htGray);
    loaded.HTMLOptions.TextFont.name = QStringLiteral("Courier");
    loaded.LoadTemplateFromFile(file);
    EXPECT_EQ(loaded.HTMLOptions, writer.HTMLOptions);
    EXPECT_EQ(loaded.TableOptions, writer.TableOptions);
    EXPECT_EQ(loaded.HTMLTemplate(), HtmlTemplate::htGray);
}

// 16711680 is decimal for 0xFF0000, and an upper-case 0X prefix with lower-case digits is read as
// hex. "blue" and a bare "0x" leave their colours at the classic 0xFFFFFF. An empty Font-family is
// still taken and clears the font name.
TEST(HTMLTemplateFile, ReadsHexOrDecimalAndKeepsWhatItCannotRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odd.htf"));
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("[Table options]\r\nTable-color=16711680\r\nHeader-color=blue\r\nHeader-bgcolor=0X00ff00\r\n"
               "Border-color=0x\r\n[HTML options]\r\nFont-family=\r\n");
    text.close();
    HtmlWriter writer;
    writer.LoadTemplateFromFile(file);
    EXPECT_EQ(writer.TableOptions.TableFontColor, 0xFF0000);
    EXPECT_EQ(writer.TableOptions.HeadersRowFontColor, 0xFFFFFF);
    EXPECT_EQ(writer.TableOptions.HeadersRowBgColor, 0x00FF00);
    EXPECT_EQ(writer.TableOptions.BorderColor, 0xFFFFFF);
    EXPECT_EQ(writer.HTMLOptions.TextFont.name, QString());

    // A file that does not exist leaves the loaded values as they were.
    writer.LoadTemplateFromFile(dir.filePath(QStringLiteral("missing.htf")));
    EXPECT_EQ(writer.TableOptions.TableFontColor, 0xFF0000);
}

} // namespace
} // namespace kestrum

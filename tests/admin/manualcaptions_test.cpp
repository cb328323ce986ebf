#include "admin/manualwindow.h"
#include "clock/entrymethod.h"
#include "deskfixture.h"
#include "reports/reportform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextDocumentFragment>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// The texts the manual sets in bold or italics: the captions of menus, buttons, pages and boxes. A menu path
// "Edit → Add Employee" gives each of its parts.
QStringList manualCaptions(const QString& html)
{
    static const QRegularExpression marked(QStringLiteral("<(b|i)>(.*?)</\\1>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QStringList captions;
    for (auto it = marked.globalMatch(html); it.hasNext();) {
        const QString text = QTextDocumentFragment::fromHtml(it.next().captured(2)).toPlainText();
        for (const QString& part : text.split(QChar(0x2192)))
            captions << part.simplified();
    }
    return captions;
}

// A caption as it shows: "&&" is an ampersand, a single "&" only marks the shortcut.
QString shown(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text.simplified();
}

// Every text the program's windows show: buttons, labels, group boxes, pages, list entries, menu items, window
// titles and the tool tips of the main window's image buttons.
QStringList screenTexts()
{
    QStringList texts;
    for (QWidget* widget : QApplication::allWidgets()) {
        texts << widget->windowTitle() << widget->toolTip();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts << group->title();
        if (auto* pages = qobject_cast<QTabWidget*>(widget))
            for (int i = 0; i < pages->count(); ++i)
                texts << pages->tabText(i);
        if (auto* list = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
        for (const QAction* action : widget->actions())
            texts << action->text();
    }
    QStringList result;
    for (const QString& text : std::as_const(texts))
        result << shown(text);
    return result;
}

// A caption matches a text on screen as it stands, without the star of a required box or a closing colon, or as
// the beginning of a longer text ("Export to" of "Export to (Excel, Word, ...)").
bool onScreen(const QString& caption, const QStringList& texts)
{
    for (QString text : texts) {
        if (text.startsWith(QStringLiteral("* ")))
            text.remove(0, 2);
        if (text == caption || text == caption + u':' || text.startsWith(caption + u' '))
            return true;
    }
    return false;
}

using ManualCaptions = Desk;

// Every caption the manual tells the administrator to look for is on the program's windows, so a renamed menu
// item or button fails here instead of leaving the manual wrong.
TEST_F(ManualCaptions, EveryCaptionTheManualNamesIsOnTheScreens)
{
    start();
    ReportForm report(form, &form);
    EntryMethodForm entryMethod(form, &form);

    QFile manual(ManualPath(binDir()));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << manual.fileName().toStdString();
    const QStringList captions = manualCaptions(QString::fromUtf8(manual.readAll()));
    ASSERT_GT(captions.size(), 50) << "the manual marks its captions with <b> and <i>";
    const QStringList texts = screenTexts();
    QStringList missing;
    for (const QString& caption : captions)
        if (!onScreen(caption, texts) && !missing.contains(caption))
            missing << caption;
    EXPECT_EQ(missing, QStringList());
}

} // namespace

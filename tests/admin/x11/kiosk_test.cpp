#include "clock/fullscreen.h"
#include "lockfixture.h"
#include "platform/table.h"
#include "xsession.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <functional>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// The clock at a locked kiosk with many employees, half of them clocked in, so that the lists of employees clocked
// in scroll; the first employee, passcode 1000, is out.
class Kiosk : public DesktopLockOnX11 {
protected:
    explicit Kiosk(WindowManager manager = WindowManager::Openbox) : DesktopLockOnX11(manager) {}

    void startWithEmployees()
    {
        {
            Table table(install.employeesDir() + QStringLiteral("/trkddx.db"));
            table.Open(Table::OpenMode::Exclusive);
            for (int i = 0; i < Employees; ++i) {
                table.Append();
                table.SetFieldByName(QStringLiteral("Name"),
                                     QStringLiteral("Employee %1").arg(i, 2, 10, QLatin1Char('0')));
                table.SetFieldByName(QStringLiteral("Passcode"), QString::number(1000 + i));
                const QString line = i % 2 ? QStringLiteral("i080003072005") : QStringLiteral("o170003062005");
                table.SetFieldByName(QStringLiteral("InOut"), line);
                table.SetFieldByName(QStringLiteral("Data"), line + QStringLiteral("\r\n"));
                table.Post();
            }
        }
        startLocked();
    }

    // Where a point of a widget is on the screen, as the X server has its window now.
    QPoint onScreen(const QWidget* widget, QPoint point) const
    {
        const QWidget* window = widget->window();
        return x.ScreenOrigin(static_cast<XSession::Window>(window->internalWinId())) + widget->mapTo(window, point);
    }
    bool settle(const QWidget* window) { return x.SettleInput(static_cast<XSession::Window>(window->internalWinId())); }

    static constexpr int Employees = 60;
    SelectionOwner selection{x.Display()};
};

using ClockedInLists = Kiosk;

// The lists of employees clocked in only show: whatever the mouse and the keyboard do on them, with a selection of
// another program's to paste or none, neither changes and the clock runs on. A click on the full-screen keypad's
// moves the focus to its passcode box, both scroll, and both still show each punch.
TEST_F(ClockedInLists, NoClickPasteDragOrKeyChangesEitherList)
{
    startWithEmployees();
    const QString listed = form.clockedInView->toPlainText();
    ASSERT_EQ(listed.count(u'\n'), Employees / 2 - 1);
    struct Action {
        const char* name;
        std::function<void(QPlainTextEdit* list)> act;
    };
    const auto click = [this](QPlainTextEdit* list, QPoint at, int button, int times = 1) {
        x.MovePointer(onScreen(list->viewport(), at));
        for (int i = 0; i < times; ++i) {
            x.ButtonDown(button);
            x.ButtonUp(button);
        }
    };
    const auto line = [](QPlainTextEdit* list, int index) {
        return QPoint(30, list->fontMetrics().height() * index + list->fontMetrics().height() / 2 + 4);
    };
    const Action actions[] = {
        {"a middle click", [&](QPlainTextEdit* list) { click(list, line(list, 1), 2); }},
        {"a middle click at its end",
         [&](QPlainTextEdit* list) { click(list, list->viewport()->rect().bottomRight() - QPoint(5, 5), 2); }},
        {"a left, a right, a double and a triple click, Escape after each",
         [&](QPlainTextEdit* list) {
             for (const auto& [button, times] : {std::pair{1, 1}, {3, 1}, {1, 2}, {1, 3}, {2, 2}}) {
                 click(list, line(list, 2), button, times);
                 x.Keys(QStringLiteral("Escape"));
             }
         }},
        {"the context menu's Cut, Paste and Delete",
         [&](QPlainTextEdit* list) {
             for (const char* item : {"t", "p", "d"}) {
                 click(list, line(list, 0), 1, 2);
                 click(list, line(list, 0), 3);
                 x.Type(QLatin1String(item));
             }
         }},
        {"Ctrl+V, Shift+Insert, Delete and typing while the mouse holds it",
         [&](QPlainTextEdit* list) {
             x.MovePointer(onScreen(list->viewport(), line(list, 3)));
             x.ButtonDown(1);
             for (const char* keys : {"ctrl+v", "shift+Insert", "ctrl+shift+v", "Delete", "BackSpace", "ctrl+a", "9"})
                 x.Keys(QLatin1String(keys));
             x.Type(QStringLiteral("x\n"));
             x.ButtonUp(1);
         }},
        {"its text dragged within it",
         [&](QPlainTextEdit* list) {
             x.MovePointer(onScreen(list->viewport(), line(list, 0) - QPoint(25, 0)));
             x.ButtonDown(1);
             x.MovePointer(onScreen(list->viewport(), line(list, 2)));
             x.ButtonUp(1);
             x.MovePointer(onScreen(list->viewport(), line(list, 1)));
             x.ButtonDown(1);
             for (int step = 1; step <= 4; ++step)
                 x.MovePointer(onScreen(list->viewport(), line(list, 1) + QPoint(step * 5, step * 20)));
             x.ButtonUp(1);
         }},
        {"the wheel with Ctrl held",
         [&](QPlainTextEdit* list) {
             x.MovePointer(onScreen(list->viewport(), line(list, 1)));
             x.KeyDown(QStringLiteral("ctrl"));
             for (const int button : {4, 4, 5})
                 click(list, line(list, 1), button);
             x.KeyUp(QStringLiteral("ctrl"));
         }},
        {"Tab to it, then Ctrl+V and typing",
         [&](QPlainTextEdit*) {
             for (const char* keys : {"Tab", "ctrl+v", "shift+Insert", "Delete", "5", "Tab", "Tab", "ctrl+v"})
                 x.Keys(QLatin1String(keys));
         }},
    };
    const auto tryList = [&](QPlainTextEdit* list, QLineEdit* passcodeBox) {
        const QFont font = list->font();
        for (const std::optional<QByteArray>& held :
             {std::optional<QByteArray>("1234\nEmployee 99 (9:99am)\n"), std::optional<QByteArray>()}) {
            SCOPED_TRACE(held ? "another program holds a selection" : "nobody holds a selection");
            ASSERT_TRUE(selection.Own(held));
            for (const Action& action : actions) {
                SCOPED_TRACE(action.name);
                action.act(list);
                x.ReleaseAll();
                ASSERT_TRUE(settle(list->window()));
                EXPECT_EQ(list->toPlainText(), listed);
                EXPECT_EQ(form.clockedInView->toPlainText(), listed);
                EXPECT_EQ(list->font(), font);
                EXPECT_EQ(list->window()->focusWidget(), passcodeBox);
                passcodeBox->clear();
                prompter.clear();
            }
        }
        // Both scroll by the wheel, and show the next punch.
        list->verticalScrollBar()->setValue(0);
        click(list, line(list, 1), 5, 3);
        ASSERT_TRUE(settle(list->window()));
        EXPECT_GT(list->verticalScrollBar()->value(), 0) << "the wheel scrolls the list";
        form.PunchByPasscode(QStringLiteral("1000"), false);
        EXPECT_TRUE(waitUntil([&] { return list->toPlainText().startsWith(QLatin1String("Employee 00 (5:04pm)\n")); }))
            << list->toPlainText().left(80).toStdString();
        form.PunchByPasscode(QStringLiteral("1000"), false);
        EXPECT_TRUE(waitUntil([&] { return list->toPlainText() == listed; }));
    };

    {
        SCOPED_TRACE("the main window's list");
        tryList(form.clockedInView, form.passcodeEdit);
    }
    bool shown = false;
    modal.then([&](QWidget* window) {
        SCOPED_TRACE("the full-screen keypad's list");
        auto* keypad = qobject_cast<FullScreenKeypad*>(window);
        ASSERT_NE(keypad, nullptr);
        shown = waitUntil([&] {
            return x.Viewable(static_cast<XSession::Window>(keypad->internalWinId())) && keypad->isActiveWindow();
        });
        if (shown)
            tryList(keypad->clockedInView, keypad->passcodeEdit);
        keypad->close();
    });
    form.ShowFullScreenKeypad();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(waitUntil([this] { return LockHolds() && KestrumActive(); })) << Describe();
}

} // namespace

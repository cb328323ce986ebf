#include "admin/aboutbox.h"
#include "admin/passwordgate.h"
#include "clock/fullscreen.h"
#include "clock/keypad.h"
#include "lockfixture.h"
#include "platform/instanceslot.h"
#include "platform/table.h"
#include "storm.h"
#include "xsession.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <iostream>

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

    // Clicks a point of a widget with a button as many times in a row, and returns once the application has the
    // clicks.
    ::testing::AssertionResult click(const QWidget* widget, QPoint at, int button, int times = 1)
    {
        pointer = onScreen(widget, at);
        bool sent = x.MovePointer(pointer);
        for (int i = 0; i < times; ++i)
            sent = x.ButtonDown(button) && x.ButtonUp(button) && sent;
        return sent ? pointerSettled() : ::testing::AssertionFailure() << "XTEST refused the clicks";
    }
    // Presses or lets go of a button where the pointer is, and returns once the application has it.
    ::testing::AssertionResult press(int button)
    {
        return x.ButtonDown(button) ? pointerSettled() : ::testing::AssertionFailure();
    }
    ::testing::AssertionResult release(int button)
    {
        return x.ButtonUp(button) ? pointerSettled() : ::testing::AssertionFailure();
    }
    void movePointer(QPoint to)
    {
        pointer = to;
        x.MovePointer(to);
    }
    // Returns once the application has every pointer event sent before: the pointer goes a pixel further, and the
    // application sees it there. A window manager may hold the pointer's events back a while (to focus a window
    // first) while the keyboard's and the test's marks come through.
    ::testing::AssertionResult pointerSettled()
    {
        pointer += QPoint(pointer.x() % 2 ? -1 : 1, 0);
        if (x.MovePointer(pointer) && waitUntil([this] { return mouse.lastMove == pointer; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the application's pointer is at " << mouse.lastMove.x() << "," << mouse.lastMove.y() << ", not "
               << pointer.x() << "," << pointer.y() << "; active " << x.ActiveWindow() << ", the modal window "
               << QApplication::activeModalWidget() << ", the popup " << QApplication::activePopupWidget()
               << "; pointer held by another client: " << x.PointerHeldByAnother() << "; " << Describe();
    }

    // Where the application last saw the pointer move, on any of its windows.
    struct PointerSeen : QObject {
        PointerSeen() { qApp->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched->isWindowType() && event->type() == QEvent::MouseMove)
                lastMove = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return false;
        }
        QPoint lastMove;
    } mouse;
    QPoint pointer;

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
    const auto clickList = [this](QPlainTextEdit* list, QPoint at, int button, int times = 1) {
        ASSERT_TRUE(click(list->viewport(), at, button, times));
    };
    const auto line = [](QPlainTextEdit* list, int index) {
        return QPoint(30, list->fontMetrics().height() * index + list->fontMetrics().height() / 2 + 4);
    };
    const Action actions[] = {
        {"a middle click", [&](QPlainTextEdit* list) { clickList(list, line(list, 1), 2); }},
        {"a middle click at its end",
         [&](QPlainTextEdit* list) { clickList(list, list->viewport()->rect().bottomRight() - QPoint(5, 5), 2); }},
        {"a left, a right, a double and a triple click, Escape after each",
         [&](QPlainTextEdit* list) {
             for (const auto& [button, times] : {std::pair{1, 1}, {3, 1}, {1, 2}, {1, 3}, {2, 2}}) {
                 clickList(list, line(list, 2), button, times);
                 x.Keys(QStringLiteral("Escape"));
             }
         }},
        {"the context menu's Cut, Paste and Delete",
         [&](QPlainTextEdit* list) {
             for (const char* item : {"t", "p", "d"}) {
                 clickList(list, line(list, 0), 1, 2);
                 clickList(list, line(list, 0), 3);
                 x.Type(QLatin1String(item));
             }
         }},
        {"Ctrl+V, Shift+Insert, Delete and typing while the mouse holds it",
         [&](QPlainTextEdit* list) {
             movePointer(onScreen(list->viewport(), line(list, 3)));
             ASSERT_TRUE(press(1));
             for (const char* keys : {"ctrl+v", "shift+Insert", "ctrl+shift+v", "Delete", "BackSpace", "ctrl+a", "9"})
                 x.Keys(QLatin1String(keys));
             x.Type(QStringLiteral("x\n"));
             ASSERT_TRUE(settle(list->window()));
             ASSERT_TRUE(release(1));
         }},
        {"its text dragged within it",
         [&](QPlainTextEdit* list) {
             movePointer(onScreen(list->viewport(), line(list, 0) - QPoint(25, 0)));
             ASSERT_TRUE(press(1));
             movePointer(onScreen(list->viewport(), line(list, 2)));
             ASSERT_TRUE(release(1));
             movePointer(onScreen(list->viewport(), line(list, 1)));
             ASSERT_TRUE(press(1));
             for (int step = 1; step <= 4; ++step)
                 movePointer(onScreen(list->viewport(), line(list, 1) + QPoint(step * 5, step * 20)));
             ASSERT_TRUE(release(1));
         }},
        {"the wheel with Ctrl held",
         [&](QPlainTextEdit* list) {
             x.KeyDown(QStringLiteral("ctrl"));
             for (const int button : {4, 4, 5})
                 clickList(list, line(list, 1), button);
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
        clickList(list, line(list, 1), 5, 3);
        EXPECT_TRUE(waitUntil([&] { return list->verticalScrollBar()->value() > 0; })) << "the wheel scrolls the list";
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

// The storm's window managers: openbox and icewm, whose panel the cover hides.
struct StormDesktop {
    const char* name;
    WindowManager manager;
    bool panel;
};

void PrintTo(const StormDesktop& desktop, std::ostream* out) { *out << desktop.name; }

class KioskStorm : public Kiosk, public ::testing::WithParamInterface<StormDesktop> {
protected:
    KioskStorm() : Kiosk(GetParam().manager) { qApp->installEventFilter(&quitSeen); }

    // The program runs on: nothing asked it to quit, the clock is up and its server listens.
    bool Runs() const { return !quitSeen.seen && form.isVisible() && form.serverListener->isListening(); }

    // An employee clicks the passcode box of the window, types a passcode over whatever it holds and presses
    // Enter; the punch shows in the list of employees clocked in, and no message comes up.
    void PunchByKeyboard(QLineEdit* passcodeBox, const QPlainTextEdit* list, int employee, const std::string& where)
    {
        const QString passcode = QString::number(1000 + employee);
        const QString name = QStringLiteral("Employee %1 (").arg(employee, 2, 10, QLatin1Char('0'));
        const bool wasIn = list->toPlainText().contains(name);
        UnexpectedMessages messages;
        x.ReleaseAll();
        ASSERT_TRUE(click(passcodeBox, passcodeBox->rect().center(), 1)) << where;
        // The click gives the window the focus through the window manager; keys sent before it has come would
        // go to the window that had it.
        ASSERT_TRUE(waitUntil([&] { return passcodeBox->hasFocus(); })) << where << "; " << Describe();
        for (const char* key : {"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace"})
            x.Keys(QLatin1String(key));
        x.Type(passcode);
        ASSERT_TRUE(settle(passcodeBox));
        EXPECT_EQ(passcodeBox->text(), passcode) << where;
        x.Keys(QStringLiteral("Return"));
        EXPECT_TRUE(waitUntil([&] { return list->toPlainText().contains(name) != wasIn; }))
            << "the punch of employee " << employee << " did not show; " << where << "; " << Describe();
        EXPECT_EQ(messages.texts, QStringList()) << where;
    }

    // Records and closes every message box that comes up while it lives.
    struct UnexpectedMessages : QObject {
        UnexpectedMessages() { qApp->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (auto* box = qobject_cast<QMessageBox*>(watched); box && event->type() == QEvent::Show) {
                texts << box->text();
                QTimer::singleShot(0, box, [box] { box->close(); });
            }
            return false;
        }
        QStringList texts;
    };

    // Sees a request to quit the program, however it came.
    struct QuitSeen : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            seen = seen || (watched == qApp && event->type() == QEvent::Quit);
            return false;
        }
        bool seen = false;
    } quitSeen;
};

QWidget* shownMessage(const QString& text)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible() && box->text() == text)
            return box;
    return nullptr;
}

QWidget* shown(QWidget* window) { return window && window->isVisible() ? window : nullptr; }

// A storm of random clicks, drags, wheel turns, keys, shortcuts and pastes, with and without another program's
// selection, on each window an employee can bring up without the password: the clock, the full-screen keypad, the
// wrong-passcode message, the password prompt, About and the message that refuses to close. After each the program
// runs, the lock holds as the desktop lock's own tests have it, and a punch typed on the keyboard shows.
TEST_P(KioskStorm, EveryWindowAnEmployeeCanBringUpWithstandsIt)
{
    constexpr int EventsPerWindow = 250;
    const quint64 seed = StormSeed();
    std::cerr << "[ SEED     ] KESTRUM_STORM_SEED=" << seed << std::endl;
    ASSERT_TRUE(waitUntil([this] { return x.Stacking().size() == 1; }));
    otherWindow = x.Stacking().first();
    findPanel(GetParam().panel);
    startWithEmployees();
    // The storm meets the real message boxes.
    QtPrompter realBoxes;
    ScopedInstance<Prompter> showThem(realBoxes);
    const QString locked =
        QStringLiteral("Kestrum is locked, an administrator must unlock\nKestrum before you can close it.");
    const auto keypad = [this] { return shown(form.findChild<FullScreenKeypad*>()); };
    const Storm::Target targets[] = {
        {QStringLiteral("clock window"), [this] { return &form; }, {}},
        {QStringLiteral("full-screen keypad"), keypad, [this] { form.ShowFullScreenKeypad(); }},
        {QStringLiteral("wrong-passcode message"), [] { return shownMessage(keypad::IncorrectPasscodeMessage); },
         [this] { form.PunchByPasscode(QStringLiteral("9999"), true); }},
        {QStringLiteral("password prompt"), [] { return shown(passwordPrompt); }, [this] { AskAdminPassword(form); }},
        {QStringLiteral("About box"), [] { return shown(aboutBox); }, [] { aboutBox->exec(); }},
        {QStringLiteral("locked message"), [&] { return shownMessage(locked); }, [this] { form.close(); }},
    };
    int employee = 0;
    for (const Storm::Target& target : targets) {
        const quint64 windowSeed = seed ^ (0x9E3779B97F4A7C15ull * static_cast<quint64>(employee + 1));
        Storm storm(x, selection, form, seed, target, DrawStorm(windowSeed, EventsPerWindow));
        ASSERT_TRUE(storm.Run()) << "the storm stalled: " << storm.Where().toStdString() << "; " << Describe();
        const std::string where = storm.Where().toStdString();
        ASSERT_TRUE(Runs()) << where;
        // The window manager's mouse bindings may show another desktop: the cover and the clock are on every one.
        EXPECT_TRUE(waitUntil([&] { return LockHolds() && KestrumActive() && x.KeyboardHeldByAnother(); }))
            << where << "; " << Describe();
        ASSERT_TRUE(x.SyncWithWindowManager());
        EXPECT_TRUE(x.Launched().isEmpty() && x.WindowManagerChildren().isEmpty()) << where << "; " << Describe();
        // The punch on the keypad when it was the one stormed, else on the clock.
        if (&target == &targets[1]) {
            bool punched = false;
            modal.then([&](QWidget* window) {
                auto* shownKeypad = qobject_cast<FullScreenKeypad*>(window);
                const auto id = static_cast<XSession::Window>(window->internalWinId());
                if (shownKeypad && waitUntil([&] { return x.Viewable(id) && shownKeypad->isActiveWindow(); })) {
                    PunchByKeyboard(shownKeypad->passcodeEdit, shownKeypad->clockedInView, employee, where);
                    punched = true;
                }
                window->close();
            });
            form.ShowFullScreenKeypad();
            EXPECT_TRUE(punched) << where;
        } else {
            PunchByKeyboard(form.passcodeEdit, form.clockedInView, employee, where);
        }
        ++employee;
    }
}

const StormDesktop stormDesktops[] = {
    {"openbox", WindowManager::Openbox, false},
    {"icewm", WindowManager::Icewm, true},
};

INSTANTIATE_TEST_SUITE_P(, KioskStorm, ::testing::ValuesIn(stormDesktops),
                         [](const ::testing::TestParamInfo<StormDesktop>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

#include "calendar/datebox.h"
#include "calendar/dccalendar.h"
#include "clock/punch.h"
#include "employeesfixture.h"
#include "formdriving.h"
#include "modaldriver.h"
#include "platform/systemclock.h"
#include "platform/textfile.h"
#include "qtprint.h"
#include "records/advancededitor.h"
#include "records/employeeeditor.h"
#include "records/entryeditor.h"
#include "records/timeeditpage.h"
#include "records/vacsicbooking.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

QStringList rows(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QString card(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

const QString dayOfMarch4 = card({"i080003042024", "o120003042024", "i130003042024", "o170003042024"});

// Ann's card on the Time Edit page of a running installation, Bob punching beside her. Today is 4 March 2024.
class TimeEdit : public EmployeesTest {
protected:
    TimeEdit()
    {
        ann = add({{"Name", "Ann  Lee"},
                   {"Passcode", "1234"},
                   {"Vacation", "1000"},
                   {"Sick", "050"},
                   {"SchOn", "OFF"},
                   {"Wage", "10.00"},
                   {"OWage", "15.00"}});
        bob = add("Bob  Ray", "5678");
        employees.SetAfterPost([this](Table&) { ++posts; });
        textfile::writeLines(main.DepartmentsPath, {"Kitchen"});
    }

    void setAnn(const char* field, const QString& value)
    {
        ASSERT_TRUE(employees.GotoRecord(ann));
        employees.Edit();
        employees.SetFieldByName(QLatin1String(field), value);
        employees.Post();
        posts = 0;
    }
    // The page shown for Ann and the day listed.
    void openDay(const QDate& date)
    {
        page.FormShow();
        Pick(page.ComboBox1, "Ann  Lee");
        pickDate(date);
    }
    // The date box clicked and a day chosen on its calendar.
    void pickDate(const QDate& date)
    {
        QTimer::singleShot(0, &page, [this, date] {
            page.DCCalendar1->SetDate(date);
            page.DCCalendar1->DropDownForm()->accept();
        });
        page.ComboBox2->showPopup();
    }
    void selectRow(int row) { page.ListBox2->setCurrentRow(row); }
    // The employee editor on Ann; its booking form opens with the editor's button.
    TForm14& bookingForAnn(TForm2& editor)
    {
        main.EmployeeEditMode = true;
        editor.show();
        Pick(editor.ComboBox16, "Ann  Lee");
        return *editor.Form14;
    }
    void punch(const QString& passcode, const QTime& at)
    {
        clock.setCurrent(QDateTime(clock.now().date(), at));
        ASSERT_TRUE(Punch(employees, passcode, clock.now()).found);
    }
    // Both hour boxes, minute boxes and AM/PM boxes of the entry editor.
    void times(const char* inHour, const char* inMinute, const char* inMarker, const char* outHour,
               const char* outMinute, const char* outMarker)
    {
        TForm11& form = *page.Form11;
        form.Edit4->setText(QLatin1String(inHour));
        form.Edit5->setText(QLatin1String(inMinute));
        form.ComboBox1->setEditText(QLatin1String(inMarker));
        form.Edit9->setText(QLatin1String(outHour));
        form.Edit10->setText(QLatin1String(outMinute));
        form.ComboBox2->setEditText(QLatin1String(outMarker));
    }

    ManualClock clock{QDateTime(QDate(2024, 3, 4), QTime(10, 0))};
    TimeEditPage page{main};
    qint64 ann = -1;
    qint64 bob = -1;
    int posts = 0;
};

} // namespace

TEST_F(TimeEdit, ShowingAndChoosingTheEmployee)
{
    add("Jo  Smithers", "1111", card({"i080003042024", "o170003042024"}));
    add("Jo  Smith", "2222", card({"i090003042024", "o100003042024"}));
    page.FormShow();
    EXPECT_EQ(page.ComboBox1->currentText(), "Select Employee");
    EXPECT_EQ(page.ComboBox2->currentText(), "Select Date");
    EXPECT_FALSE(page.ComboBox2->isEnabled());
    EXPECT_EQ(page.ComboBox1->count(), 4);
    EXPECT_EQ(page.ComboBox1->itemText(2), "Jo  Smithers") << "table order";
    for (QPushButton* button : {page.SpeedButton1, page.SpeedButton2, page.SpeedButton3, page.SpeedButton7,
                                page.SpeedButton8, page.SpeedButton9})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();

    // The first choice only opens the date box; once it is open, a choice lists the chosen date at once.
    Pick(page.ComboBox1, "Jo  Smith");
    EXPECT_TRUE(page.ComboBox2->isEnabled());
    EXPECT_TRUE(page.SpeedButton7->isEnabled());
    EXPECT_EQ(page.ListBox1->count(), 0);
    Pick(page.ComboBox1, "Jo  Smith");
    EXPECT_EQ(rows(page.ListBox1), QStringList{"03/04/2024 9:00am"}) << "exactly Jo  Smith, not Jo  Smithers";
    EXPECT_EQ(page.ComboBox2->currentText(), "03/04/2024");

    // Typed key by key, the beginning of a name is not completed to the first name it begins.
    TypeName(page.ComboBox1, "Jo  Smit");
    EXPECT_EQ(page.ComboBox1->currentText(), "Jo  Smit");
    EXPECT_EQ(prompter.messages(), QStringList{"Error: Employee not found!"});
    EXPECT_EQ(rows(page.ListBox1), QStringList{"03/04/2024 9:00am"}) << "still Jo  Smith's day";
    prompter.clear();
    page.ComboBox1->setEditText("jo  smith");
    Q_EMIT page.ComboBox1->textActivated("jo  smith");
    EXPECT_EQ(prompter.messages(), QStringList{"Error: Employee not found!"});
    page.SpeedButton8->click();
    EXPECT_EQ(rows(page.ListBox1), QStringList{"03/04/2024 9:00am"}) << "still Jo  Smith's day";

    // Handed over by the employee editor, by record: the page opens on the employee with the date box empty.
    page.FormShow();
    page.OpenEmployee("Ann  Lee", ann);
    EXPECT_EQ(page.ComboBox1->currentText(), "Ann  Lee");
    EXPECT_EQ(page.ComboBox2->currentText(), "");
    EXPECT_FALSE(page.SpeedButton1->isEnabled());
    EXPECT_FALSE(page.SpeedButton8->isEnabled());
}

TEST_F(TimeEdit, NightShiftPairsOnBothDatesAndDeletingOne)
{
    setAnn("Data", card({"i080003012024", "o120003012024", "i220003012024", "o060003022024", "i080003022024",
                         "o120003022024"}));
    openDay(QDate(2024, 3, 1));
    EXPECT_EQ(rows(page.ListBox1), (QStringList{"03/01/2024 8:00am", "03/01/2024 10:00pm"}));
    EXPECT_EQ(rows(page.ListBox2), (QStringList{"03/01/2024 12:00pm", "03/02/2024 6:00am"}));
    EXPECT_EQ(page.DayFirstLine, 0);
    EXPECT_EQ(page.LastCardLine, 5);
    pickDate(QDate(2024, 3, 2));
    EXPECT_EQ(rows(page.ListBox1), (QStringList{"03/01/2024 10:00pm", "03/02/2024 8:00am"}));
    EXPECT_EQ(rows(page.ListBox2), (QStringList{"03/02/2024 6:00am", "03/02/2024 12:00pm"}));
    EXPECT_EQ(page.DayFirstLine, 3);

    page.SpeedButton2->click();
    page.SpeedButton3->click();
    EXPECT_EQ(prompter.messages(), (QStringList{"Please select an entry to delete.", "Please select an entry to edit."}));
    selectRow(0);
    EXPECT_EQ(page.ListBox1->currentRow(), 0) << "the IN list follows the OUT list";
    prompter.clear();
    prompter.answerNext(Prompter::Answer::No);
    page.SpeedButton2->click();
    ASSERT_EQ(prompter.records().size(), 1);
    EXPECT_EQ(prompter.records()[0].caption, "CAUTION!");
    EXPECT_EQ(prompter.records()[0].text, "Are you sure you want to delete the selected entry?");
    EXPECT_EQ(prompter.records()[0].buttons, Prompter::Buttons::YesNo);
    EXPECT_EQ(posts, 0);

    prompter.answerNext(Prompter::Answer::Yes);
    page.SpeedButton2->click();
    EXPECT_EQ(field(ann, "Data"), card({"i080003012024", "o120003012024", "i080003022024", "o120003022024"}));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(rows(page.ListBox1), QStringList{"03/02/2024 8:00am"});
}

TEST_F(TimeEdit, ClockedInDay)
{
    setAnn("Data", card({"i080003032024", "o120003032024", "i080003042024", "o120003042024", "i130003042024"}));
    setAnn("InOut", "i130003042024");
    openDay(QDate(2024, 3, 3));
    EXPECT_EQ(prompter.messages(), QStringList()) << "clocked in on another day";
    pickDate(QDate(2024, 3, 4));
    EXPECT_EQ(prompter.messages(), QStringList{"Use caution editing an employee on the day they are still clocked in."});
    EXPECT_EQ(rows(page.ListBox2), (QStringList{"03/04/2024 12:00pm", "----------"}));

    selectRow(1);
    prompter.answerNext(Prompter::Answer::Yes);
    page.SpeedButton2->click();
    EXPECT_EQ(field(ann, "Data"), card({"i080003032024", "o120003032024", "i080003042024", "o120003042024"}));
    EXPECT_EQ(field(ann, "InOut"), "i130003042024");
}

TEST_F(TimeEdit, AddRefusedOrInsertedInOrder)
{
    setAnn("Data", dayOfMarch4);
    openDay(QDate(2024, 3, 4));
    TForm11& form = *page.Form11;
    struct Refused {
        const char* what;
        std::array<const char*, 6> times;
        QString message;
    } refused[] = {
        {"IN on an existing OUT",
         {"12", "00", "PM", "01", "00", "PM"},
         "Either the clock in or clock out time already exists!\nYou can not add an entry that already exists\nin an "
         "employee file.\n"},
        {"OUT after the next IN",
         {"12", "15", "PM", "01", "30", "PM"},
         "You can not innerlace entries.  Kestrum indicates you are attempting\nto add an entry who's clock-in/out "
         "values overlap an existing entry."},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        WhileModal(&form, [&] {
            EXPECT_EQ(form.windowTitle(), "Add entry...");
            EXPECT_EQ(form.Button1->text(), "Add");
            EXPECT_EQ(form.ComboBox3->currentText(), "03/04/2024");
            EXPECT_EQ(form.Edit4->text() + form.Edit5->text() + form.ComboBox1->currentText(), "0800AM");
            EXPECT_EQ(form.Edit9->text() + form.Edit10->text() + form.ComboBox2->currentText(), "0500PM");
            const auto& t = r.times;
            times(t[0], t[1], t[2], t[3], t[4], t[5]);
            form.Button1->click();
            EXPECT_FALSE(form.isVisible()) << "a refused add closes the form";
        });
        page.SpeedButton1->click();
        EXPECT_EQ(prompter.messages(), QStringList{r.message});
        EXPECT_EQ(field(ann, "Data"), dayOfMarch4);
        EXPECT_EQ(posts, 0);
    }

    prompter.clear();
    WhileModal(&form, [&] {
        times("13", "00", "AM", "01", "00", "PM");
        form.Button1->click();
        times("09", "00", "AM", "08", "00", "AM");
        form.Button1->click();
        EXPECT_TRUE(form.isVisible()) << "a wrong order stays open for correction";
        times("12", "15", "pm", "12", "45", "PM");
        form.Button1->click();
    });
    page.SpeedButton1->click();
    EXPECT_EQ(prompter.messages(),
              (QStringList{"Hour clocked in must be a valid hour!",
                           "You can not make the clock in time 03/04/2024 9:00:00 AM\nlater than the clock out time "
                           "03/04/2024 8:00:00 AM"}));
    EXPECT_EQ(field(ann, "Data"),
              card({"i080003042024", "o120003042024", "i121503042024", "o124503042024", "i130003042024",
                    "o170003042024"}));
    EXPECT_EQ(posts, 1) << "both lines in one post";
    EXPECT_EQ(rows(page.ListBox1), (QStringList{"03/04/2024 8:00am", "03/04/2024 12:15pm", "03/04/2024 1:00pm"}));
}

// The entry editor with the keyboard alone: Tab goes through every box in reading order, leaves a date box whose
// calendar has dropped down, and a day chosen with Enter moves on to the hour of its side.
TEST_F(TimeEdit, TheKeyboardReachesEveryBoxOfTheEntryEditor)
{
    setAnn("Data", dayOfMarch4);
    page.show();
    openDay(QDate(2024, 3, 4));
    EXPECT_EQ(page.focusWidget(), page.ListBox1) << "a chosen date goes on to the day's lines";
    TForm11& form = *page.Form11;
    ModalDriver calendars;
    const auto focused = [&form] { return form.focusWidget() ? form.focusWidget()->objectName() : QString(); };
    // Presses the key in the focused box, lets a calendar it drops down run, and waits until the form has the
    // keyboard again.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form.focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    };
    const auto tabInCalendar = [](Qt::KeyboardModifiers modifiers) {
        return [modifiers](QWidget* dropDown) {
            auto* calendar = dropDown->findChild<TDCCalendar*>();
            ASSERT_NE(calendar, nullptr);
            QTest::keyClick(calendar, Qt::Key_Tab, modifiers);
        };
    };
    WhileModal(&form, [&] {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.ComboBox3->setFocus(Qt::OtherFocusReason); // as a click leaves it: no calendar
        QStringList walk{focused()};
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Tab);
            walk << focused();
        }
        calendars.then(tabInCalendar(Qt::NoModifier)); // Tab into the out date drops its calendar down
        for (int i = 0; i < 5; ++i) {
            press(Qt::Key_Tab);
            walk << focused();
        }
        EXPECT_EQ(walk, (QStringList{"ComboBox3", "Edit4", "Edit5", "ComboBox1", "Edit9", "Edit10", "ComboBox2",
                                     "Button1", "Button2"}));
        EXPECT_EQ(calendars.pending(), 0);
        EXPECT_FALSE(form.DCCalendar2->isVisible());

        // Shift+Tab from the out hour drops the out calendar down again; Shift+Tab there goes on backwards.
        form.Edit9->setFocus(Qt::OtherFocusReason);
        calendars.then(tabInCalendar(Qt::ShiftModifier));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), "ComboBox1");
        EXPECT_EQ(calendars.pending(), 0);

        // Enter in a dropped-down calendar chooses the day and goes on to the hour of its side.
        calendars.then([](QWidget* dropDown) {
            auto* calendar = dropDown->findChild<TDCCalendar*>();
            ASSERT_NE(calendar, nullptr);
            QTest::keyClick(calendar, Qt::Key_Left);
            QTest::keyClick(calendar, Qt::Key_Return);
        });
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), "Edit9");
        EXPECT_EQ(form.ComboBox4->currentText(), "03/03/2024");
        form.Button2->click();
    });
    page.SpeedButton1->click();
    EXPECT_EQ(calendars.pending(), 0);
}

TEST_F(TimeEdit, EditRefusedAgainstItsNeighbours)
{
    setAnn("Data", dayOfMarch4);
    openDay(QDate(2024, 3, 4));
    TForm11& form = *page.Form11;
    selectRow(1);
    WhileModal(&form, [&] {
        EXPECT_EQ(form.windowTitle(), "Edit entry...");
        EXPECT_EQ(form.Button1->text(), "Apply");
        EXPECT_EQ(form.Label5->text(), "03/04/2024");
        EXPECT_EQ(form.Label8->text(), "1:00pm");
        EXPECT_EQ(form.Label14->text(), "5:00pm");
        EXPECT_EQ(form.Edit4->text() + form.Edit5->text() + form.ComboBox1->currentText(), "0100PM");
        times("11", "59", "AM", "05", "00", "PM");
        form.Button1->click();
        times("1", "0", "PM", "12", "59", "PM");
        form.Button1->click();
        times("12", "00", "PM", "06", "00", "PM");
        form.Button1->click();
    });
    page.SpeedButton3->click();
    EXPECT_EQ(prompter.messages(),
              (QStringList{"You can not change the time to a value\nearlier than the last clock out of\n03/04/2024 "
                           "12:00:00",
                           "You can not make the clock in time 03/04/2024 13:00:00\nlater than the clock out time "
                           "03/04/2024 12:59:00"}));
    EXPECT_EQ(field(ann, "Data"), card({"i080003042024", "o120003042024", "i120003042024", "o180003042024"}));
    EXPECT_EQ(posts, 1);

    prompter.clear();
    selectRow(0);
    WhileModal(&form, [&] {
        times("08", "00", "AM", "12", "01", "PM");
        form.Button1->click();
    });
    page.SpeedButton3->click();
    EXPECT_EQ(prompter.messages(), QStringList{"You can not change the time to a value\nlater than the next clock in "
                                               "of\n03/04/2024 12:00:00"});
    EXPECT_EQ(posts, 1);
}

TEST_F(TimeEdit, AdvancedTimeEditStoresTheCardAsTyped)
{
    setAnn("Data", dayOfMarch4);
    setAnn("InOut", "o170003042024");
    openDay(QDate(2024, 3, 4));
    TForm13& form = *page.Form13;
    WhileModal(&form, [&] {
        EXPECT_TRUE(form.RichEdit1->isVisible());
        EXPECT_FALSE(form.VacPanel->isVisible());
        EXPECT_EQ(form.RichEdit1->toPlainText(), "i080003042024\no120003042024\ni130003042024\no170003042024");
        EXPECT_FALSE(form.Button1->isEnabled());
        form.RichEdit1->setPlainText("i073003042024\nnot a punch\n\no170003042024");
        EXPECT_TRUE(form.Button1->isEnabled());
        form.Button1->click();
    });
    page.SpeedButton7->click();
    EXPECT_EQ(field(ann, "Data"), "i073003042024\r\nnot a punch\r\n\r\no170003042024\r\n");
    EXPECT_EQ(field(ann, "InOut"), "o170003042024");
    EXPECT_EQ(posts, 1);
}

TEST_F(TimeEdit, AdvancedVacationSickEditGivesTheTimeBack)
{
    const QString entries = card({"v023003012024", "s004503012024", "s003003022024", "", "v080001012020"});
    setAnn("VacSic", entries);
    openDay(QDate(2024, 3, 4));
    TForm13& form = *page.Form13;

    // Deleted, then cancelled: nothing is given back, now or at the next showing.
    WhileModal(&form, [&] {
        form.ListBox1->setCurrentRow(0);
        form.Delete1->trigger();
        form.Button2->click();
    });
    page.SpeedButton9->click();
    EXPECT_EQ(field(ann, "VacSic"), entries);
    EXPECT_EQ(posts, 0);

    WhileModal(&form, [&] {
        EXPECT_FALSE(form.RichEdit1->isVisible());
        EXPECT_EQ(form.VacationHours + form.VacationMinutes + form.SickHours + form.SickMinutes, 0);
        EXPECT_EQ(rows(form.ListBox1), (QStringList{"03/01/2024\tVacation\t02:30", "03/01/2024\tSick\t00:45",
                                                    "03/02/2024\tSick\t00:30"}));
        form.Delete1->trigger();
        for (int i = 0; i < 3; ++i) {
            form.ListBox1->setCurrentRow(0);
            form.Delete1->trigger();
        }
        form.Button1->click();
    });
    page.SpeedButton9->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Please select an entry to delete."});
    EXPECT_EQ(field(ann, "Vacation"), "1230");
    EXPECT_EQ(field(ann, "Sick"), "205");
    EXPECT_EQ(field(ann, "VacSic"), card({"", "v080001012020"}));
    EXPECT_EQ(posts, 1);
}

// The booking form in reading order with the keyboard; Enter in the dropped-down calendar goes on to Apply.
TEST_F(TimeEdit, TheKeyboardGoesThroughTheBookingForm)
{
    TForm2 editor(main);
    TForm14& form = bookingForAnn(editor);
    ModalDriver calendars;
    bool walked = false;
    WhileModal(&form, [&] {
        walked = true;
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.Edit1->setFocus(Qt::OtherFocusReason);
        QStringList walk{form.focusWidget()->objectName()};
        calendars.then(
            [](QWidget* dropDown) { QTest::keyClick(dropDown->findChild<TDCCalendar*>(), Qt::Key_Return); });
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            walk << form.focusWidget()->objectName();
        }
        EXPECT_EQ(walk, (QStringList{"Edit1", "Edit2", "ComboBox1", "Button1", "Button2"}))
            << "the date box's calendar chose a day and handed on to Apply";
        EXPECT_EQ(calendars.pending(), 0);
        form.Button2->click();
    });
    editor.Button4->click();
    EXPECT_TRUE(walked) << "the form was shown";
}

TEST_F(TimeEdit, BookingIntoTheSortedEntries)
{
    setAnn("VacSic", card({"s080003032024"}));
    setAnn("Sick", "1230");
    setAnn("Vacation", "4000");
    TForm2 editor(main);
    TForm14& form = bookingForAnn(editor);
    auto book = [&](int kind, const char* hours, const char* minutes, const QDate& date) {
        form.ComboBox1->setCurrentIndex(kind);
        form.Edit1->setText(QLatin1String(hours));
        form.Edit2->setText(QLatin1String(minutes));
        QTimer::singleShot(0, &form, [&] {
            form.DCCalendar1->SetDate(date);
            form.DCCalendar1->DropDownForm()->accept();
        });
        form.ComboBox2->showPopup();
        form.Button1->click();
    };

    WhileModal(&form, [&] {
        EXPECT_EQ(form.windowTitle(), "Transfer Vac/Sick Time...");
        EXPECT_EQ(form.Edit1->text() + ":" + form.Edit2->text(), "0:00");
        EXPECT_EQ(form.ComboBox2->currentText(), "03/04/2024");
        EXPECT_EQ(form.ComboBox1->currentText(), "Vacation");
        EXPECT_FALSE(form.Button1->isEnabled()) << "until the date box is used";
        book(1, "12", "31", QDate(2024, 3, 3));
        book(1, "1", "60", QDate(2024, 3, 3));
        book(1, "100", "0", QDate(2024, 3, 3));
        EXPECT_TRUE(form.isVisible());
        book(1, "4", "0", QDate(2024, 3, 3));
        EXPECT_FALSE(form.isVisible());
    });
    editor.Button4->click();
    EXPECT_EQ(prompter.messages(), (QStringList{"Transfer amount exceeds current employee Sick time.",
                                                "Minutes must be a valid number.", "Hours must be between 0 and 99."}));
    EXPECT_EQ(field(ann, "VacSic"), card({"s040003032024", "s080003032024"}));
    EXPECT_EQ(field(ann, "Sick"), "830");
    EXPECT_EQ(posts, 1) << "line and balance in one post";
    EXPECT_EQ(editor.Edit44->text() + ":" + editor.Edit46->text(), "8:30");
    EXPECT_FALSE(editor.Button3->isEnabled());

    // The kind stays chosen; a second booking equal to a line goes after it, a later date after all.
    WhileModal(&form, [&] {
        EXPECT_EQ(form.ComboBox1->currentText(), "Sick");
        book(1, "8", "00", QDate(2024, 3, 3));
    });
    editor.Button4->click();
    WhileModal(&form, [&] { book(0, "0", "45", QDate(2024, 3, 4)); });
    editor.Button4->click();
    EXPECT_EQ(field(ann, "VacSic"), card({"s040003032024", "s080003032024", "s080003032024", "v004503042024"}));
    EXPECT_EQ(field(ann, "Sick"), "030");
    EXPECT_EQ(field(ann, "Vacation"), "3915");
    EXPECT_EQ(editor.Edit43->text() + ":" + editor.Edit45->text(), "39:15");
}

// Punches from the keypad, the network and the scanner run while the forms are open and move the table.
TEST_F(TimeEdit, PunchesWhileAnEditorIsOpenAreKeptAndTheRightCardIsSaved)
{
    setAnn("Data", card({"i080003032024", "o120003032024"}));
    openDay(QDate(2024, 3, 3));
    WhileModal(page.Form11, [&] {
        punch("1234", QTime(10, 0));
        punch("5678", QTime(10, 1));
        times("01", "00", "PM", "05", "00", "PM");
        page.Form11->Button1->click();
    });
    page.SpeedButton1->click();
    EXPECT_EQ(field(ann, "Data"),
              card({"i080003032024", "o120003032024", "i130003032024", "o170003032024", "i100003042024"}));
    EXPECT_EQ(field(bob, "Data"), card({"i100103042024"}));

    selectRow(1);
    WhileModal(page.Form11, [&] {
        punch("5678", QTime(10, 2));
        times("01", "30", "PM", "05", "00", "PM");
        page.Form11->Button1->click();
    });
    page.SpeedButton3->click();
    EXPECT_EQ(field(ann, "Data"),
              card({"i080003032024", "o120003032024", "i133003032024", "o170003032024", "i100003042024"}));
    EXPECT_EQ(field(bob, "Data"), card({"i100103042024", "o100203042024"}));

    WhileModal(page.Form13, [&] {
        page.Form13->RichEdit1->setPlainText("i073003032024\no120003032024\ni100003042024");
        punch("1234", QTime(11, 0));
        punch("5678", QTime(11, 1));
        page.Form13->Button1->click();
    });
    page.SpeedButton7->click();
    EXPECT_EQ(field(ann, "Data"), card({"i073003032024", "o120003032024", "i100003042024", "o110003042024"}));
    EXPECT_EQ(field(bob, "Data"), card({"i100103042024", "o100203042024", "i110103042024"}));

    // While the question is open.
    selectRow(0);
    prompter.onShow([&](const ScriptedPrompter::Record&) {
        punch("1234", QTime(12, 0));
        punch("5678", QTime(12, 1));
    });
    prompter.answerNext(Prompter::Answer::Yes);
    page.SpeedButton2->click();
    prompter.onShow({});
    EXPECT_EQ(field(ann, "Data"), card({"i100003042024", "o110003042024", "i120003042024"}));
    EXPECT_EQ(field(bob, "Data"), card({"i100103042024", "o100203042024", "i110103042024", "o120103042024"}));
}

TEST_F(TimeEdit, ACardChangedOtherwiseIsNotOverwritten)
{
    setAnn("Data", dayOfMarch4);
    openDay(QDate(2024, 3, 4));
    selectRow(0);
    const QString rewritten = card({"i090003042024", "o170003042024"});
    prompter.onShow([&](const ScriptedPrompter::Record& shown) {
        if (shown.caption == "CAUTION!")
            setAnn("Data", rewritten);
    });
    prompter.answerNext(Prompter::Answer::Yes);
    page.SpeedButton2->click();
    prompter.onShow({});
    EXPECT_EQ(prompter.messages().last(), timeedit::ChangedMessage);
    EXPECT_EQ(field(ann, "Data"), rewritten);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(rows(page.ListBox1), QStringList{"03/04/2024 9:00am"}) << "listed again";
}

TEST_F(TimeEdit, BookingWhilePunchesComeIn)
{
    TForm2 editor(main);
    TForm14& form = bookingForAnn(editor);
    WhileModal(&form, [&] {
        form.Edit1->setText("2");
        QTimer::singleShot(0, &form, [&] { form.DCCalendar1->DropDownForm()->accept(); });
        form.ComboBox2->showPopup();
        punch("5678", QTime(10, 0));
        form.Button1->click();
    });
    editor.Button4->click();
    EXPECT_EQ(field(ann, "VacSic"), card({"v020003042024"}));
    EXPECT_EQ(field(ann, "Vacation"), "800");
    EXPECT_EQ(field(bob, "VacSic"), "");
    EXPECT_EQ(field(bob, "Data"), card({"i100003042024"}));
}

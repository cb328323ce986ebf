/*
 * Drives the Time Edit page, its entry and advanced editors, and the employee editor's booking
 * form against an employee table, then checks the card and balance fields each action leaves. The
 * fixture adds Ann and Bob, counts every table post, and fixes a manual clock at 10:00 on 4 March
 * 2024, so all punches land on that date. Forms open modally from a button click, so each test
 * hands WhileModal the steps to run inside the form before it clicks the button that opens it. A
 * card line such as i080003042024 is listed as 03/04/2024 8:00am.
 */
#include "calendar/calendarwidget.h"
#include "calendar/datebox.h"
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

// Collects the text of every row in list order, so a whole list can be compared in one
// expectation.
QStringList rows(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Joins the card lines with CRLF and adds a CRLF after the last line, which is the form the stored
// Data field takes. An empty string in the list becomes a blank line.
QString card(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// Two pairs on 4 March 2024: 8:00 to 12:00 and 13:00 to 17:00.
const QString dayOfMarch4 = card({"i080003042024", "o120003042024", "i130003042024", "o170003042024"});

// Ann's card on the Time Edit page of a running installation, Bob punching beside her. Today is 4 March 2024.
class TimeEdit : public EmployeesTest {
protected:
    // Ann gets balances and wages, while Bob gets only a name and a passcode. The post hook counts
    // every post, so a test can tell one post from several. One department, Kitchen, is written to
    // the departments file.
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

    // Edits Ann's record directly and then zeroes the post count, so later checks count only the
    // posts made by the page or its forms. If the record can't be reached, the ASSERT returns from
    // this helper only.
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
        page.onShow();
        Pick(page.employeeBox, "Ann  Lee");
        pickDate(date);
    }
    // The date box clicked and a day chosen on its calendar.
    void pickDate(const QDate& date)
    {
        // The timer is queued before showPopup. Once the drop-down is open and events run, it sets
        // the calendar's date and accepts the form, as a clicked day would.
        QTimer::singleShot(0, &page, [this, date] {
            page.calendar->SetDate(date);
            page.calendar->DropDownForm()->accept();
        });
        page.dateBox->showPopup();
    }
    // Only the OUT list is set; the page moves the IN list to the same row.
    void selectRow(int row) { page.outList->setCurrentRow(row); }
    // The employee editor on Ann; its booking form opens with the editor's button.
    VacSickBookingForm& bookingForAnn(EmployeeForm& editor)
    {
        // Edit mode is switched on before the editor is shown. The booking form is returned
        // unopened and appears only when the editor's transfer button is clicked.
        main.EmployeeEditMode = true;
        editor.show();
        Pick(editor.employeeBox, "Ann  Lee");
        return *editor.vacSickBooking;
    }
    void punch(const QString& passcode, const QTime& at)
    {
        // Keeps today's date and moves only the time of day, so every punch is dated 4 March 2024.
        // A passcode that matches no one fails the test.
        clock.setCurrent(QDateTime(clock.now().date(), at));
        ASSERT_TRUE(Punch(employees, passcode, clock.now()).found);
    }
    // Both hour boxes, minute boxes and AM/PM boxes of the entry editor.
    void times(const char* inHour, const char* inMinute, const char* inMarker, const char* outHour,
               const char* outMinute, const char* outMarker)
    {
        // The marker boxes take edit text rather than a chosen item, so any letters can be typed,
        // such as lower-case pm.
        EntryEditor& form = *page.entryEditor;
        form.inHourEdit->setText(QLatin1String(inHour));
        form.inMinuteEdit->setText(QLatin1String(inMinute));
        form.inMarkerBox->setEditText(QLatin1String(inMarker));
        form.outHourEdit->setText(QLatin1String(outHour));
        form.outMinuteEdit->setText(QLatin1String(outMinute));
        form.outMarkerBox->setEditText(QLatin1String(outMarker));
    }

    // Today, in every test.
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
    page.onShow();
    EXPECT_EQ(page.employeeBox->currentText(), "Select Employee");
    EXPECT_EQ(page.dateBox->currentText(), "Select Date");
    EXPECT_FALSE(page.dateBox->isEnabled());
    // There are four employees and four items, so the Select Employee prompt is only edit text.
    // The third item is the third employee added.
    EXPECT_EQ(page.employeeBox->count(), 4);
    EXPECT_EQ(page.employeeBox->itemText(2), "Jo  Smithers") << "table order";
    for (QPushButton* button : {page.addPairButton, page.deletePairButton, page.editPairButton,
                                page.advancedTimeEditButton, page.refreshButton, page.advancedVacSickEditButton})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();

    // The first choice only opens the date box; once it is open, a choice lists the chosen date at once.
    Pick(page.employeeBox, "Jo  Smith");
    EXPECT_TRUE(page.dateBox->isEnabled());
    EXPECT_TRUE(page.advancedTimeEditButton->isEnabled());
    // Nothing is listed yet, because the date box has only just been enabled.
    EXPECT_EQ(page.inList->count(), 0);
    Pick(page.employeeBox, "Jo  Smith");
    // Jo Smith's card holds 9:00 to 10:00 on 4 March. The 8:00 line of Jo Smithers would appear if
    // names matched by prefix.
    EXPECT_EQ(rows(page.inList), QStringList{"03/04/2024 9:00am"}) << "exactly Jo  Smith, not Jo  Smithers";
    // No date was chosen, so the day listed is today's date on the manual clock.
    EXPECT_EQ(page.dateBox->currentText(), "03/04/2024");

    // Typed key by key, the beginning of a name is not completed to the first name it begins.
    TypeName(page.employeeBox, "Jo  Smit");
    EXPECT_EQ(page.employeeBox->currentText(), "Jo  Smit");
    // The partial name matches no employee exactly, so an error is shown and the listing is left
    // alone.
    EXPECT_EQ(prompter.messages(), QStringList{"Error: Employee not found!"});
    EXPECT_EQ(rows(page.inList), QStringList{"03/04/2024 9:00am"}) << "still Jo  Smith's day";
    prompter.clear();
    // Names are matched with case, so the lower-case name is refused as well.
    page.employeeBox->setEditText("jo  smith");
    Q_EMIT page.employeeBox->textActivated("jo  smith");
    EXPECT_EQ(prompter.messages(), QStringList{"Error: Employee not found!"});
    // Refresh relists the employee already listed, not the text left in the box.
    page.refreshButton->click();
    EXPECT_EQ(rows(page.inList), QStringList{"03/04/2024 9:00am"}) << "still Jo  Smith's day";

    // Handed over by the employee editor, by record: the page opens on the employee with the date box empty.
    page.onShow();
    // Handing over by record id chooses the employee without choosing a date, so adding and
    // refreshing stay disabled.
    page.OpenEmployee("Ann  Lee", ann);
    EXPECT_EQ(page.employeeBox->currentText(), "Ann  Lee");
    EXPECT_EQ(page.dateBox->currentText(), "");
    EXPECT_FALSE(page.addPairButton->isEnabled());
    EXPECT_FALSE(page.refreshButton->isEnabled());
}

TEST_F(TimeEdit, NightShiftPairsOnBothDatesAndDeletingOne)
{
    setAnn("Data", card({"i080003012024", "o120003012024", "i220003012024", "o060003022024", "i080003022024",
                         "o120003022024"}));
    openDay(QDate(2024, 3, 1));
    EXPECT_EQ(rows(page.inList), (QStringList{"03/01/2024 8:00am", "03/01/2024 10:00pm"}));
    EXPECT_EQ(rows(page.outList), (QStringList{"03/01/2024 12:00pm", "03/02/2024 6:00am"}));
    EXPECT_EQ(page.DayFirstLine, 0);
    EXPECT_EQ(page.LastCardLine, 5);
    pickDate(QDate(2024, 3, 2));
    EXPECT_EQ(rows(page.inList), (QStringList{"03/01/2024 10:00pm", "03/02/2024 8:00am"}));
    EXPECT_EQ(rows(page.outList), (QStringList{"03/02/2024 6:00am", "03/02/2024 12:00pm"}));
    EXPECT_EQ(page.DayFirstLine, 3);

    // With no row selected, both buttons only show a prompt.
    page.deletePairButton->click();
    page.editPairButton->click();
    EXPECT_EQ(prompter.messages(), (QStringList{"Please select an entry to delete.", "Please select an entry to edit."}));
    selectRow(0);
    EXPECT_EQ(page.inList->currentRow(), 0) << "the IN list follows the OUT list";
    prompter.clear();
    // Answering No leaves the card untouched and posts nothing.
    prompter.answerNext(Prompter::Answer::No);
    page.deletePairButton->click();
    ASSERT_EQ(prompter.records().size(), 1);
    EXPECT_EQ(prompter.records()[0].caption, "CAUTION!");
    EXPECT_EQ(prompter.records()[0].text, "Are you sure you want to delete the selected entry?");
    EXPECT_EQ(prompter.records()[0].buttons, Prompter::Buttons::YesNo);
    EXPECT_EQ(posts, 0);

    prompter.answerNext(Prompter::Answer::Yes);
    page.deletePairButton->click();
    EXPECT_EQ(field(ann, "Data"), card({"i080003012024", "o120003012024", "i080003022024", "o120003022024"}));
    EXPECT_EQ(posts, 1);
    // The day is relisted and now shows only its 8:00 pair.
    EXPECT_EQ(rows(page.inList), QStringList{"03/02/2024 8:00am"});
}

TEST_F(TimeEdit, ClockedInDay)
{
    setAnn("Data", card({"i080003032024", "o120003032024", "i080003042024", "o120003042024", "i130003042024"}));
    // InOut holds Ann's last punch: an IN at 13:00 on 4 March with no OUT yet on the card.
    setAnn("InOut", "i130003042024");
    openDay(QDate(2024, 3, 3));
    // The warning depends on the date listed, and 3 March gets none.
    EXPECT_EQ(prompter.messages(), QStringList()) << "clocked in on another day";
    pickDate(QDate(2024, 3, 4));
    EXPECT_EQ(prompter.messages(), QStringList{"Use caution editing an employee on the day they are still clocked in."});
    // The open IN shows dashes in place of an OUT.
    EXPECT_EQ(rows(page.outList), (QStringList{"03/04/2024 12:00pm", "----------"}));

    selectRow(1);
    prompter.answerNext(Prompter::Answer::Yes);
    // Deleting the open row removes only its IN line from the card, and InOut still records that
    // IN.
    page.deletePairButton->click();
    EXPECT_EQ(field(ann, "Data"), card({"i080003032024", "o120003032024", "i080003042024", "o120003042024"}));
    EXPECT_EQ(field(ann, "InOut"), "i130003042024");
}

TEST_F(TimeEdit, AddRefusedOrInsertedInOrder)
{
    setAnn("Data", dayOfMarch4);
    openDay(QDate(2024, 3, 4));
    EntryEditor& form = *page.entryEditor;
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
    // In the first case the IN equals the existing 12:00 OUT. In the second the OUT at 1:30 PM
    // runs past the 13:00 IN. Both times the card and the post count stay as they were.
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        prompter.clear();
        // The steps are handed over first because the click on the Add button below opens the form
        // modally.
        WhileModal(&form, [&] {
            // Each opening shows the listed date and 8:00 AM to 5:00 PM, so nothing carries over
            // from a refused add.
            EXPECT_EQ(form.windowTitle(), "Add entry...");
            EXPECT_EQ(form.applyButton->text(), "Add");
            EXPECT_EQ(form.inDateBox->currentText(), "03/04/2024");
            EXPECT_EQ(form.inHourEdit->text() + form.inMinuteEdit->text() + form.inMarkerBox->currentText(), "0800AM");
            EXPECT_EQ(form.outHourEdit->text() + form.outMinuteEdit->text() + form.outMarkerBox->currentText(),
                      "0500PM");
            const auto& t = r.times;
            times(t[0], t[1], t[2], t[3], t[4], t[5]);
            form.applyButton->click();
            EXPECT_FALSE(form.isVisible()) << "a refused add closes the form";
        });
        page.addPairButton->click();
        EXPECT_EQ(prompter.messages(), QStringList{r.message});
        EXPECT_EQ(field(ann, "Data"), dayOfMarch4);
        EXPECT_EQ(posts, 0);
    }

    prompter.clear();
    WhileModal(&form, [&] {
        // Hour 13 with AM is not a valid hour.
        times("13", "00", "AM", "01", "00", "PM");
        form.applyButton->click();
        // 9:00 to 8:00 runs backwards and is refused, but the form stays open.
        times("09", "00", "AM", "08", "00", "AM");
        form.applyButton->click();
        EXPECT_TRUE(form.isVisible()) << "a wrong order stays open for correction";
        // Lower-case pm is accepted, and 12:15 to 12:45 fits between the two existing pairs.
        times("12", "15", "pm", "12", "45", "PM");
        form.applyButton->click();
    });
    page.addPairButton->click();
    EXPECT_EQ(prompter.messages(),
              (QStringList{"Hour clocked in must be a valid hour!",
                           "You can not make the clock in time 03/04/2024 9:00:00 AM\nlater than the clock out time "
                           "03/04/2024 8:00:00 AM"}));
    // The new pair is inserted between the existing pairs, not appended at the end.
    EXPECT_EQ(field(ann, "Data"),
              card({"i080003042024", "o120003042024", "i121503042024", "o124503042024", "i130003042024",
                    "o170003042024"}));
    EXPECT_EQ(posts, 1) << "both lines in one post";
    EXPECT_EQ(rows(page.inList), (QStringList{"03/04/2024 8:00am", "03/04/2024 12:15pm", "03/04/2024 1:00pm"}));
}

// The entry editor with the keyboard alone: Tab goes through every box in reading order, leaves a date box whose
// calendar has dropped down, and a day chosen with Enter moves on to the hour of its side.
TEST_F(TimeEdit, TheKeyboardReachesEveryBoxOfTheEntryEditor)
{
    setAnn("Data", dayOfMarch4);
    page.show();
    openDay(QDate(2024, 3, 4));
    EXPECT_EQ(page.focusWidget(), page.inList) << "a chosen date goes on to the day's lines";
    EntryEditor& form = *page.entryEditor;
    // pending() is checked to be 0 to show that every handler given to then() was used by a
    // calendar drop-down.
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
            auto* calendar = dropDown->findChild<CalendarWidget*>();
            ASSERT_NE(calendar, nullptr);
            QTest::keyClick(calendar, Qt::Key_Tab, modifiers);
        };
    };
    WhileModal(&form, [&] {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.inDateBox->setFocus(Qt::OtherFocusReason); // as a click leaves it: no calendar
        QStringList walk{focused()};
        // Tabbing out of the in date, hour and minute boxes reaches the in marker.
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Tab);
            walk << focused();
        }
        calendars.then(tabInCalendar(Qt::NoModifier)); // Tab into the out date drops its calendar down
        // Entering the out date drops its calendar, and the Tab sent to the calendar carries focus
        // on to the out hour. That is why outDateBox never appears in the walk.
        for (int i = 0; i < 5; ++i) {
            press(Qt::Key_Tab);
            walk << focused();
        }
        EXPECT_EQ(walk, (QStringList{"inDateBox", "inHourEdit", "inMinuteEdit", "inMarkerBox", "outHourEdit",
                                     "outMinuteEdit", "outMarkerBox", "applyButton", "cancelButton"}));
        EXPECT_EQ(calendars.pending(), 0);
        // The calendar is closed again once focus has moved on.
        EXPECT_FALSE(form.outCalendar->isVisible());

        // Shift+Tab from the out hour drops the out calendar down again; Shift+Tab there goes on backwards.
        form.outHourEdit->setFocus(Qt::OtherFocusReason);
        calendars.then(tabInCalendar(Qt::ShiftModifier));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        // Going backwards, the out date is passed through its calendar in the same way, landing on
        // the in marker.
        EXPECT_EQ(focused(), "inMarkerBox");
        EXPECT_EQ(calendars.pending(), 0);

        // Enter in a dropped-down calendar chooses the day and goes on to the hour of its side.
        calendars.then([](QWidget* dropDown) {
            auto* calendar = dropDown->findChild<CalendarWidget*>();
            ASSERT_NE(calendar, nullptr);
            QTest::keyClick(calendar, Qt::Key_Left);
            QTest::keyClick(calendar, Qt::Key_Return);
        });
        // Tab from the in marker opens the out calendar, where Left moves the day to 3 March and
        // Return takes it.
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), "outHourEdit");
        EXPECT_EQ(form.outDateBox->currentText(), "03/03/2024");
        form.cancelButton->click();
    });
    // Clicking Add opens the form; afterwards no drop-down handler may be left unused.
    page.addPairButton->click();
    EXPECT_EQ(calendars.pending(), 0);
}

TEST_F(TimeEdit, EditRefusedAgainstItsNeighbours)
{
    setAnn("Data", dayOfMarch4);
    openDay(QDate(2024, 3, 4));
    EntryEditor& form = *page.entryEditor;
    // Row 1 is the 13:00 to 17:00 pair.
    selectRow(1);
    WhileModal(&form, [&] {
        EXPECT_EQ(form.windowTitle(), "Edit entry...");
        EXPECT_EQ(form.applyButton->text(), "Apply");
        EXPECT_EQ(form.inDateLabel->text(), "03/04/2024");
        EXPECT_EQ(form.inTimeLabel->text(), "1:00pm");
        EXPECT_EQ(form.outTimeLabel->text(), "5:00pm");
        EXPECT_EQ(form.inHourEdit->text() + form.inMinuteEdit->text() + form.inMarkerBox->currentText(), "0100PM");
        // 11:59 AM falls before the previous pair's 12:00 OUT.
        times("11", "59", "AM", "05", "00", "PM");
        form.applyButton->click();
        // Single-digit boxes are read as 1:00 PM and 12:59 PM, so the OUT falls before the IN.
        times("1", "0", "PM", "12", "59", "PM");
        form.applyButton->click();
        // An IN equal to the previous OUT is accepted on edit, although adding at an existing time
        // is refused.
        times("12", "00", "PM", "06", "00", "PM");
        form.applyButton->click();
    });
    page.editPairButton->click();
    // The edit messages show 24-hour times, while the add form's messages show AM/PM.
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
        // An OUT at 12:01 PM runs past the next IN, which is now the edited pair's 12:00 start.
        times("08", "00", "AM", "12", "01", "PM");
        form.applyButton->click();
    });
    page.editPairButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{"You can not change the time to a value\nlater than the next clock in "
                                               "of\n03/04/2024 12:00:00"});
    // The refusal posts nothing, so the count stays at the one earlier post.
    EXPECT_EQ(posts, 1);
}

TEST_F(TimeEdit, AdvancedTimeEditStoresTheCardAsTyped)
{
    setAnn("Data", dayOfMarch4);
    setAnn("InOut", "o170003042024");
    openDay(QDate(2024, 3, 4));
    AdvancedEditor& form = *page.advancedEditor;
    WhileModal(&form, [&] {
        EXPECT_TRUE(form.cardEdit->isVisible());
        EXPECT_FALSE(form.VacPanel->isVisible());
        // The card is shown with plain newlines rather than the CRLF it is stored with.
        EXPECT_EQ(form.cardEdit->toPlainText(), "i080003042024\no120003042024\ni130003042024\no170003042024");
        // Save stays disabled until the text changes.
        EXPECT_FALSE(form.saveButton->isEnabled());
        // Lines that are not punches, and blank lines, are taken as typed.
        form.cardEdit->setPlainText("i073003042024\nnot a punch\n\no170003042024");
        EXPECT_TRUE(form.saveButton->isEnabled());
        form.saveButton->click();
    });
    page.advancedTimeEditButton->click();
    // The text is saved back with a CRLF after every line, the blank one included.
    EXPECT_EQ(field(ann, "Data"), "i073003042024\r\nnot a punch\r\n\r\no170003042024\r\n");
    // InOut is left as it was.
    EXPECT_EQ(field(ann, "InOut"), "o170003042024");
    EXPECT_EQ(posts, 1);
}

TEST_F(TimeEdit, AdvancedVacationSickEditGivesTheTimeBack)
{
    // Three entries in March 2024, then a blank line and an entry from 2020.
    const QString entries = card({"v023003012024", "s004503012024", "s003003022024", "", "v080001012020"});
    setAnn("VacSic", entries);
    openDay(QDate(2024, 3, 4));
    AdvancedEditor& form = *page.advancedEditor;

    // Deleted, then cancelled: nothing is given back, now or at the next showing.
    WhileModal(&form, [&] {
        form.entryList->setCurrentRow(0);
        form.deleteEntryAction->trigger();
        form.cancelButton->click();
    });
    page.advancedVacSickEditButton->click();
    EXPECT_EQ(field(ann, "VacSic"), entries);
    EXPECT_EQ(posts, 0);

    WhileModal(&form, [&] {
        EXPECT_FALSE(form.cardEdit->isVisible());
        // The amounts given back start at zero at this showing.
        EXPECT_EQ(form.VacationHours + form.VacationMinutes + form.SickHours + form.SickMinutes, 0);
        // Only the three 2024 entries are listed. The blank line and the 2020 line are not listed,
        // and they stay on the card when it is saved.
        EXPECT_EQ(rows(form.entryList),
                  (QStringList{"03/01/2024\tVacation\t02:30", "03/01/2024\tSick\t00:45", "03/02/2024\tSick\t00:30"}));
        // No row is current at this showing, so the first delete only shows a prompt.
        form.deleteEntryAction->trigger();
        for (int i = 0; i < 3; ++i) {
            form.entryList->setCurrentRow(0);
            form.deleteEntryAction->trigger();
        }
        form.saveButton->click();
    });
    page.advancedVacSickEditButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Please select an entry to delete."});
    // Vacation: 10:00 plus the 2:30 entry gives 12:30.
    EXPECT_EQ(field(ann, "Vacation"), "1230");
    // Sick: 0:50 plus 0:45 and 0:30 gives 2:05.
    EXPECT_EQ(field(ann, "Sick"), "205");
    EXPECT_EQ(field(ann, "VacSic"), card({"", "v080001012020"}));
    EXPECT_EQ(posts, 1);
}

// The booking form in reading order with the keyboard; Enter in the dropped-down calendar goes on to Apply.
TEST_F(TimeEdit, TheKeyboardGoesThroughTheBookingForm)
{
    EmployeeForm editor(main);
    VacSickBookingForm& form = bookingForAnn(editor);
    ModalDriver calendars;
    // The flag is set inside the form's steps, so a form that never opened fails the test.
    bool walked = false;
    WhileModal(&form, [&] {
        walked = true;
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.hoursEdit->setFocus(Qt::OtherFocusReason);
        QStringList walk{form.focusWidget()->objectName()};
        // Return in the dropped-down calendar picks its day, which enables Apply, so Apply can
        // take the focus.
        calendars.then(
            [](QWidget* dropDown) { QTest::keyClick(dropDown->findChild<CalendarWidget*>(), Qt::Key_Return); });
        // Four Tabs are pressed. The one from the kind box enters the date box and passes through
        // its calendar to Apply.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            walk << form.focusWidget()->objectName();
        }
        EXPECT_EQ(walk, (QStringList{"hoursEdit", "minutesEdit", "kindBox", "applyButton", "cancelButton"}))
            << "the date box's calendar chose a day and handed on to Apply";
        EXPECT_EQ(calendars.pending(), 0);
        form.cancelButton->click();
    });
    editor.transferButton->click();
    EXPECT_TRUE(walked) << "the form was shown";
}

TEST_F(TimeEdit, BookingIntoTheSortedEntries)
{
    // One sick line on 3 March, with 12:30 of sick time and 40:00 of vacation.
    setAnn("VacSic", card({"s080003032024"}));
    setAnn("Sick", "1230");
    setAnn("Vacation", "4000");
    EmployeeForm editor(main);
    VacSickBookingForm& form = bookingForAnn(editor);
    // Chooses the kind by index, 0 for Vacation and 1 for Sick. It then types the amount, picks
    // the date through the drop-down and applies.
    auto book = [&](int kind, const char* hours, const char* minutes, const QDate& date) {
        form.kindBox->setCurrentIndex(kind);
        form.hoursEdit->setText(QLatin1String(hours));
        form.minutesEdit->setText(QLatin1String(minutes));
        // Queued before showPopup so that it runs while the drop-down is open, as in pickDate.
        QTimer::singleShot(0, &form, [&] {
            form.calendar->SetDate(date);
            form.calendar->DropDownForm()->accept();
        });
        form.dateBox->showPopup();
        form.applyButton->click();
    };

    WhileModal(&form, [&] {
        EXPECT_EQ(form.windowTitle(), "Transfer Vac/Sick Time...");
        EXPECT_EQ(form.hoursEdit->text() + ":" + form.minutesEdit->text(), "0:00");
        EXPECT_EQ(form.dateBox->currentText(), "03/04/2024");
        EXPECT_EQ(form.kindBox->currentText(), "Vacation");
        EXPECT_FALSE(form.applyButton->isEnabled()) << "until the date box is used";
        // 12:31 is one minute more than the 12:30 of sick time.
        book(1, "12", "31", QDate(2024, 3, 3));
        // 60 minutes is refused.
        book(1, "1", "60", QDate(2024, 3, 3));
        // 100 hours is outside the range 0 to 99.
        book(1, "100", "0", QDate(2024, 3, 3));
        EXPECT_TRUE(form.isVisible());
        // 4:00 is accepted and the form closes.
        book(1, "4", "0", QDate(2024, 3, 3));
        EXPECT_FALSE(form.isVisible());
    });
    editor.transferButton->click();
    EXPECT_EQ(prompter.messages(), (QStringList{"Transfer amount exceeds current employee Sick time.",
                                                "Minutes must be a valid number.", "Hours must be between 0 and 99."}));
    // The new 4:00 line goes before the 8:00 line on the same date.
    EXPECT_EQ(field(ann, "VacSic"), card({"s040003032024", "s080003032024"}));
    // 12:30 less 4:00 leaves 8:30.
    EXPECT_EQ(field(ann, "Sick"), "830");
    EXPECT_EQ(posts, 1) << "line and balance in one post";
    EXPECT_EQ(editor.sickHoursEdit->text() + ":" + editor.sickMinutesEdit->text(), "8:30");
    // The editor shows the new balance with nothing left to apply.
    EXPECT_FALSE(editor.applyButton->isEnabled());

    // The kind stays chosen; a second booking equal to a line goes after it, a later date after all.
    WhileModal(&form, [&] {
        EXPECT_EQ(form.kindBox->currentText(), "Sick");
        // This line equals the existing 8:00 line, so it is placed after it, and sick time falls
        // to 0:30.
        book(1, "8", "00", QDate(2024, 3, 3));
    });
    editor.transferButton->click();
    // Vacation: 40:00 less 0:45 leaves 39:15, and the 4 March date puts the line last.
    WhileModal(&form, [&] { book(0, "0", "45", QDate(2024, 3, 4)); });
    editor.transferButton->click();
    EXPECT_EQ(field(ann, "VacSic"), card({"s040003032024", "s080003032024", "s080003032024", "v004503042024"}));
    EXPECT_EQ(field(ann, "Sick"), "030");
    EXPECT_EQ(field(ann, "Vacation"), "3915");
    EXPECT_EQ(editor.vacationHoursEdit->text() + ":" + editor.vacationMinutesEdit->text(), "39:15");
}

// Punches from the keypad, the network and the scanner run while the forms are open and move the table.
TEST_F(TimeEdit, PunchesWhileAnEditorIsOpenAreKeptAndTheRightCardIsSaved)
{
    setAnn("Data", card({"i080003032024", "o120003032024"}));
    openDay(QDate(2024, 3, 3));
    WhileModal(page.entryEditor, [&] {
        // Ann's 10:00 punch lands on 4 March while the form for 3 March is open. Bob's punch goes
        // only to his own card.
        punch("1234", QTime(10, 0));
        punch("5678", QTime(10, 1));
        times("01", "00", "PM", "05", "00", "PM");
        page.entryEditor->applyButton->click();
    });
    page.addPairButton->click();
    // The added pair is inserted on 3 March, and Ann's new IN punch is kept at the end.
    EXPECT_EQ(field(ann, "Data"),
              card({"i080003032024", "o120003032024", "i130003032024", "o170003032024", "i100003042024"}));
    EXPECT_EQ(field(bob, "Data"), card({"i100103042024"}));

    // Row 1 is the 13:00 pair just added.
    selectRow(1);
    WhileModal(page.entryEditor, [&] {
        punch("5678", QTime(10, 2));
        times("01", "30", "PM", "05", "00", "PM");
        page.entryEditor->applyButton->click();
    });
    page.editPairButton->click();
    EXPECT_EQ(field(ann, "Data"),
              card({"i080003032024", "o120003032024", "i133003032024", "o170003032024", "i100003042024"}));
    EXPECT_EQ(field(bob, "Data"), card({"i100103042024", "o100203042024"}));

    WhileModal(page.advancedEditor, [&] {
        // The typed card already holds the 10:00 IN. The 11:00 punch made before saving is
        // appended as its OUT.
        page.advancedEditor->cardEdit->setPlainText("i073003032024\no120003032024\ni100003042024");
        punch("1234", QTime(11, 0));
        punch("5678", QTime(11, 1));
        page.advancedEditor->saveButton->click();
    });
    page.advancedTimeEditButton->click();
    EXPECT_EQ(field(ann, "Data"), card({"i073003032024", "o120003032024", "i100003042024", "o110003042024"}));
    EXPECT_EQ(field(bob, "Data"), card({"i100103042024", "o100203042024", "i110103042024"}));

    // While the question is open.
    selectRow(0);
    // The hook runs while the delete question is showing, before it is answered.
    prompter.onShow([&](const ScriptedPrompter::Record&) {
        punch("1234", QTime(12, 0));
        punch("5678", QTime(12, 1));
    });
    prompter.answerNext(Prompter::Answer::Yes);
    page.deletePairButton->click();
    // Clears the hook so that later prompts run nothing.
    prompter.onShow({});
    // Row 0 of 3 March, the 7:30 pair, is gone, and the 12:00 punch made during the question is
    // kept.
    EXPECT_EQ(field(ann, "Data"), card({"i100003042024", "o110003042024", "i120003042024"}));
    EXPECT_EQ(field(bob, "Data"), card({"i100103042024", "o100203042024", "i110103042024", "o120103042024"}));
}

TEST_F(TimeEdit, ACardChangedOtherwiseIsNotOverwritten)
{
    setAnn("Data", dayOfMarch4);
    openDay(QDate(2024, 3, 4));
    selectRow(0);
    const QString rewritten = card({"i090003042024", "o170003042024"});
    // The card is rewritten only when the delete question appears, which is after the row is
    // selected and before the delete is confirmed.
    prompter.onShow([&](const ScriptedPrompter::Record& shown) {
        if (shown.caption == "CAUTION!")
            setAnn("Data", rewritten);
    });
    prompter.answerNext(Prompter::Answer::Yes);
    page.deletePairButton->click();
    prompter.onShow({});
    // The delete is abandoned with the changed-card message.
    EXPECT_EQ(prompter.messages().last(), timeedit::ChangedMessage);
    EXPECT_EQ(field(ann, "Data"), rewritten);
    // setAnn zeroed the count inside the hook, so 0 shows the page posted nothing after the
    // rewrite.
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(rows(page.inList), QStringList{"03/04/2024 9:00am"}) << "listed again";
}

TEST_F(TimeEdit, BookingWhilePunchesComeIn)
{
    EmployeeForm editor(main);
    VacSickBookingForm& form = bookingForAnn(editor);
    WhileModal(&form, [&] {
        form.hoursEdit->setText("2");
        // Accepting without SetDate keeps the date already shown, today, 4 March.
        QTimer::singleShot(0, &form, [&] { form.calendar->DropDownForm()->accept(); });
        form.dateBox->showPopup();
        // Bob punches while the form is open, and his card gets only the IN.
        punch("5678", QTime(10, 0));
        form.applyButton->click();
    });
    editor.transferButton->click();
    EXPECT_EQ(field(ann, "VacSic"), card({"v020003042024"}));
    // Vacation: 10:00 less 2:00 leaves 8:00.
    EXPECT_EQ(field(ann, "Vacation"), "800");
    EXPECT_EQ(field(bob, "VacSic"), "");
    EXPECT_EQ(field(bob, "Data"), card({"i100003042024"}));
}

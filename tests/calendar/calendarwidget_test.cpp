/*
 * Drives CalendarWidget with simulated mouse and key events through QTest, and checks its date,
 * multi-day selection, sizing, painting, month selector popup and modal drop-down mode. Each test
 * gets a fresh fixture form holding a line edit and the calendar. The fixture records every
 * OnChange call in changes_, so tests can count notifications, and the tests read shown errors
 * back from prompter_. Tests that need keyboard focus call ShowInline first. Drop-down tests go
 * through DropDown instead, which queues their steps to run inside the drop-down's modal loop.
 */
#include "calendar/calendarwidget.h"
#include "calendar/monthpopup.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

// A form holding a date box and a hidden calendar, as the system's date forms do.
class CalendarWidgetTest : public ::testing::Test {
protected:
    // The painting test expects the today mark on day 15, which matches the date this clock is
    // built with.
    CalendarWidgetTest() : clock_(QDateTime(QDate(2024, 3, 15), QTime(10, 0)))
    {
        form_.setWindowTitle(QStringLiteral("date form"));
        form_.resize(400, 300);
        form_.move(50, 50);
        // Both widgets are children of form_, so Qt's parent ownership deletes them with the
        // fixture and the raw pointers need no cleanup.
        box_ = new QLineEdit(&form_);
        box_->setGeometry(20, 20, 120, 24);
        calendar_ = new CalendarWidget(&form_);
        calendar_->move(20, 60);
        // Tests clear changes_ after their setup calls, so the list then holds exactly the dates
        // their own steps reported, in order.
        calendar_->OnChange = [this](CalendarWidget* sender, const QDateTime& date) {
            EXPECT_EQ(sender, calendar_);
            changes_.append(date);
        };
    }

    // The calendar is shown before the form, and activation is awaited before setFocus, so that
    // the focus request can take effect; an ASSERT failure here returns from this helper only.
    void ShowInline()
    {
        calendar_->show();
        form_.show();
        form_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
        calendar_->setFocus();
        ASSERT_TRUE(calendar_->hasFocus());
    }
    // In the March 2024 tests an index equals the day number: 1 is the 1st, 28 the 28th, and 0 is
    // a blank leading cell.
    QPoint CellPoint(int index) const { return calendar_->Grid().indexRect(index).center(); }
    void ClickCell(int index) { QTest::mouseClick(calendar_, Qt::LeftButton, Qt::NoModifier, CellPoint(index)); }
    QPoint TitlePoint() const { return calendar_->TitleRect().center(); }
    // Drop-down results are compared as text in this form, such as "03/23/2024".
    QString DateText() const { return calendar_->Date().date().toString(QStringLiteral("MM/dd/yyyy")); }
    // Runs `steps` inside the drop-down's modal loop; a drop-down left open is cancelled so no test hangs.
    bool DropDown(QPoint at, std::function<void()> steps)
    {
        // A zero-delay timer runs the steps from the event loop that DropDownAt starts, because
        // DropDownAt does not return until its drop-down has ended.
        QTimer::singleShot(0, [this, steps] {
            // A click counts only once the calendar holds the focus, as in the running program.
            EXPECT_TRUE(QTest::qWaitForWindowActive(calendar_->DropDownForm()));
            EXPECT_TRUE(calendar_->hasFocus());
            steps();
            // The form is read again after the steps because accepting may already have closed it;
            // after a drop-down ends, DropDownForm returns nullptr.
            QDialog* form = calendar_->DropDownForm();
            if (form && form->isVisible())
                form->reject();
        });
        // In these tests the result is true when a date is accepted by Return or a day click, and
        // false after Escape or the cleanup's reject.
        return DropDownAt(*calendar_, at.x(), at.y());
    }

    ManualClock clock_;
    ScriptedPrompter prompter_;
    QWidget form_;
    QLineEdit* box_;
    CalendarWidget* calendar_;
    QList<QDateTime> changes_;
};

// The automatic size is 7 columns (8 with week numbers) by 8 rows, plus 2 pixels for the frame.
TEST_F(CalendarWidgetTest, SizesItselfFromTheFontOrFromItsBounds)
{
    const QFontMetrics metrics(calendar_->font());
    // A worked example: if "Wed" measures 22 pixels, cells are 30 wide and the calendar is 7 * 30
    // + 2 = 212 wide.
    const int w = metrics.horizontalAdvance(QStringLiteral("Wed")) + 8;
    const int h = metrics.height() + 4;
    EXPECT_EQ(calendar_->Grid().cellWidth, w);
    EXPECT_EQ(calendar_->size(), QSize(7 * w + 2, 8 * h + 2));
    // Week numbers add an eighth column; the height does not change.
    calendar_->SetOptions(calendar_->Options() | caShowWeekNum);
    EXPECT_EQ(calendar_->size(), QSize(8 * w + 2, 8 * h + 2));

    ShowInline();
    // With auto size off, the cell sizes come from the bounds: week numbers are still on, so (242
    // - 2) / 8 = 30 wide and (162 - 2) / 8 = 20 high.
    calendar_->SetAutoSize(false);
    calendar_->resize(242, 162);
    EXPECT_EQ(calendar_->Grid().cellWidth, 30);
    EXPECT_EQ(calendar_->Grid().cellHeight, 20);
}

TEST_F(CalendarWidgetTest, AClickPicksTheDayUnderTheMouse)
{
    // Sizes give cells of 30x20 for "small" and 40x30 for the wide case with 8 columns; 250x190
    // does not divide evenly by 7 columns or 8 rows.
    struct Case {
        const char* name;
        QSize size;
        bool weekNumbers;
        int index;
        QDate expected;
    } const cases[] = {
        {"small", {212, 162}, false, 1, {2024, 3, 1}},
        {"small, last day", {212, 162}, false, 31, {2024, 3, 31}},
        {"wide with week numbers", {322, 242}, true, 9, {2024, 3, 9}},
        {"uneven size", {250, 190}, false, 20, {2024, 3, 20}},
    };
    ShowInline();
    calendar_->SetAutoSize(false);
    for (const Case& c : cases) {
        // The week-number flag is cleared first, so each case starts from the same options
        // whatever the previous case set.
        CalendarOptions options = calendar_->Options() & ~CalendarOptions(caShowWeekNum);
        if (c.weekNumbers)
            options |= caShowWeekNum;
        calendar_->SetOptions(options);
        calendar_->resize(c.size);
        // The date is reset to the 15th before each click, so a passing case shows that the click
        // itself moved the day.
        calendar_->SetDate(QDate(2024, 3, 15));
        ClickCell(c.index);
        // A picked day has time 00:00, not the clock's 10:00.
        EXPECT_EQ(calendar_->Date(), QDateTime(c.expected, QTime(0, 0))) << c.name;
    }
    // A point in the weekday row picks nothing.
    calendar_->SetDate(QDate(2024, 3, 15));
    QTest::mouseClick(calendar_, Qt::LeftButton, Qt::NoModifier, calendar_->Grid().cellRect(3, 1).center());
    EXPECT_EQ(calendar_->Day(), 15);
}

// OnChange fires only when the date changes; the two End presses land on a day already selected
// and add nothing to the count.
TEST_F(CalendarWidgetTest, KeysAndOnChange)
{
    ShowInline();
    calendar_->SetDate(QDate(2024, 1, 31));
    changes_.clear();
    // PageDown from 31 January clamps to 29 February in the leap year 2024; Ctrl+PageDown then
    // moves one year and clamps to 28 February 2025.
    QTest::keyClick(calendar_, Qt::Key_PageDown);
    EXPECT_EQ(calendar_->Date().date(), QDate(2024, 2, 29));
    QTest::keyClick(calendar_, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(calendar_->Date().date(), QDate(2025, 2, 28));
    QTest::keyClick(calendar_, Qt::Key_End);
    QTest::keyClick(calendar_, Qt::Key_End);
    // Right from the month's last day, 28 February 2025, crosses into 1 March.
    QTest::keyClick(calendar_, Qt::Key_Right);
    EXPECT_EQ(calendar_->Date().date(), QDate(2025, 3, 1));
    // Left returns to 28 February and Up goes back one week to the 21st; the five changes are
    // PageDown, Ctrl+PageDown, Right, Left and Up.
    QTest::keyClick(calendar_, Qt::Key_Left);
    QTest::keyClick(calendar_, Qt::Key_Up);
    EXPECT_EQ(changes_.size(), 5);
    EXPECT_EQ(changes_.last().date(), QDate(2025, 2, 21));
    // SetMonth to the month already shown reports nothing, while SetYear keeps the day and month
    // and reports 21 February 2024.
    calendar_->SetMonth(2);
    EXPECT_EQ(changes_.size(), 5);
    calendar_->SetYear(2024);
    EXPECT_EQ(changes_.last().date(), QDate(2024, 2, 21));
}

// The day after 31 December 9999 cannot be encoded: the date stays, the error text reaches the
// prompter, and OnChange is not called.
TEST_F(CalendarWidgetTest, AStepPastYear9999ShowsTheConversionError)
{
    ShowInline();
    calendar_->SetDate(QDate(9999, 12, 31));
    changes_.clear();
    QTest::keyClick(calendar_, Qt::Key_Right);
    EXPECT_EQ(calendar_->Date().date(), QDate(9999, 12, 31));
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("Invalid argument to date encode.")});
    EXPECT_TRUE(changes_.isEmpty());
}

TEST_F(CalendarWidgetTest, MultiSelectWithShiftedArrows)
{
    ShowInline();
    // Shift+Right extends from the anchor day, the 10th, to the 13th; a plain Right then collapses
    // the selection to the single day after its end.
    calendar_->SetMultiSelect(true);
    calendar_->SetDate(QDate(2024, 3, 10));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(calendar_, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(calendar_->Model().SelectionStart().date, QDate(2024, 3, 10));
    EXPECT_EQ(calendar_->Model().SelectionEnd().date, QDate(2024, 3, 13));
    QTest::keyClick(calendar_, Qt::Key_Right);
    EXPECT_EQ(calendar_->Model().SelectionStart().date, QDate(2024, 3, 14));
    EXPECT_EQ(calendar_->Model().SelectionEnd().date, QDate(2024, 3, 14));
}

// No ShowInline: grab renders the widget without it being shown.
TEST_F(CalendarWidgetTest, PaintsSelectionTodayAndOtherMonths)
{
    calendar_->SetSelBackColor(QColor(0, 0, 200));
    calendar_->SetTodayColor(QColor(128, 0, 0));
    calendar_->SetBackgroundColor(Qt::white);
    calendar_->SetDate(QDate(2024, 3, 20));
    const QImage image = calendar_->grab().toImage();
    const QRect selected = calendar_->Grid().indexRect(20);
    const QRect today = calendar_->Grid().indexRect(15);
    const QRect plain = calendar_->Grid().indexRect(21);
    EXPECT_EQ(image.pixelColor(selected.topLeft()), QColor(0, 0, 200));
    // Today is drawn as a mark inset from the cell corner: the pixels at offsets 1 and 2 have the
    // today colour, while the corner pixel stays the background colour.
    EXPECT_EQ(image.pixelColor(today.topLeft() + QPoint(1, 1)), QColor(128, 0, 0));
    EXPECT_EQ(image.pixelColor(today.topLeft() + QPoint(2, 2)), QColor(128, 0, 0));
    EXPECT_EQ(image.pixelColor(today.topLeft()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(plain.topLeft()), QColor(Qt::white));
    // The sampled point lies below the title's centre, half a cell height minus 2 pixels down.
    EXPECT_EQ(image.pixelColor(calendar_->TitleRect().center() + QPoint(0, calendar_->Grid().cellHeight / 2 - 2)),
              calendar_->TitleBackColor());
}

TEST_F(CalendarWidgetTest, TheSelectorPicksARowWithTheMouse)
{
    ShowInline();
    calendar_->SetDate(QDate(2024, 3, 31));
    // A click on the title opens the month selector holding the calendar's date.
    QTest::mouseClick(calendar_, Qt::LeftButton, Qt::NoModifier, TitlePoint());
    ASSERT_TRUE(calendar_->PopupOpen());
    MonthPopup* popup = calendar_->Popup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Date(), QDate(2024, 3, 31));
    // Opening the selector leaves the form active and the calendar focused.
    EXPECT_EQ(QApplication::activeWindow(), &form_);
    EXPECT_TRUE(calendar_->hasFocus());
    // The selector lies centred on the title.
    const QRect title(calendar_->mapToGlobal(calendar_->TitleRect().topLeft()), calendar_->TitleRect().size());
    EXPECT_LE(std::abs(popup->frameGeometry().center().y() - title.center().y()), 1);
    EXPECT_LE(std::abs(popup->frameGeometry().center().x() - title.center().x()), 1);

    // Rows count from the popup's current month: row 2 is two months on. The press alone already
    // moves the popup's date; the release applies it and closes the popup.
    const QPoint twoBelow = popup->RowRect(2).center();
    QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, twoBelow);
    EXPECT_EQ(popup->Date(), QDate(2024, 5, 31));
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, twoBelow);
    EXPECT_FALSE(calendar_->PopupOpen());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(calendar_->Date().date(), QDate(2024, 5, 31));

    calendar_->SetDate(QDate(2024, 3, 31));
    QTest::keyClick(calendar_, Qt::Key_F2);
    ASSERT_TRUE(calendar_->PopupOpen());
    // Row -1 is one month back: from 31 March this gives 29 February 2024, clamped to the shorter
    // month.
    QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, popup->RowRect(-1).center());
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, popup->RowRect(-1).center());
    EXPECT_EQ(calendar_->Date().date(), QDate(2024, 2, 29));

    // A release outside the rows closes it without change.
    QTest::keyClick(calendar_, Qt::Key_F2);
    QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, popup->RowRect(3).center());
    // The press is on a row, but the release lands on the scroll bar, outside the rows.
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, popup->ScrollBar()->geometry().center());
    EXPECT_FALSE(calendar_->PopupOpen());
    EXPECT_EQ(calendar_->Date().date(), QDate(2024, 2, 29));
}

TEST_F(CalendarWidgetTest, TheSelectorWithKeys)
{
    ShowInline();
    calendar_->SetDate(QDate(2024, 10, 31));
    changes_.clear();
    QTest::keyClick(calendar_, Qt::Key_F2);
    ASSERT_TRUE(calendar_->PopupOpen());
    // PageDown in the selector moves four months, from 31 October to 28 February 2025, clamped.
    QTest::keyClick(calendar_, Qt::Key_PageDown);
    EXPECT_EQ(calendar_->Popup()->Date(), QDate(2025, 2, 28));
    QTest::keyClick(calendar_, Qt::Key_Left); // swallowed while the selector is open
    EXPECT_EQ(calendar_->Date().date(), QDate(2024, 10, 31));
    // Return applies the popup's date, and that is the only OnChange of this test.
    QTest::keyClick(calendar_, Qt::Key_Return);
    EXPECT_FALSE(calendar_->PopupOpen());
    EXPECT_EQ(calendar_->Date().date(), QDate(2025, 2, 28));
    EXPECT_EQ(changes_.size(), 1);

    // Both Escape and a second F2 close the selector without applying it. Two Ups from 28 February
    // show 28 December, because the popup starts from the calendar's 28th.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F2}) {
        QTest::keyClick(calendar_, Qt::Key_F2);
        QTest::keyClick(calendar_, Qt::Key_Up);
        QTest::keyClick(calendar_, Qt::Key_Up);
        EXPECT_EQ(calendar_->Popup()->Date(), QDate(2024, 12, 28));
        QTest::keyClick(calendar_, key);
        EXPECT_FALSE(calendar_->PopupOpen());
        EXPECT_EQ(calendar_->Date().date(), QDate(2025, 2, 28));
    }
    EXPECT_EQ(changes_.size(), 1);
}

TEST_F(CalendarWidgetTest, AClickElsewhereOrLosingFocusClosesTheSelector)
{
    ShowInline();
    calendar_->SetDate(QDate(2024, 3, 15));
    QTest::keyClick(calendar_, Qt::Key_F2);
    QTest::keyClick(calendar_, Qt::Key_Down);
    // A click on the line edit closes the selector and drops the month the Down key chose.
    QTest::mouseClick(box_, Qt::LeftButton);
    EXPECT_FALSE(calendar_->PopupOpen());
    EXPECT_EQ(calendar_->Date().date(), QDate(2024, 3, 15));

    calendar_->setFocus();
    QTest::keyClick(calendar_, Qt::Key_F2);
    QTest::keyClick(calendar_, Qt::Key_Down);
    ASSERT_TRUE(calendar_->PopupOpen());
    // Moving focus away closes it in the same way.
    box_->setFocus();
    EXPECT_FALSE(calendar_->PopupOpen());
    EXPECT_EQ(calendar_->Date().date(), QDate(2024, 3, 15));

    // A press on the calendar itself closes it too, and a day press still picks the day.
    calendar_->setFocus();
    QTest::keyClick(calendar_, Qt::Key_F2);
    ClickCell(4);
    EXPECT_FALSE(calendar_->PopupOpen());
    EXPECT_EQ(calendar_->Date().date(), QDate(2024, 3, 4));
}

TEST_F(CalendarWidgetTest, TheScrollBarJogsTheMonths)
{
    // The scroll bar rests at value 3, its centre, and springs back there after each step.
    ShowInline();
    calendar_->SetDate(QDate(2024, 3, 15));
    QTest::keyClick(calendar_, Qt::Key_F2);
    MonthPopup* popup = calendar_->Popup();
    QScrollBar* bar = popup->ScrollBar();
    // A page step adds four months and a single step subtracts one.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(popup->Date(), QDate(2024, 7, 15));
    EXPECT_EQ(bar->value(), 3);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(popup->Date(), QDate(2024, 6, 15));
    EXPECT_EQ(bar->value(), 3);

    struct Case {
        int position, step, interval;
    } const cases[] = {{0, -12, 100}, {1, -4, 150}, {2, -1, 200}, {4, 1, 200}, {5, 4, 150}, {6, 12, 100}};
    for (const Case& c : cases) {
        bar->setSliderDown(true);
        bar->setSliderPosition(c.position);
        EXPECT_EQ(popup->Step(), c.step) << c.position;
        EXPECT_EQ(popup->TimerInterval(), c.interval) << c.position;
        EXPECT_TRUE(popup->TimerActive()) << c.position;
    }
    // After the last case the step is +12, so two ticks move June 2024 to June 2026.
    popup->TimerTick();
    popup->TimerTick();
    EXPECT_EQ(popup->Date(), QDate(2026, 6, 15));
    // Returning the thumb to the centre while it is still held stops the timer.
    bar->setSliderPosition(3);
    EXPECT_FALSE(popup->TimerActive());
    bar->setSliderPosition(6);
    bar->setSliderDown(false); // released: the timer stops and the thumb returns
    EXPECT_FALSE(popup->TimerActive());
    EXPECT_EQ(bar->value(), 3);
    // Return applies the date the timer reached.
    QTest::keyClick(calendar_, Qt::Key_Return);
    EXPECT_EQ(calendar_->Date().date(), QDate(2026, 6, 15));
}

TEST_F(CalendarWidgetTest, TheScrollBarAtTheFirstOrLastMonthShowsTheConversionError)
{
    ShowInline();
    struct Case {
        QDate date;
        QAbstractSlider::SliderAction action;
    } const cases[] = {
        {QDate(1, 1, 15), QAbstractSlider::SliderSingleStepSub},
        {QDate(1, 3, 15), QAbstractSlider::SliderPageStepSub},
        {QDate(9999, 12, 15), QAbstractSlider::SliderSingleStepAdd},
        {QDate(9999, 10, 15), QAbstractSlider::SliderPageStepAdd},
    };
    // Each case takes a step that would leave the years 1 to 9999: one month or four months before
    // the start, or after the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        calendar_->SetDate(c.date);
        QTest::keyClick(calendar_, Qt::Key_F2);
        ASSERT_TRUE(calendar_->PopupOpen());
        // The prompter is cleared so each case sees only its own message.
        prompter_.clear();
        // The error is shown like any other; it does not unwind through the scroll bar.
        EXPECT_NO_THROW(calendar_->Popup()->ScrollBar()->triggerAction(c.action));
        EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("Invalid argument to date encode.")});
        EXPECT_EQ(calendar_->Popup()->Date(), c.date);
        // After a failed step the popup's date is unchanged and the thumb is back at the centre.
        EXPECT_EQ(calendar_->Popup()->ScrollBar()->value(), 3);
        QTest::keyClick(calendar_, Qt::Key_Escape);
        EXPECT_EQ(calendar_->Date().date(), c.date);
    }
}

TEST_F(CalendarWidgetTest, DropsDownUnderTheBoxAndReturnsTheKeyedDate)
{
    // The form is shown but the calendar is hidden: the drop-down shows the calendar itself inside
    // DropDownForm.
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    calendar_->hide();
    calendar_->SetDate(QDate(2024, 3, 15));
    changes_.clear();
    // The drop-down is placed at the box's bottom-left corner, in screen coordinates.
    const QPoint under = box_->mapToGlobal(QPoint(0, box_->height()));
    QRect dropped;
    bool visibleInside = false;
    const bool ok = DropDown(under, [&] {
        dropped = calendar_->DropDownForm()->geometry();
        visibleInside = calendar_->isVisible() && calendar_->DropDownMode();
        // Right then Down moves 15 → 16 → 23 March, and Return accepts it.
        QTest::keyClick(calendar_, Qt::Key_Right);
        QTest::keyClick(calendar_, Qt::Key_Down);
        QTest::keyClick(calendar_, Qt::Key_Return);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(visibleInside);
    EXPECT_EQ(dropped.topLeft(), under);
    // The thin border of the drop-down takes the place of the calendar's own frame.
    EXPECT_EQ(dropped.size(), calendar_->size());
    EXPECT_EQ(DateText(), QStringLiteral("03/23/2024"));
    // The two changes come from Right and Down; Return adds none.
    EXPECT_EQ(changes_.size(), 2);
    // Back on its form, hidden, with its own frame again.
    EXPECT_EQ(calendar_->parentWidget(), &form_);
    EXPECT_FALSE(calendar_->isVisible());
    EXPECT_FALSE(calendar_->DropDownMode());
    EXPECT_EQ(calendar_->Grid().border, 1);
    EXPECT_EQ(calendar_->DropDownForm(), nullptr);
}

TEST_F(CalendarWidgetTest, DropDownEndsWithAClickOnADay)
{
    calendar_->SetDate(QDate(2024, 3, 15));
    int border = -1;
    const bool ok = DropDown({100, 100}, [&] {
        // While dropped down the border is 0, against 1 on the form.
        border = calendar_->Grid().border;
        ClickCell(0); // a blank leading cell: nothing happens
        // If this fails, the ASSERT returns from the lambda only; the day click is skipped and
        // DropDown's cleanup rejects the form.
        ASSERT_NE(calendar_->DropDownForm(), nullptr);
        ClickCell(28);
    });
    EXPECT_EQ(border, 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(DateText(), QStringLiteral("03/28/2024"));
}

TEST_F(CalendarWidgetTest, EscapeCancelsTheDropDownAndRestoresTheDate)
{
    calendar_->SetDate(QDate(2024, 3, 15));
    changes_.clear();
    const bool ok = DropDown({100, 100}, [&] {
        QTest::keyClick(calendar_, Qt::Key_PageDown);
        QTest::keyClick(calendar_, Qt::Key_Right);
        QTest::keyClick(calendar_, Qt::Key_Escape);
    });
    // Escape returns false and restores the starting date, and that restore is itself reported as
    // the third change.
    EXPECT_FALSE(ok);
    EXPECT_EQ(calendar_->Date().date(), QDate(2024, 3, 15));
    ASSERT_EQ(changes_.size(), 3);
    EXPECT_EQ(changes_[0].date(), QDate(2024, 4, 15));
    EXPECT_EQ(changes_[1].date(), QDate(2024, 4, 16));
    EXPECT_EQ(changes_[2].date(), QDate(2024, 3, 15));
}

TEST_F(CalendarWidgetTest, EnterAndEscapeInTheSelectorWhileDroppedDownOnlyCloseTheSelector)
{
    calendar_->SetDate(QDate(2024, 3, 15));
    bool stillDroppedAfterEnter = false;
    bool stillDroppedAfterEscape = false;
    QDate afterEnter;
    const bool ok = DropDown({100, 100}, [&] {
        // A title click opens the selector inside the dropped-down calendar.
        QTest::mouseClick(calendar_, Qt::LeftButton, Qt::NoModifier, TitlePoint());
        QTest::keyClick(calendar_, Qt::Key_Down);
        QTest::keyClick(calendar_, Qt::Key_Return); // applies April, the drop-down stays
        stillDroppedAfterEnter = calendar_->DropDownForm() && calendar_->DropDownForm()->isVisible();
        afterEnter = calendar_->Date().date();
        QTest::keyClick(calendar_, Qt::Key_F2);
        QTest::keyClick(calendar_, Qt::Key_Down);
        QTest::keyClick(calendar_, Qt::Key_Escape); // closes the selector only
        stillDroppedAfterEscape = calendar_->DropDownForm() && calendar_->DropDownForm()->isVisible();
        QTest::keyClick(calendar_, Qt::Key_Return); // now ends the drop-down
    });
    EXPECT_TRUE(stillDroppedAfterEnter);
    EXPECT_TRUE(stillDroppedAfterEscape);
    // Return in the selector applied April while the drop-down stayed open.
    EXPECT_EQ(afterEnter, QDate(2024, 4, 15));
    EXPECT_TRUE(ok);
    EXPECT_EQ(DateText(), QStringLiteral("04/15/2024"));
}

TEST_F(CalendarWidgetTest, ADropDownNearTheScreenEdgeMovesBack)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect bounds = screen->geometry();
    QRect dropped;
    // A point 10 pixels from the bottom-right corner is moved back so the form's right and bottom
    // edges meet the screen's; (5, 5) needs no move. No keys are pressed, so the cleanup rejects
    // each drop-down and the results are ignored.
    DropDown(bounds.bottomRight() - QPoint(10, 10), [&] { dropped = calendar_->DropDownForm()->geometry(); });
    EXPECT_EQ(dropped.right(), bounds.right());
    EXPECT_EQ(dropped.bottom(), bounds.bottom());
    QRect inside;
    DropDown({5, 5}, [&] { inside = calendar_->DropDownForm()->geometry(); });
    EXPECT_EQ(inside.topLeft(), QPoint(5, 5));
}

} // namespace
} // namespace kestrum

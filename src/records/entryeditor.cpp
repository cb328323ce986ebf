/*
 * A dialog that edits or adds one in/out pair of punch lines for the employee shown on a Time Edit
 * page. Each of its two sides has a date box with a drop-down calendar, hour and minute boxes with
 * up-down buttons, and an AM/PM box; the constructor builds both sides in one loop and also
 * exposes them through named fields. Opening the dialog fills the sides from the page's selected
 * row or with default times. Apply checks the boxes, builds an "i" and an "o" line, and hands them
 * to the page to store once cardlines accepts them.
 */
#include "records/entryeditor.h"

#include "calendar/calendarwidget.h"
#include "calendar/datebox.h"
#include "platform/application.h"
#include "platform/format.h"
#include "platform/prompter.h"
#include "records/formparts.h"
#include "records/timeeditpage.h"
#include "records/updown.h"
#include "timecard/timecard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

namespace kestrum {

using formparts::make;

namespace {

void message(const QString& text) { Prompter::instance().ShowMessage(text); }

// Pads to two digits: 7 gives "07", 12 stays "12".
QString twoDigits(int number) { return QString::number(number).rightJustified(2, u'0'); }

// Every character a digit, and the number from low to high.
bool boxHolds(const QLineEdit* box, int low, int high)
{
    const QString text = box->text();
    // The digit test rejects signs and spaces, so "+5" fails here even though toInt would read it;
    // empty text fails too.
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    // ok is false when the digits overflow an int. Example: "07" against 1 to 12 holds, "13" does
    // not.
    return ok && number >= low && number <= high;
}

} // namespace

EntryEditor::EntryEditor(TimeEditPage& page, QWidget* parent) : QDialog(parent), page_(page)
{
    setObjectName(QStringLiteral("entryEditor"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(496, 172);

    // Each widget's object name is its side, "in" or "out", and its role.
    const std::array<const char*, 2> panels{"Clock In", "Clock Out"};
    const std::array<QString, 2> prefixes{QStringLiteral("in"), QStringLiteral("out")};
    std::array<QLabel*, 2> before{};
    std::array<QLabel*, 2> after{};
    for (int i = 0; i < 2; ++i) {
        const QString& p = prefixes[i];
        auto* panel = new QGroupBox(QLatin1String(panels[i]), this);
        // The Clock In panel sits at x 8 and the Clock Out panel at x 252, each 236 wide.
        panel->setGeometry(8 + 244 * i, 8, 236, 116);
        Side& side = sides_[i];
        before[i] = make<QLabel>(panel, p + QStringLiteral("BeforeLabel"), {8, 24, 48, 20});
        side.date = make<QLabel>(panel, p + QStringLiteral("DateLabel"), {60, 24, 90, 20});
        side.time = make<QLabel>(panel, p + QStringLiteral("TimeLabel"), {154, 24, 74, 20});
        after[i] = make<QLabel>(panel, p + QStringLiteral("AfterLabel"), {8, 56, 48, 20});
        side.box = make<DateBox>(panel, p + QStringLiteral("DateBox"), {60, 54, 168, 24});
        side.calendar = make<CalendarWidget>(panel, p + QStringLiteral("Calendar"), {60, 80, 168, 30});
        // The calendar starts hidden; dropDown hands it to DropDownUnder together with its date
        // box.
        side.calendar->hide();
        side.hour = make<QLineEdit>(panel, p + QStringLiteral("HourEdit"), {60, 84, 26, 22});
        // Hours are bounded 1 to 12 and minutes 0 to 59, the same ranges checkBoxes enforces.
        side.hourUpDown = new UpDown(side.hour, 1, 12, panel);
        side.hourUpDown->setObjectName(p + QStringLiteral("HourUpDown"));
        side.hourUpDown->setGeometry(86, 84, 16, 22);
        side.minute = make<QLineEdit>(panel, p + QStringLiteral("MinuteEdit"), {110, 84, 26, 22});
        side.minuteUpDown = new UpDown(side.minute, 0, 59, panel);
        side.minuteUpDown->setObjectName(p + QStringLiteral("MinuteUpDown"));
        side.minuteUpDown->setGeometry(136, 84, 16, 22);
        side.marker = make<QComboBox>(panel, p + QStringLiteral("MarkerBox"), {160, 84, 68, 22});
        side.marker->setEditable(true);
        side.marker->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
        for (UpDown* upDown : {side.hourUpDown, side.minuteUpDown}) {
            QLineEdit* box = upDown->Associate();
            // After each click the associated box is rewritten with two digits, so 7 becomes "07".
            connect(upDown, &UpDown::Click, this, [box] { box->setText(twoDigits(format::StrToInt(box->text()))); });
        }
    }
    // The named fields point at the same widgets as sides_, so a control can be reached either
    // way.
    inBeforeLabel = before[0];
    outBeforeLabel = before[1];
    inAfterLabel = after[0];
    outAfterLabel = after[1];
    inDateLabel = sides_[0].date;
    inTimeLabel = sides_[0].time;
    outDateLabel = sides_[1].date;
    outTimeLabel = sides_[1].time;
    inDateBox = sides_[0].box;
    outDateBox = sides_[1].box;
    inCalendar = sides_[0].calendar;
    outCalendar = sides_[1].calendar;
    inHourEdit = sides_[0].hour;
    inMinuteEdit = sides_[0].minute;
    outHourEdit = sides_[1].hour;
    outMinuteEdit = sides_[1].minute;
    inHourUpDown = sides_[0].hourUpDown;
    inMinuteUpDown = sides_[0].minuteUpDown;
    outHourUpDown = sides_[1].hourUpDown;
    outMinuteUpDown = sides_[1].minuteUpDown;
    inMarkerBox = sides_[0].marker;
    outMarkerBox = sides_[1].marker;

    applyButton = make<QPushButton>(this, QStringLiteral("applyButton"), {326, 136, 75, 25});
    applyButton->setText(QStringLiteral("Done"));
    cancelButton = make<QPushButton>(this, QStringLiteral("cancelButton"), {411, 136, 75, 25});
    cancelButton->setText(QStringLiteral("Cancel"));
    for (QPushButton* button : {applyButton, cancelButton})
        button->setAutoDefault(false);

    // Button and date-box handlers run through Guarded; the calendar handlers are called directly.
    auto guarded = [this](void (EntryEditor::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    // A date box drops its calendar both on a click and when it takes the focus.
    inDateBox->OnClick = inDateBox->OnEnter = guarded(&EntryEditor::onInDateBoxClicked);
    outDateBox->OnClick = outDateBox->OnEnter = guarded(&EntryEditor::onOutDateBoxClicked);
    inCalendar->OnChange = [this](CalendarWidget*, const QDateTime&) { onInCalendarChanged(); };
    outCalendar->OnChange = [this](CalendarWidget*, const QDateTime&) { onOutCalendarChanged(); };
    connect(applyButton, &QPushButton::clicked, this, guarded(&EntryEditor::onApplyClicked));
    connect(cancelButton, &QPushButton::clicked, this, guarded(&EntryEditor::onCancelClicked));
}

void EntryEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program asks for refills the dialog; a show the window system sends, such as
    // a restore, keeps what the user typed.
    if (!event->spontaneous())
        Guarded([&] { onShow(); });
}

void EntryEditor::onShow()
{
    setWindowTitle(QStringLiteral("Edit entry..."));
    inBeforeLabel->setText(QStringLiteral("before:"));
    outBeforeLabel->setText(QStringLiteral("before:"));
    inAfterLabel->setText(QStringLiteral("after:"));
    outAfterLabel->setText(QStringLiteral("after:"));
    // Re-enabled on each opening because a side without a line in an earlier EDIT disabled its
    // controls.
    for (const Side& side : sides_) {
        for (QWidget* control : std::initializer_list<QWidget*>{side.box, side.hour, side.hourUpDown, side.minute,
                                                                 side.minuteUpDown, side.marker})
            control->setEnabled(true);
    }
    // Cleared so a row from an earlier opening is never edited when nothing is selected now.
    row_ = {};

    if (page_.EntryMode == u"EDIT") {
        applyButton->setText(QStringLiteral("Apply"));
        const std::optional<cardlines::Row> row = page_.SelectedRow();
        if (row) {
            row_ = *row;
            const int index = page_.SelectedIndex();
            // The page's in and out lists are read at the same index, one row per pair.
            showRowSide(sides_[0], page_.inList->item(index)->text());
            showRowSide(sides_[1], page_.outList->item(index)->text());
        }
    } else if (page_.EntryMode == u"ADD") {
        setWindowTitle(QStringLiteral("Add entry..."));
        applyButton->setText(QStringLiteral("Add"));
        inDateLabel->setText(QStringLiteral("Date:"));
        inTimeLabel->setText(QStringLiteral("Time:"));
        outDateLabel->setText(QStringLiteral("Date:"));
        outTimeLabel->setText(QStringLiteral("Time"));
        for (QLabel* label : {inAfterLabel, inBeforeLabel, outAfterLabel, outBeforeLabel})
            label->clear();
        // Defaults: in at 08:00 AM and out at 05:00 PM, both on the day chosen on the page.
        inHourEdit->setText(QStringLiteral("08"));
        inMinuteEdit->setText(QStringLiteral("00"));
        inMarkerBox->setEditText(QStringLiteral("AM"));
        outHourEdit->setText(QStringLiteral("05"));
        outMinuteEdit->setText(QStringLiteral("00"));
        outMarkerBox->setEditText(QStringLiteral("PM"));
        const QDateTime chosen = page_.calendar->Date();
        inCalendar->SetDate(chosen);
        outCalendar->SetDate(chosen);
        inDateBox->SetText(page_.dateBox->currentText());
        outDateBox->SetText(page_.dateBox->currentText());
    }
}

// A row text "01/15/2005 9:05am", or the hyphens of a side without a line.
void EntryEditor::showRowSide(const Side& side, const QString& rowText)
{
    // A side without a line shows zeros and is disabled, so checkBoxes skips its hour and minute.
    if (rowText == cardlines::NoLine) {
        side.date->setText(QStringLiteral("00/00/0000"));
        side.time->setText(QStringLiteral("0:00"));
        side.hour->setText(QStringLiteral("00"));
        side.minute->setText(QStringLiteral("00"));
        side.box->SetText(QStringLiteral("00/00/0000"));
        for (QWidget* control : std::initializer_list<QWidget*>{side.box, side.hour, side.hourUpDown, side.minute,
                                                                 side.minuteUpDown, side.marker})
            control->setEnabled(false);
        return;
    }
    // For "01/15/2005 9:05am": date "01/15/2005", calendar set from "01152005", time label
    // "9:05am".
    const QString date = rowText.left(10);
    side.calendar->SetDate(timecard::CivilDate(QString(date).remove(u'/')));
    side.date->setText(date);
    side.time->setText(rowText.mid(11));
    // Hour, minute and marker are found from the colon because the hour has one or two digits:
    // here the colon at 12 gives hour " 9", trimmed and padded to "09", minute "05" and marker
    // "AM"; in "10:05am" the colon is at 13 and the hour is "10".
    const qsizetype colon = rowText.indexOf(u':');
    side.hour->setText(twoDigits(format::StrToInt(rowText.mid(colon - 2, 2).trimmed())));
    side.minute->setText(twoDigits(format::StrToInt(rowText.mid(colon + 1, 2))));
    side.marker->setEditText(rowText.mid(colon + 3, 2).toUpper());
    side.box->SetText(date);
}

// A chosen day moves on to the hour of the same side.
void EntryEditor::dropDown(DateBox* box, CalendarWidget* calendar)
{
    // Focus moves on only when DropDownUnder reports a chosen day.
    if (DropDownUnder(box, *calendar))
        (box == inDateBox ? inHourEdit : outHourEdit)->setFocus(Qt::TabFocusReason);
}

void EntryEditor::onInDateBoxClicked() { dropDown(inDateBox, inCalendar); }
void EntryEditor::onOutDateBoxClicked() { dropDown(outDateBox, outCalendar); }
// Keeps the date box text in step with its calendar, which is what lineOf reads.
void EntryEditor::onInCalendarChanged() { inDateBox->SetText(timecard::SlashDate(inCalendar->Date().date())); }
void EntryEditor::onOutCalendarChanged() { outDateBox->SetText(timecard::SlashDate(outCalendar->Date().date())); }

bool EntryEditor::checkBoxes()
{
    struct Check {
        QLineEdit* box;
        int low, high;
        const char* message;
    };
    const std::array<Check, 4> checks{{
        {inHourEdit, 1, 12, "Hour clocked in must be a valid hour!"},
        {outHourEdit, 1, 12, "Hour clocked out must be a valid hour!"},
        {inMinuteEdit, 0, 59, "Minute clocked in must be a valid minute!"},
        {outMinuteEdit, 0, 59, "Minute clocked out must be a valid minute!"},
    }};
    // Checked in this order, both hours before both minutes; the first enabled box that fails gets
    // the message and the focus, and the rest are not checked.
    for (const Check& check : checks) {
        if (check.box->isEnabled() && !boxHolds(check.box, check.low, check.high)) {
            message(QLatin1String(check.message));
            check.box->setFocus();
            return false;
        }
    }
    for (const Side& side : sides_) {
        if (!side.hour->isEnabled())
            continue;
        // Pads valid values such as "7" to "07", so lineOf always passes four digits and a marker.
        side.hour->setText(twoDigits(side.hour->text().toInt()));
        side.minute->setText(twoDigits(side.minute->text().toInt()));
    }
    return true;
}

QString EntryEditor::lineOf(QChar kind, const Side& side) const
{
    // An "i" or "o", then HHMM on the 24-hour clock, then the date from the calendar rather than
    // the box text: 05, 00, PM on the out side starts "o1700".
    return kind + To24HourClock(side.hour->text() + side.minute->text() + side.marker->currentText()) +
           timecard::PunchDate(side.calendar->Date().date());
}

void EntryEditor::onApplyClicked()
{
    if (!checkBoxes())
        return;
    // Both lines are built before the mode is looked at; any mode but EDIT or ADD does nothing.
    const QString newIn = lineOf(u'i', sides_[0]);
    const QString newOut = lineOf(u'o', sides_[1]);
    if (page_.EntryMode == u"EDIT")
        edit(newIn, newOut);
    else if (page_.EntryMode == u"ADD")
        add(newIn, newOut);
}

void EntryEditor::edit(const QString& newIn, const QString& newOut)
{
    // Nothing to change when the row has neither an in nor an out line; the dialog stays open.
    if (row_.in < 0 && row_.out < 0)
        return;
    if (!page_.LocateEmployee())
        return;
    // When the shown card is no longer listed, the dialog closes without writing.
    if (!page_.CardStillListed()) {
        accept();
        return;
    }
    // Works on a copy, so a refusal leaves the page's card untouched.
    QStringList card = page_.loadedCard;
    if (const std::optional<QString> refusal = cardlines::EditRefusal(card, row_, newIn, newOut)) {
        message(*refusal);
        return;
    }
    // In place: the checks keep the card in time order.
    if (row_.in >= 0)
        card[row_.in] = newIn;
    if (row_.out >= 0)
        card[row_.out] = newOut;
    // The changed card is stored in one call, then the day's list is refreshed.
    page_.StoreCard(card);
    page_.ListDayPunches();
    accept();
}

void EntryEditor::add(const QString& newIn, const QString& newOut)
{
    // The pair's own order is checked before the table is touched.
    if (const std::optional<QString> refusal = cardlines::AddOrderRefusal(newIn, newOut)) {
        message(*refusal);
        return;
    }
    if (!page_.LocateEmployee())
        return;
    const cardlines::AddResult result = cardlines::AddPair(page_.loadedCard, newIn, newOut);
    // Both lines in one post, before any message can let a punch in.
    if (result.refusal.isEmpty())
        page_.StoreCard(result.card);
    else
        message(result.refusal);
    // The list is refreshed and the dialog closed whether or not the add was refused, after any
    // refusal message.
    page_.ListDayPunches();
    accept();
}

void EntryEditor::onCancelClicked() { reject(); }

} // namespace kestrum

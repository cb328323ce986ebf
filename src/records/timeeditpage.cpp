/*
 * The Time Edit page: the user picks an employee by name and a date from a drop-down calendar. The
 * page then lists that day's in and out punches from the employee's Data field side by side, one
 * pair per row, with add, edit, delete, refresh and the advanced editors. employee_ is the chosen
 * record id or -1, and loadedCard holds the card lines last read. rows_ and listedCard_ are the
 * rows and card the lists were built from. Before a delete is stored, the record is read again and
 * checked against listedCard_, and a changed card is relisted instead of written. onShow resets
 * all of this.
 */
#include "records/timeeditpage.h"

#include "calendar/calendarwidget.h"
#include "calendar/datebox.h"
#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "platform/table.h"
#include "records/advancededitor.h"
#include "records/employeefile.h"
#include "records/employeetable.h"
#include "records/entryeditor.h"
#include "records/formparts.h"
#include "records/namelist.h"
#include "timecard/timecard.h"
#include "timecard/timecardengine.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace kestrum {

using formparts::caption;
using formparts::make;

namespace {

const QString selectEmployee = QStringLiteral("Select Employee");

// NoFocus keeps keyboard focus on the box or the lists when the button is clicked; with
// autoDefault off, Enter does not press it.
QPushButton* speedButton(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* button = make<QPushButton>(parent, QLatin1String(name), geometry);
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TimeEditPage::TimeEditPage(MainFormState& main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("TimeEditPage"));
    caption(this, QStringLiteral("Select an employee..."), {16, 12, 200, 16});
    employeeBox = make<QComboBox>(this, QStringLiteral("employeeBox"), {16, 30, 210, 24});
    TakeWholeNames(employeeBox);
    caption(this, QStringLiteral("Select a date..."), {16, 66, 200, 16});
    dateBox = make<DateBox>(this, QStringLiteral("dateBox"), {16, 84, 210, 24});
    dateBox->setEnabled(false);
    calendar = make<CalendarWidget>(this, QStringLiteral("calendar"), {16, 110, 210, 160});
    // Serves as the date box's drop-down and holds the chosen date.
    calendar->hide();

    caption(this, QStringLiteral("Advanced Editing..."), {16, 150, 210, 16}, QStringLiteral("font-weight: bold"));
    caption(this, QStringLiteral("Advanced Time Edit"), {16, 176, 150, 20});
    advancedTimeEditButton = speedButton(this, "advancedTimeEditButton", QStringLiteral("Edit"), {170, 174, 56, 24});
    caption(this, QStringLiteral("Advanced Vacation/Sick Time Edit"), {16, 206, 150, 34})->setWordWrap(true);
    advancedVacSickEditButton =
        speedButton(this, "advancedVacSickEditButton", QStringLiteral("Edit"), {170, 210, 56, 24});

    QFont listFont(QStringLiteral("Courier New"));
    listFont.setStyleHint(QFont::Monospace);
    listFont.setBold(true);
    caption(this, QStringLiteral("IN                |              OUT"), {244, 12, 376, 16})->setFont(listFont);
    inList = make<QListWidget>(this, QStringLiteral("inList"), {244, 30, 186, 236});
    outList = make<QListWidget>(this, QStringLiteral("outList"), {434, 30, 186, 236});
    for (QListWidget* list : {inList, outList}) {
        list->setFont(listFont);
        list->setEnabled(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    addPairButton = speedButton(this, "addPairButton", QStringLiteral("+"), {244, 272, 40, 24});
    deletePairButton = speedButton(this, "deletePairButton", QStringLiteral("-"), {288, 272, 40, 24});
    editPairButton = speedButton(this, "editPairButton", QStringLiteral("Edit"), {332, 272, 60, 24});
    refreshButton = speedButton(this, "refreshButton", QStringLiteral("Refresh"), {396, 272, 70, 24});
    // All start disabled; choosing an employee and listing a day turn them on.
    for (QPushButton* button : {addPairButton, deletePairButton, editPairButton, advancedTimeEditButton, refreshButton,
                                advancedVacSickEditButton})
        button->setEnabled(false);

    // Both editors are children of the page and are given the page itself; the handlers below open
    // them modally with exec.
    entryEditor = new EntryEditor(*this, this);
    advancedEditor = new AdvancedEditor(*this, this);

    // Wraps a member handler so that it runs inside Guarded.
    auto guarded = [this](void (TimeEditPage::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    // A pick, or Enter on a name typed in the box: the name is looked up whole, never while it is being typed.
    connect(employeeBox, &QComboBox::textActivated, this, guarded(&TimeEditPage::onEmployeeChosen));
    dateBox->OnClick = guarded(&TimeEditPage::onDateBoxClicked);
    dateBox->OnEnter = guarded(&TimeEditPage::onDateBoxClicked);
    // These are not guarded; they only keep the two lists on the same row.
    connect(inList, &QListWidget::itemSelectionChanged, this, &TimeEditPage::onInListClicked);
    connect(outList, &QListWidget::itemSelectionChanged, this, &TimeEditPage::onOutListClicked);
    connect(addPairButton, &QPushButton::clicked, this, guarded(&TimeEditPage::onAddPairClicked));
    connect(deletePairButton, &QPushButton::clicked, this, guarded(&TimeEditPage::onDeletePairClicked));
    connect(editPairButton, &QPushButton::clicked, this, guarded(&TimeEditPage::onEditPairClicked));
    connect(advancedTimeEditButton, &QPushButton::clicked, this, guarded(&TimeEditPage::onAdvancedTimeEditClicked));
    connect(refreshButton, &QPushButton::clicked, this, guarded(&TimeEditPage::onRefreshClicked));
    connect(advancedVacSickEditButton, &QPushButton::clicked, this,
            guarded(&TimeEditPage::onAdvancedVacSickEditClicked));
}

TimeEditPage::~TimeEditPage() = default;

void TimeEditPage::onShow()
{
    FillNames(employeeBox, NamesInTableOrder(main_.employees));
    // FillNames leaves no entry chosen, so the box shows the placeholder text.
    employeeBox->setEditText(selectEmployee);
    dateBox->SetText(QStringLiteral("Select Date"));
    inList->clear();
    outList->clear();
    for (QPushButton* button : {addPairButton, deletePairButton, editPairButton, refreshButton, advancedTimeEditButton,
                                advancedVacSickEditButton})
        button->setEnabled(false);
    // The calendar goes back to today on each showing; the date box says "Select Date" until a day
    // is listed.
    calendar->SetDate(SystemClock::Now().date());
    employee_ = -1;
    rows_.clear();
    listedCard_.clear();
    loadedCard.clear();
}

void TimeEditPage::OpenEmployee(const QString& name, qint64 recordId)
{
    // Finding the entry by record id picks the exact entry even where names repeat; otherwise the
    // name is typed in and looked up by name.
    const int index = recordId >= 0 ? employeeBox->findData(recordId) : -1;
    if (index >= 0)
        employeeBox->setCurrentIndex(index);
    else
        employeeBox->setEditText(name);
    onEmployeeChosen();
    // onEmployeeChosen may have listed a day and enabled adding; this clears the date text and
    // turns add and refresh off again.
    dateBox->SetText({});
    addPairButton->setEnabled(false);
    refreshButton->setEnabled(false);
}

void TimeEditPage::onEmployeeChosen()
{
    // The placeholder stands for no choice.
    if (employeeBox->currentText() == selectEmployee)
        return;
    const qint64 id = ChosenRecord(main_.employees, employeeBox);
    if (id < 0) {
        // The lists and buttons still belong to the employee chosen before, and so do the changes.
        Prompter::instance().ShowMessage(timeedit::NotFoundMessage);
        return;
    }
    employee_ = id;
    // If an employee was chosen before, the chosen date is listed for the new one at once; the
    // first time, only the date box is enabled.
    if (dateBox->isEnabled()) {
        clockedInCaution();
        ListDayPunches();
    } else {
        dateBox->setEnabled(true);
    }
    advancedTimeEditButton->setEnabled(true);
    advancedVacSickEditButton->setEnabled(true);
}

void TimeEditPage::onDateBoxClicked()
{
    // A cancelled drop-down lists the date it had again.
    const bool chosen = DropDownUnder(dateBox, *calendar);
    clockedInCaution();
    ListDayPunches();
    // The day's lines are what comes next.
    if (chosen && inList->isEnabled())
        inList->setFocus(Qt::TabFocusReason);
}

void TimeEditPage::clockedInCaution()
{
    // This also moves the table onto the employee's record, so the field read below is theirs.
    if (employee_ < 0 || !main_.employees.GotoRecord(employee_))
        return;
    const QString inOut = main_.employees.FieldByName(QStringLiteral("InOut"));
    // The caution shows only when the InOut field starts with 'i' and its 8 characters from
    // position 5 equal the chosen day's punch date.
    if (inOut.startsWith(u'i') && inOut.mid(5, 8) == ChosenDate())
        Prompter::instance().ShowMessage(
            QStringLiteral("Use caution editing an employee on the day they are still clocked in."));
}

// The date comes from the calendar, not from the date box's text.
QString TimeEditPage::ChosenDate() const { return timecard::PunchDate(calendar->Date().date()); }

cardlines::DayRange TimeEditPage::FindDayRange() const { return cardlines::FindDayRange(loadedCard, ChosenDate()); }

void TimeEditPage::ListDayPunches()
{
    dateBox->SetText(timecard::PunchDateToSlash(ChosenDate()));
    // Without a chosen employee there is no card to list (the table stands on whichever record was read last).
    if (employee_ < 0)
        return;
    inList->setEnabled(true);
    outList->setEnabled(true);
    inList->clear();
    outList->clear();
    // These are cleared before the record is read, so a missing record leaves empty lists and no
    // rows for edit or delete.
    rows_.clear();
    listedCard_.clear();
    addPairButton->setEnabled(true);
    refreshButton->setEnabled(true);
    if (!LocateEmployee())
        return;

    const cardlines::DayRange day = FindDayRange();
    // This is -1 when the day has no lines; edit and delete are turned on here only when the day
    // has some.
    DayFirstLine = day.first;
    if (day.first >= 0) {
        deletePairButton->setEnabled(true);
        editPairButton->setEnabled(true);
    }
    // This is the index of the card's last line, or -1 for an empty card; 12 lines give 11.
    LastCardLine = static_cast<int>(loadedCard.size()) - 1;
    const std::vector<cardlines::Row> rows = cardlines::DayRows(loadedCard, day);
    // A side of a row with no line shows NoLine, so both lists have one item per row and row i in
    // each list is the same pair.
    auto text = [this](int line) { return line >= 0 ? cardlines::RowText(loadedCard[line]) : cardlines::NoLine; };
    for (const cardlines::Row& row : rows) {
        inList->addItem(text(row.in));
        outList->addItem(text(row.out));
    }
    // These are kept so SelectedRow and CardStillListed work from exactly what is shown.
    rows_ = rows;
    listedCard_ = loadedCard;
}

bool TimeEditPage::LocateEmployee()
{
    if (employee_ < 0)
        return false;
    Table& table = main_.employees;
    // The record may have been removed since it was chosen.
    if (!table.GotoRecord(employee_)) {
        Prompter::instance().ShowMessage(timeedit::NotFoundMessage);
        return false;
    }
    // Each successful call replaces loadedCard with the lines now in Data.
    loadedCard = TimeCardEngine::SplitLines(table.FieldByName(QStringLiteral("Data")));
    return true;
}

bool TimeEditPage::CardStillListed()
{
    // The listed lines must still be the start of the card, though lines added after them are
    // allowed. For example, 10 lines listed and 11 now, with the first 10 unchanged, passes. Any
    // change within those 10 shows the message, relists and returns false, so the caller stops.
    if (loadedCard.mid(0, listedCard_.size()) == listedCard_)
        return true;
    Prompter::instance().ShowMessage(timeedit::ChangedMessage);
    ListDayPunches();
    return false;
}

void TimeEditPage::StoreCard(const QStringList& lines)
{
    Table& table = main_.employees;
    // The table must already stand on the employee's record, as it does after LocateEmployee;
    // loadedCard takes the new lines after the post call.
    table.Edit();
    PostOrCancel(table, [&] { table.SetFieldByName(QStringLiteral("Data"), employeefile::CardText(lines)); });
    loadedCard = lines;
}

int TimeEditPage::SelectedIndex() const
{
    const QList<QListWidgetItem*> selected = inList->selectedItems();
    // The selected row is read from the in list only; the out list follows it.
    return selected.isEmpty() ? -1 : inList->row(selected.first());
}

std::optional<cardlines::Row> TimeEditPage::SelectedRow() const
{
    const int index = SelectedIndex();
    // rows_ is empty when nothing is listed, so any index then gives nothing.
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return std::nullopt;
    return rows_[index];
}

void TimeEditPage::onInListClicked()
{
    // Blocking stops setting the other list's row from calling back here; onOutListClicked does
    // the same in reverse.
    const QSignalBlocker block(outList);
    const int index = SelectedIndex();
    if (index >= 0 && index < outList->count())
        outList->setCurrentRow(index);
}

void TimeEditPage::onOutListClicked()
{
    const QList<QListWidgetItem*> selected = outList->selectedItems();
    const QSignalBlocker block(inList);
    if (!selected.isEmpty() && outList->row(selected.first()) < inList->count())
        inList->setCurrentRow(outList->row(selected.first()));
}

void TimeEditPage::onAddPairClicked()
{
    // EntryMode is set before the editor runs; the editor was given this page.
    EntryMode = QStringLiteral("ADD");
    entryEditor->exec();
}

void TimeEditPage::onEditPairClicked()
{
    // Editing needs a listed row; adding does not.
    if (!SelectedRow()) {
        Prompter::instance().ShowMessage(QStringLiteral("Please select an entry to edit."));
        return;
    }
    EntryMode = QStringLiteral("EDIT");
    entryEditor->exec();
}

void TimeEditPage::onDeletePairClicked()
{
    const std::optional<cardlines::Row> row = SelectedRow();
    if (!row) {
        Prompter::instance().ShowMessage(QStringLiteral("Please select an entry to delete."));
        return;
    }
    if (Prompter::instance().Show(Prompter::Icon::None, QStringLiteral("CAUTION!"),
                                  QStringLiteral("Are you sure you want to delete the selected entry?"),
                                  Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return;
    // Punches may have come in while the question was open.
    if (!LocateEmployee() || !CardStillListed())
        return;
    // The row's line numbers come from the listing, and they still point at the same lines because
    // the listed lines are an unchanged start of loadedCard.
    StoreCard(cardlines::WithoutRow(loadedCard, *row));
    // Relisting makes rows_ and listedCard_ match the stored card.
    ListDayPunches();
}

void TimeEditPage::onRefreshClicked() { ListDayPunches(); }

void TimeEditPage::onAdvancedTimeEditClicked()
{
    // The same advanced editor serves both buttons; AdvancedMode, set first, is "TIME" here and
    // "VAC" for the vacation/sick button.
    AdvancedMode = QStringLiteral("TIME");
    advancedEditor->exec();
}

void TimeEditPage::onAdvancedVacSickEditClicked()
{
    AdvancedMode = QStringLiteral("VAC");
    advancedEditor->exec();
}

} // namespace kestrum

#include "records/timeeditpage.h"

#include "calendar/datebox.h"
#include "calendar/dccalendar.h"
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
    ComboBox1 = make<QComboBox>(this, QStringLiteral("ComboBox1"), {16, 30, 210, 24});
    TakeWholeNames(ComboBox1);
    caption(this, QStringLiteral("Select a date..."), {16, 66, 200, 16});
    ComboBox2 = make<DateBox>(this, QStringLiteral("ComboBox2"), {16, 84, 210, 24});
    ComboBox2->setEnabled(false);
    DCCalendar1 = make<TDCCalendar>(this, QStringLiteral("DCCalendar1"), {16, 110, 210, 160});
    DCCalendar1->hide();

    caption(this, QStringLiteral("Advanced Editing..."), {16, 150, 210, 16}, QStringLiteral("font-weight: bold"));
    caption(this, QStringLiteral("Advanced Time Edit"), {16, 176, 150, 20});
    SpeedButton7 = speedButton(this, "SpeedButton7", QStringLiteral("Edit"), {170, 174, 56, 24});
    caption(this, QStringLiteral("Advanced Vacation/Sick Time Edit"), {16, 206, 150, 34})->setWordWrap(true);
    SpeedButton9 = speedButton(this, "SpeedButton9", QStringLiteral("Edit"), {170, 210, 56, 24});

    QFont listFont(QStringLiteral("Courier New"));
    listFont.setStyleHint(QFont::Monospace);
    listFont.setBold(true);
    caption(this, QStringLiteral("IN                |              OUT"), {244, 12, 376, 16})->setFont(listFont);
    ListBox1 = make<QListWidget>(this, QStringLiteral("ListBox1"), {244, 30, 186, 236});
    ListBox2 = make<QListWidget>(this, QStringLiteral("ListBox2"), {434, 30, 186, 236});
    for (QListWidget* list : {ListBox1, ListBox2}) {
        list->setFont(listFont);
        list->setEnabled(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    SpeedButton1 = speedButton(this, "SpeedButton1", QStringLiteral("+"), {244, 272, 40, 24});
    SpeedButton2 = speedButton(this, "SpeedButton2", QStringLiteral("-"), {288, 272, 40, 24});
    SpeedButton3 = speedButton(this, "SpeedButton3", QStringLiteral("Edit"), {332, 272, 60, 24});
    SpeedButton8 = speedButton(this, "SpeedButton8", QStringLiteral("Refresh"), {396, 272, 70, 24});
    for (QPushButton* button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton7, SpeedButton8, SpeedButton9})
        button->setEnabled(false);

    Form11 = new TForm11(*this, this);
    Form13 = new TForm13(*this, this);

    auto guarded = [this](void (TimeEditPage::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    // A pick, or Enter on a name typed in the box: the name is looked up whole, never while it is being typed.
    connect(ComboBox1, &QComboBox::textActivated, this, guarded(&TimeEditPage::ComboBox1Change));
    ComboBox2->OnClick = guarded(&TimeEditPage::ComboBox2Click);
    ComboBox2->OnEnter = guarded(&TimeEditPage::ComboBox2Click);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TimeEditPage::ListBox1Click);
    connect(ListBox2, &QListWidget::itemSelectionChanged, this, &TimeEditPage::ListBox2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, guarded(&TimeEditPage::SpeedButton1Click));
    connect(SpeedButton2, &QPushButton::clicked, this, guarded(&TimeEditPage::SpeedButton2Click));
    connect(SpeedButton3, &QPushButton::clicked, this, guarded(&TimeEditPage::SpeedButton3Click));
    connect(SpeedButton7, &QPushButton::clicked, this, guarded(&TimeEditPage::SpeedButton7Click));
    connect(SpeedButton8, &QPushButton::clicked, this, guarded(&TimeEditPage::SpeedButton8Click));
    connect(SpeedButton9, &QPushButton::clicked, this, guarded(&TimeEditPage::SpeedButton9Click));
}

TimeEditPage::~TimeEditPage() = default;

void TimeEditPage::FormShow()
{
    FillNames(ComboBox1, NamesInTableOrder(main_.Table1));
    ComboBox1->setEditText(selectEmployee);
    ComboBox2->SetText(QStringLiteral("Select Date"));
    ListBox1->clear();
    ListBox2->clear();
    for (QPushButton* button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton8, SpeedButton7, SpeedButton9})
        button->setEnabled(false);
    DCCalendar1->SetDate(SystemClock::Now().date());
    employee_ = -1;
    rows_.clear();
    listedCard_.clear();
    DBMemo1.clear();
}

void TimeEditPage::OpenEmployee(const QString& name, qint64 recordId)
{
    const int index = recordId >= 0 ? ComboBox1->findData(recordId) : -1;
    if (index >= 0)
        ComboBox1->setCurrentIndex(index);
    else
        ComboBox1->setEditText(name);
    ComboBox1Change();
    ComboBox2->SetText({});
    SpeedButton1->setEnabled(false);
    SpeedButton8->setEnabled(false);
}

void TimeEditPage::ComboBox1Change()
{
    if (ComboBox1->currentText() == selectEmployee)
        return;
    const qint64 id = ChosenRecord(main_.Table1, ComboBox1);
    if (id < 0) {
        // The lists and buttons still belong to the employee chosen before, and so do the changes.
        Prompter::instance().ShowMessage(timeedit::NotFoundMessage);
        return;
    }
    employee_ = id;
    if (ComboBox2->isEnabled()) {
        clockedInCaution();
        ListDayPunches();
    } else {
        ComboBox2->setEnabled(true);
    }
    SpeedButton7->setEnabled(true);
    SpeedButton9->setEnabled(true);
}

void TimeEditPage::ComboBox2Click()
{
    // A cancelled drop-down lists the date it had again.
    const bool chosen = DropDownUnder(ComboBox2, *DCCalendar1);
    clockedInCaution();
    ListDayPunches();
    // The day's lines are what comes next.
    if (chosen && ListBox1->isEnabled())
        ListBox1->setFocus(Qt::TabFocusReason);
}

void TimeEditPage::clockedInCaution()
{
    if (employee_ < 0 || !main_.Table1.GotoRecord(employee_))
        return;
    const QString inOut = main_.Table1.FieldByName(QStringLiteral("InOut"));
    if (inOut.startsWith(u'i') && inOut.mid(5, 8) == ChosenDate())
        Prompter::instance().ShowMessage(
            QStringLiteral("Use caution editing an employee on the day they are still clocked in."));
}

QString TimeEditPage::ChosenDate() const { return timecard::PunchDate(DCCalendar1->Date().date()); }

cardlines::DayRange TimeEditPage::FindDayRange() const { return cardlines::FindDayRange(DBMemo1, ChosenDate()); }

void TimeEditPage::ListDayPunches()
{
    ComboBox2->SetText(timecard::PunchDateToSlash(ChosenDate()));
    // Without a chosen employee there is no card to list (the table stands on whichever record was read last).
    if (employee_ < 0)
        return;
    ListBox1->setEnabled(true);
    ListBox2->setEnabled(true);
    ListBox1->clear();
    ListBox2->clear();
    rows_.clear();
    listedCard_.clear();
    SpeedButton1->setEnabled(true);
    SpeedButton8->setEnabled(true);
    if (!LocateEmployee())
        return;

    const cardlines::DayRange day = FindDayRange();
    DayFirstLine = day.first;
    if (day.first >= 0) {
        SpeedButton2->setEnabled(true);
        SpeedButton3->setEnabled(true);
    }
    LastCardLine = static_cast<int>(DBMemo1.size()) - 1;
    const std::vector<cardlines::Row> rows = cardlines::DayRows(DBMemo1, day);
    auto text = [this](int line) { return line >= 0 ? cardlines::RowText(DBMemo1[line]) : cardlines::NoLine; };
    for (const cardlines::Row& row : rows) {
        ListBox1->addItem(text(row.in));
        ListBox2->addItem(text(row.out));
    }
    rows_ = rows;
    listedCard_ = DBMemo1;
}

bool TimeEditPage::LocateEmployee()
{
    if (employee_ < 0)
        return false;
    Table& table = main_.Table1;
    if (!table.GotoRecord(employee_)) {
        Prompter::instance().ShowMessage(timeedit::NotFoundMessage);
        return false;
    }
    DBMemo1 = TimeCardEngine::SplitLines(table.FieldByName(QStringLiteral("Data")));
    return true;
}

bool TimeEditPage::CardStillListed()
{
    if (DBMemo1.mid(0, listedCard_.size()) == listedCard_)
        return true;
    Prompter::instance().ShowMessage(timeedit::ChangedMessage);
    ListDayPunches();
    return false;
}

void TimeEditPage::StoreCard(const QStringList& lines)
{
    Table& table = main_.Table1;
    table.Edit();
    PostOrCancel(table, [&] { table.SetFieldByName(QStringLiteral("Data"), employeefile::CardText(lines)); });
    DBMemo1 = lines;
}

int TimeEditPage::SelectedIndex() const
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ListBox1->row(selected.first());
}

std::optional<cardlines::Row> TimeEditPage::SelectedRow() const
{
    const int index = SelectedIndex();
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return std::nullopt;
    return rows_[index];
}

void TimeEditPage::ListBox1Click()
{
    const QSignalBlocker block(ListBox2);
    const int index = SelectedIndex();
    if (index >= 0 && index < ListBox2->count())
        ListBox2->setCurrentRow(index);
}

void TimeEditPage::ListBox2Click()
{
    const QList<QListWidgetItem*> selected = ListBox2->selectedItems();
    const QSignalBlocker block(ListBox1);
    if (!selected.isEmpty() && ListBox2->row(selected.first()) < ListBox1->count())
        ListBox1->setCurrentRow(ListBox2->row(selected.first()));
}

void TimeEditPage::SpeedButton1Click()
{
    EntryMode = QStringLiteral("ADD");
    Form11->exec();
}

void TimeEditPage::SpeedButton3Click()
{
    if (!SelectedRow()) {
        Prompter::instance().ShowMessage(QStringLiteral("Please select an entry to edit."));
        return;
    }
    EntryMode = QStringLiteral("EDIT");
    Form11->exec();
}

void TimeEditPage::SpeedButton2Click()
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
    StoreCard(cardlines::WithoutRow(DBMemo1, *row));
    ListDayPunches();
}

void TimeEditPage::SpeedButton8Click() { ListDayPunches(); }

void TimeEditPage::SpeedButton7Click()
{
    AdvancedMode = QStringLiteral("TIME");
    Form13->exec();
}

void TimeEditPage::SpeedButton9Click()
{
    AdvancedMode = QStringLiteral("VAC");
    Form13->exec();
}

} // namespace kestrum

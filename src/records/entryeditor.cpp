#include "records/entryeditor.h"

#include "calendar/datebox.h"
#include "calendar/dccalendar.h"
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

QString twoDigits(int number) { return QString::number(number).rightJustified(2, u'0'); }

// Every character a digit, and the number from low to high.
bool boxHolds(const QLineEdit* box, int low, int high)
{
    const QString text = box->text();
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= low && number <= high;
}

} // namespace

TForm11::TForm11(TimeEditPage& page, QWidget* parent) : QDialog(parent), page_(page)
{
    setObjectName(QStringLiteral("Form11"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(496, 172);

    struct Names {
        const char *panel, *before, *date, *time, *after, *box, *calendar, *hour, *hourUpDown, *minute,
            *minuteUpDown, *marker;
    };
    const std::array<Names, 2> names{{
        {"Clock In", "Label2", "Label5", "Label8", "Label1", "ComboBox3", "DCCalendar1", "Edit4", "UpDown1", "Edit5",
         "UpDown2", "ComboBox1"},
        {"Clock Out", "Label4", "Label11", "Label14", "Label3", "ComboBox4", "DCCalendar2", "Edit9", "UpDown3",
         "Edit10", "UpDown4", "ComboBox2"},
    }};
    std::array<QLabel*, 2> before{};
    std::array<QLabel*, 2> after{};
    for (int i = 0; i < 2; ++i) {
        const Names& n = names[i];
        auto* panel = new QGroupBox(QLatin1String(n.panel), this);
        panel->setGeometry(8 + 244 * i, 8, 236, 116);
        Side& side = sides_[i];
        before[i] = make<QLabel>(panel, QLatin1String(n.before), {8, 24, 48, 20});
        side.date = make<QLabel>(panel, QLatin1String(n.date), {60, 24, 90, 20});
        side.time = make<QLabel>(panel, QLatin1String(n.time), {154, 24, 74, 20});
        after[i] = make<QLabel>(panel, QLatin1String(n.after), {8, 56, 48, 20});
        side.box = make<DateBox>(panel, QLatin1String(n.box), {60, 54, 168, 24});
        side.calendar = make<TDCCalendar>(panel, QLatin1String(n.calendar), {60, 80, 168, 30});
        side.calendar->hide();
        side.hour = make<QLineEdit>(panel, QLatin1String(n.hour), {60, 84, 26, 22});
        side.hourUpDown = new TUpDown(side.hour, 1, 12, panel);
        side.hourUpDown->setObjectName(QLatin1String(n.hourUpDown));
        side.hourUpDown->setGeometry(86, 84, 16, 22);
        side.minute = make<QLineEdit>(panel, QLatin1String(n.minute), {110, 84, 26, 22});
        side.minuteUpDown = new TUpDown(side.minute, 0, 59, panel);
        side.minuteUpDown->setObjectName(QLatin1String(n.minuteUpDown));
        side.minuteUpDown->setGeometry(136, 84, 16, 22);
        side.marker = make<QComboBox>(panel, QLatin1String(n.marker), {160, 84, 68, 22});
        side.marker->setEditable(true);
        side.marker->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
        for (TUpDown* upDown : {side.hourUpDown, side.minuteUpDown}) {
            QLineEdit* box = upDown->Associate();
            connect(upDown, &TUpDown::Click, this, [box] { box->setText(twoDigits(format::StrToInt(box->text()))); });
        }
    }
    Label2 = before[0];
    Label4 = before[1];
    Label1 = after[0];
    Label3 = after[1];
    Label5 = sides_[0].date;
    Label8 = sides_[0].time;
    Label11 = sides_[1].date;
    Label14 = sides_[1].time;
    ComboBox3 = sides_[0].box;
    ComboBox4 = sides_[1].box;
    DCCalendar1 = sides_[0].calendar;
    DCCalendar2 = sides_[1].calendar;
    Edit4 = sides_[0].hour;
    Edit5 = sides_[0].minute;
    Edit9 = sides_[1].hour;
    Edit10 = sides_[1].minute;
    UpDown1 = sides_[0].hourUpDown;
    UpDown2 = sides_[0].minuteUpDown;
    UpDown3 = sides_[1].hourUpDown;
    UpDown4 = sides_[1].minuteUpDown;
    ComboBox1 = sides_[0].marker;
    ComboBox2 = sides_[1].marker;

    Button1 = make<QPushButton>(this, QStringLiteral("Button1"), {326, 136, 75, 25});
    Button1->setText(QStringLiteral("Done"));
    Button2 = make<QPushButton>(this, QStringLiteral("Button2"), {411, 136, 75, 25});
    Button2->setText(QStringLiteral("Cancel"));
    for (QPushButton* button : {Button1, Button2})
        button->setAutoDefault(false);

    auto guarded = [this](void (TForm11::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    ComboBox3->OnClick = ComboBox3->OnEnter = guarded(&TForm11::ComboBox3Click);
    ComboBox4->OnClick = ComboBox4->OnEnter = guarded(&TForm11::ComboBox4Click);
    DCCalendar1->OnChange = [this](TDCCalendar*, const QDateTime&) { DCCalendar1Change(); };
    DCCalendar2->OnChange = [this](TDCCalendar*, const QDateTime&) { DCCalendar2Change(); };
    connect(Button1, &QPushButton::clicked, this, guarded(&TForm11::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TForm11::Button2Click));
}

void TForm11::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guarded([&] { FormShow(); });
}

void TForm11::FormShow()
{
    setWindowTitle(QStringLiteral("Edit entry..."));
    Label2->setText(QStringLiteral("before:"));
    Label4->setText(QStringLiteral("before:"));
    Label1->setText(QStringLiteral("after:"));
    Label3->setText(QStringLiteral("after:"));
    for (const Side& side : sides_) {
        for (QWidget* control : std::initializer_list<QWidget*>{side.box, side.hour, side.hourUpDown, side.minute,
                                                                 side.minuteUpDown, side.marker})
            control->setEnabled(true);
    }
    row_ = {};

    if (page_.EntryMode == u"EDIT") {
        Button1->setText(QStringLiteral("Apply"));
        const std::optional<cardlines::Row> row = page_.SelectedRow();
        if (row) {
            row_ = *row;
            const int index = page_.SelectedIndex();
            showRowSide(sides_[0], page_.ListBox1->item(index)->text());
            showRowSide(sides_[1], page_.ListBox2->item(index)->text());
        }
    } else if (page_.EntryMode == u"ADD") {
        setWindowTitle(QStringLiteral("Add entry..."));
        Button1->setText(QStringLiteral("Add"));
        Label5->setText(QStringLiteral("Date:"));
        Label8->setText(QStringLiteral("Time:"));
        Label11->setText(QStringLiteral("Date:"));
        Label14->setText(QStringLiteral("Time"));
        for (QLabel* label : {Label1, Label2, Label3, Label4})
            label->clear();
        Edit4->setText(QStringLiteral("08"));
        Edit5->setText(QStringLiteral("00"));
        ComboBox1->setEditText(QStringLiteral("AM"));
        Edit9->setText(QStringLiteral("05"));
        Edit10->setText(QStringLiteral("00"));
        ComboBox2->setEditText(QStringLiteral("PM"));
        const QDateTime chosen = page_.DCCalendar1->Date();
        DCCalendar1->SetDate(chosen);
        DCCalendar2->SetDate(chosen);
        ComboBox3->SetText(page_.ComboBox2->currentText());
        ComboBox4->SetText(page_.ComboBox2->currentText());
    }
}

// A row text "01/15/2005 9:05am", or the hyphens of a side without a line.
void TForm11::showRowSide(const Side& side, const QString& rowText)
{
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
    const QString date = rowText.left(10);
    side.calendar->SetDate(timecard::CivilDate(QString(date).remove(u'/')));
    side.date->setText(date);
    side.time->setText(rowText.mid(11));
    const qsizetype colon = rowText.indexOf(u':');
    side.hour->setText(twoDigits(format::StrToInt(rowText.mid(colon - 2, 2).trimmed())));
    side.minute->setText(twoDigits(format::StrToInt(rowText.mid(colon + 1, 2))));
    side.marker->setEditText(rowText.mid(colon + 3, 2).toUpper());
    side.box->SetText(date);
}

// A chosen day moves on to the hour of the same side.
void TForm11::dropDown(DateBox* box, TDCCalendar* calendar)
{
    if (DropDownUnder(box, *calendar))
        (box == ComboBox3 ? Edit4 : Edit9)->setFocus(Qt::TabFocusReason);
}

void TForm11::ComboBox3Click() { dropDown(ComboBox3, DCCalendar1); }
void TForm11::ComboBox4Click() { dropDown(ComboBox4, DCCalendar2); }
void TForm11::DCCalendar1Change() { ComboBox3->SetText(timecard::SlashDate(DCCalendar1->Date().date())); }
void TForm11::DCCalendar2Change() { ComboBox4->SetText(timecard::SlashDate(DCCalendar2->Date().date())); }

bool TForm11::checkBoxes()
{
    struct Check {
        QLineEdit* box;
        int low, high;
        const char* message;
    };
    const std::array<Check, 4> checks{{
        {Edit4, 1, 12, "Hour clocked in must be a valid hour!"},
        {Edit9, 1, 12, "Hour clocked out must be a valid hour!"},
        {Edit5, 0, 59, "Minute clocked in must be a valid minute!"},
        {Edit10, 0, 59, "Minute clocked out must be a valid minute!"},
    }};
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
        side.hour->setText(twoDigits(side.hour->text().toInt()));
        side.minute->setText(twoDigits(side.minute->text().toInt()));
    }
    return true;
}

QString TForm11::lineOf(QChar kind, const Side& side) const
{
    return kind + To24HourClock(side.hour->text() + side.minute->text() + side.marker->currentText()) +
           timecard::PunchDate(side.calendar->Date().date());
}

void TForm11::Button1Click()
{
    if (!checkBoxes())
        return;
    const QString newIn = lineOf(u'i', sides_[0]);
    const QString newOut = lineOf(u'o', sides_[1]);
    if (page_.EntryMode == u"EDIT")
        edit(newIn, newOut);
    else if (page_.EntryMode == u"ADD")
        add(newIn, newOut);
}

void TForm11::edit(const QString& newIn, const QString& newOut)
{
    if (row_.in < 0 && row_.out < 0)
        return;
    if (!page_.LocateEmployee())
        return;
    if (!page_.CardStillListed()) {
        accept();
        return;
    }
    QStringList card = page_.DBMemo1;
    if (const std::optional<QString> refusal = cardlines::EditRefusal(card, row_, newIn, newOut)) {
        message(*refusal);
        return;
    }
    // In place: the checks keep the card in time order.
    if (row_.in >= 0)
        card[row_.in] = newIn;
    if (row_.out >= 0)
        card[row_.out] = newOut;
    page_.StoreCard(card);
    page_.ListDayPunches();
    accept();
}

void TForm11::add(const QString& newIn, const QString& newOut)
{
    if (const std::optional<QString> refusal = cardlines::AddOrderRefusal(newIn, newOut)) {
        message(*refusal);
        return;
    }
    if (!page_.LocateEmployee())
        return;
    const cardlines::AddResult result = cardlines::AddPair(page_.DBMemo1, newIn, newOut);
    // Both lines in one post, before any message can let a punch in.
    if (result.refusal.isEmpty())
        page_.StoreCard(result.card);
    else
        message(result.refusal);
    page_.ListDayPunches();
    accept();
}

void TForm11::Button2Click() { reject(); }

} // namespace kestrum

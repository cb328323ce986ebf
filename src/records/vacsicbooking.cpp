#include "records/vacsicbooking.h"

#include "calendar/datebox.h"
#include "calendar/dccalendar.h"
#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "platform/table.h"
#include "records/employeeeditor.h"
#include "records/employeefields.h"
#include "records/employeefile.h"
#include "records/employeetable.h"
#include "records/formparts.h"
#include "records/vacsicline.h"
#include "timecard/timecard.h"
#include "timecard/timecardengine.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace kestrum {

using formparts::caption;
using formparts::make;

TForm14::TForm14(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("Transfer Vac/Sick Time..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(452, 96);

    Edit1 = make<QLineEdit>(this, QStringLiteral("Edit1"), {8, 16, 32, 24});
    caption(this, QStringLiteral("hrs"), {42, 20, 22, 16});
    Edit2 = make<QLineEdit>(this, QStringLiteral("Edit2"), {66, 16, 28, 24});
    caption(this, QStringLiteral("mins"), {96, 20, 30, 16});
    caption(this, QStringLiteral("of"), {130, 20, 16, 16});
    // Only the two kinds: each names its balance field and its line letter.
    ComboBox1 = make<QComboBox>(this, QStringLiteral("ComboBox1"), {148, 16, 100, 24});
    ComboBox1->addItems({vacsic::KindText(vacsic::Kind::Vacation), vacsic::KindText(vacsic::Kind::Sick)});
    caption(this, QStringLiteral("to"), {254, 20, 16, 16});
    ComboBox2 = make<DateBox>(this, QStringLiteral("ComboBox2"), {272, 16, 170, 24});
    DCCalendar1 = make<TDCCalendar>(this, QStringLiteral("DCCalendar1"), {272, 40, 170, 40});
    DCCalendar1->hide();
    Button1 = make<QPushButton>(this, QStringLiteral("Button1"), {286, 60, 75, 25});
    Button1->setText(QStringLiteral("Apply"));
    Button2 = make<QPushButton>(this, QStringLiteral("Button2"), {367, 60, 75, 25});
    Button2->setText(QStringLiteral("Cancel"));
    for (QPushButton* button : {Button1, Button2})
        button->setAutoDefault(false);

    auto guarded = [this](void (TForm14::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    ComboBox2->OnClick = ComboBox2->OnEnter = guarded(&TForm14::ComboBox2Click);
    DCCalendar1->OnChange = [this](TDCCalendar*, const QDateTime&) { DCCalendar1Change(); };
    connect(Button1, &QPushButton::clicked, this, guarded(&TForm14::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TForm14::Button2Click));
}

void TForm14::Execute(TForm2& editor)
{
    editor_ = &editor;
    exec();
}

void TForm14::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Guarded([&] { FormShow(); });
}

void TForm14::FormShow()
{
    Button1->setEnabled(false);
    Edit1->setText(QStringLiteral("0"));
    Edit2->setText(QStringLiteral("00"));
    DCCalendar1->SetDate(SystemClock::Now().date());
    DCCalendar1Change();
}

void TForm14::ComboBox2Click()
{
    const bool chosen = DropDownUnder(ComboBox2, *DCCalendar1);
    Button1->setEnabled(true);
    if (chosen)
        Button1->setFocus();
}

void TForm14::DCCalendar1Change() { ComboBox2->SetText(timecard::SlashDate(DCCalendar1->Date().date())); }

void TForm14::Button1Click()
{
    Table& table = main_.Table1;
    // The editor's own record, not its list's text: a name may be another's beginning or have changed.
    const qint64 id = editor_ ? editor_->LoadedRecord() : -1;
    if (id < 0 || !table.GotoRecord(id)) {
        Prompter::instance().ShowMessage(QStringLiteral("Error: Employee not found!"));
        return;
    }
    const vacsic::Kind kind = ComboBox1->currentIndex() == 1 ? vacsic::Kind::Sick : vacsic::Kind::Vacation;
    const QString field = vacsic::KindText(kind);
    const auto outcome =
        vacsic::Book(Edit1->text(), Edit2->text(), kind, DCCalendar1->Date().date(), table.FieldByName(field));
    if (const auto* problem = std::get_if<vacsic::BookingProblem>(&outcome)) {
        Prompter::instance().ShowMessage(problem->message);
        if (problem->focus == vacsic::BookingProblem::Box::Hours)
            Edit1->setFocus();
        else if (problem->focus == vacsic::BookingProblem::Box::Minutes)
            Edit2->setFocus();
        return;
    }
    const auto& booking = std::get<vacsic::Booking>(outcome);
    const QStringList lines = TimeCardEngine::SplitLines(table.FieldByName(QStringLiteral("VacSic")));
    table.Edit();
    PostOrCancel(table, [&] {
        table.SetFieldByName(QStringLiteral("VacSic"), employeefile::CardText(vacsic::Inserted(lines, booking.line)));
        table.SetFieldByName(field, booking.balance);
    });

    const employee::BalanceParts vacation = employee::SplitBalance(table.FieldByName(QStringLiteral("Vacation")));
    const employee::BalanceParts sick = employee::SplitBalance(table.FieldByName(QStringLiteral("Sick")));
    editor_->Edit43->setText(vacation.hours);
    editor_->Edit45->setText(vacation.minutes);
    editor_->Edit44->setText(sick.hours);
    editor_->Edit46->setText(sick.minutes);
    // The balances are stored already.
    editor_->Button3->setEnabled(false);
    accept();
}

void TForm14::Button2Click() { reject(); }

} // namespace kestrum

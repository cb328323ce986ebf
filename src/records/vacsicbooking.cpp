/*
 * Builds the vacation/sick transfer dialog with its widgets at fixed places and books one transfer
 * for the employee loaded in the employee editor. Execute records the editor before running the
 * dialog modally, and each program-made show resets the boxes to 0 hours, 00 minutes and today's
 * date. Apply stays disabled until the date box has been used. Apply moves the employee table back
 * to the editor's record, lets vacsic::Book check the amounts against the chosen kind's balance,
 * writes the VacSic line and the reduced balance in one post and copies both balances back into
 * the editor.
 */
#include "records/vacsicbooking.h"

#include "calendar/calendarwidget.h"
#include "calendar/datebox.h"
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

VacSickBookingForm::VacSickBookingForm(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("vacSickBookingForm"));
    setWindowTitle(QStringLiteral("Transfer Vac/Sick Time..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(452, 96);

    hoursEdit = make<QLineEdit>(this, QStringLiteral("hoursEdit"), {8, 16, 32, 24});
    caption(this, QStringLiteral("hrs"), {42, 20, 22, 16});
    minutesEdit = make<QLineEdit>(this, QStringLiteral("minutesEdit"), {66, 16, 28, 24});
    caption(this, QStringLiteral("mins"), {96, 20, 30, 16});
    caption(this, QStringLiteral("of"), {130, 20, 16, 16});
    // Only the two kinds: each names its balance field and its line letter.
    kindBox = make<QComboBox>(this, QStringLiteral("kindBox"), {148, 16, 100, 24});
    kindBox->addItems({vacsic::KindText(vacsic::Kind::Vacation), vacsic::KindText(vacsic::Kind::Sick)});
    caption(this, QStringLiteral("to"), {254, 20, 16, 16});
    dateBox = make<DateBox>(this, QStringLiteral("dateBox"), {272, 16, 170, 24});
    calendar = make<CalendarWidget>(this, QStringLiteral("calendar"), {272, 40, 170, 40});
    calendar->hide();
    applyButton = make<QPushButton>(this, QStringLiteral("applyButton"), {286, 60, 75, 25});
    applyButton->setText(QStringLiteral("Apply"));
    cancelButton = make<QPushButton>(this, QStringLiteral("cancelButton"), {367, 60, 75, 25});
    cancelButton->setText(QStringLiteral("Cancel"));
    for (QPushButton* button : {applyButton, cancelButton})
        button->setAutoDefault(false);

    // Wraps a member handler so it runs inside Guarded, as the show handler does.
    auto guarded = [this](void (VacSickBookingForm::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    // Clicking the date box and pressing Enter in it open the same calendar drop-down.
    dateBox->OnClick = dateBox->OnEnter = guarded(&VacSickBookingForm::onDateBoxClicked);
    // The calendar only mirrors its date into the box as a slash date; the booking reads the
    // calendar, not the box.
    calendar->OnChange = [this](CalendarWidget*, const QDateTime&) { onCalendarChanged(); };
    connect(applyButton, &QPushButton::clicked, this, guarded(&VacSickBookingForm::onApplyClicked));
    connect(cancelButton, &QPushButton::clicked, this, guarded(&VacSickBookingForm::onCancelClicked));
}

void VacSickBookingForm::Execute(EmployeeForm& editor)
{
    editor_ = &editor;
    exec();
}

void VacSickBookingForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program itself makes resets the boxes; a spontaneous one from the window
    // system leaves what was typed.
    if (!event->spontaneous())
        Guarded([&] { onShow(); });
}

void VacSickBookingForm::onShow()
{
    applyButton->setEnabled(false);
    hoursEdit->setText(QStringLiteral("0"));
    minutesEdit->setText(QStringLiteral("00"));
    calendar->SetDate(SystemClock::Now().date());
    // Fills the date box from the calendar here, so it shows today as soon as the form opens.
    onCalendarChanged();
}

void VacSickBookingForm::onDateBoxClicked()
{
    const bool chosen = DropDownUnder(dateBox, *calendar);
    // Apply is enabled whatever the drop-down returns, but the focus moves to it only when a date
    // was chosen.
    applyButton->setEnabled(true);
    if (chosen)
        applyButton->setFocus();
}

void VacSickBookingForm::onCalendarChanged() { dateBox->SetText(timecard::SlashDate(calendar->Date().date())); }

void VacSickBookingForm::onApplyClicked()
{
    Table& table = main_.employees;
    // The editor's own record, not its list's text: a name may be another's beginning or have changed.
    const qint64 id = editor_ ? editor_->LoadedRecord() : -1;
    // An id below zero means there is no editor or it has no record loaded; both end in the same
    // message.
    if (id < 0 || !table.GotoRecord(id)) {
        Prompter::instance().ShowMessage(QStringLiteral("Error: Employee not found!"));
        return;
    }
    // Index 1 is Sick and every other index is Vacation.
    const vacsic::Kind kind = kindBox->currentIndex() == 1 ? vacsic::Kind::Sick : vacsic::Kind::Vacation;
    // The kind's text doubles as the name of its balance field.
    const QString field = vacsic::KindText(kind);
    const auto outcome =
        vacsic::Book(hoursEdit->text(), minutesEdit->text(), kind, calendar->Date().date(), table.FieldByName(field));
    // A problem names the box to focus; None, given when the balance is too small, focuses neither
    // box.
    if (const auto* problem = std::get_if<vacsic::BookingProblem>(&outcome)) {
        Prompter::instance().ShowMessage(problem->message);
        if (problem->focus == vacsic::BookingProblem::Box::Hours)
            hoursEdit->setFocus();
        else if (problem->focus == vacsic::BookingProblem::Box::Minutes)
            minutesEdit->setFocus();
        return;
    }
    const auto& booking = std::get<vacsic::Booking>(outcome);
    // The current VacSic lines are read before the edit starts, and the new line is placed among
    // them.
    const QStringList lines = TimeCardEngine::SplitLines(table.FieldByName(QStringLiteral("VacSic")));
    table.Edit();
    // The new VacSic text and the reduced balance are set inside one post, so they are stored
    // together.
    PostOrCancel(table, [&] {
        table.SetFieldByName(QStringLiteral("VacSic"), employeefile::CardText(vacsic::Inserted(lines, booking.line)));
        table.SetFieldByName(field, booking.balance);
    });

    // Both balances are read back from the table after the post and split into the editor's hour
    // and minute boxes.
    const employee::BalanceParts vacation = employee::SplitBalance(table.FieldByName(QStringLiteral("Vacation")));
    const employee::BalanceParts sick = employee::SplitBalance(table.FieldByName(QStringLiteral("Sick")));
    editor_->vacationHoursEdit->setText(vacation.hours);
    editor_->vacationMinutesEdit->setText(vacation.minutes);
    editor_->sickHoursEdit->setText(sick.hours);
    editor_->sickMinutesEdit->setText(sick.minutes);
    // The balances are stored already.
    editor_->applyButton->setEnabled(false);
    accept();
}

void VacSickBookingForm::onCancelClicked() { reject(); }

} // namespace kestrum

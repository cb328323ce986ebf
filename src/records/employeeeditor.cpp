/*
 * Runs the employee dialog in one of two modes, read from main_.EmployeeEditMode on every show. In
 * Add mode, four passcode boxes and the information fields build a new record that is appended and
 * posted. In Edit mode, a name picked in employeeBox loads that record and Apply posts changes
 * back to it. loaded_ holds the picked record's id, -1 until a pick. In Edit mode Apply's enabled
 * state is the unsaved-changes flag: every box change sets it, and Exit, Transfer and Time Edit
 * refuse while it is set.
 */
#include "records/employeeeditor.h"

#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "platform/application.h"
#include "platform/format.h"
#include "platform/prompter.h"
#include "platform/table.h"
#include "records/employeefields.h"
#include "records/employeeimport.h"
#include "records/employeetable.h"
#include "records/formparts.h"
#include "records/namelist.h"
#include "records/recordsservices.h"
#include "records/schedule.h"
#include "records/updown.h"
#include "records/vacsicbooking.h"
#include "timecard/punchline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrum {

using formparts::caption;
using formparts::make;

namespace {

// Serves as both the title and employeeBox's placeholder text; onEmployeeChosen treats a box still
// showing it as no pick.
const QString selectEmployee = QStringLiteral("Select Employee");
const QString notFoundMessage = QStringLiteral("Error: Employee not found!");
const QString noDepartments = QStringLiteral("No Departments");
// Shown by showStoredSchedule when schedule::Parse rejects the stored text; the rows then keep the
// week set by ResetScheduleDefaults.
const QString badScheduleMessage =
    QStringLiteral("This employee's stored schedule could not be read, so the default schedule is shown.");
const QString scheduleBoxesMessage =
    QStringLiteral("Schedule times must be an hour from 1 to 12 and minutes from 00 to 59.");

// The first part of each day row's object names, Monday first.
const std::array<QString, schedule::DayCount> dayNames{
    QStringLiteral("monday"), QStringLiteral("tuesday"),  QStringLiteral("wednesday"), QStringLiteral("thursday"),
    QStringLiteral("friday"), QStringLiteral("saturday"), QStringLiteral("sunday")};

void message(const QString& text) { Prompter::instance().ShowMessage(text); }

// Pads a box's number to two digits for BuildScheduleString, e.g. 8 gives 08. Before Add or Apply
// builds the string, checkScheduleBoxes has already kept each checked day's boxes to one or two
// digits in range.
QString twoDigits(const QString& box) { return QString::number(format::StrToInt(box)).rightJustified(2, u'0'); }

} // namespace

EmployeeForm::EmployeeForm(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("employeeForm"));
    setFixedSize(796, 480);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    titleLabel = make<QLabel>(this, QStringLiteral("titleLabel"), {12, 8, 300, 24});
    titleLabel->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold"));
    timeEditButton = make<QPushButton>(this, QStringLiteral("timeEditButton"), {696, 8, 88, 25});
    timeEditButton->setText(QStringLiteral("Time Edit"));

    auto* info = make<QWidget>(this, QStringLiteral("InformationPanel"), {8, 38, 396, 392});
    info->setStyleSheet(QStringLiteral("#InformationPanel { background: silver }"));
    caption(info, QStringLiteral("Employee Information"), {0, 0, 396, 20},
            QStringLiteral("background: navy; color: white; font-weight: bold; padding-left: 4px"));
    caption(info, QStringLiteral("* Pass Code"), {8, 30, 90, 21});
    // Holds pointers to the four member pointers, so one loop can create each digit box and store
    // it in its member.
    std::array<QLineEdit**, 4> passcode{&passcodeDigit1, &passcodeDigit2, &passcodeDigit3, &passcodeDigit4};
    // Each box takes one character and is watched by eventFilter for clicks.
    for (int i = 0; i < 4; ++i) {
        *passcode[i] = make<QLineEdit>(info, QStringLiteral("passcodeDigit%1").arg(1 + i), {110 + 26 * i, 28, 22, 24});
        (*passcode[i])->setMaxLength(1);
        (*passcode[i])->setAlignment(Qt::AlignCenter);
        (*passcode[i])->installEventFilter(this);
    }
    // Lies over the digit boxes. Edit mode shows the stored passcode here and hides the boxes, and
    // Add mode does the reverse. Only Add ever writes a Passcode field.
    passcodeLabel = make<QLabel>(info, QStringLiteral("passcodeLabel"), {110, 24, 150, 30});
    passcodeLabel->setStyleSheet(QStringLiteral("color: red; font-size: 18pt; font-weight: bold"));

    caption(info, QStringLiteral("First"), {110, 56, 90, 16});
    caption(info, QStringLiteral("Middle"), {204, 56, 80, 16});
    caption(info, QStringLiteral("Last"), {288, 56, 100, 16});
    firstNameEdit = make<QLineEdit>(info, QStringLiteral("firstNameEdit"), {110, 72, 90, 22});
    middleNameEdit = make<QLineEdit>(info, QStringLiteral("middleNameEdit"), {204, 72, 80, 22});
    lastNameEdit = make<QLineEdit>(info, QStringLiteral("lastNameEdit"), {288, 72, 100, 22});
    caption(info, QStringLiteral("* Name"), {8, 74, 90, 18});
    caption(info, QStringLiteral("Address"), {8, 104, 90, 18});
    addressEdit = make<QLineEdit>(info, QStringLiteral("addressEdit"), {110, 102, 278, 22});
    caption(info, QStringLiteral("City"), {8, 134, 90, 18});
    cityEdit = make<QLineEdit>(info, QStringLiteral("cityEdit"), {110, 132, 278, 22});
    caption(info, QStringLiteral("State"), {8, 164, 90, 18});
    stateEdit = make<QLineEdit>(info, QStringLiteral("stateEdit"), {110, 162, 90, 22});
    caption(info, QStringLiteral("Zip"), {232, 164, 40, 18});
    zipEdit = make<QLineEdit>(info, QStringLiteral("zipEdit"), {288, 162, 100, 22});
    zipEdit->setMaxLength(10);
    caption(info, QStringLiteral("Social Security Number"), {8, 194, 150, 18});
    ssnAreaEdit = make<QLineEdit>(info, QStringLiteral("ssnAreaEdit"), {160, 192, 40, 22});
    ssnGroupEdit = make<QLineEdit>(info, QStringLiteral("ssnGroupEdit"), {208, 192, 30, 22});
    ssnSerialEdit = make<QLineEdit>(info, QStringLiteral("ssnSerialEdit"), {246, 192, 50, 22});
    ssnAreaEdit->setMaxLength(3);
    ssnGroupEdit->setMaxLength(2);
    ssnSerialEdit->setMaxLength(4);
    caption(info, QStringLiteral("Department"), {8, 224, 90, 18});
    departmentBox = make<QComboBox>(info, QStringLiteral("departmentBox"), {110, 222, 278, 22});
    departmentBox->setEditable(true);
    departmentBox->setInsertPolicy(QComboBox::NoInsert);
    departmentBox->setCompleter(nullptr); // a new department is typed whole, never completed to an existing one
    caption(info, QStringLiteral("Hourly wage"), {8, 254, 90, 18});
    wageEdit = make<QLineEdit>(info, QStringLiteral("wageEdit"), {110, 252, 70, 22});
    caption(info, QStringLiteral("Job Title"), {204, 254, 80, 18});
    jobTitleEdit = make<QLineEdit>(info, QStringLiteral("jobTitleEdit"), {288, 252, 100, 22});
    caption(info, QStringLiteral("Hourly overtime"), {8, 284, 100, 18});
    overtimeWageEdit = make<QLineEdit>(info, QStringLiteral("overtimeWageEdit"), {110, 282, 70, 22});
    caption(info, QStringLiteral("Vacation"), {8, 314, 90, 18});
    vacationHoursEdit = make<QLineEdit>(info, QStringLiteral("vacationHoursEdit"), {110, 312, 40, 22});
    vacationMinutesEdit = make<QLineEdit>(info, QStringLiteral("vacationMinutesEdit"), {154, 312, 30, 22});
    caption(info, QStringLiteral("Sick"), {204, 314, 80, 18});
    sickHoursEdit = make<QLineEdit>(info, QStringLiteral("sickHoursEdit"), {288, 312, 40, 22});
    sickMinutesEdit = make<QLineEdit>(info, QStringLiteral("sickMinutesEdit"), {332, 312, 30, 22});
    // Places the hrs/mins captions under the vacation pair at x 110 and the sick pair at x 288.
    for (int x : {110, 288}) {
        caption(info, QStringLiteral("hrs"), {x, 336, 40, 14});
        caption(info, QStringLiteral("mins"), {x + 44, 336, 30, 14});
    }
    transferButton = make<QPushButton>(info, QStringLiteral("transferButton"), {110, 356, 80, 25});
    transferButton->setText(QStringLiteral("Transfer"));
    caption(this, QStringLiteral("* required information"), {12, 432, 200, 16});

    // Shown only in Edit mode, where onShow fills it with the employees' names.
    employeeBox = make<QComboBox>(this, QStringLiteral("employeeBox"), {200, 8, 260, 24});
    TakeWholeNames(employeeBox);
    employeeBox->hide();

    buildScheduleArea(this);

    addOrExitButton = make<QPushButton>(this, QStringLiteral("addOrExitButton"), {220, 448, 75, 25});
    cancelButton = make<QPushButton>(this, QStringLiteral("cancelButton"), {300, 448, 75, 25});
    cancelButton->setText(QStringLiteral("&Cancel"));
    applyButton = make<QPushButton>(this, QStringLiteral("applyButton"), {420, 448, 75, 25});
    applyButton->setText(QStringLiteral("Apply"));
    // Turned off for every button, so Enter in a box, which activates a typed name in employeeBox,
    // does not also press a dialog button.
    for (QPushButton* button : {addOrExitButton, cancelButton, applyButton, transferButton, timeEditButton})
        button->setAutoDefault(false);
    // Created once with the form as parent, and run by onTransferClicked with this form.
    vacSickBooking = new VacSickBookingForm(main, this);

    // Makes each handler a slot that runs inside Guarded; onEditChanged and onDayBoxClicked are
    // connected without it.
    auto guarded = [this](void (EmployeeForm::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    connect(addOrExitButton, &QPushButton::clicked, this, guarded(&EmployeeForm::onAddOrExitClicked));
    connect(cancelButton, &QPushButton::clicked, this, guarded(&EmployeeForm::onCancelClicked));
    connect(applyButton, &QPushButton::clicked, this, guarded(&EmployeeForm::onApplyClicked));
    connect(transferButton, &QPushButton::clicked, this, guarded(&EmployeeForm::onTransferClicked));
    connect(timeEditButton, &QPushButton::clicked, this, guarded(&EmployeeForm::onTimeEditClicked));
    // A pick, or Enter on a whole name typed (or completed) in the box: a name is looked up whole, never while
    // it is still being typed.
    connect(employeeBox, &QComboBox::textActivated, this, guarded(&EmployeeForm::onEmployeeChosen));
    connect(syncScheduleBox, &QComboBox::textActivated, this, guarded(&EmployeeForm::onSyncScheduleChosen));

    // textChanged also fires for setText from code, so clearing or loading the boxes marks the
    // form changed. That is why onShow and onEmployeeChosen disable Apply again after loading. In
    // Add mode onEditChanged does nothing.
    for (QLineEdit* box :
         {passcodeDigit1,      passcodeDigit2, passcodeDigit3, passcodeDigit4, firstNameEdit,    middleNameEdit,
          lastNameEdit,        addressEdit,    cityEdit,       stateEdit,      zipEdit,          ssnAreaEdit,
          ssnGroupEdit,        ssnSerialEdit,  wageEdit,       jobTitleEdit,   overtimeWageEdit, vacationHoursEdit,
          vacationMinutesEdit, sickHoursEdit,  sickMinutesEdit})
        connect(box, &QLineEdit::textChanged, this, &EmployeeForm::onEditChanged);
    connect(departmentBox, &QComboBox::editTextChanged, this, &EmployeeForm::onEditChanged);
    // Typing a digit moves on to the next passcode box.
    for (int i = 0; i < 3; ++i) {
        QLineEdit* next = *passcode[i + 1];
        // textEdited fires only for the user's typing, so clearInformation does not move the
        // focus. The fourth box has no next box.
        connect(*passcode[i], &QLineEdit::textEdited, this, [next](const QString& text) {
            if (!text.isEmpty())
                next->setFocus();
        });
    }
}

// The ON and OFF boxes act as one switch. Their clicks go to onScheduleOnClicked and
// onScheduleOffClicked, which call setScheduleOn to keep the two boxes opposite.
void EmployeeForm::buildScheduleArea(QWidget* parent)
{
    auto* area = make<QWidget>(parent, QStringLiteral("SchedulePanel"), {412, 38, 376, 392});
    area->setStyleSheet(QStringLiteral("#SchedulePanel { background: silver }"));
    caption(area, QStringLiteral("Scheduling"), {0, 0, 376, 20},
            QStringLiteral("background: navy; color: white; font-weight: bold; padding-left: 4px"));
    scheduleOnBox = make<QCheckBox>(area, QStringLiteral("scheduleOnBox"), {100, 24, 60, 20});
    scheduleOnBox->setText(QStringLiteral("ON:"));
    // Right to left puts each box after its text, ON: or OFF:.
    scheduleOnBox->setLayoutDirection(Qt::RightToLeft);
    scheduleOffBox = make<QCheckBox>(area, QStringLiteral("scheduleOffBox"), {170, 24, 60, 20});
    scheduleOffBox->setText(QStringLiteral("OFF:"));
    scheduleOffBox->setLayoutDirection(Qt::RightToLeft);
    scheduleOffBox->setChecked(true);
    connect(scheduleOnBox, &QCheckBox::clicked, this, [this] { Guarded([this] { onScheduleOnClicked(); }); });
    connect(scheduleOffBox, &QCheckBox::clicked, this, [this] { Guarded([this] { onScheduleOffClicked(); }); });

    scheduleOffPanel = make<QWidget>(area, QStringLiteral("scheduleOffPanel"), {4, 48, 368, 340});
    caption(scheduleOffPanel, QStringLiteral("Employee Scheduling turned off..."), {0, 0, 368, 340})
        ->setAlignment(Qt::AlignCenter);
    // Sits in the same place as scheduleOffPanel; filling its background lets it cover the off
    // caption while it is shown.
    dayRowsPanel = make<QWidget>(area, QStringLiteral("dayRowsPanel"), {4, 48, 368, 340});
    dayRowsPanel->setAutoFillBackground(true);
    caption(dayRowsPanel, QStringLiteral("From:"), {96, 0, 80, 16});
    caption(dayRowsPanel, QStringLiteral("To:"), {232, 0, 80, 16});

    for (int day = 0; day < schedule::DayCount; ++day) {
        DayRow& row = Days[day];
        // Rows lie 34 pixels apart: Monday at y 20, Sunday at y 224.
        const int y = 20 + 34 * day;
        const QString name = dayNames[day];
        row.box = make<QCheckBox>(dayRowsPanel, name + QStringLiteral("Box"), {0, y + 2, 20, 20});
        row.label = make<QLabel>(dayRowsPanel, name + QStringLiteral("Label"), {20, y + 2, 72, 20});
        auto timeBox = [&](const QString& role, int x) {
            auto* edit = make<QLineEdit>(dayRowsPanel, name + role, {x, y, 24, 22});
            connect(edit, &QLineEdit::textChanged, this, &EmployeeForm::onEditChanged);
            return edit;
        };
        auto markerBox = [&](const QString& role, int x) {
            auto* combo = make<QComboBox>(dayRowsPanel, name + role, {x, y, 50, 22});
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
            connect(combo, &QComboBox::editTextChanged, this, &EmployeeForm::onEditChanged);
            return combo;
        };
        row.startHour = timeBox(QStringLiteral("StartHour"), 92);
        row.startMinute = timeBox(QStringLiteral("StartMinute"), 134);
        row.startMarker = markerBox(QStringLiteral("StartMarker"), 176);
        row.endHour = timeBox(QStringLiteral("EndHour"), 232);
        row.endMinute = timeBox(QStringLiteral("EndMinute"), 274);
        row.endMarker = markerBox(QStringLiteral("EndMarker"), 316);
        const std::array<QLineEdit*, 4> boxes{row.startHour, row.startMinute, row.endHour, row.endMinute};
        for (int i = 0; i < 4; ++i) {
            const bool minute = i % 2 == 1;
            // Hour boxes get the range 1 to 12 and minute boxes 0 to 59, the same ranges
            // checkScheduleBoxes applies.
            auto* upDownControl = new UpDown(boxes[i], minute ? 0 : 1, minute ? 59 : 12, dayRowsPanel);
            upDownControl->setObjectName(boxes[i]->objectName() + QStringLiteral("UpDown"));
            upDownControl->setGeometry(boxes[i]->x() + 24, y, 16, 22);
            row.upDowns[i] = upDownControl;
            if (minute) {
                QLineEdit* minuteBox = boxes[i];
                // After a click the minute box is rewritten as two digits, e.g. 7 as 07; text that
                // is no whole number becomes 00.
                connect(upDownControl, &UpDown::Click, this, [minuteBox] {
                    minuteBox->setText(
                        QString::number(TryWholeNumber(minuteBox->text()).value_or(0)).rightJustified(2, u'0'));
                });
            }
        }
        // toggled also fires for setChecked from code, so ParseScheduleString and
        // ResetScheduleDefaults update the row's label and boxes through it, but only when the
        // state changes.
        connect(row.box, &QCheckBox::toggled, this, [this, day] { onDayBoxClicked(day); });
    }
    // Sits below the seventh row: y is 20 + 34 × 7 + 8 = 266.
    caption(dayRowsPanel, QStringLiteral("...or synchronize with"), {0, 20 + 34 * 7 + 8, 130, 20});
    syncScheduleBox = make<QComboBox>(dayRowsPanel, QStringLiteral("syncScheduleBox"), {134, 20 + 34 * 7 + 6, 230, 24});
    TakeWholeNames(syncScheduleBox);

    // Until a schedule is loaded: Monday to Friday 8:00 AM to 5:00 PM, the weekend off.
    ResetScheduleDefaults();
    // Stays hidden and disabled until setScheduleOn(true).
    dayRowsPanel->hide();
    dayRowsPanel->setEnabled(false);
}

// Read at each call; the form itself never sets the mode.
bool EmployeeForm::editMode() const { return main_.EmployeeEditMode; }

// Apply's enabled state is the only record of unsaved edits.
void EmployeeForm::onEditChanged()
{
    if (editMode())
        applyButton->setEnabled(true);
}

void EmployeeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // onShow runs on every show, so the mode and the lists are read afresh each time the dialog
    // opens.
    Guarded([this] { onShow(); });
}

// Installed only on the four passcode boxes, so the cast finds only those. The base result is
// returned, so the click still reaches the box.
bool EmployeeForm::eventFilter(QObject* watched, QEvent* event)
{
    // A click in a passcode box selects its digit, so the next key replaces it.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}

void EmployeeForm::fillDepartments()
{
    // Blocked so that clearing and refilling does not reach onEditChanged through editTextChanged.
    const QSignalBlocker block(departmentBox);
    departmentBox->clear();
    departmentBox->addItems(SortedTexts(ReadLinesOrFail(main_.DepartmentsPath)));
}

// Lists the employees whose SchOn is exactly ON and leaves out leaveOut, the employee on the form
// (-1 in Add mode). Only ON counts here, while onEmployeeChosen shows a schedule for any SchOn
// except empty and OFF.
void EmployeeForm::fillSyncList(qint64 leaveOut)
{
    std::vector<NamedRecord> scheduled;
    for (const NamedRecord& record : SortedNames(main_.employees)) {
        // GotoRecord moves the table's current record, so any write afterwards needs
        // GotoRecord(loaded_) first, as onApplyClicked does.
        if (record.id != leaveOut && main_.employees.GotoRecord(record.id) &&
            main_.employees.FieldByName(QStringLiteral("SchOn")) == u"ON")
            scheduled.push_back(record);
    }
    FillNames(syncScheduleBox, scheduled);
    // An empty text shows no pick, and onSyncScheduleChosen ignores it.
    syncScheduleBox->setEditText(QString());
}

void EmployeeForm::setInformationEnabled(bool enabled)
{
    // The passcode boxes, employeeBox and the day rows are not in this list; dayRowsPanel follows
    // setScheduleOn instead.
    for (QWidget* box : std::initializer_list<QWidget*>{
             firstNameEdit, middleNameEdit,  lastNameEdit,     addressEdit,       cityEdit,
             stateEdit,     zipEdit,         ssnAreaEdit,      ssnGroupEdit,      ssnSerialEdit,
             jobTitleEdit,  wageEdit,        overtimeWageEdit, vacationHoursEdit, vacationMinutesEdit,
             sickHoursEdit, sickMinutesEdit, scheduleOnBox,    scheduleOffBox,    departmentBox})
        box->setEnabled(enabled);
}

void EmployeeForm::clearInformation()
{
    for (QLineEdit* box :
         {firstNameEdit, middleNameEdit, lastNameEdit, addressEdit, cityEdit, stateEdit, zipEdit, ssnAreaEdit,
          ssnGroupEdit, ssnSerialEdit, jobTitleEdit, passcodeDigit1, passcodeDigit2, passcodeDigit3, passcodeDigit4})
        box->clear();
    passcodeLabel->clear();
    departmentBox->setEditText(QString());
    wageEdit->setText(QStringLiteral("0.00"));
    overtimeWageEdit->setText(QStringLiteral("0.00"));
    vacationHoursEdit->setText(QStringLiteral("0"));
    sickHoursEdit->setText(QStringLiteral("0"));
    vacationMinutesEdit->setText(QStringLiteral("00"));
    sickMinutesEdit->setText(QStringLiteral("00"));
}

void EmployeeForm::onShow()
{
    // Until a pick is made, Apply finds no record to write.
    loaded_ = -1;
    fillDepartments();
    if (editMode()) {
        setWindowTitle(QStringLiteral("Edit employee..."));
        addOrExitButton->setText(QStringLiteral("Exit"));
        // Exit and Cancel move right in Edit mode to make room for Apply; Add mode moves them
        // back.
        addOrExitButton->move(260, addOrExitButton->y());
        cancelButton->move(340, cancelButton->y());
        timeEditButton->show();
        timeEditButton->setEnabled(false);
        transferButton->setEnabled(false);
        applyButton->show();
        titleLabel->setText(selectEmployee);
        titleLabel->show();
        passcodeLabel->show();
        employeeBox->show();
        clearInformation();
        setInformationEnabled(false);
        // Edit mode shows the passcode only in passcodeLabel, and Apply never writes it.
        for (QLineEdit* box : {passcodeDigit1, passcodeDigit2, passcodeDigit3, passcodeDigit4})
            box->hide();
        // The day rows stay hidden until an employee with a schedule is picked.
        setScheduleOn(false);
        FillNames(employeeBox, SortedNames(main_.employees));
        employeeBox->setEditText(selectEmployee);
        employeeBox->setFocus();
        // Comes last, because the clearing and loading above went through onEditChanged and
        // enabled Apply.
        applyButton->setEnabled(false);
        return;
    }
    setWindowTitle(QStringLiteral("Add employee..."));
    addOrExitButton->setText(QStringLiteral("Add"));
    addOrExitButton->move(220, addOrExitButton->y());
    cancelButton->move(300, cancelButton->y());
    transferButton->hide();
    timeEditButton->hide();
    applyButton->hide();
    titleLabel->setText(QStringLiteral("Add a New Employee"));
    titleLabel->show();
    passcodeLabel->hide();
    employeeBox->hide();
    setInformationEnabled(true);
    for (QLineEdit* box : {passcodeDigit1, passcodeDigit2, passcodeDigit3, passcodeDigit4})
        box->show();
    clearInformation();
    // With no departments the box shows a note and stays disabled until
    // setInformationEnabled(true) runs again.
    if (departmentBox->count() == 0) {
        departmentBox->setEditText(noDepartments);
        departmentBox->setEnabled(false);
    }
    setScheduleOn(false);
    ResetScheduleDefaults();
    // No employee is on the form yet, so no one is left out of the sync list.
    fillSyncList(-1);
    passcodeDigit1->setFocus();
}

void EmployeeForm::onEmployeeChosen()
{
    // The placeholder still showing counts as no pick.
    if (employeeBox->currentText() == selectEmployee) {
        message(QStringLiteral("Please select an employee to edit!"));
        return;
    }
    // A negative id is treated as not found. The fields below are read from the table's current
    // record.
    const qint64 id = ChosenRecord(main_.employees, employeeBox);
    if (id < 0) {
        message(notFoundMessage);
        return;
    }
    Table& table = main_.employees;
    setInformationEnabled(true);
    transferButton->show();
    transferButton->setEnabled(true);
    timeEditButton->setEnabled(true);

    const employee::NameParts name = employee::SplitName(table.FieldByName(QStringLiteral("Name")));
    firstNameEdit->setText(name.first);
    middleNameEdit->setText(name.middle);
    lastNameEdit->setText(name.last);
    addressEdit->setText(table.FieldByName(QStringLiteral("Address")));
    cityEdit->setText(table.FieldByName(QStringLiteral("City")));
    stateEdit->setText(table.FieldByName(QStringLiteral("State")));
    zipEdit->setText(table.FieldByName(QStringLiteral("Zip")));
    jobTitleEdit->setText(table.FieldByName(QStringLiteral("Title")));
    wageEdit->setText(table.FieldByName(QStringLiteral("Wage")));
    overtimeWageEdit->setText(table.FieldByName(QStringLiteral("OWage")));
    passcodeLabel->setText(table.FieldByName(QStringLiteral("Passcode")));
    const employee::BalanceParts vacation = employee::SplitBalance(table.FieldByName(QStringLiteral("Vacation")));
    vacationHoursEdit->setText(vacation.hours);
    vacationMinutesEdit->setText(vacation.minutes);
    const employee::BalanceParts sick = employee::SplitBalance(table.FieldByName(QStringLiteral("Sick")));
    sickHoursEdit->setText(sick.hours);
    sickMinutesEdit->setText(sick.minutes);
    const employee::SsnParts ssn = employee::SplitSsn(table.FieldByName(QStringLiteral("SSN")));
    ssnAreaEdit->setText(ssn.area);
    ssnGroupEdit->setText(ssn.group);
    ssnSerialEdit->setText(ssn.serial);
    departmentBox->setEditText(table.FieldByName(QStringLiteral("Department")));

    const QString schOn = table.FieldByName(QStringLiteral("SchOn"));
    const QString stored = table.FieldByName(QStringLiteral("Schedule"));
    // Any SchOn except empty or OFF shows the schedule. With the schedule off, the day rows keep
    // whatever they held and stay hidden.
    const bool on = !schOn.isEmpty() && schOn != u"OFF";
    setScheduleOn(on);
    if (on)
        showStoredSchedule(stored);
    // Set before fillSyncList, which then leaves this employee out of the list.
    loaded_ = id;
    fillSyncList(id);
    // The loads above went through onEditChanged, and a fresh pick starts with nothing to apply.
    applyButton->setEnabled(false);
}

bool EmployeeForm::CheckWageFormat(const QString& wage)
{
    if (employee::IsWageText(wage))
        return true;
    message(employee::WageFormatMessage);
    return false;
}

// Checks only the checked days, and only with the schedule on. Each box must hold a whole number
// in range of at most two characters: an hour of 13 or 0 fails, as do a minute of 60 and any 007.
// Focus goes to the first bad box, Monday first.
bool EmployeeForm::checkScheduleBoxes()
{
    if (!scheduleOnBox->isChecked())
        return true;
    for (const DayRow& row : Days) {
        if (!row.box->isChecked())
            continue;
        for (QLineEdit* box : {row.startHour, row.startMinute, row.endHour, row.endMinute}) {
            const bool minute = box == row.startMinute || box == row.endMinute;
            const std::optional<int> value = TryWholeNumber(box->text());
            if (!value || *value < (minute ? 0 : 1) || *value > (minute ? 59 : 12) || box->text().size() > 2) {
                message(scheduleBoxesMessage);
                box->setFocus();
                return false;
            }
        }
    }
    return true;
}

bool EmployeeForm::nameGiven()
{
    // Any one of the three name parts is enough.
    if (!firstNameEdit->text().isEmpty() || !middleNameEdit->text().isEmpty() || !lastNameEdit->text().isEmpty())
        return true;
    message(QStringLiteral("Please enter a full name!"));
    return false;
}

bool EmployeeForm::checkBalancesWagesAndSchedule()
{
    auto balances = [this] {
        const auto problem = employee::CheckBalances(
            {vacationHoursEdit->text(), vacationMinutesEdit->text(), sickHoursEdit->text(), sickMinutesEdit->text()});
        if (!problem)
            return true;
        message(problem->message);
        // The box index follows the order in which the four texts are handed to CheckBalances.
        const std::array<QLineEdit*, 4> boxes{vacationHoursEdit, vacationMinutesEdit, sickHoursEdit, sickMinutesEdit};
        boxes[static_cast<int>(problem->box)]->setFocus();
        return false;
    };
    auto wages = [this] { return CheckWageFormat(wageEdit->text()) && CheckWageFormat(overtimeWageEdit->text()); };
    // Add checks the balances before the wages, Apply the wages first.
    const bool passed = editMode() ? wages() && balances() : balances() && wages();
    // The schedule boxes are checked only when the balances and wages pass.
    return passed && checkScheduleBoxes();
}

// Writes the boxes into the table's current record, which Add has appended and Apply has put in
// Edit; Passcode is never written here. Add passes writeEmptySchedule true, so a new record with
// the schedule off stores an empty Schedule. Apply passes false, so turning the schedule off keeps
// the stored Schedule text.
void EmployeeForm::setRecordFields(bool writeEmptySchedule)
{
    Table& table = main_.employees;
    table.SetFieldByName(QStringLiteral("Name"),
                         employee::ComposeName(firstNameEdit->text(), middleNameEdit->text(), lastNameEdit->text()));
    table.SetFieldByName(QStringLiteral("Address"), addressEdit->text());
    table.SetFieldByName(QStringLiteral("City"), cityEdit->text());
    table.SetFieldByName(QStringLiteral("State"), stateEdit->text());
    table.SetFieldByName(QStringLiteral("Zip"), zipEdit->text());
    table.SetFieldByName(QStringLiteral("Wage"), wageEdit->text());
    table.SetFieldByName(QStringLiteral("OWage"), overtimeWageEdit->text());
    table.SetFieldByName(QStringLiteral("Title"), jobTitleEdit->text());
    table.SetFieldByName(QStringLiteral("SSN"),
                         employee::ComposeSsn(ssnAreaEdit->text(), ssnGroupEdit->text(), ssnSerialEdit->text()));
    // For an editable box currentText is its edit text, so a department typed but not in the list
    // is stored as typed.
    table.SetFieldByName(QStringLiteral("Department"), departmentBox->currentText());
    if (scheduleOnBox->isChecked()) {
        table.SetFieldByName(QStringLiteral("SchOn"), QStringLiteral("ON"));
        table.SetFieldByName(QStringLiteral("Schedule"), BuildScheduleString());
    } else {
        table.SetFieldByName(QStringLiteral("SchOn"), QStringLiteral("OFF"));
        if (writeEmptySchedule)
            table.SetFieldByName(QStringLiteral("Schedule"), QString());
    }
    table.SetFieldByName(QStringLiteral("Vacation"),
                         employee::ComposeBalance(vacationHoursEdit->text(), vacationMinutesEdit->text()));
    table.SetFieldByName(QStringLiteral("Sick"),
                         employee::ComposeBalance(sickHoursEdit->text(), sickMinutesEdit->text()));
}

void EmployeeForm::onAddOrExitClicked()
{
    if (editMode()) {
        // Exit is refused while Apply is enabled, that is, while edits are still unapplied.
        if (applyButton->isEnabled()) {
            message(QStringLiteral("Changes have been made, please apply them."));
            return;
        }
        accept();
        return;
    }
    if (!nameGiven())
        return;
    const std::array<QLineEdit*, 4> digits{passcodeDigit1, passcodeDigit2, passcodeDigit3, passcodeDigit4};
    // The passcode is built while checking that each box is filled; the digit check follows in a
    // second pass.
    QString passcode;
    for (QLineEdit* box : digits) {
        if (box->text().isEmpty()) {
            message(QStringLiteral("Pass code must contain 4 digits!"));
            return;
        }
        passcode += box->text();
    }
    for (QLineEdit* box : digits) {
        if (!punchline::IsDigitChar(box->text())) {
            message(QStringLiteral("Pass code must be 4 numeric digits"));
            return;
        }
    }
    if (!checkBalancesWagesAndSchedule())
        return;
    Table& table = main_.employees;
    // A passcode that any employee already holds is refused.
    if (PasscodeHolders(table, passcode) > 0) {
        message(employeeimport::PasscodeTakenMessage);
        return;
    }
    // Any throw between Append and Post cancels the new record and rethrows, so no half-filled
    // record stays. accept runs only after a successful Post.
    table.Append();
    try {
        table.SetFieldByName(QStringLiteral("Passcode"), passcode);
        setRecordFields(true);
        table.Post();
    } catch (...) {
        table.Cancel();
        throw;
    }
    accept();
}

void EmployeeForm::onCancelClicked() { reject(); }

void EmployeeForm::onApplyClicked()
{
    if (!nameGiven() || !checkBalancesWagesAndSchedule())
        return;
    Table& table = main_.employees;
    // The table's current record may have moved since the pick, through fillSyncList or a sync
    // choice, so the record is found again by id. A loaded_ of -1 means no pick has been made yet.
    if (loaded_ < 0 || !table.GotoRecord(loaded_)) {
        message(QStringLiteral("Employee data not found!"));
        return;
    }
    // As in Add, a throw while writing cancels the edit and rethrows.
    table.Edit();
    try {
        setRecordFields(false);
        table.Post();
    } catch (...) {
        table.Cancel();
        throw;
    }
    // Only a successful Post clears the unsaved flag.
    applyButton->setEnabled(false);
    // The list keeps the stored name, so Transfer and Time Edit hand over the employee as it is now.
    const QString name = table.FieldByName(QStringLiteral("Name"));
    // Blocked so that renaming the entry emits nothing from employeeBox. The item is renamed only
    // when its data holds the loaded id.
    const QSignalBlocker block(employeeBox);
    if (employeeBox->currentIndex() >= 0 && employeeBox->itemData(employeeBox->currentIndex()).toLongLong() == loaded_)
        employeeBox->setItemText(employeeBox->currentIndex(), name);
    employeeBox->setEditText(name);
}

// Transfer stores the balances at once and Time Edit closes the editor: changes not applied yet would be dropped
// without a word.
bool EmployeeForm::changesApplied()
{
    if (!applyButton->isEnabled())
        return true;
    message(QStringLiteral("You must apply changes on this page before proceeding."));
    return false;
}

void EmployeeForm::onTransferClicked()
{
    if (!changesApplied())
        return;
    vacSickBooking->Execute(*this);
}

void EmployeeForm::onTimeEditClicked()
{
    if (!changesApplied())
        return;
    // showTimeEdit may be unset in recordsServices; the user is then told Time Edit is not
    // available, and the form stays open.
    if (!recordsServices().showTimeEdit) {
        message(NotAvailableYetMessage(QStringLiteral("Time Edit")));
        return;
    }
    // Hands over the name shown in employeeBox and loaded_, then closes this form.
    recordsServices().showTimeEdit(employeeBox->currentText(), loaded_);
    accept();
}

// ---- the scheduling area

void EmployeeForm::setScheduleOn(bool on)
{
    {
        // The blockers end with the inner block, before the panel is shown or hidden, and the two
        // boxes always end up opposite.
        const QSignalBlocker blockOn(scheduleOnBox);
        const QSignalBlocker blockOff(scheduleOffBox);
        scheduleOnBox->setChecked(on);
        scheduleOffBox->setChecked(!on);
    }
    dayRowsPanel->setVisible(on);
    dayRowsPanel->setEnabled(on);
}

// Checks Monday to Friday (days 0 to 4), each from 8:00 AM to 5:00 PM. onDayBoxClicked is called
// directly because setChecked emits toggled only on a change; it also marks the form changed.
void EmployeeForm::ResetScheduleDefaults()
{
    for (int day = 0; day < schedule::DayCount; ++day) {
        DayRow& row = Days[day];
        row.box->setChecked(day < 5);
        onDayBoxClicked(day);
        row.startMinute->setText(QStringLiteral("00"));
        row.endMinute->setText(QStringLiteral("00"));
        row.startHour->setText(QStringLiteral("8"));
        row.endHour->setText(QStringLiteral("5"));
        row.startMarker->setEditText(QStringLiteral("AM"));
        row.endMarker->setEditText(QStringLiteral("PM"));
    }
}

// Both are thin wrappers over schedule::To24Hour and schedule::To12Hour.
QString EmployeeForm::ScheduleTo24Hour(const QString& hhmmMarker) { return schedule::To24Hour(hhmmMarker); }

QString EmployeeForm::SplitScheduleTime(const QString& hhmm) { return schedule::To12Hour(hhmm); }

// Unchecked days keep the Week's default day. A checked day's times go to ScheduleTo24Hour as a
// two-digit hour, two-digit minute and marker: e.g. 8, 0 and AM give 0800AM.
QString EmployeeForm::BuildScheduleString() const
{
    schedule::Week week;
    for (int day = 0; day < schedule::DayCount; ++day) {
        const DayRow& row = Days[day];
        if (!row.box->isChecked())
            continue;
        week[day].start = ScheduleTo24Hour(twoDigits(row.startHour->text()) + twoDigits(row.startMinute->text()) +
                                           row.startMarker->currentText());
        week[day].end = ScheduleTo24Hour(twoDigits(row.endHour->text()) + twoDigits(row.endMinute->text()) +
                                         row.endMarker->currentText());
    }
    return schedule::Format(week);
}

// Unreadable text leaves the rows unchanged. Each working day's 12-hour text is split by position:
// hour in characters 0–1, minute in 2–3, marker in 4–5. Days off keep their old times, hidden by
// onDayBoxClicked.
void EmployeeForm::ParseScheduleString(const QString& text)
{
    const std::optional<schedule::Week> week = schedule::Parse(text);
    if (!week)
        return;
    for (int day = 0; day < schedule::DayCount; ++day) {
        DayRow& row = Days[day];
        const schedule::Day& d = (*week)[day];
        row.box->setChecked(d.Works());
        if (!d.Works())
            continue;
        const QString start = SplitScheduleTime(d.start);
        const QString end = SplitScheduleTime(d.end);
        row.startHour->setText(start.mid(0, 2));
        row.startMinute->setText(start.mid(2, 2));
        row.startMarker->setEditText(start.mid(4, 2));
        row.endHour->setText(end.mid(0, 2));
        row.endMinute->setText(end.mid(2, 2));
        row.endMarker->setEditText(end.mid(4, 2));
    }
}

// Turning the schedule on always shows the default week, not a stored one; turning it off only
// hides the rows.
void EmployeeForm::onScheduleOnClicked()
{
    onEditChanged();
    if (scheduleOnBox->isChecked()) {
        setScheduleOn(true);
        ResetScheduleDefaults();
    } else {
        setScheduleOn(false);
    }
}

// The OFF box drives the same switch from the other side: unchecked means on, and turning the
// schedule on again resets it to the default week.
void EmployeeForm::onScheduleOffClicked()
{
    onEditChanged();
    setScheduleOn(!scheduleOffBox->isChecked());
    if (scheduleOnBox->isChecked())
        ResetScheduleDefaults();
}

// A day off shows Off in gray, hides its six time boxes and disables its up-downs;
// BuildScheduleString then leaves that day at the Week default.
void EmployeeForm::onDayBoxClicked(int day)
{
    onEditChanged();
    DayRow& row = Days[day];
    const bool works = row.box->isChecked();
    row.label->setText(works ? schedule::DayName(day) : QStringLiteral("Off"));
    row.label->setStyleSheet(works ? QStringLiteral("color: black") : QStringLiteral("color: gray"));
    for (QWidget* box : std::initializer_list<QWidget*>{row.startHour, row.startMinute, row.startMarker, row.endHour,
                                                        row.endMinute, row.endMarker})
        box->setVisible(works);
    for (UpDown* upDown : row.upDowns)
        upDown->setEnabled(works);
}

// Copies another scheduled employee's stored schedule into the rows, found through the sync list's
// chosen item. An empty text, as left by fillSyncList, does nothing.
void EmployeeForm::onSyncScheduleChosen()
{
    if (syncScheduleBox->currentText().isEmpty())
        return;
    const qint64 id = ChosenRecord(main_.employees, syncScheduleBox);
    if (id < 0) {
        message(notFoundMessage);
        return;
    }
    showStoredSchedule(main_.employees.FieldByName(QStringLiteral("Schedule")));
    onEditChanged();
}

// Resets first, so an unreadable stored schedule leaves the default week showing next to the
// message. A readable one is drawn over that default week.
void EmployeeForm::showStoredSchedule(const QString& stored)
{
    ResetScheduleDefaults();
    if (schedule::Parse(stored))
        ParseScheduleString(stored);
    else
        message(badScheduleMessage);
}

} // namespace kestrum

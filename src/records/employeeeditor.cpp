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

const QString selectEmployee = QStringLiteral("Select Employee");
const QString notFoundMessage = QStringLiteral("Error: Employee not found!");
const QString noDepartments = QStringLiteral("No Departments");
const QString badScheduleMessage =
    QStringLiteral("This employee's stored schedule could not be read, so the default schedule is shown.");
const QString scheduleBoxesMessage =
    QStringLiteral("Schedule times must be an hour from 1 to 12 and minutes from 00 to 59.");

void message(const QString& text) { Prompter::instance().ShowMessage(text); }

QString twoDigits(const QString& box) { return QString::number(format::StrToInt(box)).rightJustified(2, u'0'); }

} // namespace

TForm2::TForm2(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("Form2"));
    setFixedSize(796, 480);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    Label24 = make<QLabel>(this, QStringLiteral("Label24"), {12, 8, 300, 24});
    Label24->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold"));
    Button5 = make<QPushButton>(this, QStringLiteral("Button5"), {696, 8, 88, 25});
    Button5->setText(QStringLiteral("Time Edit"));

    auto* info = make<QWidget>(this, QStringLiteral("InformationPanel"), {8, 38, 396, 392});
    info->setStyleSheet(QStringLiteral("#InformationPanel { background: silver }"));
    caption(info, QStringLiteral("Employee Information"), {0, 0, 396, 20},
            QStringLiteral("background: navy; color: white; font-weight: bold; padding-left: 4px"));
    caption(info, QStringLiteral("* Pass Code"), {8, 30, 90, 21});
    std::array<QLineEdit**, 4> passcode{&Edit4, &Edit5, &Edit6, &Edit7};
    for (int i = 0; i < 4; ++i) {
        *passcode[i] = make<QLineEdit>(info, QStringLiteral("Edit%1").arg(4 + i), {110 + 26 * i, 28, 22, 24});
        (*passcode[i])->setMaxLength(1);
        (*passcode[i])->setAlignment(Qt::AlignCenter);
        (*passcode[i])->installEventFilter(this);
    }
    Label25 = make<QLabel>(info, QStringLiteral("Label25"), {110, 24, 150, 30});
    Label25->setStyleSheet(QStringLiteral("color: red; font-size: 18pt; font-weight: bold"));

    caption(info, QStringLiteral("First"), {110, 56, 90, 16});
    caption(info, QStringLiteral("Middle"), {204, 56, 80, 16});
    caption(info, QStringLiteral("Last"), {288, 56, 100, 16});
    Edit1 = make<QLineEdit>(info, QStringLiteral("Edit1"), {110, 72, 90, 22});
    Edit48 = make<QLineEdit>(info, QStringLiteral("Edit48"), {204, 72, 80, 22});
    Edit49 = make<QLineEdit>(info, QStringLiteral("Edit49"), {288, 72, 100, 22});
    caption(info, QStringLiteral("* Name"), {8, 74, 90, 18});
    caption(info, QStringLiteral("Address"), {8, 104, 90, 18});
    Edit2 = make<QLineEdit>(info, QStringLiteral("Edit2"), {110, 102, 278, 22});
    caption(info, QStringLiteral("City"), {8, 134, 90, 18});
    Edit3 = make<QLineEdit>(info, QStringLiteral("Edit3"), {110, 132, 278, 22});
    caption(info, QStringLiteral("State"), {8, 164, 90, 18});
    Edit8 = make<QLineEdit>(info, QStringLiteral("Edit8"), {110, 162, 90, 22});
    caption(info, QStringLiteral("Zip"), {232, 164, 40, 18});
    Edit9 = make<QLineEdit>(info, QStringLiteral("Edit9"), {288, 162, 100, 22});
    Edit9->setMaxLength(10);
    caption(info, QStringLiteral("Social Security Number"), {8, 194, 150, 18});
    Edit40 = make<QLineEdit>(info, QStringLiteral("Edit40"), {160, 192, 40, 22});
    Edit41 = make<QLineEdit>(info, QStringLiteral("Edit41"), {208, 192, 30, 22});
    Edit42 = make<QLineEdit>(info, QStringLiteral("Edit42"), {246, 192, 50, 22});
    Edit40->setMaxLength(3);
    Edit41->setMaxLength(2);
    Edit42->setMaxLength(4);
    caption(info, QStringLiteral("Department"), {8, 224, 90, 18});
    ComboBox15 = make<QComboBox>(info, QStringLiteral("ComboBox15"), {110, 222, 278, 22});
    ComboBox15->setEditable(true);
    ComboBox15->setInsertPolicy(QComboBox::NoInsert);
    ComboBox15->setCompleter(nullptr); // a new department is typed whole, never completed to an existing one
    caption(info, QStringLiteral("Hourly wage"), {8, 254, 90, 18});
    Edit11 = make<QLineEdit>(info, QStringLiteral("Edit11"), {110, 252, 70, 22});
    caption(info, QStringLiteral("Job Title"), {204, 254, 80, 18});
    Edit10 = make<QLineEdit>(info, QStringLiteral("Edit10"), {288, 252, 100, 22});
    caption(info, QStringLiteral("Hourly overtime"), {8, 284, 100, 18});
    Edit47 = make<QLineEdit>(info, QStringLiteral("Edit47"), {110, 282, 70, 22});
    caption(info, QStringLiteral("Vacation"), {8, 314, 90, 18});
    Edit43 = make<QLineEdit>(info, QStringLiteral("Edit43"), {110, 312, 40, 22});
    Edit45 = make<QLineEdit>(info, QStringLiteral("Edit45"), {154, 312, 30, 22});
    caption(info, QStringLiteral("Sick"), {204, 314, 80, 18});
    Edit44 = make<QLineEdit>(info, QStringLiteral("Edit44"), {288, 312, 40, 22});
    Edit46 = make<QLineEdit>(info, QStringLiteral("Edit46"), {332, 312, 30, 22});
    for (int x : {110, 288}) {
        caption(info, QStringLiteral("hrs"), {x, 336, 40, 14});
        caption(info, QStringLiteral("mins"), {x + 44, 336, 30, 14});
    }
    Button4 = make<QPushButton>(info, QStringLiteral("Button4"), {110, 356, 80, 25});
    Button4->setText(QStringLiteral("Transfer"));
    caption(this, QStringLiteral("* required information"), {12, 432, 200, 16});

    ComboBox16 = make<QComboBox>(this, QStringLiteral("ComboBox16"), {200, 8, 260, 24});
    TakeWholeNames(ComboBox16);
    ComboBox16->hide();

    buildScheduleArea(this);

    Button1 = make<QPushButton>(this, QStringLiteral("Button1"), {220, 448, 75, 25});
    Button2 = make<QPushButton>(this, QStringLiteral("Button2"), {300, 448, 75, 25});
    Button2->setText(QStringLiteral("&Cancel"));
    Button3 = make<QPushButton>(this, QStringLiteral("Button3"), {420, 448, 75, 25});
    Button3->setText(QStringLiteral("Apply"));
    for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5})
        button->setAutoDefault(false);
    Form14 = new TForm14(main, this);

    auto guarded = [this](void (TForm2::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    connect(Button1, &QPushButton::clicked, this, guarded(&TForm2::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TForm2::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guarded(&TForm2::Button3Click));
    connect(Button4, &QPushButton::clicked, this, guarded(&TForm2::Button4Click));
    connect(Button5, &QPushButton::clicked, this, guarded(&TForm2::Button5Click));
    // A pick, or Enter on a whole name typed (or completed) in the box: a name is looked up whole, never while
    // it is still being typed.
    connect(ComboBox16, &QComboBox::textActivated, this, guarded(&TForm2::ComboBox16Change));
    connect(ComboBox17, &QComboBox::textActivated, this, guarded(&TForm2::ComboBox17Change));

    for (QLineEdit* box : {Edit4,  Edit5,  Edit6,  Edit7,  Edit1,  Edit48, Edit49, Edit2,  Edit3,  Edit8, Edit9,
                           Edit40, Edit41, Edit42, Edit11, Edit10, Edit47, Edit43, Edit45, Edit44, Edit46})
        connect(box, &QLineEdit::textChanged, this, &TForm2::EditChange);
    connect(ComboBox15, &QComboBox::editTextChanged, this, &TForm2::EditChange);
    // Typing a digit moves on to the next passcode box.
    for (int i = 0; i < 3; ++i) {
        QLineEdit* next = *passcode[i + 1];
        connect(*passcode[i], &QLineEdit::textEdited, this, [next](const QString& text) {
            if (!text.isEmpty())
                next->setFocus();
        });
    }
}

void TForm2::buildScheduleArea(QWidget* parent)
{
    auto* area = make<QWidget>(parent, QStringLiteral("SchedulePanel"), {412, 38, 376, 392});
    area->setStyleSheet(QStringLiteral("#SchedulePanel { background: silver }"));
    caption(area, QStringLiteral("Scheduling"), {0, 0, 376, 20},
            QStringLiteral("background: navy; color: white; font-weight: bold; padding-left: 4px"));
    CheckBox2 = make<QCheckBox>(area, QStringLiteral("CheckBox2"), {100, 24, 60, 20});
    CheckBox2->setText(QStringLiteral("ON:"));
    CheckBox2->setLayoutDirection(Qt::RightToLeft);
    CheckBox3 = make<QCheckBox>(area, QStringLiteral("CheckBox3"), {170, 24, 60, 20});
    CheckBox3->setText(QStringLiteral("OFF:"));
    CheckBox3->setLayoutDirection(Qt::RightToLeft);
    CheckBox3->setChecked(true);
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { Guarded([this] { CheckBox2Click(); }); });
    connect(CheckBox3, &QCheckBox::clicked, this, [this] { Guarded([this] { CheckBox3Click(); }); });

    Panel2 = make<QWidget>(area, QStringLiteral("Panel2"), {4, 48, 368, 340});
    caption(Panel2, QStringLiteral("Employee Scheduling turned off..."), {0, 0, 368, 340})
        ->setAlignment(Qt::AlignCenter);
    Panel1 = make<QWidget>(area, QStringLiteral("Panel1"), {4, 48, 368, 340});
    Panel1->setAutoFillBackground(true);
    caption(Panel1, QStringLiteral("From:"), {96, 0, 80, 16});
    caption(Panel1, QStringLiteral("To:"), {232, 0, 80, 16});

    for (int day = 0; day < schedule::DayCount; ++day) {
        DayRow& row = Days[day];
        const int y = 20 + 34 * day;
        // The design numbers Monday's components apart from the six rows after it.
        const int box = day == 0 ? 1 : 3 + day;
        const int edit = 12 + 4 * day;
        const int marker = 1 + 2 * day;
        const int upDown = 1 + 4 * day;
        row.box = make<QCheckBox>(Panel1, QStringLiteral("CheckBox%1").arg(box), {0, y + 2, 20, 20});
        row.label = make<QLabel>(Panel1, QStringLiteral("Label%1").arg(10 + day), {20, y + 2, 72, 20});
        auto timeBox = [&](int number, int x) {
            auto* edit = make<QLineEdit>(Panel1, QStringLiteral("Edit%1").arg(number), {x, y, 24, 22});
            connect(edit, &QLineEdit::textChanged, this, &TForm2::EditChange);
            return edit;
        };
        auto markerBox = [&](int number, int x) {
            auto* combo = make<QComboBox>(Panel1, QStringLiteral("ComboBox%1").arg(number), {x, y, 50, 22});
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
            connect(combo, &QComboBox::editTextChanged, this, &TForm2::EditChange);
            return combo;
        };
        // Monday's boxes are numbered start hour 13, start minute 12, end hour 15, end minute 14; the other
        // days count straight on.
        const bool monday = day == 0;
        row.startHour = timeBox(monday ? 13 : edit, 92);
        row.startMinute = timeBox(monday ? 12 : edit + 1, 134);
        row.startMarker = markerBox(marker, 176);
        row.endHour = timeBox(monday ? 15 : edit + 2, 232);
        row.endMinute = timeBox(monday ? 14 : edit + 3, 274);
        row.endMarker = markerBox(marker + 1, 316);
        const std::array<QLineEdit*, 4> boxes{row.startHour, row.startMinute, row.endHour, row.endMinute};
        const std::array<int, 4> upDownNumbers =
            monday ? std::array<int, 4>{1, 2, 4, 3} : std::array<int, 4>{upDown, upDown + 1, upDown + 2, upDown + 3};
        for (int i = 0; i < 4; ++i) {
            const bool minute = i % 2 == 1;
            auto* upDownControl = new TUpDown(boxes[i], minute ? 0 : 1, minute ? 59 : 12, Panel1);
            upDownControl->setObjectName(QStringLiteral("UpDown%1").arg(upDownNumbers[i]));
            upDownControl->setGeometry(boxes[i]->x() + 24, y, 16, 22);
            row.upDowns[i] = upDownControl;
            if (minute) {
                QLineEdit* minuteBox = boxes[i];
                connect(upDownControl, &TUpDown::Click, this, [minuteBox] {
                    minuteBox->setText(
                        QString::number(TryWholeNumber(minuteBox->text()).value_or(0)).rightJustified(2, u'0'));
                });
            }
        }
        connect(row.box, &QCheckBox::toggled, this, [this, day] { DayBoxClick(day); });
    }
    caption(Panel1, QStringLiteral("...or synchronize with"), {0, 20 + 34 * 7 + 8, 130, 20});
    ComboBox17 = make<QComboBox>(Panel1, QStringLiteral("ComboBox17"), {134, 20 + 34 * 7 + 6, 230, 24});
    TakeWholeNames(ComboBox17);

    // As the form is designed: Monday to Friday 8:00 AM to 5:00 PM, the weekend off.
    ResetScheduleDefaults();
    Panel1->hide();
    Panel1->setEnabled(false);
}

bool TForm2::editMode() const { return main_.EmployeeEditMode; }

void TForm2::EditChange()
{
    if (editMode())
        Button3->setEnabled(true);
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    // A click in a passcode box selects its digit, so the next key replaces it.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::fillDepartments()
{
    const QSignalBlocker block(ComboBox15);
    ComboBox15->clear();
    ComboBox15->addItems(SortedTexts(ReadLinesOrFail(main_.DepartmentsPath)));
}

void TForm2::fillSyncList(qint64 leaveOut)
{
    std::vector<NamedRecord> scheduled;
    for (const NamedRecord& record : SortedNames(main_.Table1)) {
        if (record.id != leaveOut && main_.Table1.GotoRecord(record.id) &&
            main_.Table1.FieldByName(QStringLiteral("SchOn")) == u"ON")
            scheduled.push_back(record);
    }
    FillNames(ComboBox17, scheduled);
    ComboBox17->setEditText(QString());
}

void TForm2::setInformationEnabled(bool enabled)
{
    for (QWidget* box : std::initializer_list<QWidget*>{Edit1,  Edit48, Edit49, Edit2,     Edit3,     Edit8,     Edit9,
                                                        Edit40, Edit41, Edit42, Edit10,    Edit11,    Edit47,    Edit43,
                                                        Edit45, Edit44, Edit46, CheckBox2, CheckBox3, ComboBox15})
        box->setEnabled(enabled);
}

void TForm2::clearInformation()
{
    for (QLineEdit* box : {Edit1, Edit48, Edit49, Edit2, Edit3, Edit8, Edit9, Edit40, Edit41, Edit42, Edit10, Edit4,
                           Edit5, Edit6, Edit7})
        box->clear();
    Label25->clear();
    ComboBox15->setEditText(QString());
    Edit11->setText(QStringLiteral("0.00"));
    Edit47->setText(QStringLiteral("0.00"));
    Edit43->setText(QStringLiteral("0"));
    Edit44->setText(QStringLiteral("0"));
    Edit45->setText(QStringLiteral("00"));
    Edit46->setText(QStringLiteral("00"));
}

void TForm2::FormShow()
{
    loaded_ = -1;
    fillDepartments();
    if (editMode()) {
        setWindowTitle(QStringLiteral("Edit employee..."));
        Button1->setText(QStringLiteral("Exit"));
        Button1->move(260, Button1->y());
        Button2->move(340, Button2->y());
        Button5->show();
        Button5->setEnabled(false);
        Button4->setEnabled(false);
        Button3->show();
        Label24->setText(selectEmployee);
        Label24->show();
        Label25->show();
        ComboBox16->show();
        clearInformation();
        setInformationEnabled(false);
        for (QLineEdit* box : {Edit4, Edit5, Edit6, Edit7})
            box->hide();
        setScheduleOn(false);
        FillNames(ComboBox16, SortedNames(main_.Table1));
        ComboBox16->setEditText(selectEmployee);
        ComboBox16->setFocus();
        Button3->setEnabled(false);
        return;
    }
    setWindowTitle(QStringLiteral("Add employee..."));
    Button1->setText(QStringLiteral("Add"));
    Button1->move(220, Button1->y());
    Button2->move(300, Button2->y());
    Button4->hide();
    Button5->hide();
    Button3->hide();
    Label24->setText(QStringLiteral("Add a New Employee"));
    Label24->show();
    Label25->hide();
    ComboBox16->hide();
    setInformationEnabled(true);
    for (QLineEdit* box : {Edit4, Edit5, Edit6, Edit7})
        box->show();
    clearInformation();
    if (ComboBox15->count() == 0) {
        ComboBox15->setEditText(noDepartments);
        ComboBox15->setEnabled(false);
    }
    setScheduleOn(false);
    ResetScheduleDefaults();
    fillSyncList(-1);
    Edit4->setFocus();
}

void TForm2::ComboBox16Change()
{
    if (ComboBox16->currentText() == selectEmployee) {
        message(QStringLiteral("Please select an employee to edit!"));
        return;
    }
    const qint64 id = ChosenRecord(main_.Table1, ComboBox16);
    if (id < 0) {
        message(notFoundMessage);
        return;
    }
    Table& table = main_.Table1;
    setInformationEnabled(true);
    Button4->show();
    Button4->setEnabled(true);
    Button5->setEnabled(true);

    const employee::NameParts name = employee::SplitName(table.FieldByName(QStringLiteral("Name")));
    Edit1->setText(name.first);
    Edit48->setText(name.middle);
    Edit49->setText(name.last);
    Edit2->setText(table.FieldByName(QStringLiteral("Address")));
    Edit3->setText(table.FieldByName(QStringLiteral("City")));
    Edit8->setText(table.FieldByName(QStringLiteral("State")));
    Edit9->setText(table.FieldByName(QStringLiteral("Zip")));
    Edit10->setText(table.FieldByName(QStringLiteral("Title")));
    Edit11->setText(table.FieldByName(QStringLiteral("Wage")));
    Edit47->setText(table.FieldByName(QStringLiteral("OWage")));
    Label25->setText(table.FieldByName(QStringLiteral("Passcode")));
    const employee::BalanceParts vacation = employee::SplitBalance(table.FieldByName(QStringLiteral("Vacation")));
    Edit43->setText(vacation.hours);
    Edit45->setText(vacation.minutes);
    const employee::BalanceParts sick = employee::SplitBalance(table.FieldByName(QStringLiteral("Sick")));
    Edit44->setText(sick.hours);
    Edit46->setText(sick.minutes);
    const employee::SsnParts ssn = employee::SplitSsn(table.FieldByName(QStringLiteral("SSN")));
    Edit40->setText(ssn.area);
    Edit41->setText(ssn.group);
    Edit42->setText(ssn.serial);
    ComboBox15->setEditText(table.FieldByName(QStringLiteral("Department")));

    const QString schOn = table.FieldByName(QStringLiteral("SchOn"));
    const QString stored = table.FieldByName(QStringLiteral("Schedule"));
    const bool on = !schOn.isEmpty() && schOn != u"OFF";
    setScheduleOn(on);
    if (on)
        showStoredSchedule(stored);
    loaded_ = id;
    fillSyncList(id);
    Button3->setEnabled(false);
}

bool TForm2::CheckWageFormat(const QString& wage)
{
    if (employee::IsWageText(wage))
        return true;
    message(employee::WageFormatMessage);
    return false;
}

bool TForm2::checkScheduleBoxes()
{
    if (!CheckBox2->isChecked())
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

bool TForm2::nameGiven()
{
    if (!Edit1->text().isEmpty() || !Edit48->text().isEmpty() || !Edit49->text().isEmpty())
        return true;
    message(QStringLiteral("Please enter a full name!"));
    return false;
}

bool TForm2::checkBalancesWagesAndSchedule()
{
    auto balances = [this] {
        const auto problem = employee::CheckBalances({Edit43->text(), Edit45->text(), Edit44->text(), Edit46->text()});
        if (!problem)
            return true;
        message(problem->message);
        const std::array<QLineEdit*, 4> boxes{Edit43, Edit45, Edit44, Edit46};
        boxes[static_cast<int>(problem->box)]->setFocus();
        return false;
    };
    auto wages = [this] { return CheckWageFormat(Edit11->text()) && CheckWageFormat(Edit47->text()); };
    // Add checks the balances before the wages, Apply the wages first.
    const bool passed = editMode() ? wages() && balances() : balances() && wages();
    return passed && checkScheduleBoxes();
}

void TForm2::setRecordFields(bool writeEmptySchedule)
{
    Table& table = main_.Table1;
    table.SetFieldByName(QStringLiteral("Name"), employee::ComposeName(Edit1->text(), Edit48->text(), Edit49->text()));
    table.SetFieldByName(QStringLiteral("Address"), Edit2->text());
    table.SetFieldByName(QStringLiteral("City"), Edit3->text());
    table.SetFieldByName(QStringLiteral("State"), Edit8->text());
    table.SetFieldByName(QStringLiteral("Zip"), Edit9->text());
    table.SetFieldByName(QStringLiteral("Wage"), Edit11->text());
    table.SetFieldByName(QStringLiteral("OWage"), Edit47->text());
    table.SetFieldByName(QStringLiteral("Title"), Edit10->text());
    table.SetFieldByName(QStringLiteral("SSN"), employee::ComposeSsn(Edit40->text(), Edit41->text(), Edit42->text()));
    table.SetFieldByName(QStringLiteral("Department"), ComboBox15->currentText());
    if (CheckBox2->isChecked()) {
        table.SetFieldByName(QStringLiteral("SchOn"), QStringLiteral("ON"));
        table.SetFieldByName(QStringLiteral("Schedule"), BuildScheduleString());
    } else {
        table.SetFieldByName(QStringLiteral("SchOn"), QStringLiteral("OFF"));
        if (writeEmptySchedule)
            table.SetFieldByName(QStringLiteral("Schedule"), QString());
    }
    table.SetFieldByName(QStringLiteral("Vacation"), employee::ComposeBalance(Edit43->text(), Edit45->text()));
    table.SetFieldByName(QStringLiteral("Sick"), employee::ComposeBalance(Edit44->text(), Edit46->text()));
}

void TForm2::Button1Click()
{
    if (editMode()) {
        if (Button3->isEnabled()) {
            message(QStringLiteral("Changes have been made, please apply them."));
            return;
        }
        accept();
        return;
    }
    if (!nameGiven())
        return;
    const std::array<QLineEdit*, 4> digits{Edit4, Edit5, Edit6, Edit7};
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
    Table& table = main_.Table1;
    if (PasscodeHolders(table, passcode) > 0) {
        message(employeeimport::PasscodeTakenMessage);
        return;
    }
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

void TForm2::Button2Click() { reject(); }

void TForm2::Button3Click()
{
    if (!nameGiven() || !checkBalancesWagesAndSchedule())
        return;
    Table& table = main_.Table1;
    if (loaded_ < 0 || !table.GotoRecord(loaded_)) {
        message(QStringLiteral("Employee data not found!"));
        return;
    }
    table.Edit();
    try {
        setRecordFields(false);
        table.Post();
    } catch (...) {
        table.Cancel();
        throw;
    }
    Button3->setEnabled(false);
    // The list keeps the stored name, so Transfer and Time Edit hand over the employee as it is now.
    const QString name = table.FieldByName(QStringLiteral("Name"));
    const QSignalBlocker block(ComboBox16);
    if (ComboBox16->currentIndex() >= 0 && ComboBox16->itemData(ComboBox16->currentIndex()).toLongLong() == loaded_)
        ComboBox16->setItemText(ComboBox16->currentIndex(), name);
    ComboBox16->setEditText(name);
}

// Transfer stores the balances at once and Time Edit closes the editor: changes not applied yet would be dropped
// without a word.
bool TForm2::changesApplied()
{
    if (!Button3->isEnabled())
        return true;
    message(QStringLiteral("You must apply changes on this page before proceeding."));
    return false;
}

void TForm2::Button4Click()
{
    if (!changesApplied())
        return;
    Form14->Execute(*this);
}

void TForm2::Button5Click()
{
    if (!changesApplied())
        return;
    if (!recordsServices().showTimeEdit) {
        message(NotAvailableYetMessage(QStringLiteral("Time Edit")));
        return;
    }
    recordsServices().showTimeEdit(ComboBox16->currentText(), loaded_);
    accept();
}

// ---- the scheduling area

void TForm2::setScheduleOn(bool on)
{
    {
        const QSignalBlocker blockOn(CheckBox2);
        const QSignalBlocker blockOff(CheckBox3);
        CheckBox2->setChecked(on);
        CheckBox3->setChecked(!on);
    }
    Panel1->setVisible(on);
    Panel1->setEnabled(on);
}

void TForm2::ResetScheduleDefaults()
{
    for (int day = 0; day < schedule::DayCount; ++day) {
        DayRow& row = Days[day];
        row.box->setChecked(day < 5);
        DayBoxClick(day);
        row.startMinute->setText(QStringLiteral("00"));
        row.endMinute->setText(QStringLiteral("00"));
        row.startHour->setText(QStringLiteral("8"));
        row.endHour->setText(QStringLiteral("5"));
        row.startMarker->setEditText(QStringLiteral("AM"));
        row.endMarker->setEditText(QStringLiteral("PM"));
    }
}

QString TForm2::ScheduleTo24Hour(const QString& hhmmMarker) { return schedule::To24Hour(hhmmMarker); }

QString TForm2::SplitScheduleTime(const QString& hhmm) { return schedule::To12Hour(hhmm); }

QString TForm2::BuildScheduleString() const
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

void TForm2::ParseScheduleString(const QString& text)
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

void TForm2::CheckBox2Click()
{
    EditChange();
    if (CheckBox2->isChecked()) {
        setScheduleOn(true);
        ResetScheduleDefaults();
    } else {
        setScheduleOn(false);
    }
}

void TForm2::CheckBox3Click()
{
    EditChange();
    setScheduleOn(!CheckBox3->isChecked());
    if (CheckBox2->isChecked())
        ResetScheduleDefaults();
}

void TForm2::DayBoxClick(int day)
{
    EditChange();
    DayRow& row = Days[day];
    const bool works = row.box->isChecked();
    row.label->setText(works ? schedule::DayName(day) : QStringLiteral("Off"));
    row.label->setStyleSheet(works ? QStringLiteral("color: black") : QStringLiteral("color: gray"));
    for (QWidget* box : std::initializer_list<QWidget*>{row.startHour, row.startMinute, row.startMarker, row.endHour,
                                                        row.endMinute, row.endMarker})
        box->setVisible(works);
    for (TUpDown* upDown : row.upDowns)
        upDown->setEnabled(works);
}

void TForm2::ComboBox17Change()
{
    if (ComboBox17->currentText().isEmpty())
        return;
    const qint64 id = ChosenRecord(main_.Table1, ComboBox17);
    if (id < 0) {
        message(notFoundMessage);
        return;
    }
    showStoredSchedule(main_.Table1.FieldByName(QStringLiteral("Schedule")));
    EditChange();
}

void TForm2::showStoredSchedule(const QString& stored)
{
    ResetScheduleDefaults();
    if (schedule::Parse(stored))
        ParseScheduleString(stored);
    else
        message(badScheduleMessage);
}

} // namespace kestrum

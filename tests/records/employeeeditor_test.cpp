/*
 * Drives the employee add/edit form through its widgets against a test employee table. Each test
 * checks what is stored, which messages appear, and which boxes are shown or enabled. The
 * EmployeeEditor fixture writes a department list before any test opens the form and resets the
 * records service hooks after each test. Its helpers open the form in add or edit mode, fill every
 * box with valid values, and type a week's schedule into the day rows. Each test opens the form,
 * changes boxes, presses Add/Exit, Apply, Transfer or Time Edit, and then reads the records back
 * through the fixture's field and dump helpers.
 */
#include "clock/punch.h"
#include "employeesfixture.h"
#include "formdriving.h"
#include "platform/textfile.h"
#include "qtprint.h"
#include "records/employeeeditor.h"
#include "records/recordsservices.h"
#include "records/schedule.h"
#include "records/updown.h"
#include "records/vacsicbooking.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// A change to the boxes that the form must refuse with its message.
struct Refusal {
    const char* why;
    std::function<void(EmployeeForm&)> change;
    QString message;
};

class EmployeeEditor : public EmployeesTest {
protected:
    // The form fills its department box from this file when shown, which is why the no-departments
    // test can rewrite the file empty before showAdd. The names are mixed in case so the sort can
    // be checked.
    EmployeeEditor() { textfile::writeLines(main.DepartmentsPath, {"Kitchen", "bar", "Front"}); }
    // Clearing the hooks keeps a showTimeEdit set by one test from reaching the next, where Time
    // Edit must report that it is unavailable.
    ~EmployeeEditor() override { recordsServices() = {}; }

    // An employee the editor can apply as she is, schedule off.
    qint64 addAnn(const QString& schedule = {})
    {
        // The name is first, middle and last joined by single spaces. An empty middle name
        // therefore leaves two spaces, and the form loads it back as Ann, empty and Lee.
        return add({{"Name", "Ann  Lee"},
                    {"Passcode", "1234"},
                    {"Wage", "10.00"},
                    {"OWage", "15.00"},
                    {"Vacation", "000"},
                    {"Sick", "000"},
                    {"SchOn", "OFF"},
                    {"Schedule", schedule}});
    }
    void showAdd()
    {
        // The mode must be set before show, because the title, the passcode boxes and the employee
        // list checked right after show follow it.
        main.EmployeeEditMode = false;
        form.show();
    }
    void showEdit()
    {
        main.EmployeeEditMode = true;
        form.show();
    }
    void pick(QComboBox* list, const QString& name) { Pick(list, name); }
    // Types a name into the list and presses Enter; only a whole name in the list is taken.
    void typeName(QComboBox* list, const QString& name) { TypeName(list, name); }
    void fillNewEmployee()
    {
        // This sets passcode 1234. The refusal tests change the second digit to 9 so the code does
        // not clash with an existing employee's.
        for (auto [box, digit] : {std::pair{form.passcodeDigit1, "1"},
                                  {form.passcodeDigit2, "2"},
                                  {form.passcodeDigit3, "3"},
                                  {form.passcodeDigit4, "4"}})
            box->setText(QLatin1String(digit));
        form.firstNameEdit->setText("Ann");
        form.middleNameEdit->setText("Marie");
        form.lastNameEdit->setText("Lee");
        form.addressEdit->setText("12 Elm St");
        form.cityEdit->setText("Springfield");
        form.stateEdit->setText("IL");
        form.zipEdit->setText("62701-1234");
        form.ssnAreaEdit->setText("123");
        form.ssnGroupEdit->setText("45");
        form.ssnSerialEdit->setText("6789");
        form.departmentBox->setEditText("Kitchen");
        form.wageEdit->setText("12.50");
        form.jobTitleEdit->setText("Cook");
        form.overtimeWageEdit->setText("18.75");
        // Vacation is 12 h 5 min and sick is 40 h 00 min; both are valid, so single-digit minutes
        // are accepted.
        form.vacationHoursEdit->setText("12");
        form.vacationMinutesEdit->setText("5");
        form.sickHoursEdit->setText("40");
        form.sickMinutesEdit->setText("00");
    }
    // The mixed week typed into the rows: midnight to 12:30 PM, Tuesday off, a night shift, and so on.
    void typeMixedSchedule()
    {
        // Clicking the on box shows the day rows. The rows are then filled Monday first, matching
        // the labels rowTexts reads.
        form.scheduleOnBox->click();
        struct Row {
            bool works;
            const char *startHour, *startMinute, *startMarker, *endHour, *endMinute, *endMarker;
        } rows[] = {
            {true, "12", "00", "AM", "12", "30", "PM"}, {false, "", "", "", "", "", ""},
            {true, "10", "00", "pm", "6", "0", "AM"},   {true, "8", "00", "AM", "5", "00", "PM"},
            {true, "1", "05", "PM", "11", "59", "PM"},  {false, "", "", "", "", "", ""},
            {true, "12", "00", "PM", "12", "00", "X"},
        };
        // Rows are typed as a user might, with a lowercase marker and unpadded values such as 6
        // and 0. Loaded rows show padded values such as 06 and 00 and an upper-case marker.
        for (int day = 0; day < 7; ++day) {
            const Row& r = rows[day];
            EmployeeForm::DayRow& row = form.Days[day];
            row.box->setChecked(r.works);
            if (!r.works)
                continue;
            row.startHour->setText(QLatin1String(r.startHour));
            row.startMinute->setText(QLatin1String(r.startMinute));
            row.startMarker->setEditText(QLatin1String(r.startMarker));
            row.endHour->setText(QLatin1String(r.endHour));
            row.endMinute->setText(QLatin1String(r.endMinute));
            row.endMarker->setEditText(QLatin1String(r.endMarker));
        }
    }
    // Returns a row as on/off, its label and its six time boxes in order, so a whole row can be
    // compared in one expectation. A row that is off still reports its hidden texts.
    QStringList rowTexts(int day)
    {
        const EmployeeForm::DayRow& row = form.Days[day];
        return {row.box->isChecked() ? "on" : "off",
                row.label->text(),
                row.startHour->text(),
                row.startMinute->text(),
                row.startMarker->currentText(),
                row.endHour->text(),
                row.endMinute->text(),
                row.endMarker->currentText()};
    }

    EmployeeForm form{main};
};

} // namespace

TEST_F(EmployeeEditor, AddStoresEveryFieldAndTheEmployeeCanPunch)
{
    showAdd();
    EXPECT_EQ(form.windowTitle(), "Add employee...");
    EXPECT_EQ(form.focusWidget(), form.passcodeDigit1);
    // One digit in a passcode box moves the focus on. The department list comes sorted without
    // regard to case, so bar comes ahead of Front and Kitchen.
    QTest::keyClick(form.passcodeDigit1, Qt::Key_7);
    EXPECT_EQ(form.focusWidget(), form.passcodeDigit2) << "a digit moves on to the next box";
    EXPECT_EQ(form.departmentBox->itemText(0), "bar") << "departments sorted without regard to case";
    fillNewEmployee();
    typeMixedSchedule();
    form.addOrExitButton->click();

    // No message means every field passed. The form closes after a successful add, and the new
    // record holds each field that fullEmployee lists.
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(employees.RecordCount(), 1);
    employees.First();
    for (const auto& [name, value] : fullEmployee)
        EXPECT_EQ(employees.FieldByName(name), value) << name.toStdString();

    // Punching with the new passcode finds her under the three name parts joined by single spaces.
    // It writes an IN line for 8:00 on 12/14/2026, ending in CR LF, to Data.
    const PunchOutcome punch = Punch(employees, "1234", QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    EXPECT_TRUE(punch.found);
    EXPECT_EQ(punch.name, "Ann Marie Lee");
    EXPECT_EQ(employees.FieldByName("Data"), "i080012142026\r\n");
}

TEST_F(EmployeeEditor, AddRefusalsStoreNothing)
{
    // The passcode-taken case collides with Bo Ray's 1234 after it restores digits 2 and 3.
    add("Bo Ray", "1234");
    const QString sickHours = "Sick hours must be a numeric value.";
    const QString wage = "You must enter wages in this format 0.00";
    const Refusal cases[] = {
        {"no name",
         [](EmployeeForm& f) {
             f.firstNameEdit->clear();
             f.middleNameEdit->clear();
             f.lastNameEdit->clear();
         },
         "Please enter a full name!"},
        {"passcode box empty", [](EmployeeForm& f) { f.passcodeDigit3->clear(); }, "Pass code must contain 4 digits!"},
        {"passcode not digits", [](EmployeeForm& f) { f.passcodeDigit3->setText("x"); },
         "Pass code must be 4 numeric digits"},
        {"sick minutes not a number", [](EmployeeForm& f) { f.sickMinutesEdit->setText("x"); }, sickHours},
        {"vacation minutes 60", [](EmployeeForm& f) { f.vacationMinutesEdit->setText("60"); },
         "Vacation minutes must be a valid number."},
        {"wage without cents", [](EmployeeForm& f) { f.wageEdit->setText("12"); }, wage},
        {"overtime with one decimal", [](EmployeeForm& f) { f.overtimeWageEdit->setText("12.5"); }, wage},
        {"schedule hour 13",
         [](EmployeeForm& f) {
             f.scheduleOnBox->click();
             f.Days[2].endHour->setText("13");
         },
         "Schedule times must be an hour from 1 to 12 and minutes from 00 to 59."},
        {"passcode taken",
         [](EmployeeForm& f) {
             f.passcodeDigit2->setText("2");
             f.passcodeDigit3->setText("3");
         },
         "This pass code is already taken, please pick another."},
    };
    // The table is dumped once; every refused click must leave it exactly as it was.
    const QStringList before = dump();
    // Each case starts from a full valid entry with passcode 1934 and breaks one thing. Clearing
    // the prompter just before the click leaves that click's message as the only one. reject
    // closes the form so the next case opens it afresh.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.why);
        showAdd();
        fillNewEmployee();
        form.passcodeDigit2->setText("9");
        c.change(form);
        prompter.clear();
        form.addOrExitButton->click();
        EXPECT_EQ(prompter.messages(), QStringList{c.message});
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(dump(), before);
        form.reject();
    }
    // The failed balance check puts the focus in the box it names.
    showAdd();
    fillNewEmployee();
    form.passcodeDigit2->setText("9");
    form.sickMinutesEdit->setText("x");
    form.addOrExitButton->click();
    EXPECT_EQ(form.focusWidget(), form.sickMinutesEdit);
}

TEST_F(EmployeeEditor, AddWithTheScheduleOffAndNoDepartments)
{
    // An empty department file disables the box and shows No Departments. If left in place, that
    // text is stored as the department.
    textfile::writeLines(main.DepartmentsPath, {});
    showAdd();
    EXPECT_FALSE(form.departmentBox->isEnabled());
    EXPECT_EQ(form.departmentBox->currentText(), "No Departments");
    fillNewEmployee();
    form.departmentBox->setEditText("No Departments");
    // With first and middle names cleared, the last name alone passes the name check and is stored
    // with two leading spaces.
    form.firstNameEdit->clear();
    form.middleNameEdit->clear();
    form.addOrExitButton->click();
    ASSERT_FALSE(form.isVisible());
    employees.First();
    EXPECT_EQ(employees.FieldByName("Name"), "  Lee");
    EXPECT_EQ(employees.FieldByName("SchOn"), "OFF");
    EXPECT_EQ(employees.FieldByName("Schedule"), "");
    EXPECT_EQ(employees.FieldByName("Department"), "No Departments");
}

TEST_F(EmployeeEditor, EditLoadsTheExactNameAndAppliesToThatRecord)
{
    // Jo  Smith is a prefix of Jo  Smithers. The edit must therefore load and write by exact name
    // and record id, not by the first name that starts the same.
    const qint64 smithers = add({{"Name", "Jo  Smithers"}, {"Passcode", "1111"}, {"Zip", "11111"}});
    const qint64 smith = add({{"Name", "Jo  Smith"},
                              {"Passcode", "2222"},
                              {"Address", "1 Main St"},
                              {"Zip", "22222"},
                              {"SSN", "--"},
                              {"Wage", "10.00"},
                              {"OWage", "15.00"},
                              {"Vacation", "1205"},
                              {"Sick", "000"},
                              {"Department", "Gone"},
                              {"SchOn", "ON"},
                              {"Schedule", mixedSchedule},
                              {"InOut", "i080012142026"},
                              {"Data", "i080012142026\r\n"},
                              {"VacSic", "v080012012026\r\n"}});
    showEdit();
    EXPECT_EQ(form.windowTitle(), "Edit employee...");
    // Until an employee is loaded, Apply and the detail boxes are disabled and the passcode boxes
    // are hidden; after loading, the passcode shows as a label.
    EXPECT_EQ(form.employeeBox->currentText(), "Select Employee");
    EXPECT_FALSE(form.applyButton->isEnabled());
    EXPECT_FALSE(form.firstNameEdit->isEnabled());
    EXPECT_FALSE(form.passcodeDigit1->isVisible());

    // A partial name is not completed to a match. It gives the not-found message and loads
    // nothing, so LoadedRecord stays -1.
    typeName(form.employeeBox, "Jo");
    EXPECT_EQ(form.LoadedRecord(), -1) << "the beginning of a name finds nobody";
    EXPECT_EQ(prompter.messages(), QStringList{"Error: Employee not found!"});
    EXPECT_EQ(form.employeeBox->currentText(), "Jo") << "nothing completed";
    prompter.clear();
    typeName(form.employeeBox, "Jo  Smith");
    EXPECT_EQ(form.LoadedRecord(), smith);
    EXPECT_EQ(form.passcodeLabel->text(), "2222");
    EXPECT_EQ((QStringList{form.firstNameEdit->text(), form.middleNameEdit->text(), form.lastNameEdit->text()}),
              (QStringList{"Jo", "", "Smith"}));
    // Stored balances are hours followed by two minute digits: 1205 loads as 12 and 05, and 000 as
    // 0 and 00. An SSN of -- loads as three empty boxes and is written back as --.
    EXPECT_EQ((QStringList{form.vacationHoursEdit->text(), form.vacationMinutesEdit->text(), form.sickHoursEdit->text(),
                           form.sickMinutesEdit->text()}),
              (QStringList{"12", "05", "0", "00"}));
    EXPECT_EQ((QStringList{form.ssnAreaEdit->text(), form.ssnGroupEdit->text(), form.ssnSerialEdit->text()}),
              (QStringList{"", "", ""}));
    // A department missing from the department file is still shown as stored.
    EXPECT_EQ(form.departmentBox->currentText(), "Gone");
    EXPECT_TRUE(form.scheduleOnBox->isChecked());
    EXPECT_EQ(rowTexts(0), (QStringList{"on", "Monday", "12", "00", "AM", "12", "30", "PM"}));
    EXPECT_EQ(rowTexts(1).mid(0, 2), (QStringList{"off", "Off"}));
    EXPECT_EQ(rowTexts(2), (QStringList{"on", "Wednesday", "10", "00", "PM", "06", "00", "AM"}));
    EXPECT_EQ(rowTexts(4), (QStringList{"on", "Friday", "01", "05", "PM", "11", "59", "PM"}));
    EXPECT_FALSE(form.applyButton->isEnabled()) << "loading leaves Apply disabled";

    // Any edit enables Apply. Add/Exit then refuses to close the form until the change is applied.
    form.zipEdit->setText("99999");
    EXPECT_TRUE(form.applyButton->isEnabled());
    prompter.clear();
    form.addOrExitButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Changes have been made, please apply them."});
    EXPECT_TRUE(form.isVisible());
    // Apply writes the boxes back and disables itself again. Fields the form does not edit, such
    // as InOut, Data and VacSic, keep their stored text.
    form.applyButton->click();
    EXPECT_FALSE(form.applyButton->isEnabled());
    EXPECT_EQ(field(smith, "Zip"), "99999");
    EXPECT_EQ(field(smith, "Schedule"), mixedSchedule) << "the schedule goes through the rows unchanged";
    EXPECT_EQ(field(smith, "Name"), "Jo  Smith");
    EXPECT_EQ(field(smith, "SSN"), "--");
    EXPECT_EQ(field(smith, "Vacation"), "1205");
    EXPECT_EQ(field(smith, "InOut"), "i080012142026");
    EXPECT_EQ(field(smith, "Data"), "i080012142026\r\n");
    EXPECT_EQ(field(smith, "VacSic"), "v080012012026\r\n");
    EXPECT_EQ(field(smithers, "Zip"), "11111") << "the near-duplicate is untouched";

    // A change of the last name alone is applied too, and the list follows the new name.
    form.lastNameEdit->setText("Smythe");
    form.applyButton->click();
    EXPECT_EQ(field(smith, "Name"), "Jo  Smythe");
    // The employee list entry is renamed to match the new name.
    EXPECT_EQ(form.employeeBox->currentText(), "Jo  Smythe");
    form.addOrExitButton->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(EmployeeEditor, ApplyRefusalsStoreNothing)
{
    const qint64 ann = addAnn();
    const Refusal cases[] = {
        {"no name",
         [](EmployeeForm& f) {
             f.firstNameEdit->clear();
             f.lastNameEdit->clear();
         },
         "Please enter a full name!"},
        {"wage", [](EmployeeForm& f) { f.wageEdit->setText("1250"); }, "You must enter wages in this format 0.00"},
        {"sick minutes 005", [](EmployeeForm& f) { f.sickMinutesEdit->setText("005"); },
         "Sick minutes must be a valid number."},
        {"vacation hours -1", [](EmployeeForm& f) { f.vacationHoursEdit->setText("-1"); },
         "Vacation hours must be a numeric value."},
        {"record gone",
         [this, ann](EmployeeForm&) {
             // Deleting the record after it was loaded leaves Apply nothing to write to.
             ASSERT_TRUE(employees.GotoRecord(ann));
             employees.Delete();
         },
         "Employee data not found!"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.why);
        showEdit();
        // The pick is skipped once no record is left.
        if (employees.RecordCount() > 0)
            pick(form.employeeBox, "Ann  Lee");
        c.change(form);
        // The dump is taken after the change, so the record-gone case's deletion is part of the
        // expected state. Editing Zip afterwards enables Apply.
        const QStringList before = dump();
        form.zipEdit->setText("12345");
        prompter.clear();
        form.applyButton->click();
        EXPECT_EQ(prompter.messages(), QStringList{c.message});
        EXPECT_TRUE(form.applyButton->isEnabled());
        EXPECT_EQ(dump(), before);
        form.reject();
    }
}

TEST_F(EmployeeEditor, SwitchingTheScheduleOffKeepsTheStoredOne)
{
    // Ann is stored with the schedule off but a schedule kept; Bo has the same schedule switched
    // on.
    const qint64 ann = addAnn(mixedSchedule);
    add({{"Name", "Bo  Ray"}, {"Passcode", "2222"}, {"SchOn", "ON"}, {"Schedule", mixedSchedule}});
    showEdit();
    pick(form.employeeBox, "Ann  Lee");
    // Loading with SchOn OFF leaves the on box clear and the day rows hidden.
    EXPECT_FALSE(form.scheduleOnBox->isChecked());
    EXPECT_FALSE(form.dayRowsPanel->isVisible());
    EXPECT_EQ(form.syncScheduleBox->count(), 1) << "the sync list holds the scheduled employees";

    form.scheduleOnBox->click();
    EXPECT_TRUE(form.dayRowsPanel->isVisible());
    EXPECT_FALSE(form.scheduleOffBox->isChecked());
    EXPECT_TRUE(form.applyButton->isEnabled());
    EXPECT_EQ(form.BuildScheduleString(), schedule::DefaultString()) << "switching on starts from the defaults";
    // Saturday is off in the defaults. The row keeps its default times, but its boxes are hidden
    // and its arrows disabled.
    EXPECT_EQ(rowTexts(5), (QStringList{"off", "Off", "8", "00", "AM", "5", "00", "PM"}));
    EXPECT_FALSE(form.Days[5].startHour->isVisible());
    EXPECT_FALSE(form.Days[5].upDowns[0]->isEnabled());

    prompter.clear();
    // Only an exact name copies a schedule; picking Bo  Ray then copies his rows into the form.
    typeName(form.syncScheduleBox, "Bo");
    EXPECT_EQ(prompter.messages(), QStringList{"Error: Employee not found!"});
    EXPECT_EQ(form.BuildScheduleString(), schedule::DefaultString()) << "a part of a name copies nobody's schedule";
    pick(form.syncScheduleBox, "Bo  Ray");
    EXPECT_EQ(form.BuildScheduleString(), mixedSchedule);

    // Switching off hides the rows. Apply then stores SchOn OFF and leaves the Schedule field
    // holding the stored week.
    form.scheduleOffBox->click();
    EXPECT_FALSE(form.dayRowsPanel->isVisible());
    EXPECT_FALSE(form.scheduleOnBox->isChecked());
    form.applyButton->click();
    EXPECT_EQ(field(ann, "SchOn"), "OFF");
    EXPECT_EQ(field(ann, "Schedule"), mixedSchedule);
}

TEST_F(EmployeeEditor, AnUnreadableStoredScheduleShowsTheDefaults)
{
    // The form cannot read this schedule string. It warns and shows the defaults while leaving the
    // schedule switched on.
    add({{"Name", "Ann  Lee"}, {"Passcode", "1234"}, {"SchOn", "ON"}, {"Schedule", "M0800-1700T08"}});
    showEdit();
    pick(form.employeeBox, "Ann  Lee");
    EXPECT_EQ(prompter.messages(),
              QStringList{"This employee's stored schedule could not be read, so the default schedule is shown."});
    EXPECT_TRUE(form.scheduleOnBox->isChecked());
    EXPECT_EQ(form.BuildScheduleString(), schedule::DefaultString());
}

TEST_F(EmployeeEditor, MinuteArrowsWrapAndWriteTwoDigits)
{
    showAdd();
    form.scheduleOnBox->click();
    // upDowns[1] steps the start minute and upDowns[0] the start hour. From the default 00, one
    // step down wraps to 59 and one step up returns to 00, always with two digits. The hour wraps
    // from 12 to 1 with no leading zero.
    EmployeeForm::DayRow& monday = form.Days[0];
    monday.upDowns[1]->Step(-1);
    EXPECT_EQ(monday.startMinute->text(), "59");
    monday.upDowns[1]->Step(1);
    EXPECT_EQ(monday.startMinute->text(), "00");
    monday.upDowns[1]->Step(1);
    EXPECT_EQ(monday.startMinute->text(), "01");
    monday.startHour->setText("12");
    monday.upDowns[0]->Step(1);
    EXPECT_EQ(monday.startHour->text(), "1");
    // Arrows and boxes carry object names built from the day and the box, so findChild can reach
    // them.
    EXPECT_EQ(form.findChild<UpDown*>("mondayEndHourUpDown"), monday.upDowns[2]);
    EXPECT_EQ(form.findChild<QLineEdit*>("sundayEndMinute"), form.Days[6].endMinute);
}

TEST_F(EmployeeEditor, TimeEditGoesThroughItsSlotAndTransferOpensTheBooking)
{
    const qint64 ann = addAnn();
    showEdit();
    pick(form.employeeBox, "Ann  Lee");
    // With no showTimeEdit hook set, Time Edit only reports that it is unavailable, and the form
    // stays open.
    form.timeEditButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Time Edit is not available yet."});
    EXPECT_TRUE(form.isVisible());

    QStringList calls;
    // The hook records the name it is given and whether the id is Ann's record.
    recordsServices().showTimeEdit = [&](const QString& name, qint64 id) {
        calls << "time edit " + name + (id == ann ? " (her record)" : "");
    };
    WhileModal(form.vacSickBooking, [&] { calls << "booking shown"; });
    // A pending change blocks both Transfer and Time Edit with the same message, and neither call
    // goes through.
    form.zipEdit->setText("1");
    prompter.clear();
    form.transferButton->click();
    form.timeEditButton->click();
    const QString applyFirst = "You must apply changes on this page before proceeding.";
    EXPECT_EQ(prompter.messages(), (QStringList{applyFirst, applyFirst}));
    EXPECT_EQ(calls, QStringList());
    // After Apply, Transfer opens the booking dialog. Time Edit then passes the stored name and
    // record id and closes the editor.
    form.applyButton->click();
    form.transferButton->click();
    form.timeEditButton->click();
    EXPECT_EQ(calls, (QStringList{"booking shown", "time edit Ann  Lee (her record)"}));
    EXPECT_FALSE(form.isVisible()) << "the editor closes after Time Edit";
}

TEST_F(EmployeeEditor, LoadMessages)
{
    const qint64 ann = add("Ann  Lee", "1234");
    showEdit();
    // Asking for the chosen employee before any has been picked gives the select-an-employee
    // message.
    form.onEmployeeChosen();
    // The record is deleted while its name is still in the list. Picking it then reports not
    // found, and the detail boxes stay disabled.
    ASSERT_TRUE(employees.GotoRecord(ann));
    employees.Delete();
    pick(form.employeeBox, "Ann  Lee");
    EXPECT_EQ(prompter.messages(), (QStringList{"Please select an employee to edit!", "Error: Employee not found!"}));
    EXPECT_FALSE(form.firstNameEdit->isEnabled());
}

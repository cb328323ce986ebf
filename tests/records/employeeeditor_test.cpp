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
    std::function<void(TForm2&)> change;
    QString message;
};

class EmployeeEditor : public EmployeesTest {
protected:
    EmployeeEditor() { textfile::writeLines(main.DepartmentsPath, {"Kitchen", "bar", "Front"}); }
    ~EmployeeEditor() override { recordsServices() = {}; }

    // An employee the editor can apply as she is, schedule off.
    qint64 addAnn(const QString& schedule = {})
    {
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
        for (auto [box, digit] : {std::pair{form.Edit4, "1"}, {form.Edit5, "2"}, {form.Edit6, "3"}, {form.Edit7, "4"}})
            box->setText(QLatin1String(digit));
        form.Edit1->setText("Ann");
        form.Edit48->setText("Marie");
        form.Edit49->setText("Lee");
        form.Edit2->setText("12 Elm St");
        form.Edit3->setText("Springfield");
        form.Edit8->setText("IL");
        form.Edit9->setText("62701-1234");
        form.Edit40->setText("123");
        form.Edit41->setText("45");
        form.Edit42->setText("6789");
        form.ComboBox15->setEditText("Kitchen");
        form.Edit11->setText("12.50");
        form.Edit10->setText("Cook");
        form.Edit47->setText("18.75");
        form.Edit43->setText("12");
        form.Edit45->setText("5");
        form.Edit44->setText("40");
        form.Edit46->setText("00");
    }
    // The mixed week typed into the rows: midnight to 12:30 PM, Tuesday off, a night shift, and so on.
    void typeMixedSchedule()
    {
        form.CheckBox2->click();
        struct Row {
            bool works;
            const char *startHour, *startMinute, *startMarker, *endHour, *endMinute, *endMarker;
        } rows[] = {
            {true, "12", "00", "AM", "12", "30", "PM"}, {false, "", "", "", "", "", ""},
            {true, "10", "00", "pm", "6", "0", "AM"},   {true, "8", "00", "AM", "5", "00", "PM"},
            {true, "1", "05", "PM", "11", "59", "PM"},  {false, "", "", "", "", "", ""},
            {true, "12", "00", "PM", "12", "00", "X"},
        };
        for (int day = 0; day < 7; ++day) {
            const Row& r = rows[day];
            TForm2::DayRow& row = form.Days[day];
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
    QStringList rowTexts(int day)
    {
        const TForm2::DayRow& row = form.Days[day];
        return {row.box->isChecked() ? "on" : "off",
                row.label->text(),
                row.startHour->text(),
                row.startMinute->text(),
                row.startMarker->currentText(),
                row.endHour->text(),
                row.endMinute->text(),
                row.endMarker->currentText()};
    }

    TForm2 form{main};
};

} // namespace

TEST_F(EmployeeEditor, AddStoresEveryFieldAndTheEmployeeCanPunch)
{
    showAdd();
    EXPECT_EQ(form.windowTitle(), "Add employee...");
    EXPECT_EQ(form.focusWidget(), form.Edit4);
    QTest::keyClick(form.Edit4, Qt::Key_7);
    EXPECT_EQ(form.focusWidget(), form.Edit5) << "a digit moves on to the next box";
    EXPECT_EQ(form.ComboBox15->itemText(0), "bar") << "departments sorted without regard to case";
    fillNewEmployee();
    typeMixedSchedule();
    form.Button1->click();

    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(employees.RecordCount(), 1);
    employees.First();
    for (const auto& [name, value] : fullEmployee)
        EXPECT_EQ(employees.FieldByName(name), value) << name.toStdString();

    const PunchOutcome punch = Punch(employees, "1234", QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    EXPECT_TRUE(punch.found);
    EXPECT_EQ(punch.name, "Ann Marie Lee");
    EXPECT_EQ(employees.FieldByName("Data"), "i080012142026\r\n");
}

TEST_F(EmployeeEditor, AddRefusalsStoreNothing)
{
    add("Bo Ray", "1234");
    const QString sickHours = "Sick hours must be a numeric value.";
    const QString wage = "You must enter wages in this format 0.00";
    const Refusal cases[] = {
        {"no name",
         [](TForm2& f) {
             f.Edit1->clear();
             f.Edit48->clear();
             f.Edit49->clear();
         },
         "Please enter a full name!"},
        {"passcode box empty", [](TForm2& f) { f.Edit6->clear(); }, "Pass code must contain 4 digits!"},
        {"passcode not digits", [](TForm2& f) { f.Edit6->setText("x"); }, "Pass code must be 4 numeric digits"},
        {"sick minutes not a number", [](TForm2& f) { f.Edit46->setText("x"); }, sickHours},
        {"vacation minutes 60", [](TForm2& f) { f.Edit45->setText("60"); }, "Vacation minutes must be a valid number."},
        {"wage without cents", [](TForm2& f) { f.Edit11->setText("12"); }, wage},
        {"overtime with one decimal", [](TForm2& f) { f.Edit47->setText("12.5"); }, wage},
        {"schedule hour 13",
         [](TForm2& f) {
             f.CheckBox2->click();
             f.Days[2].endHour->setText("13");
         },
         "Schedule times must be an hour from 1 to 12 and minutes from 00 to 59."},
        {"passcode taken",
         [](TForm2& f) {
             f.Edit5->setText("2");
             f.Edit6->setText("3");
         },
         "This pass code is already taken, please pick another."},
    };
    const QStringList before = dump();
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.why);
        showAdd();
        fillNewEmployee();
        form.Edit5->setText("9");
        c.change(form);
        prompter.clear();
        form.Button1->click();
        EXPECT_EQ(prompter.messages(), QStringList{c.message});
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(dump(), before);
        form.reject();
    }
    // The failed balance check puts the focus in the box it names.
    showAdd();
    fillNewEmployee();
    form.Edit5->setText("9");
    form.Edit46->setText("x");
    form.Button1->click();
    EXPECT_EQ(form.focusWidget(), form.Edit46);
}

TEST_F(EmployeeEditor, AddWithTheScheduleOffAndNoDepartments)
{
    textfile::writeLines(main.DepartmentsPath, {});
    showAdd();
    EXPECT_FALSE(form.ComboBox15->isEnabled());
    EXPECT_EQ(form.ComboBox15->currentText(), "No Departments");
    fillNewEmployee();
    form.ComboBox15->setEditText("No Departments");
    form.Edit1->clear();
    form.Edit48->clear();
    form.Button1->click();
    ASSERT_FALSE(form.isVisible());
    employees.First();
    EXPECT_EQ(employees.FieldByName("Name"), "  Lee");
    EXPECT_EQ(employees.FieldByName("SchOn"), "OFF");
    EXPECT_EQ(employees.FieldByName("Schedule"), "");
    EXPECT_EQ(employees.FieldByName("Department"), "No Departments");
}

TEST_F(EmployeeEditor, EditLoadsTheExactNameAndAppliesToThatRecord)
{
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
    EXPECT_EQ(form.ComboBox16->currentText(), "Select Employee");
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_FALSE(form.Edit1->isEnabled());
    EXPECT_FALSE(form.Edit4->isVisible());

    typeName(form.ComboBox16, "Jo");
    EXPECT_EQ(form.LoadedRecord(), -1) << "the beginning of a name finds nobody";
    EXPECT_EQ(prompter.messages(), QStringList{"Error: Employee not found!"});
    EXPECT_EQ(form.ComboBox16->currentText(), "Jo") << "nothing completed";
    prompter.clear();
    typeName(form.ComboBox16, "Jo  Smith");
    EXPECT_EQ(form.LoadedRecord(), smith);
    EXPECT_EQ(form.Label25->text(), "2222");
    EXPECT_EQ((QStringList{form.Edit1->text(), form.Edit48->text(), form.Edit49->text()}),
              (QStringList{"Jo", "", "Smith"}));
    EXPECT_EQ((QStringList{form.Edit43->text(), form.Edit45->text(), form.Edit44->text(), form.Edit46->text()}),
              (QStringList{"12", "05", "0", "00"}));
    EXPECT_EQ((QStringList{form.Edit40->text(), form.Edit41->text(), form.Edit42->text()}), (QStringList{"", "", ""}));
    EXPECT_EQ(form.ComboBox15->currentText(), "Gone");
    EXPECT_TRUE(form.CheckBox2->isChecked());
    EXPECT_EQ(rowTexts(0), (QStringList{"on", "Monday", "12", "00", "AM", "12", "30", "PM"}));
    EXPECT_EQ(rowTexts(1).mid(0, 2), (QStringList{"off", "Off"}));
    EXPECT_EQ(rowTexts(2), (QStringList{"on", "Wednesday", "10", "00", "PM", "06", "00", "AM"}));
    EXPECT_EQ(rowTexts(4), (QStringList{"on", "Friday", "01", "05", "PM", "11", "59", "PM"}));
    EXPECT_FALSE(form.Button3->isEnabled()) << "loading leaves Apply disabled";

    form.Edit9->setText("99999");
    EXPECT_TRUE(form.Button3->isEnabled());
    prompter.clear();
    form.Button1->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Changes have been made, please apply them."});
    EXPECT_TRUE(form.isVisible());
    form.Button3->click();
    EXPECT_FALSE(form.Button3->isEnabled());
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
    form.Edit49->setText("Smythe");
    form.Button3->click();
    EXPECT_EQ(field(smith, "Name"), "Jo  Smythe");
    EXPECT_EQ(form.ComboBox16->currentText(), "Jo  Smythe");
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(EmployeeEditor, ApplyRefusalsStoreNothing)
{
    const qint64 ann = addAnn();
    const Refusal cases[] = {
        {"no name",
         [](TForm2& f) {
             f.Edit1->clear();
             f.Edit49->clear();
         },
         "Please enter a full name!"},
        {"wage", [](TForm2& f) { f.Edit11->setText("1250"); }, "You must enter wages in this format 0.00"},
        {"sick minutes 005", [](TForm2& f) { f.Edit46->setText("005"); }, "Sick minutes must be a valid number."},
        {"vacation hours -1", [](TForm2& f) { f.Edit43->setText("-1"); }, "Vacation hours must be a numeric value."},
        {"record gone",
         [this, ann](TForm2&) {
             ASSERT_TRUE(employees.GotoRecord(ann));
             employees.Delete();
         },
         "Employee data not found!"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.why);
        showEdit();
        if (employees.RecordCount() > 0)
            pick(form.ComboBox16, "Ann  Lee");
        c.change(form);
        const QStringList before = dump();
        form.Edit9->setText("12345");
        prompter.clear();
        form.Button3->click();
        EXPECT_EQ(prompter.messages(), QStringList{c.message});
        EXPECT_TRUE(form.Button3->isEnabled());
        EXPECT_EQ(dump(), before);
        form.reject();
    }
}

TEST_F(EmployeeEditor, SwitchingTheScheduleOffKeepsTheStoredOne)
{
    const qint64 ann = addAnn(mixedSchedule);
    add({{"Name", "Bo  Ray"}, {"Passcode", "2222"}, {"SchOn", "ON"}, {"Schedule", mixedSchedule}});
    showEdit();
    pick(form.ComboBox16, "Ann  Lee");
    EXPECT_FALSE(form.CheckBox2->isChecked());
    EXPECT_FALSE(form.Panel1->isVisible());
    EXPECT_EQ(form.ComboBox17->count(), 1) << "the sync list holds the scheduled employees";

    form.CheckBox2->click();
    EXPECT_TRUE(form.Panel1->isVisible());
    EXPECT_FALSE(form.CheckBox3->isChecked());
    EXPECT_TRUE(form.Button3->isEnabled());
    EXPECT_EQ(form.BuildScheduleString(), schedule::DefaultString()) << "switching on starts from the defaults";
    EXPECT_EQ(rowTexts(5), (QStringList{"off", "Off", "8", "00", "AM", "5", "00", "PM"}));
    EXPECT_FALSE(form.Days[5].startHour->isVisible());
    EXPECT_FALSE(form.Days[5].upDowns[0]->isEnabled());

    prompter.clear();
    typeName(form.ComboBox17, "Bo");
    EXPECT_EQ(prompter.messages(), QStringList{"Error: Employee not found!"});
    EXPECT_EQ(form.BuildScheduleString(), schedule::DefaultString()) << "a part of a name copies nobody's schedule";
    pick(form.ComboBox17, "Bo  Ray");
    EXPECT_EQ(form.BuildScheduleString(), mixedSchedule);

    form.CheckBox3->click();
    EXPECT_FALSE(form.Panel1->isVisible());
    EXPECT_FALSE(form.CheckBox2->isChecked());
    form.Button3->click();
    EXPECT_EQ(field(ann, "SchOn"), "OFF");
    EXPECT_EQ(field(ann, "Schedule"), mixedSchedule);
}

TEST_F(EmployeeEditor, AnUnreadableStoredScheduleShowsTheDefaults)
{
    add({{"Name", "Ann  Lee"}, {"Passcode", "1234"}, {"SchOn", "ON"}, {"Schedule", "M0800-1700T08"}});
    showEdit();
    pick(form.ComboBox16, "Ann  Lee");
    EXPECT_EQ(prompter.messages(),
              QStringList{"This employee's stored schedule could not be read, so the default schedule is shown."});
    EXPECT_TRUE(form.CheckBox2->isChecked());
    EXPECT_EQ(form.BuildScheduleString(), schedule::DefaultString());
}

TEST_F(EmployeeEditor, MinuteArrowsWrapAndWriteTwoDigits)
{
    showAdd();
    form.CheckBox2->click();
    TForm2::DayRow& monday = form.Days[0];
    monday.upDowns[1]->Step(-1);
    EXPECT_EQ(monday.startMinute->text(), "59");
    monday.upDowns[1]->Step(1);
    EXPECT_EQ(monday.startMinute->text(), "00");
    monday.upDowns[1]->Step(1);
    EXPECT_EQ(monday.startMinute->text(), "01");
    monday.startHour->setText("12");
    monday.upDowns[0]->Step(1);
    EXPECT_EQ(monday.startHour->text(), "1");
    EXPECT_EQ(form.findChild<TUpDown*>("UpDown4"), monday.upDowns[2]);
    EXPECT_EQ(form.findChild<QLineEdit*>("Edit39"), form.Days[6].endMinute);
}

TEST_F(EmployeeEditor, TimeEditGoesThroughItsSlotAndTransferOpensTheBooking)
{
    const qint64 ann = addAnn();
    showEdit();
    pick(form.ComboBox16, "Ann  Lee");
    form.Button5->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Time Edit is not available yet."});
    EXPECT_TRUE(form.isVisible());

    QStringList calls;
    recordsServices().showTimeEdit = [&](const QString& name, qint64 id) {
        calls << "time edit " + name + (id == ann ? " (her record)" : "");
    };
    WhileModal(form.Form14, [&] { calls << "booking shown"; });
    form.Edit9->setText("1");
    prompter.clear();
    form.Button4->click();
    form.Button5->click();
    const QString applyFirst = "You must apply changes on this page before proceeding.";
    EXPECT_EQ(prompter.messages(), (QStringList{applyFirst, applyFirst}));
    EXPECT_EQ(calls, QStringList());
    form.Button3->click();
    form.Button4->click();
    form.Button5->click();
    EXPECT_EQ(calls, (QStringList{"booking shown", "time edit Ann  Lee (her record)"}));
    EXPECT_FALSE(form.isVisible()) << "the editor closes after Time Edit";
}

TEST_F(EmployeeEditor, LoadMessages)
{
    const qint64 ann = add("Ann  Lee", "1234");
    showEdit();
    form.ComboBox16Change();
    ASSERT_TRUE(employees.GotoRecord(ann));
    employees.Delete();
    pick(form.ComboBox16, "Ann  Lee");
    EXPECT_EQ(prompter.messages(), (QStringList{"Please select an employee to edit!", "Error: Employee not found!"}));
    EXPECT_FALSE(form.Edit1->isEnabled());
}

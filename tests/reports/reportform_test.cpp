#include "../clock/filesnapshot.h"
#include "calendar/calendarwidget.h"
#include "modaldriver.h"
#include "platform/systemclock.h"
#include "platform/textfile.h"
#include "reportfixture.h"
#include "reports/reportform.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

class ReportDialog : public ReportFixture {
protected:
    ReportDialog() : clock(QDateTime(QDate(2024, 1, 7), QTime(12, 0)))
    {
        textfile::writeLines(main.DepartmentsPath, {q("Shop"), q("Office"), q("Yard")});
        textfile::writeLines(main.ReportOptionsPath, {});
        AddEmployee({{q("Name"), q("Cy Eng")},
                     {q("Department"), q("Office")},
                     {q("SchOn"), q("ON")},
                     {q("Data"), q("i080001022024\r\no120001022024\r\n")}});
        AddEmployee({{q("Name"), q("Ann B Cole")},
                     {q("Department"), q("Shop")},
                     {q("SchOn"), q("ON")},
                     {q("Data"), q("i080001032024\r\no170001032024\r\n")}});
        AddEmployee({{q("Name"), q("Bo  diaz")}, {q("Department"), q("shop")}, {q("SchOn"), q("OFF")}});
    }

    TForm4& Open(const char* reportType)
    {
        main.ReportType = q(reportType);
        form = std::make_unique<TForm4>(main);
        form->show();
        return *form;
    }

    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }

    QStringList Memory() const { return *textfile::readLines(main.ReportOptionsPath); }

    ManualClock clock;
    std::unique_ptr<TForm4> form;
};

TEST_F(ReportDialog, OpensWithTheDefaultsOfAnEmptySettingsFile)
{
    TForm4& f = Open("PAYROLL");
    EXPECT_EQ(f.windowTitle(), q("Detailed Payroll Report"));
    EXPECT_EQ(f.ComboBox4->currentText(), q("Employee(s)"));
    EXPECT_EQ(Items(f.ListBox1), (QStringList{q("Cole, Ann B "), q("diaz, Bo  "), q("Eng, Cy ")}));
    EXPECT_FALSE(f.ListBox1->isEnabled());
    EXPECT_TRUE(f.RadioButton1->isChecked());
    EXPECT_TRUE(f.RadioButton6->isChecked());
    EXPECT_TRUE(f.RadioButton4->isChecked());
    EXPECT_TRUE(f.CheckBox2->isChecked() && !f.CheckBox1->isChecked());
    EXPECT_TRUE(f.CheckBox4->isChecked() && !f.CheckBox3->isChecked());
    EXPECT_TRUE(f.RadioButton8->isChecked());
    EXPECT_FALSE(f.Edit1->isEnabled());
    EXPECT_EQ(f.Edit1->text(), q("0"));
    EXPECT_EQ(f.ComboBox1->currentText(), q("01/01/2024"));
    EXPECT_EQ(f.ComboBox2->currentText(), q("01/07/2024"));
    EXPECT_EQ(f.Label11->text(), q("[ Reporting 7 Days ]"));
    EXPECT_TRUE(f.Button1->isEnabled());
    EXPECT_TRUE(f.Panel4->isVisibleTo(&f));
    // Opening stores nothing.
    EXPECT_TRUE(Memory().isEmpty());
}

TEST_F(ReportDialog, ViewStoresTheSettingsAndShowsThePage)
{
    TForm4& f = Open("PAYROLL");
    // Enter is View, wherever the focus is.
    f.Button3->setFocus();
    QTest::keyClick(f.Button3, Qt::Key_Return);
    EXPECT_EQ(Memory(), (QStringList{q("type=0"), q("selAll=0"), q("output=0"), q("hours=0"), q("ssn=0"), q("gpay=0"),
                                     q("break=0"), q("bval=0")}));
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].target, main.EmployeesDir + q("/Report.html"));
    EXPECT_TRUE(prompter.records().isEmpty());
    EXPECT_EQ(f.ProgressBar1->value(), 0);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(ReportDialog, StoredSettingsAreAppliedAndTheHourFormatOutlivesTheDialog)
{
    textfile::writeLines(main.ReportOptionsPath, {q("selAll=1"), q("output=1"), q("hours=1"), q("ssn=1"), q("gpay=1"),
                                                  q("break=1"), q("bval=45")});
    TForm4& f = Open("SPAYROLL");
    EXPECT_TRUE(f.RadioButton2->isChecked());
    EXPECT_TRUE(f.ListBox1->isEnabled());
    EXPECT_TRUE(f.ListBox1->selectedItems().isEmpty());
    EXPECT_TRUE(f.RadioButton9->isChecked());
    EXPECT_FALSE(f.Button3->isEnabled());
    EXPECT_TRUE(f.RadioButton3->isChecked());
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_TRUE(f.CheckBox3->isChecked());
    EXPECT_TRUE(f.RadioButton7->isChecked());
    EXPECT_TRUE(f.Edit1->isEnabled());
    EXPECT_EQ(f.Edit1->text(), q("45"));
    form.reset();
    // The clock server's replies follow the last choice.
    EXPECT_EQ(main.Reporting.HourFormat, timecard::HourFormat::Hundredths);

    textfile::writeLines(main.ReportOptionsPath, {q("break=0"), q("bval=45")});
    TForm4& again = Open("SPAYROLL");
    EXPECT_TRUE(again.RadioButton4->isChecked());
    EXPECT_EQ(main.Reporting.HourFormat, timecard::HourFormat::Minutes);
    EXPECT_EQ(again.Edit1->text(), q("0")); // break off: the box keeps its own text
}

// Lines the dialog does not change keep their bytes, whatever their encoding and line end.
TEST_F(ReportDialog, StoringKeepsTheBytesOfTheLinesItDoesNotChange)
{
    putBytes(main.ReportOptionsPath, "; Ren\xE9"
                                     "e\nhours=0\nbreak=0");
    TForm4& f = Open("PAYROLL");
    f.RadioButton3->setChecked(true);
    f.Button1->click();
    EXPECT_EQ(fileBytes(main.ReportOptionsPath), QByteArray("; Ren\xE9"
                                                            "e\nhours=1\r\nbreak=0\r\ntype=0\r\nselAll=0\r\n"
                                                            "output=0\r\nssn=0\r\ngpay=0\r\nbval=0\r\n"));
}

TEST_F(ReportDialog, ARefusedRequestStoresNothing)
{
    TForm4& f = Open("PAYROLL");
    f.RadioButton7->setChecked(true);
    f.Edit1->setText(q("2x"));
    f.Button1->click();
    EXPECT_EQ(prompter.messages(),
              QStringList{q("Auto-Subtract daily error: Please enter a valid number of minutes!")});
    EXPECT_TRUE(Memory().isEmpty());
    EXPECT_TRUE(shell.calls.isEmpty());

    prompter.clear();
    f.Edit1->setText(q("30"));
    f.RadioButton2->setChecked(true);
    f.Button1->click();
    EXPECT_EQ(prompter.messages(), QStringList{q("You must select an employee!")});
}

TEST_F(ReportDialog, TheAbsenceReportListsScheduledEmployeesOnly)
{
    TForm4& f = Open("TARDY");
    EXPECT_EQ(f.windowTitle(), q("Absence Report"));
    EXPECT_EQ(Items(f.ListBox1), (QStringList{q("Cole, Ann B "), q("Eng, Cy ")}));
    EXPECT_FALSE(f.Panel4->isVisibleTo(&f));
    EXPECT_FALSE(f.CheckBox3->isVisibleTo(&f));
    EXPECT_EQ(f.Panel5->y(), 264);
    f.Button1->click();
    EXPECT_TRUE(prompter.messages().isEmpty());
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].target, main.EmployeesDir + q("/absenceReport.html"));
    EXPECT_EQ(Items(f.ListBox1), (QStringList{q("Cole, Ann B "), q("Eng, Cy ")}));
    EXPECT_TRUE(Memory().isEmpty());
}

TEST_F(ReportDialog, ChosenDepartmentsMakeTheRun)
{
    TForm4& f = Open("PAYROLL");
    f.ComboBox4->setCurrentText(q("Department(s)"));
    EXPECT_TRUE(f.ListBox2->isVisibleTo(&f));
    EXPECT_FALSE(f.ListBox2->isEnabled());
    EXPECT_EQ(Items(f.ListBox2), (QStringList{q("Office"), q("Shop"), q("Yard")}));
    f.RadioButton2->setChecked(true);
    f.ListBox2->item(0)->setSelected(true);
    f.ListBox2->item(1)->setSelected(true);
    f.RadioButton9->setChecked(true);
    f.Button1->click();

    EXPECT_EQ(f.DepartmentTitle, q("Office, Shop"));
    const std::vector<QStringList> rows = TableRows(q("reportData.DB"));
    EXPECT_EQ(rows[2].at(0), q("Office, Shop"));
    QStringList names;
    for (const QStringList& row : rows) {
        if (row.at(0).contains(u','))
            names << row.at(0);
    }
    // Bo's department differs in case: not one of them.
    EXPECT_EQ(names, (QStringList{q("Office, Shop"), q("Cole, Ann B "), q("Eng, Cy ")}));
    EXPECT_EQ(Memory().first(), q("type=1"));
    // The list is whole again, and "All" is chosen.
    EXPECT_EQ(Items(f.ListBox1).size(), 3);
    EXPECT_TRUE(f.RadioButton1->isChecked());
}

TEST_F(ReportDialog, SaveToFileClosesTheDialog)
{
    TForm4& f = Open("SPAYROLL");
    const QString file = installation.root() + q("/summary");
    prompter.textNext(file);
    f.Button3->click();
    EXPECT_TRUE(QFile::exists(file + q(".html")));
    EXPECT_EQ(prompter.messages(), QStringList{q("File saved successfully!")});
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(ReportDialog, ShownModallyForItsReportTypeAndGoneWithItsOwner)
{
    ModalDriver modal;
    QString shown;
    modal.then([&](QWidget* window) {
        shown = window->objectName() + u' ' + window->windowTitle();
        window->close();
    });
    {
        QWidget owner;
        ShowReportDialog(main, &owner, q("SPAYROLL"));
        EXPECT_EQ(shown, q("Form4 Summary Payroll Report"));
        EXPECT_EQ(main.ReportType, q("SPAYROLL"));
        EXPECT_FALSE(Form4.isNull());
    }
    EXPECT_TRUE(Form4.isNull());
}

TEST_F(ReportDialog, TheOvertimeAndVacationSickReportsViewAndSave)
{
    for (const auto& [type, page] : {std::pair{"OVERTIME", "/otReport.html"}, std::pair{"VACSICK", "/vacReport.html"}}) {
        shell.calls.clear();
        TForm4& f = Open(type);
        f.Button1->click();
        ASSERT_EQ(shell.calls.size(), 1) << type;
        EXPECT_EQ(shell.calls[0].target, main.EmployeesDir + q(page)) << type;
        const QString file = installation.root() + q("/") + q(type);
        prompter.textNext(file);
        f.Button3->click();
        EXPECT_TRUE(QFile::exists(file + q(".html"))) << type;
        EXPECT_FALSE(f.isVisible()) << type;
    }
    EXPECT_EQ(prompter.messages(), (QStringList{q("File saved successfully!"), q("File saved successfully!")}));
    // Neither stores the settings.
    EXPECT_TRUE(Memory().isEmpty());
}

TEST_F(ReportDialog, SmallHandlers)
{
    TForm4& f = Open("VACSICK");
    EXPECT_EQ(f.windowTitle(), q("Vacation / Sick Time Report"));
    // Yes already ticked: clicking it ticks No.
    f.CheckBox1->click();
    EXPECT_TRUE(f.CheckBox1->isChecked() && !f.CheckBox2->isChecked());
    f.CheckBox1->click();
    EXPECT_TRUE(!f.CheckBox1->isChecked() && f.CheckBox2->isChecked());
    // To three days before From.
    f.DCCalendar2->SetDate(QDate(2023, 12, 29));
    EXPECT_EQ(f.Label11->text(), q("[ Reporting 4 Days ]"));
    EXPECT_EQ(f.ComboBox2->currentText(), q("12/29/2023"));
    f.RadioButton9->setChecked(true);
    EXPECT_FALSE(f.Button3->isEnabled());
    f.RadioButton6->setChecked(true);
    EXPECT_TRUE(f.Button3->isEnabled());
    f.RadioButton3->setChecked(true);
    EXPECT_EQ(main.Reporting.HourFormat, timecard::HourFormat::Hundredths);
}

} // namespace

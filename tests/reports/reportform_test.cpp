/*
 * Tests ReportForm against three employees, three departments, an empty report-options file and a
 * manual clock fixed at noon on 2024-01-07. Each test opens the form for one report type, drives
 * its widgets, and checks the options file, the prompter's messages and the shell's calls. The
 * options file is written only by some runs: viewing or saving a payroll report stores settings,
 * while opening the dialog, a refused request, or the absence, overtime and vacation/sick reports
 * store nothing. Settings read at open are applied to the widgets, and the hour-format choice is
 * copied into main.Reporting, where it stays after the dialog is gone.
 */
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
    // The default range follows from this clock: To is its date, 01/07/2024, and From is
    // 01/01/2024.
    ReportDialog() : clock(QDateTime(QDate(2024, 1, 7), QTime(12, 0)))
    {
        // Written in the order Shop, Office, Yard; the department list shows them sorted.
        textfile::writeLines(main.DepartmentsPath, {q("Shop"), q("Office"), q("Yard")});
        // An empty options file makes the form fall back to its defaults.
        textfile::writeLines(main.ReportOptionsPath, {});
        // Cy and Ann are scheduled ("ON") and carry punch data; Bo is unscheduled, has no punches,
        // a lowercase "shop" and a double space in his name, so he tests the scheduled filter,
        // case-sensitive department matching, and name splitting ("Bo  diaz" is listed as "diaz,
        // Bo  ").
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

    // ReportType must be set before construction, since the form takes its title and layout from
    // it; assigning form destroys any earlier dialog.
    ReportForm& Open(const char* reportType)
    {
        main.ReportType = q(reportType);
        form = std::make_unique<ReportForm>(main);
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

    // Dereferences the read result directly, so the options file must exist when this is called.
    QStringList Memory() const { return *textfile::readLines(main.ReportOptionsPath); }

    ManualClock clock;
    std::unique_ptr<ReportForm> form;
};

TEST_F(ReportDialog, OpensWithTheDefaultsOfAnEmptySettingsFile)
{
    ReportForm& f = Open("PAYROLL");
    EXPECT_EQ(f.windowTitle(), q("Detailed Payroll Report"));
    EXPECT_EQ(f.selectKindBox->currentText(), q("Employee(s)"));
    // Names appear as "Last, First Middle " sorted without regard to case, so "diaz" falls between
    // "Cole" and "Eng".
    EXPECT_EQ(Items(f.employeeList), (QStringList{q("Cole, Ann B "), q("diaz, Bo  "), q("Eng, Cy ")}));
    EXPECT_FALSE(f.employeeList->isEnabled());
    EXPECT_TRUE(f.allRadio->isChecked());
    EXPECT_TRUE(f.htmlReportRadio->isChecked());
    EXPECT_TRUE(f.clockHoursRadio->isChecked());
    EXPECT_TRUE(f.ssnNoBox->isChecked() && !f.ssnYesBox->isChecked());
    EXPECT_TRUE(f.grossPayNoBox->isChecked() && !f.grossPayYesBox->isChecked());
    EXPECT_TRUE(f.subtractBreaksNoRadio->isChecked());
    EXPECT_FALSE(f.breakMinutesEdit->isEnabled());
    EXPECT_EQ(f.breakMinutesEdit->text(), q("0"));
    EXPECT_EQ(f.fromDateBox->currentText(), q("01/01/2024"));
    EXPECT_EQ(f.toDateBox->currentText(), q("01/07/2024"));
    // The range is counted inclusively: 01/01 through 01/07 is 7 days.
    EXPECT_EQ(f.daysLabel->text(), q("[ Reporting 7 Days ]"));
    EXPECT_TRUE(f.viewButton->isEnabled());
    EXPECT_TRUE(f.breaksPanel->isVisibleTo(&f));
    // Opening stores nothing.
    EXPECT_TRUE(Memory().isEmpty());
}

TEST_F(ReportDialog, ViewStoresTheSettingsAndShowsThePage)
{
    ReportForm& f = Open("PAYROLL");
    // Enter is View, wherever the focus is.
    f.saveToFileButton->setFocus();
    QTest::keyClick(f.saveToFileButton, Qt::Key_Return);
    // Every setting is written, in this key order, even when all are zero.
    EXPECT_EQ(Memory(), (QStringList{q("type=0"), q("selAll=0"), q("output=0"), q("hours=0"), q("ssn=0"), q("gpay=0"),
                                     q("break=0"), q("bval=0")}));
    ASSERT_EQ(shell.calls.size(), 1);
    // The HTML page is opened exactly once; the progress bar is back at 0 and the dialog stays
    // open.
    EXPECT_EQ(shell.calls[0].target, main.EmployeesDir + q("/Report.html"));
    EXPECT_TRUE(prompter.records().isEmpty());
    EXPECT_EQ(f.progressBar->value(), 0);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(ReportDialog, StoredSettingsAreAppliedAndTheHourFormatOutlivesTheDialog)
{
    textfile::writeLines(main.ReportOptionsPath, {q("selAll=1"), q("output=1"), q("hours=1"), q("ssn=1"), q("gpay=1"),
                                                  q("break=1"), q("bval=45")});
    ReportForm& f = Open("SPAYROLL");
    EXPECT_TRUE(f.selectIndividuallyRadio->isChecked());
    EXPECT_TRUE(f.employeeList->isEnabled());
    EXPECT_TRUE(f.employeeList->selectedItems().isEmpty());
    EXPECT_TRUE(f.exportTableRadio->isChecked());
    EXPECT_FALSE(f.saveToFileButton->isEnabled());
    EXPECT_TRUE(f.decimalHoursRadio->isChecked());
    EXPECT_TRUE(f.ssnYesBox->isChecked());
    EXPECT_TRUE(f.grossPayYesBox->isChecked());
    EXPECT_TRUE(f.subtractBreaksYesRadio->isChecked());
    EXPECT_TRUE(f.breakMinutesEdit->isEnabled());
    EXPECT_EQ(f.breakMinutesEdit->text(), q("45"));
    // Destroying the dialog leaves main.Reporting as the last choice set it.
    form.reset();
    // The clock server's replies follow the last choice.
    EXPECT_EQ(main.Reporting.HourFormat, timecard::HourFormat::Hundredths);

    // With no "hours" key the default, clock hours, applies again and resets HourFormat to
    // Minutes.
    textfile::writeLines(main.ReportOptionsPath, {q("break=0"), q("bval=45")});
    ReportForm& again = Open("SPAYROLL");
    EXPECT_TRUE(again.clockHoursRadio->isChecked());
    EXPECT_EQ(main.Reporting.HourFormat, timecard::HourFormat::Minutes);
    EXPECT_EQ(again.breakMinutesEdit->text(), q("0")); // break off: the box keeps its own text
}

// Lines the dialog does not change keep their bytes, whatever their encoding and line end.
TEST_F(ReportDialog, StoringKeepsTheBytesOfTheLinesItDoesNotChange)
{
    putBytes(main.ReportOptionsPath, "; Ren\xE9"
                                     "e\nhours=0\nbreak=0");
    ReportForm& f = Open("PAYROLL");
    f.decimalHoursRadio->setChecked(true);
    f.viewButton->click();
    // The rewritten "hours" line and the last line, which had no line end, now end in CRLF; keys
    // missing from the file are appended in the form's key order, each with CRLF.
    EXPECT_EQ(fileBytes(main.ReportOptionsPath), QByteArray("; Ren\xE9"
                                                            "e\nhours=1\r\nbreak=0\r\ntype=0\r\nselAll=0\r\n"
                                                            "output=0\r\nssn=0\r\ngpay=0\r\nbval=0\r\n"));
}

TEST_F(ReportDialog, ARefusedRequestStoresNothing)
{
    ReportForm& f = Open("PAYROLL");
    f.subtractBreaksYesRadio->setChecked(true);
    f.breakMinutesEdit->setText(q("2x"));
    f.viewButton->click();
    // A non-numeric minute count is refused before anything is stored or shown.
    EXPECT_EQ(prompter.messages(),
              QStringList{q("Auto-Subtract daily error: Please enter a valid number of minutes!")});
    EXPECT_TRUE(Memory().isEmpty());
    EXPECT_TRUE(shell.calls.isEmpty());

    prompter.clear();
    f.breakMinutesEdit->setText(q("30"));
    f.selectIndividuallyRadio->setChecked(true);
    f.viewButton->click();
    // Choosing individual selection with nothing selected is refused with its own message.
    EXPECT_EQ(prompter.messages(), QStringList{q("You must select an employee!")});
}

TEST_F(ReportDialog, TheAbsenceReportListsScheduledEmployeesOnly)
{
    ReportForm& f = Open("TARDY");
    EXPECT_EQ(f.windowTitle(), q("Absence Report"));
    EXPECT_EQ(Items(f.employeeList), (QStringList{q("Cole, Ann B "), q("Eng, Cy ")}));
    EXPECT_FALSE(f.breaksPanel->isVisibleTo(&f));
    EXPECT_FALSE(f.grossPayYesBox->isVisibleTo(&f));
    // With the breaks panel hidden, the options panel moves up to y = 286.
    EXPECT_EQ(f.optionsPanel->y(), 286);
    f.viewButton->click();
    EXPECT_TRUE(prompter.messages().isEmpty());
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].target, main.EmployeesDir + q("/absenceReport.html"));
    // Viewing leaves the list unchanged, and the absence report stores no settings.
    EXPECT_EQ(Items(f.employeeList), (QStringList{q("Cole, Ann B "), q("Eng, Cy ")}));
    EXPECT_TRUE(Memory().isEmpty());
}

TEST_F(ReportDialog, ChosenDepartmentsMakeTheRun)
{
    ReportForm& f = Open("PAYROLL");
    f.selectKindBox->setCurrentText(q("Department(s)"));
    EXPECT_TRUE(f.departmentList->isVisibleTo(&f));
    EXPECT_FALSE(f.departmentList->isEnabled());
    EXPECT_EQ(Items(f.departmentList), (QStringList{q("Office"), q("Shop"), q("Yard")}));
    f.selectIndividuallyRadio->setChecked(true);
    f.departmentList->item(0)->setSelected(true);
    f.departmentList->item(1)->setSelected(true);
    f.exportTableRadio->setChecked(true);
    f.viewButton->click();

    EXPECT_EQ(f.DepartmentTitle, q("Office, Shop"));
    // Row 2, first column, holds the department title; the rows whose first column contains a
    // comma are that title and the employees who were included.
    const std::vector<QStringList> rows = TableRows(q("reportData.DB"));
    EXPECT_EQ(rows[2].at(0), q("Office, Shop"));
    QStringList names;
    for (const QStringList& row : rows) {
        if (row.at(0).contains(u','))
            names << row.at(0);
    }
    // Bo's department differs in case: not one of them.
    EXPECT_EQ(names, (QStringList{q("Office, Shop"), q("Cole, Ann B "), q("Eng, Cy ")}));
    // Choosing departments stores type=1 as the first line.
    EXPECT_EQ(Memory().first(), q("type=1"));
    // The list is whole again, and "All" is chosen.
    EXPECT_EQ(Items(f.employeeList).size(), 3);
    EXPECT_TRUE(f.allRadio->isChecked());
}

TEST_F(ReportDialog, SaveToFileClosesTheDialog)
{
    ReportForm& f = Open("SPAYROLL");
    const QString file = installation.root() + q("/summary");
    // The prompter supplies the save path; the form appends ".html", shows a confirmation and
    // hides itself without opening anything in the shell.
    prompter.textNext(file);
    f.saveToFileButton->click();
    EXPECT_TRUE(QFile::exists(file + q(".html")));
    EXPECT_EQ(prompter.messages(), QStringList{q("File saved successfully!")});
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(ReportDialog, ShownModallyForItsReportTypeAndGoneWithItsOwner)
{
    ModalDriver modal;
    QString shown;
    // Runs when the modal dialog appears; closing it lets ShowReportDialog return.
    modal.then([&](QWidget* window) {
        shown = window->objectName() + u' ' + window->windowTitle();
        window->close();
    });
    {
        QWidget owner;
        ShowReportDialog(main, &owner, q("SPAYROLL"));
        EXPECT_EQ(shown, q("reportForm Summary Payroll Report"));
        EXPECT_EQ(main.ReportType, q("SPAYROLL"));
        // reportForm stays set while the owner lives and becomes null once the owner is destroyed
        // at the end of this scope.
        EXPECT_FALSE(reportForm.isNull());
    }
    EXPECT_TRUE(reportForm.isNull());
}

TEST_F(ReportDialog, TheOvertimeAndVacationSickReportsViewAndSave)
{
    for (const auto& [type, page] :
         {std::pair{"OVERTIME", "/otReport.html"}, std::pair{"VACSICK", "/vacReport.html"}}) {
        // Cleared on each pass, so each report's View is checked for exactly one shell call.
        shell.calls.clear();
        ReportForm& f = Open(type);
        f.viewButton->click();
        ASSERT_EQ(shell.calls.size(), 1) << type;
        EXPECT_EQ(shell.calls[0].target, main.EmployeesDir + q(page)) << type;
        const QString file = installation.root() + q("/") + q(type);
        prompter.textNext(file);
        f.saveToFileButton->click();
        EXPECT_TRUE(QFile::exists(file + q(".html"))) << type;
        EXPECT_FALSE(f.isVisible()) << type;
    }
    EXPECT_EQ(prompter.messages(), (QStringList{q("File saved successfully!"), q("File saved successfully!")}));
    // Neither stores the settings.
    EXPECT_TRUE(Memory().isEmpty());
}

TEST_F(ReportDialog, SmallHandlers)
{
    ReportForm& f = Open("VACSICK");
    EXPECT_EQ(f.windowTitle(), q("Vacation / Sick Time Report"));
    // Yes already ticked: clicking it ticks No.
    f.ssnYesBox->click();
    // The first click, with No ticked, ticks Yes and unticks No; the second click swaps them back,
    // so exactly one box stays ticked.
    EXPECT_TRUE(f.ssnYesBox->isChecked() && !f.ssnNoBox->isChecked());
    f.ssnYesBox->click();
    EXPECT_TRUE(!f.ssnYesBox->isChecked() && f.ssnNoBox->isChecked());
    // To three days before From.
    f.toCalendar->SetDate(QDate(2023, 12, 29));
    // A reversed range is still counted inclusively: 12/29/2023 to 01/01/2024 is 3 days apart,
    // shown as 4.
    EXPECT_EQ(f.daysLabel->text(), q("[ Reporting 4 Days ]"));
    EXPECT_EQ(f.toDateBox->currentText(), q("12/29/2023"));
    f.exportTableRadio->setChecked(true);
    // Saving to file is available only for HTML output, not for a table export.
    EXPECT_FALSE(f.saveToFileButton->isEnabled());
    f.htmlReportRadio->setChecked(true);
    EXPECT_TRUE(f.saveToFileButton->isEnabled());
    f.decimalHoursRadio->setChecked(true);
    // The hour format reaches main.Reporting as soon as the radio changes, without a View.
    EXPECT_EQ(main.Reporting.HourFormat, timecard::HourFormat::Hundredths);
}

} // namespace

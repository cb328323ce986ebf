/*
 * Drives the administrator options form through its page controls after onShow, with no modal
 * loop. Any General edit must enable that page's Apply. Exit is refused while any page holds
 * unapplied changes. An Apply whose file write fails must put nothing in force. The date and time
 * button lifts the system-time lock until the form closes. An employee handed over opens the Time
 * Edit page once. The remaining tests check that applied settings reach the next report and
 * survive a full shutdown and restart.
 */
#include "calendar/datebox.h"
#include "optionsfixture.h"
#include "platform/registry.h"
#include "platform/table.h"
#include "records/timeeditpage.h"
#include "reports/reportform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// name becomes the test's suffix through the lambda that closes the instantiation.
struct ChangeCase {
    const char* name;
    std::function<void(GeneralPage&)> change;
};

class GeneralChange : public OptionsForm, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(GeneralChange, EnablesApply)
{
    // One department, "Sales", is seeded so that DeleteDepartment has an item(0) to select.
    putBytes(path("dept.dll"), "Sales\r\n");
    form->onShow();
    // After onShow no page has changes yet, and a General edit enables only General's Apply.
    EXPECT_FALSE(general().applyButton->isEnabled());
    EXPECT_FALSE(security().applyButton->isEnabled());
    GetParam().change(general());
    EXPECT_TRUE(general().applyButton->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Options, GeneralChange,
    ::testing::Values(ChangeCase{"CompanyName",
                                 [](GeneralPage& p) { p.companyNameEdit->setText(QStringLiteral("Acme")); }},
                      ChangeCase{"Zip", [](GeneralPage& p) { p.zipEdit->setText(QStringLiteral("1")); }},
                      ChangeCase{"RoundingButtonAlreadyChosen", [](GeneralPage& p) { p.roundNoneRadio->click(); }},
                      ChangeCase{"ThirtyMinutes", [](GeneralPage& p) { p.round30Radio->click(); }},
                      ChangeCase{"Direction", [](GeneralPage& p) { p.roundingDirectionBox->setCurrentIndex(2); }},
                      ChangeCase{"StartYes", [](GeneralPage& p) { p.autostartYesBox->click(); }},
                      ChangeCase{"StartNo", [](GeneralPage& p) { p.autostartNoBox->click(); }},
                      ChangeCase{"PerDay", [](GeneralPage& p) { p.dailyOvertimeBox->click(); }},
                      ChangeCase{"PerWeek", [](GeneralPage& p) { p.weeklyOvertimeBox->click(); }},
                      ChangeCase{"AddDepartment",
                                 [](GeneralPage& p) {
                                     p.newDepartmentEdit->setText(QStringLiteral("Shop"));
                                     p.addDepartmentButton->click();
                                 }},
                      ChangeCase{"DeleteDepartment",
                                 [](GeneralPage& p) {
                                     // Selecting a row and pressing Delete must count as a change.
                                     p.departmentList->item(0)->setSelected(true);
                                     p.deleteDepartmentButton->click();
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

using Frame = OptionsForm;

TEST_F(Frame, ExitIsRefusedWhileAPageHasChangesToApply)
{
    form->onShow();
    general().companyNameEdit->setText(QStringLiteral("Acme"));
    general().companyNameEdit->setText(QString()); // undone, but still a change
    security().lockDesktopBox->click();
    password().newPasswordEdit->setText(QStringLiteral("New1"));
    password().confirmPasswordEdit->setText(QStringLiteral("New1"));
    // Exit reports the pages in a fixed order: Password, then Security, then General. Each refusal
    // switches to the offending page, even from Backup.
    const QList<std::pair<QString, std::function<void()>>> refusals{
        {QStringLiteral("Password"),
         [&] {
             password().oldPasswordEdit->setText(QStringLiteral("Secret1"));
             // The Password page applies only with the current password in the old box.
             password().applyButton->click();
         }},
        {QStringLiteral("Security"), [&] { security().applyButton->click(); }},
        {QStringLiteral("General"), [&] { general().applyButton->click(); }},
    };
    for (const auto& [page, apply] : refusals) {
        // Pressing Exit twice shows the same message twice and does not move past the refusing
        // page.
        for (int press = 0; press < 2; ++press) {
            form->SelectPage(QStringLiteral("Backup"));
            form->exitButton->click();
            EXPECT_EQ(form->CurrentPage(), page);
        }
        apply();
    }
    EXPECT_EQ(prompter.messages(), (QStringList{optionsmessages::ApplyPassword, optionsmessages::ApplyPassword,
                                                optionsmessages::ApplySecurity, optionsmessages::ApplySecurity,
                                                optionsmessages::ApplyGeneral, optionsmessages::ApplyGeneral}));
    EXPECT_EQ(accepted->count(), 0);

    // Once all three pages are applied, Exit accepts at once and shows no further message.
    form->exitButton->click();
    EXPECT_EQ(accepted->count(), 1);
    EXPECT_EQ(prompter.messages().size(), 6);
}

TEST_F(Frame, TheClockLabelsKeepRunningWhileTheFormIsOpen)
{
    form->onShow();
    // The fixture's manual clock stands at 17:04:09, shown as "5:04pm". After 60 seconds it is
    // 17:05:09, which the next timer tick shows as "5:05pm". The wait allows up to ten real
    // seconds.
    ASSERT_EQ(general().timeLabel->text(), QStringLiteral("5:04pm"));
    clock.advanceSeconds(60);
    QSignalSpy tick(form->clockTimer, &QTimer::timeout);
    ASSERT_TRUE(tick.wait(10000));
    EXPECT_EQ(general().timeLabel->text(), QStringLiteral("5:05pm"));
}

// A file that cannot be written stops that Apply before anything is put in force, and Exit still waits for it.
TEST_F(Frame, AnApplyThatCannotWriteChangesNothingInForce)
{
    form->onShow();
    general().companyNameEdit->setText(QStringLiteral("Acme"));
    security().lockCloseBox->click();
    const QString company = state.CompanyName;
    const QByteArray companyFile = bytes("compinf.dll");
    const QByteArray opt64File = bytes("opt64.dll");
    // Replacing each file with a directory of the same name makes its write fail.
    for (const char* file : {"dept.dll", "opt32.dll"}) {
        ASSERT_TRUE(QFile::remove(path(file)));
        ASSERT_TRUE(QDir().mkdir(path(file)));
    }
    general().applyButton->click();
    security().applyButton->click();

    // One error message per failed Apply.
    ASSERT_EQ(prompter.records().size(), 2);
    for (const ScriptedPrompter::Record& record : prompter.records())
        EXPECT_EQ(record.icon, Prompter::Icon::Error) << record.text.toStdString();
    // Neither the state, the company file, opt64.dll nor the host calls may change. This shows
    // that a failed write stops the Apply before anything is put in force.
    EXPECT_EQ(state.CompanyName, company);
    EXPECT_EQ(bytes("compinf.dll"), companyFile);
    EXPECT_EQ(state.LockExit, QStringLiteral("0"));
    EXPECT_EQ(bytes("opt64.dll"), opt64File);
    EXPECT_TRUE(host.calls.isEmpty());
    // Both Apply buttons stay enabled, so Exit still refuses.
    EXPECT_TRUE(general().applyButton->isEnabled());
    EXPECT_TRUE(security().applyButton->isEnabled());
    form->exitButton->click();
    EXPECT_EQ(accepted->count(), 0);
}

TEST_F(Frame, TheDateAndTimeButtonLiftsTheClockLockUntilTheFormCloses)
{
    state.LockSystemTime = QStringLiteral("1");
    // A request left by the clock caption is consumed by onShow. onShow opens the General page and
    // makes one "datetime" shell call.
    state.DateTimeRequest = true;
    form->onShow();
    EXPECT_FALSE(state.DateTimeRequest);
    EXPECT_EQ(form->CurrentPage(), QStringLiteral("General"));
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].verb, QStringLiteral("datetime"));
    // The lock is lifted in state while the form is open, but the Security page still shows it as
    // locked.
    EXPECT_EQ(state.LockSystemTime, QStringLiteral("0"));
    EXPECT_TRUE(security().lockSystemTimeBox->isChecked()) << "the page shows the lock as it was in force";

    form->cancelButton->click();
    // Cancel puts the lifted lock back to "1".
    EXPECT_EQ(state.LockSystemTime, QStringLiteral("1"));
    EXPECT_TRUE(prompter.messages().isEmpty());

    // Without the lock the button only opens the settings; where none exist, a message says where to go.
    state.LockSystemTime = QStringLiteral("0");
    // shell.result false makes the settings launch fail, which yields the NoDateTimeSettings
    // message. With no lock to lift, the state stays "0".
    shell.result = false;
    form->onShow();
    general().editDateTimeButton->click();
    form->reject();
    EXPECT_EQ(state.LockSystemTime, QStringLiteral("0"));
    EXPECT_EQ(prompter.messages(), QStringList{optionsmessages::NoDateTimeSettings});
}

TEST_F(Frame, ALiftedClockLockComesBackAtCloseEvenAfterASecurityApplyTurnedItOff)
{
    state.LockSystemTime = QStringLiteral("1");
    form->onShow();
    general().editDateTimeButton->click();
    security().unlockSystemTimeBox->click(); // UN-LOCK: the lock is already lifted, so this is no change in force
    // The file records lcktime "0", yet closing the form restores the lock that was lifted to "1"
    // in state.
    security().onApplyClicked();
    EXPECT_EQ(opt64Key("lcktime"), QStringLiteral("0"));
    form->reject();
    EXPECT_EQ(state.LockSystemTime, QStringLiteral("1"));
}

TEST_F(Frame, AnEmployeeHandedOverOpensTheTimeEditPageOnce)
{
    Table& employees = state.employees;
    // Two names sharing a prefix check that the page picks the exact employee handed over. After
    // the last Post, RecordId() is the second record.
    for (const char* name : {"Ann Lee", "Ann Leeds"}) {
        employees.Append();
        employees.SetFieldByName(QStringLiteral("Name"), QLatin1String(name));
        employees.SetFieldByName(QStringLiteral("Data"), QStringLiteral("i080003072005\r\no170003072005\r\n"));
        employees.Post();
    }
    const qint64 leeds = employees.RecordId();
    TimeEditPage& page = *form->TimeEdit;

    form->TimeEditEmployee = QStringLiteral("Ann Leeds");
    form->TimeEditRecord = leeds;
    form->onShow();
    EXPECT_EQ(form->CurrentPage(), QStringLiteral("Time Edit"));
    // onShow consumes the hand-over: the name is cleared, the page shows the employee, and the
    // date controls are enabled while Add Pair is not.
    EXPECT_TRUE(form->TimeEditEmployee.isEmpty());
    EXPECT_EQ(page.employeeBox->currentText(), QStringLiteral("Ann Leeds"));
    EXPECT_TRUE(page.dateBox->isEnabled());
    EXPECT_TRUE(page.advancedTimeEditButton->isEnabled());
    EXPECT_FALSE(page.addPairButton->isEnabled());
    // Today's day of the employee handed over, after a date is picked.
    page.refreshButton->setEnabled(true);
    page.refreshButton->click();
    ASSERT_EQ(page.inList->count(), 1);
    EXPECT_EQ(page.inList->item(0)->text(), QStringLiteral("03/07/2005 8:00am"));
    EXPECT_TRUE(prompter.messages().isEmpty());

    // Without a hand-over, onShow returns to General and resets the page to its placeholder with
    // an empty list.
    form->onShow();
    EXPECT_EQ(form->CurrentPage(), QStringLiteral("General"));
    EXPECT_EQ(page.employeeBox->currentText(), QStringLiteral("Select Employee"));
    EXPECT_EQ(page.inList->count(), 0);
}

// The report made right after Apply carries the new company name and rounding.
TEST_F(Frame, TheNextReportUsesWhatWasAppliedWithoutARestart)
{
    state.employees.Append();
    state.employees.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Ann Lee"));
    state.employees.SetFieldByName(QStringLiteral("Data"), QStringLiteral("i080703072005\r\no170003072005\r\n"));
    state.employees.Post();
    state.ReportType = QStringLiteral("SPAYROLL");
    ReportForm reports(state);
    // The scripted text answer names the save file. The saved report is read back from that name
    // with ".html" added.
    auto report = [&](const char* name) {
        const QString file = install.path(QLatin1String(name));
        prompter.textNext(file);
        reports.show();
        reports.onSaveToFileClicked();
        return fileBytes(file + QStringLiteral(".html"));
    };
    const QByteArray before = report("before");

    form->onShow();
    general().companyNameEdit->setText(QStringLiteral("Acme Tools"));
    general().round15Radio->click();
    general().roundingDirectionBox->setCurrentText(QStringLiteral("Round Up"));
    general().applyButton->click();
    const QByteArray after = report("after");

    EXPECT_FALSE(before.contains("Acme Tools"));
    EXPECT_TRUE(after.contains("Acme Tools"));
    // The 8:53 figure becomes 9:00 once 15-minute round-up is applied, with no restart in between.
    EXPECT_TRUE(before.contains("8:53"));
    EXPECT_FALSE(after.contains("8:53"));
    EXPECT_TRUE(after.contains("9:00"));
}

// What the pages apply is what the next start reads back.
TEST_F(Frame, EverySettingSurvivesARestart)
{
    form->onShow();
    GeneralPage& g = general();
    g.companyNameEdit->setText(QStringLiteral("Acme Tools"));
    g.autostartYesBox->click();
    g.round15Radio->click();
    g.roundingDirectionBox->setCurrentText(QStringLiteral("Round Up"));
    g.dailyOvertimeBox->click();
    g.applyButton->click();
    SecurityPage& s = security();
    // Every security option is flipped: options in force are unlocked, and the others are locked.
    for (int i = 0; i < SecurityPage::OptionCount; ++i) {
        const auto option = static_cast<SecurityPage::Option>(i);
        (s.InForce(option) ? s.UnlockBox(option) : s.LockBox(option))->click();
    }
    s.applyButton->click();
    // The form is destroyed, shutdown runs, and the instance mutex is released, all before a
    // second start-up in the same process.
    form.reset();
    RunShutdown(state, host);
    state.InstanceMutex.reset();

    MainFormState again;
    RecordingHost host2(again);
    ASSERT_EQ(StartupSequence(again, host2).Run(), StartupSequence::Result::Running);
    EXPECT_EQ(again.CompanyName, QStringLiteral("Acme Tools"));
    EXPECT_TRUE(again.StartWithWindows);
    EXPECT_EQ(again.RoundingMinutes, 15);
    EXPECT_EQ(again.RoundingMode, QStringLiteral("2"));
    EXPECT_EQ(again.OvertimeBasis, QStringLiteral("8"));
    const QStringList flags{again.ProtectAddEmployee, again.ProtectEditEmployee, again.ProtectRemoveEmployee,
                            again.ProtectReports,     again.ProtectImport,       again.LockExit,
                            again.LockSystemTime,     again.HidePasscodes};
    // The first five flags were flipped off and the last three on. The restart must read each one
    // back.
    EXPECT_EQ(flags, (QStringList{"0", "0", "0", "0", "0", "1", "1", "1"}));
    EXPECT_TRUE(again.DesktopLocked);
    // The second start-up must also put the desktop lock and the passcode mask in force through
    // its host.
    EXPECT_TRUE(host2.calls.contains(QStringLiteral("desktop lock 1")));
    EXPECT_TRUE(host2.calls.contains(QStringLiteral("mask 1")));
}

} // namespace

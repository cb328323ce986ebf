/*
 * Tests the General page of the options form. The OptionsForm fixture provides the form, its
 * state, and the file helpers path() and bytes(). Each test writes a file or a state member, calls
 * onShow() to load the page, edits controls and clicks Apply. It then checks the bytes of
 * compinf.dll, dept.dll or opt64, the registry Run value and the autostart desktop entry, and the
 * state members Apply sets. Showing also works the other way: state members and files set the
 * controls and labels.
 */
#include "optionsfixture.h"
#include "platform/error.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

using General = OptionsForm;

// before is the file as written, boxes are the six texts typed in the order noted, and after is
// the exact file expected after Apply.
struct CompanyCase {
    const char* name;
    QByteArray before;
    QStringList boxes; // name, address, address2, city, state, zip
    QByteArray after;
};

class CompanyFile : public OptionsForm, public ::testing::WithParamInterface<CompanyCase> {};

// After Apply the button is disabled again, and a second onShow() reads the same texts back from
// the written file.
TEST_P(CompanyFile, BoxesFilledAndEmptiedSetTheirLinesOnly)
{
    const CompanyCase& c = GetParam();
    putBytes(path("compinf.dll"), c.before);
    form->onShow();
    GeneralPage& page = general();
    QList<QLineEdit*> boxes{page.companyNameEdit, page.addressEdit, page.address2Edit,
                            page.cityEdit,        page.stateEdit,   page.zipEdit};
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(c.boxes[i]);
    page.applyButton->click();

    EXPECT_EQ(bytes("compinf.dll"), c.after);
    EXPECT_EQ(state.CompanyName, c.boxes[0]);
    EXPECT_FALSE(page.applyButton->isEnabled());
    form->onShow();
    for (int i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->text(), c.boxes[i]) << i;
}

// In these cases a box left empty removes its key's line, while unknown keys and comment lines
// stay in place. A key found in another case is rewritten in lower case where it stood.
// "name=Caf\xE9" with its LF ending keeps its bytes because "Café" reads back unchanged, while the
// changed last line gains CRLF. A new key goes after every other line, and " IL " is stored
// untrimmed.
INSTANTIATE_TEST_SUITE_P(
    Lines, CompanyFile,
    ::testing::Values(
        CompanyCase{
            "EmptyFileGetsTheKeysInOrder",
            "",
            {"Acme", "1 Main St", "Suite 2", "Springfield", "IL", "62701"},
            "name=Acme\r\naddress=1 Main St\r\naddress2=Suite 2\r\ncity=Springfield\r\nstate=IL\r\nzip=62701\r\n"},
        CompanyCase{"EmptiedBoxesLoseTheirLinesAndOtherKeysStay",
                    "name=Acme\r\nfax=555-0100\r\ncity=Springfield\r\n; note\r\nzip=62701\r\n",
                    {"Acme", "", "", "", "", "62701"},
                    "name=Acme\r\nfax=555-0100\r\n; note\r\nzip=62701\r\n"},
        CompanyCase{"KeysMatchInAnyCaseAndKeepTheirPlace",
                    "NAME=Old Co\r\nfax=1\r\nCity=Old Town\r\n",
                    {"New Co", "", "", "New Town", "", ""},
                    "name=New Co\r\nfax=1\r\ncity=New Town\r\n"},
        CompanyCase{"UnchangedLinesKeepTheirBytes",
                    "name=Caf\xE9\nfax=Zo\xC3\xAB\r\ncity=Old Town",
                    {"Café", "", "", "New Town", "", ""},
                    "name=Caf\xE9\nfax=Zo\xC3\xAB\r\ncity=New Town\r\n"},
        CompanyCase{"NewKeysAreAppendedAfterOtherLines",
                    "fax=1\r\nname=Acme\r\n",
                    {"Acme", "", "", "", " IL ", ""},
                    "fax=1\r\nname=Acme\r\nstate= IL \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second Apply finds the name line the first one wrote and replaces it, rather than appending
// another.
TEST_F(General, ApplyingTwiceInOneShowingKeepsOneLinePerKey)
{
    putBytes(path("compinf.dll"), "fax=1\r\n");
    form->onShow();
    general().companyNameEdit->setText(QStringLiteral("First"));
    general().applyButton->click();
    general().companyNameEdit->setText(QStringLiteral("Second"));
    general().applyButton->click();
    EXPECT_EQ(bytes("compinf.dll"), QByteArray("fax=1\r\nname=Second\r\n"));
    EXPECT_EQ(state.CompanyName, QStringLiteral("Second"));
}

// The file mixes a Latin-1 byte and LF and CRLF endings, to show which lines are rewritten.
TEST_F(General, DepartmentsAreAddedAndDeletedInListOrder)
{
    putBytes(path("dept.dll"), "Sales\r\nK\xFC"
                               "che\n");
    form->onShow();
    GeneralPage& page = general();

    // An empty add and a delete with nothing selected each give a message and leave Apply
    // disabled.
    page.addDepartmentButton->click();
    page.deleteDepartmentButton->click();
    EXPECT_EQ(prompter.messages(), (QStringList{generalmessages::NoDepartment, generalmessages::NoneSelected}));
    EXPECT_FALSE(page.applyButton->isEnabled());

    // The same name added twice is kept twice: duplicates are not refused. The box is cleared
    // after each add.
    for (int i = 0; i < 2; ++i) {
        page.newDepartmentEdit->setText(QStringLiteral("Office"));
        page.addDepartmentButton->click();
    }
    EXPECT_TRUE(page.newDepartmentEdit->text().isEmpty());
    page.departmentList->item(0)->setSelected(true);
    page.deleteDepartmentButton->click();
    EXPECT_EQ(bytes("dept.dll"), QByteArray("Sales\r\nK\xFC"
                                            "che\n"))
        << "nothing is written before Apply";
    // Sales, at row 0, goes. "K\xFCche" keeps its byte and its LF ending, while the two new lines
    // get CRLF.
    page.applyButton->click();
    // The department left as it was keeps its bytes.
    EXPECT_EQ(bytes("dept.dll"), QByteArray("K\xFC"
                                            "che\nOffice\r\nOffice\r\n"));
}

// A department the backup could not hold is neither added nor stored.
TEST_F(General, ADepartmentABackupCannotHoldIsRefused)
{
    putBytes(path("dept.dll"), "Sales\r\n");
    form->onShow();
    GeneralPage& page = general();
    // The section markers are refused in any case, and the message names the marker upper-cased. A
    // control character is refused as well.
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"*OPT64*>", "it reads as the section marker \"*OPT64*>\""},
        {"<*opt32*", "it reads as the section marker \"<*OPT32*\""},
        {"*Departments*>", "it reads as the section marker \"*DEPARTMENTS*>\""},
        {"<*companyINFO*", "it reads as the section marker \"<*COMPANYINFO*\""},
        {"Back\x07office", "it holds a control character"},
    };
    for (const auto& c : cases) {
        prompter.clear();
        page.newDepartmentEdit->setText(QLatin1String(c.name));
        page.addDepartmentButton->click();
        EXPECT_EQ(prompter.messages(),
                  QStringList{generalmessages::DepartmentNotHeld(QLatin1String(c.name), QLatin1String(c.why))});
        EXPECT_EQ(page.departmentList->count(), 1) << c.name;
        EXPECT_FALSE(page.applyButton->isEnabled()) << c.name;
    }

    // One the file held already stops Apply: nothing is stored until it is deleted.
    putBytes(path("dept.dll"), "Sales\r\n*opt64*>\r\n");
    // A held department already in the file stops the whole Apply. compinf.dll stays as it was
    // too, and Apply stays enabled until the line is deleted.
    const QByteArray company = bytes("compinf.dll");
    form->onShow();
    prompter.clear();
    page.companyNameEdit->setText(QStringLiteral("Other Co"));
    page.applyButton->click();
    EXPECT_EQ(prompter.messages(), QStringList{generalmessages::DepartmentNotHeld(
                                       "*opt64*>", "it reads as the section marker \"*OPT64*>\"")});
    EXPECT_EQ(bytes("dept.dll"), QByteArray("Sales\r\n*opt64*>\r\n"));
    EXPECT_EQ(bytes("compinf.dll"), company);
    EXPECT_TRUE(page.applyButton->isEnabled());
    page.departmentList->item(1)->setSelected(true);
    page.deleteDepartmentButton->click();
    page.applyButton->click();
    EXPECT_EQ(bytes("dept.dll"), QByteArray("Sales\r\n"));
    EXPECT_EQ(state.CompanyName, QStringLiteral("Other Co"));
}

// Yes writes the Run value as the quoted program path plus autorun, and an entry whose Exec line
// quotes both. Clicking Yes again unchecks it and checks No, and Apply then removes the value and
// the entry.
TEST_F(General, StartingWithTheDesktopWritesAndRemovesTheAutostartEntry)
{
    const QString entry = Registry::autostartEntryPath();
    auto runValue = [] {
        return Registry().ReadString(QLatin1String(Registry::RunKey), QLatin1String(Registry::RunValue));
    };
    form->onShow();
    GeneralPage& page = general();
    ASSERT_TRUE(page.autostartNoBox->isChecked());
    page.autostartYesBox->click();
    EXPECT_FALSE(page.autostartNoBox->isChecked());
    page.applyButton->click();
    EXPECT_EQ(runValue(), QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" autorun"));
    EXPECT_TRUE(state.StartWithWindows);
    EXPECT_TRUE(
        fileBytes(entry).contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" \"autorun\"\n"));

    form->onShow();
    ASSERT_TRUE(page.autostartYesBox->isChecked());
    page.autostartYesBox->click(); // unchecking Yes checks No
    EXPECT_TRUE(page.autostartNoBox->isChecked());
    page.applyButton->click();
    EXPECT_TRUE(runValue().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(state.StartWithWindows);
}

// StartWithWindows is already true, and Apply for another change leaves a Run value that names
// another program as it was.
TEST_F(General, YesKeepsARunValueThatNamesAnotherProgram)
{
    Registry().WriteString(QLatin1String(Registry::RunKey), QLatin1String(Registry::RunValue),
                           QStringLiteral("/opt/other/KestrumDesk autorun"));
    state.StartWithWindows = true;
    form->onShow();
    general().companyNameEdit->setText(QStringLiteral("Acme"));
    general().applyButton->click();
    EXPECT_EQ(Registry().ReadString(QLatin1String(Registry::RunKey), QLatin1String(Registry::RunValue)),
              QStringLiteral("/opt/other/KestrumDesk autorun"));
    EXPECT_TRUE(state.StartWithWindows);
}

struct RoundingCase {
    const char* name;
    const char* radio; // the rounding button clicked, or none
    QString direction; // typed into the combo box
    bool perDay;       // "> 8 hrs /day" chosen
    QString hrrnd, dirrnd, otthresh;
};

class Rounding : public OptionsForm, public ::testing::WithParamInterface<RoundingCase> {};

// The expected opt64 is the one read before showing, with only the three keys set, so no other
// line may change.
TEST_P(Rounding, ApplyWritesItsThreeKeysAndSetsTheMembers)
{
    const RoundingCase& c = GetParam();
    const QStringList before = opt64();
    form->onShow();
    GeneralPage& page = general();
    if (c.radio)
        page.findChild<QRadioButton*>(QLatin1String(c.radio))->click();
    page.roundingDirectionBox->setCurrentText(c.direction);
    if (c.perDay)
        page.dailyOvertimeBox->click();
    page.applyButton->click();

    QStringList expected = before;
    keyvalue::SetValue(expected, QStringLiteral("hrrnd"), c.hrrnd);
    keyvalue::SetValue(expected, QStringLiteral("dirrnd"), c.dirrnd);
    keyvalue::SetValue(expected, QStringLiteral("otthresh"), c.otthresh);
    EXPECT_EQ(opt64(), expected);
    EXPECT_EQ(state.Reporting.RoundingMinutes, c.hrrnd.toInt());
    EXPECT_EQ(state.Reporting.RoundingMode, c.dirrnd);
    EXPECT_EQ(state.OvertimeBasis, c.otthresh);
}

// "Round Down" gives dirrnd 0, "Round Down/Up" 1 and "Round Up" 2, and typed text the box does not
// offer gives 0. The per-day box gives otthresh 8; otherwise it is 40.
INSTANTIATE_TEST_SUITE_P(
    Options, Rounding,
    ::testing::Values(RoundingCase{"None", "roundNoneRadio", "Round Down", false, "0", "0", "40"},
                      RoundingCase{"FiveNearestPerDay", "round5Radio", "Round Down/Up", true, "5", "1", "8"},
                      RoundingCase{"TenUp", "round10Radio", "Round Up", false, "10", "2", "40"},
                      RoundingCase{"Fifteen", "round15Radio", "Round Down", true, "15", "0", "8"},
                      RoundingCase{"ThirtyTypedText", "round30Radio", "Round sideways", false, "30", "0", "40"}),
    [](const auto& info) { return std::string(info.param.name); });

// The 15-minute step, mode "1" and basis "8" select round15Radio, "Round Down/Up" and the daily
// box.
TEST_F(General, ShowingTheFormSetsTheButtonsFromTheMembers)
{
    GeneralPage& page = general();
    state.RoundingMinutes = 15;
    state.RoundingMode = QStringLiteral("1");
    state.OvertimeBasis = QStringLiteral("8");
    form->onShow();
    EXPECT_TRUE(page.round15Radio->isChecked());
    EXPECT_EQ(page.roundingDirectionBox->currentText(), QStringLiteral("Round Down/Up"));
    EXPECT_TRUE(page.dailyOvertimeBox->isChecked());
    EXPECT_FALSE(page.weeklyOvertimeBox->isChecked());

    // A step or direction the page does not offer leaves the controls as they were.
    state.RoundingMinutes = 7;
    state.RoundingMode = QStringLiteral("9");
    form->onShow();
    EXPECT_TRUE(page.round15Radio->isChecked());
    EXPECT_EQ(page.roundingDirectionBox->currentText(), QStringLiteral("Round Down/Up"));
    page.applyButton->setEnabled(true);
    page.applyButton->click();
    EXPECT_EQ(state.RoundingMinutes, 15);
}

TEST_F(General, ShowingTheFormFillsTheClockAndTheCounts)
{
    state.employees.Append();
    state.employees.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Ann Lee"));
    state.employees.Post();
    // A negative count is shown without its sign: -37 shows "37 Days". The manual clock starts at
    // 17:04 on 03/07/2005, and seven hours later the tick shows 12:04am on the next date.
    state.ArchiveDaysLeft = -37;
    form->onShow();
    EXPECT_EQ(general().employeeCountLabel->text(), QStringLiteral("Total Employees : 1"));
    EXPECT_EQ(general().archiveDaysLabel->text(), QStringLiteral("37 Days until auto-archive"));
    EXPECT_EQ(general().timeLabel->text(), QStringLiteral("5:04pm"));
    EXPECT_EQ(general().dateLabel->text(), QStringLiteral("03/07/2005"));
    clock.advanceSeconds(7 * 3600);
    form->onClockTick();
    EXPECT_EQ(general().timeLabel->text(), QStringLiteral("12:04am"));
    EXPECT_EQ(general().dateLabel->text(), QStringLiteral("03/08/2005"));
}

// Without dept.dll, Execute throws FileError before any shell call, and the DateTimeRequest flag
// is still cleared.
TEST_F(General, AMissingDepartmentFileStopsTheShowing)
{
    QFile::remove(path("dept.dll"));
    state.DateTimeRequest = true;
    EXPECT_THROW(form->Execute(), FileError);
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_FALSE(state.DateTimeRequest);
}

} // namespace

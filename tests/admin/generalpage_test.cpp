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

struct CompanyCase {
    const char* name;
    QByteArray before;
    QStringList boxes; // name, address, address2, city, state, zip
    QByteArray after;
};

class CompanyFile : public OptionsForm, public ::testing::WithParamInterface<CompanyCase> {};

TEST_P(CompanyFile, BoxesFilledAndEmptiedSetTheirLinesOnly)
{
    const CompanyCase& c = GetParam();
    putBytes(path("compinf.dll"), c.before);
    form->FormShow();
    GeneralPage& page = general();
    QList<QLineEdit*> boxes{page.Edit5, page.Edit6, page.Edit7, page.Edit9, page.Edit8, page.Edit10};
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(c.boxes[i]);
    page.Button8->click();

    EXPECT_EQ(bytes("compinf.dll"), c.after);
    EXPECT_EQ(state.CompanyName, c.boxes[0]);
    EXPECT_FALSE(page.Button8->isEnabled());
    form->FormShow();
    for (int i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->text(), c.boxes[i]) << i;
}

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

TEST_F(General, ApplyingTwiceInOneShowingKeepsOneLinePerKey)
{
    putBytes(path("compinf.dll"), "fax=1\r\n");
    form->FormShow();
    general().Edit5->setText(QStringLiteral("First"));
    general().Button8->click();
    general().Edit5->setText(QStringLiteral("Second"));
    general().Button8->click();
    EXPECT_EQ(bytes("compinf.dll"), QByteArray("fax=1\r\nname=Second\r\n"));
    EXPECT_EQ(state.CompanyName, QStringLiteral("Second"));
}

TEST_F(General, DepartmentsAreAddedAndDeletedInListOrder)
{
    putBytes(path("dept.dll"), "Sales\r\nK\xFC"
                               "che\n");
    form->FormShow();
    GeneralPage& page = general();

    page.Button5->click();
    page.Button7->click();
    EXPECT_EQ(prompter.messages(), (QStringList{generalmessages::NoDepartment, generalmessages::NoneSelected}));
    EXPECT_FALSE(page.Button8->isEnabled());

    for (int i = 0; i < 2; ++i) {
        page.Edit1->setText(QStringLiteral("Office"));
        page.Button5->click();
    }
    EXPECT_TRUE(page.Edit1->text().isEmpty());
    page.ListBox3->item(0)->setSelected(true);
    page.Button7->click();
    EXPECT_EQ(bytes("dept.dll"), QByteArray("Sales\r\nK\xFC"
                                            "che\n"))
        << "nothing is written before Apply";
    page.Button8->click();
    // The department left as it was keeps its bytes.
    EXPECT_EQ(bytes("dept.dll"), QByteArray("K\xFC"
                                            "che\nOffice\r\nOffice\r\n"));
}

TEST_F(General, StartingWithTheDesktopWritesAndRemovesTheAutostartEntry)
{
    const QString entry = Registry::autostartEntryPath();
    auto runValue = [] {
        return Registry().ReadString(QLatin1String(Registry::RunKey), QLatin1String(Registry::RunValue));
    };
    form->FormShow();
    GeneralPage& page = general();
    ASSERT_TRUE(page.CheckBox18->isChecked());
    page.CheckBox17->click();
    EXPECT_FALSE(page.CheckBox18->isChecked());
    page.Button8->click();
    EXPECT_EQ(runValue(), QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" autorun"));
    EXPECT_TRUE(state.StartWithWindows);
    EXPECT_TRUE(
        fileBytes(entry).contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" \"autorun\"\n"));

    form->FormShow();
    ASSERT_TRUE(page.CheckBox17->isChecked());
    page.CheckBox17->click(); // unchecking Yes checks No
    EXPECT_TRUE(page.CheckBox18->isChecked());
    page.Button8->click();
    EXPECT_TRUE(runValue().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(state.StartWithWindows);
}

TEST_F(General, YesKeepsARunValueThatNamesAnotherProgram)
{
    Registry().WriteString(QLatin1String(Registry::RunKey), QLatin1String(Registry::RunValue),
                           QStringLiteral("/opt/other/KestrumDesk autorun"));
    state.StartWithWindows = true;
    form->FormShow();
    general().Edit5->setText(QStringLiteral("Acme"));
    general().Button8->click();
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

TEST_P(Rounding, ApplyWritesItsThreeKeysAndSetsTheMembers)
{
    const RoundingCase& c = GetParam();
    const QStringList before = opt64();
    form->FormShow();
    GeneralPage& page = general();
    if (c.radio)
        page.findChild<QRadioButton*>(QLatin1String(c.radio))->click();
    page.ComboBox3->setCurrentText(c.direction);
    if (c.perDay)
        page.CheckBox19->click();
    page.Button8->click();

    QStringList expected = before;
    keyvalue::SetValue(expected, QStringLiteral("hrrnd"), c.hrrnd);
    keyvalue::SetValue(expected, QStringLiteral("dirrnd"), c.dirrnd);
    keyvalue::SetValue(expected, QStringLiteral("otthresh"), c.otthresh);
    EXPECT_EQ(opt64(), expected);
    EXPECT_EQ(state.Reporting.RoundingMinutes, c.hrrnd.toInt());
    EXPECT_EQ(state.Reporting.RoundingMode, c.dirrnd);
    EXPECT_EQ(state.OvertimeBasis, c.otthresh);
}

INSTANTIATE_TEST_SUITE_P(
    Options, Rounding,
    ::testing::Values(RoundingCase{"None", "RadioButton1", "Round Down", false, "0", "0", "40"},
                      RoundingCase{"FiveNearestPerDay", "RadioButton5", "Round Down/Up", true, "5", "1", "8"},
                      RoundingCase{"TenUp", "RadioButton2", "Round Up", false, "10", "2", "40"},
                      RoundingCase{"Fifteen", "RadioButton3", "Round Down", true, "15", "0", "8"},
                      RoundingCase{"ThirtyTypedText", "RadioButton4", "Round sideways", false, "30", "0", "40"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(General, ShowingTheFormSetsTheButtonsFromTheMembers)
{
    GeneralPage& page = general();
    state.RoundingMinutes = 15;
    state.RoundingMode = QStringLiteral("1");
    state.OvertimeBasis = QStringLiteral("8");
    form->FormShow();
    EXPECT_TRUE(page.RadioButton3->isChecked());
    EXPECT_EQ(page.ComboBox3->currentText(), QStringLiteral("Round Down/Up"));
    EXPECT_TRUE(page.CheckBox19->isChecked());
    EXPECT_FALSE(page.CheckBox20->isChecked());

    // A step or direction the page does not offer leaves the controls as they were.
    state.RoundingMinutes = 7;
    state.RoundingMode = QStringLiteral("9");
    form->FormShow();
    EXPECT_TRUE(page.RadioButton3->isChecked());
    EXPECT_EQ(page.ComboBox3->currentText(), QStringLiteral("Round Down/Up"));
    page.Button8->setEnabled(true);
    page.Button8->click();
    EXPECT_EQ(state.RoundingMinutes, 15);
}

TEST_F(General, ShowingTheFormFillsTheClockAndTheCounts)
{
    state.employees.Append();
    state.employees.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Ann Lee"));
    state.employees.Post();
    state.ArchiveDaysLeft = -37;
    form->FormShow();
    EXPECT_EQ(general().Label47->text(), QStringLiteral("Total Employees : 1"));
    EXPECT_EQ(general().Label39->text(), QStringLiteral("37 Days until auto-archive"));
    EXPECT_EQ(general().Label15->text(), QStringLiteral("5:04pm"));
    EXPECT_EQ(general().Label17->text(), QStringLiteral("03/07/2005"));
    clock.advanceSeconds(7 * 3600);
    form->Timer1Timer();
    EXPECT_EQ(general().Label15->text(), QStringLiteral("12:04am"));
    EXPECT_EQ(general().Label17->text(), QStringLiteral("03/08/2005"));
}

TEST_F(General, AMissingDepartmentFileStopsTheShowing)
{
    QFile::remove(path("dept.dll"));
    state.DateTimeRequest = true;
    EXPECT_THROW(form->Execute(), FileError);
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_FALSE(state.DateTimeRequest);
}

} // namespace

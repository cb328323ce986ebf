/*
 * Checks the security page's pairs of lock and unlock check boxes: which box shows the value in
 * force, when Apply is enabled, and what Apply writes to opt32.dll, opt64.dll, MainFormState and
 * the host's call list. Each case starts from onShow on the fixture's new installation, moves one
 * pair and applies. It then compares the whole contents of both files against snapshots taken
 * before the click, so only the option's own line or key may differ. Options kept in opt32.dll are
 * addressed by line index, the rest by opt64.dll key.
 */
#include "optionsfixture.h"

#include <QCheckBox>
#include <QPushButton>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

using Option = SecurityPage::Option;

// Null member pointer that marks the Desktop option, whose in-memory value is the bool
// DesktopLocked rather than a QString member of MainFormState.
QString MainFormState::*const noFlag = nullptr;

// One option's pair: where Apply stores the option, and the value it stores once the pair is moved
// to the side not in force.
struct LockCase {
    const char* name;
    Option option;
    QString MainFormState::*member; // null: DesktopLocked
    int opt32Line;                  // -1: the opt64.dll key
    const char* opt64Key;
    QString stored; // after the pair was turned over from the new installation's value
};

class LockPairs : public OptionsForm, public ::testing::WithParamInterface<LockCase> {};

// A new installation protects the four functions of opt32.dll and Edit employee, and locks nothing.
TEST_P(LockPairs, EachPairWritesItsOwnLineOrKey)
{
    const LockCase& c = GetParam();
    form->onShow();
    SecurityPage& page = security();
    // The pair starts with exactly one box checked, the one for the value in force.
    const bool wasOn = page.InForce(c.option);
    ASSERT_EQ(page.LockBox(c.option)->isChecked(), wasOn);
    ASSERT_EQ(page.UnlockBox(c.option)->isChecked(), !wasOn);
    // Snapshots taken before the click, so that only the change Apply makes is patched in below.
    QStringList expected32 = opt32();
    QStringList expected64 = opt64();

    (wasOn ? page.UnlockBox(c.option) : page.LockBox(c.option))->click();
    // Clicking the unchecked box of the pair leaves exactly one of the two checked.
    EXPECT_NE(page.LockBox(c.option)->isChecked(), page.UnlockBox(c.option)->isChecked());
    EXPECT_TRUE(page.applyButton->isEnabled());
    page.applyButton->click();

    // Only the option's own opt32.dll line or opt64.dll key is expected to change.
    if (c.opt32Line >= 0)
        expected32[c.opt32Line] = c.stored;
    else
        keyvalue::SetValue(expected64, QLatin1String(c.opt64Key), c.stored);
    EXPECT_EQ(opt32(), expected32);
    EXPECT_EQ(opt64(), expected64);
    // Desktop has no QString member, so its bool is compared with whether the stored value is "1".
    if (c.member)
        EXPECT_EQ(state.*c.member, c.stored);
    else
        EXPECT_EQ(state.DesktopLocked, c.stored == QLatin1String("1"));
    EXPECT_EQ(page.InForce(c.option), !wasOn);
    EXPECT_FALSE(page.applyButton->isEnabled());
    // Apply sends both the desktop lock and the passcode mask to the host, in that order,
    // whichever option moved. In the AddEmployee case neither of those changes, yet both calls
    // still come.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("desktop lock %1").arg(state.DesktopLocked),
                                       QStringLiteral("mask ") + state.HidePasscodes}));
}

INSTANTIATE_TEST_SUITE_P(
    Security, LockPairs,
    ::testing::Values(
        LockCase{"AddEmployee", SecurityPage::AddEmployee, &MainFormState::ProtectAddEmployee, 4, nullptr, "0"},
        LockCase{"EditEmployee", SecurityPage::EditEmployee, &MainFormState::ProtectEditEmployee, -1, "editemp", "0"},
        LockCase{"RemoveEmployee", SecurityPage::RemoveEmployee, &MainFormState::ProtectRemoveEmployee, 5, nullptr,
                 "0"},
        LockCase{"Reports", SecurityPage::Reports, &MainFormState::ProtectReports, 6, nullptr, "0"},
        LockCase{"Import", SecurityPage::Import, &MainFormState::ProtectImport, 7, nullptr, "0"},
        LockCase{"Close", SecurityPage::Close, &MainFormState::LockExit, -1, "lckexit", "1"},
        LockCase{"Desktop", SecurityPage::Desktop, noFlag, -1, "alcked", "1"},
        LockCase{"SystemTime", SecurityPage::SystemTime, &MainFormState::LockSystemTime, -1, "lcktime", "1"},
        LockCase{"HidePasscodes", SecurityPage::HidePasscodes, &MainFormState::HidePasscodes, -1, "hdpscd", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The value held in MainFormState after Apply and the value written to the option's line or key
// can differ: two cases hold "0" in memory but write "1".
struct NeitherCase {
    const char* name;
    Option option;
    QString MainFormState::*member;
    int opt32Line;
    const char* opt64Key;
    QString inMemory, inFile;
};

class NeitherBox : public OptionsForm, public ::testing::WithParamInterface<NeitherCase> {};

// A click on the checked box of a pair leaves neither checked; what Apply then makes of the option differs.
TEST_P(NeitherBox, ApplyGivesEachOptionItsOwnValue)
{
    const NeitherCase& c = GetParam();
    form->onShow();
    SecurityPage& page = security();
    QCheckBox* checked = page.LockBox(c.option)->isChecked() ? page.LockBox(c.option) : page.UnlockBox(c.option);
    checked->click();
    ASSERT_FALSE(page.LockBox(c.option)->isChecked());
    ASSERT_FALSE(page.UnlockBox(c.option)->isChecked());
    // Called directly rather than through the button, because a move onto neither box can leave
    // Apply disabled.
    page.onApplyClicked();

    if (c.opt32Line >= 0)
        EXPECT_EQ(opt32()[c.opt32Line], c.inFile);
    else
        EXPECT_EQ(opt64Key(c.opt64Key), c.inFile);
    if (c.member)
        EXPECT_EQ(state.*c.member, c.inMemory);
    else
        EXPECT_EQ(state.DesktopLocked, c.inMemory == QLatin1String("1"));
}

// With neither box checked, AddEmployee and Close are written and held off, and Desktop is written
// and held on. HidePasscodes and EditEmployee are written as "1" while memory holds "0".
INSTANTIATE_TEST_SUITE_P(
    Security, NeitherBox,
    ::testing::Values(NeitherCase{"AddEmployeeOff", SecurityPage::AddEmployee, &MainFormState::ProtectAddEmployee, 4,
                                  nullptr, "0", "0"},
                      NeitherCase{"CloseOff", SecurityPage::Close, &MainFormState::LockExit, -1, "lckexit", "0", "0"},
                      NeitherCase{"DesktopOn", SecurityPage::Desktop, noFlag, -1, "alcked", "1", "1"},
                      NeitherCase{"HidePasscodesOnAfterRestart", SecurityPage::HidePasscodes,
                                  &MainFormState::HidePasscodes, -1, "hdpscd", "0", "1"},
                      NeitherCase{"EditEmployeeOnAfterRestart", SecurityPage::EditEmployee,
                                  &MainFormState::ProtectEditEmployee, -1, "editemp", "0", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

using Security = OptionsForm;

TEST_F(Security, ApplyIsEnabledOnlyByAMoveAwayFromTheValueInForce)
{
    form->onShow();
    SecurityPage& page = security();
    // Protected in force: unchecking LOCK leaves neither box checked and nothing to apply.
    page.lockAddEmployeeBox->click();
    EXPECT_FALSE(page.lockAddEmployeeBox->isChecked());
    EXPECT_FALSE(page.unlockAddEmployeeBox->isChecked());
    EXPECT_FALSE(page.applyButton->isEnabled());
    // Off in force: LOCK moves it away, and moving it back keeps Apply enabled.
    page.lockDesktopBox->click();
    EXPECT_TRUE(page.applyButton->isEnabled());
    page.unlockDesktopBox->click();
    EXPECT_FALSE(page.lockDesktopBox->isChecked());
    EXPECT_TRUE(page.applyButton->isEnabled());
    // onShow reloads both boxes of every pair from the values in force and disables Apply,
    // dropping the clicks that were not applied.
    form->onShow();
    EXPECT_FALSE(page.applyButton->isEnabled());
    EXPECT_TRUE(page.lockAddEmployeeBox->isChecked());
    EXPECT_TRUE(page.unlockDesktopBox->isChecked());
}

// With the desktop already locked, applying a change to another option sends "desktop lock 1"
// again and leaves the alcked key at "1".
TEST_F(Security, ApplyingWithTheDesktopLockOnLocksAgain)
{
    state.DesktopLocked = true;
    form->onShow();
    security().lockHidePasscodesBox->click();
    security().applyButton->click();
    EXPECT_EQ(host.calls, (QStringList{"desktop lock 1", "mask 1"}));
    EXPECT_EQ(opt64Key("alcked"), QStringLiteral("1"));
}

} // namespace

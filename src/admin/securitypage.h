#pragma once

#include "admin/optionspage.h"

#include <array>

class QCheckBox;
class QPushButton;

namespace kestrum {

struct MainFormState;
class StartupHost;

// The Security page: which administrator functions ask for the password, and the desktop, exit, clock and
// passcode locks, each as a LOCK / UN-LOCK pair of boxes. Its Apply writes opt32.dll lines 4 to 7 and five
// opt64.dll keys, sets the main form's members and puts the desktop lock and the passcode mask in force at once.
class SecurityPage : public OptionsPage {
public:
    // The options in the order of the page.
    enum Option {
        AddEmployee,
        EditEmployee,
        RemoveEmployee,
        Reports,
        Import,
        Close,
        Desktop,
        SystemTime,
        HidePasscodes,
        OptionCount
    };

    SecurityPage(MainFormState& main, StartupHost& window, QWidget* parent);

    void FormShow() override;
    // The LOCK and UN-LOCK boxes' handlers (the design's CheckBox1Click to CheckBox22Click): checking one box
    // unchecks its partner; a click that moves the option away from the value in force enables Apply.
    void LockClick(Option option);
    void UnlockClick(Option option);
    void Button1Click(); // Apply

    QCheckBox* LockBox(Option option) const { return lock_[option]; }
    QCheckBox* UnlockBox(Option option) const { return unlock_[option]; }
    // The option's value in the main form's members.
    bool InForce(Option option) const;

    QCheckBox* CheckBox1; // Add employee: LOCK
    QCheckBox* CheckBox2; // UN-LOCK
    QCheckBox* CheckBox3; // Edit employee
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5; // Remove employee
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox7; // reports
    QCheckBox* CheckBox8;
    QCheckBox* CheckBox9; // Import
    QCheckBox* CheckBox10;
    QCheckBox* CheckBox21; // closing Kestrum
    QCheckBox* CheckBox22;
    QCheckBox* CheckBox11; // the desktop lock
    QCheckBox* CheckBox12;
    QCheckBox* CheckBox15; // the clock lock
    QCheckBox* CheckBox16;
    QCheckBox* CheckBox13; // hide passcodes
    QCheckBox* CheckBox14;
    QPushButton* Button1; // Apply

private:
    MainFormState& main_;
    StartupHost& window_;
    std::array<QCheckBox*, OptionCount> lock_{};
    std::array<QCheckBox*, OptionCount> unlock_{};
};

} // namespace kestrum

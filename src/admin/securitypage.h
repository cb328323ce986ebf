#pragma once

#include "admin/optionspage.h"

#include <array>

class QCheckBox;
class QLabel;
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

    void onShow() override;
    // The LOCK and UN-LOCK boxes' handlers: checking one box unchecks its partner; a click that moves the option
    // away from the value in force enables Apply.
    void onLockClicked(Option option);
    void onUnlockClicked(Option option);
    void onApplyClicked(); // Apply

    QCheckBox* LockBox(Option option) const { return lock_[option]; }
    QCheckBox* UnlockBox(Option option) const { return unlock_[option]; }
    // The option's value in the main form's members.
    bool InForce(Option option) const;

    QCheckBox* lockAddEmployeeBox;   // Add employee: LOCK
    QCheckBox* unlockAddEmployeeBox; // UN-LOCK
    QCheckBox* lockEditEmployeeBox;  // Edit employee
    QCheckBox* unlockEditEmployeeBox;
    QCheckBox* lockRemoveEmployeeBox; // Remove employee
    QCheckBox* unlockRemoveEmployeeBox;
    QCheckBox* lockReportsBox; // reports
    QCheckBox* unlockReportsBox;
    QCheckBox* lockImportBox; // Import
    QCheckBox* unlockImportBox;
    QCheckBox* lockCloseBox; // closing Kestrum
    QCheckBox* unlockCloseBox;
    QCheckBox* lockDesktopBox; // the desktop lock
    QCheckBox* unlockDesktopBox;
    QCheckBox* lockSystemTimeBox; // the clock lock
    QCheckBox* unlockSystemTimeBox;
    QCheckBox* lockHidePasscodesBox; // hide passcodes
    QCheckBox* unlockHidePasscodesBox;
    QLabel* desktopLockNote;  // what the desktop lock cannot do on this desktop, when anything
    QPushButton* applyButton; // Apply

private:
    MainFormState& main_;
    StartupHost& window_;
    std::array<QCheckBox*, OptionCount> lock_{};
    std::array<QCheckBox*, OptionCount> unlock_{};
};

} // namespace kestrum

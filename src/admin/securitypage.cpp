/*
 * Builds the Security page from one table with a row per option, in enum order, and uses that
 * table for layout, for showing the values in force and for Apply. Showing sets each LOCK /
 * UN-LOCK pair from the main form's members with signals blocked. Clicks keep each pair exclusive
 * and enable Apply. Apply writes both option files from the boxes, copies the boxes into the
 * members, then asks the window to put the desktop lock and passcode mask in force.
 */
#include "admin/securitypage.h"

#include "admin/desktopcover.h"

#include "clock/clockwidgets.h"
#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "clock/startupsequence.h"
#include "platform/application.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace kestrum {

namespace {

// One option's wiring. Rows are indexed by Option, so their order must follow the enum. Each row
// in this table has either an opt32.dll line (opt64Key null) or an opt64.dll key (opt32Line -1).
struct Row {
    const char* caption;
    QCheckBox* SecurityPage::*lockBox;
    const char* lockName;
    QCheckBox* SecurityPage::*unlockBox;
    const char* unlockName;
    QString MainFormState::*flag; // null: the desktop lock, DesktopLocked
    int opt32Line;                // -1: an opt64.dll key
    const char* opt64Key;
    // With neither box checked, these options come out on: in memory (the desktop lock) or in the file.
    bool memberOnUnlessUnlocked;
    // Example: Edit employee with neither box checked writes "1" to its file key but sets its
    // member to "0". Once either box is checked, both readings agree with the LOCK box.
    bool fileOnUnlessUnlocked;
};

using P = SecurityPage;
using S = MainFormState;

// Each keyed row appears once in opt64Order, and only that list reaches the opt64.dll write. The
// four opt32 lines are written in this table's order.
const std::array<Row, SecurityPage::OptionCount> rows{{
    {"Add employee ...", &P::lockAddEmployeeBox, "lockAddEmployeeBox", &P::unlockAddEmployeeBox, "unlockAddEmployeeBox",
     &S::ProtectAddEmployee, 4, nullptr, false, false},
    {"Edit employee ...", &P::lockEditEmployeeBox, "lockEditEmployeeBox", &P::unlockEditEmployeeBox,
     "unlockEditEmployeeBox", &S::ProtectEditEmployee, -1, "editemp", false, true},
    {"Remove employee ...", &P::lockRemoveEmployeeBox, "lockRemoveEmployeeBox", &P::unlockRemoveEmployeeBox,
     "unlockRemoveEmployeeBox", &S::ProtectRemoveEmployee, 5, nullptr, false, false},
    {"Creating reports ...", &P::lockReportsBox, "lockReportsBox", &P::unlockReportsBox, "unlockReportsBox",
     &S::ProtectReports, 6, nullptr, false, false},
    {"Importing ...", &P::lockImportBox, "lockImportBox", &P::unlockImportBox, "unlockImportBox", &S::ProtectImport, 7,
     nullptr, false, false},
    {"Kestrum close...", &P::lockCloseBox, "lockCloseBox", &P::unlockCloseBox, "unlockCloseBox", &S::LockExit, -1,
     "lckexit", false, false},
    {"Hide desktop icons, hide taskbar, disable shortcut keys...", &P::lockDesktopBox, "lockDesktopBox",
     &P::unlockDesktopBox, "unlockDesktopBox", nullptr, -1, "alcked", true, true},
    {"System time...", &P::lockSystemTimeBox, "lockSystemTimeBox", &P::unlockSystemTimeBox, "unlockSystemTimeBox",
     &S::LockSystemTime, -1, "lcktime", false, false},
    {"Hide pass codes ...", &P::lockHidePasscodesBox, "lockHidePasscodesBox", &P::unlockHidePasscodesBox,
     "unlockHidePasscodesBox", &S::HidePasscodes, -1, "hdpscd", false, true},
}};

// The order in which missing opt64.dll keys are appended.
const std::array<SecurityPage::Option, 5> opt64Order{SecurityPage::Desktop, SecurityPage::HidePasscodes,
                                                     SecurityPage::EditEmployee, SecurityPage::SystemTime,
                                                     SecurityPage::Close};

// The text form of an option in both files and in the members; InForce counts only "1" as on.
QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

SecurityPage::SecurityPage(MainFormState& main, StartupHost& window, QWidget* parent)
    : OptionsPage(parent), main_(main), window_(window)
{
    auto* title = new QLabel(QStringLiteral("Kestrum Security..."), this);
    title->setGeometry(10, 6, 300, 18);
    auto* protectedFunctions = new QGroupBox(QStringLiteral("Protected Functions"), this);
    protectedFunctions->setGeometry(8, 28, 612, 170);
    auto* advanced = new QGroupBox(QStringLiteral("Advanced Security Options"), this);
    advanced->setGeometry(8, 204, 612, 100);

    for (int i = 0; i < OptionCount; ++i) {
        const Row& row = rows[i];
        const bool isAdvanced = i >= Desktop;
        QGroupBox* box = isAdvanced ? advanced : protectedFunctions;
        // Advanced rows restart their count at Desktop: Desktop sits at y 22, System time at 46,
        // Hide pass codes at 70. The six protected rows run from 22 to 142 inside their 170-pixel
        // box.
        const int y = 22 + 24 * (isAdvanced ? i - Desktop : i);
        auto* caption = new QLabel(QLatin1String(row.caption), box);
        caption->setGeometry(10, y, 390, 18);
        lock_[i] = named(new QCheckBox(QStringLiteral("LOCK"), box), row.lockName);
        lock_[i]->setGeometry(420, y, 80, 18);
        unlock_[i] = named(new QCheckBox(QStringLiteral("UN-LOCK"), box), row.unlockName);
        unlock_[i]->setGeometry(510, y, 90, 18);
        // The named public members and the lock_ / unlock_ arrays point at the same boxes.
        this->*row.lockBox = lock_[i];
        this->*row.unlockBox = unlock_[i];
        const auto option = static_cast<Option>(i);
        // toggled also fires for changes made in code, which is how unchecking a partner reaches
        // the partner's handler.
        connect(lock_[i], &QCheckBox::toggled, this, [this, option] { onLockClicked(option); });
        connect(unlock_[i], &QCheckBox::toggled, this, [this, option] { onUnlockClicked(option); });
    }

    // Where the desktop keeps the keyboard to itself, the administrator learns it before relying on the lock.
    desktopLockNote = named(new QLabel(DesktopLockLimitation(), this), "desktopLockNote");
    desktopLockNote->setWordWrap(true);
    desktopLockNote->setGeometry(10, 308, 525, 36);
    desktopLockNote->setVisible(!desktopLockNote->text().isEmpty());

    applyButton = named(new QPushButton(QStringLiteral("Apply"), this), "applyButton");
    applyButton->setGeometry(545, 316, 75, 25);
    applyButton->setEnabled(false);
    connect(applyButton, &QPushButton::clicked, this, [this] { Guarded([&] { onApplyClicked(); }); });
}

bool SecurityPage::InForce(Option option) const
{
    const Row& row = rows[option];
    // Options with a flag member read it as text; the desktop lock, having no flag, reads the bool
    // member.
    return row.flag ? main_.*row.flag == QLatin1String("1") : main_.DesktopLocked;
}

void SecurityPage::onShow()
{
    for (int i = 0; i < OptionCount; ++i) {
        const bool on = InForce(static_cast<Option>(i));
        // Blocking both boxes keeps these changes made in code from running the click handlers,
        // which would uncheck partners and enable Apply.
        const QSignalBlocker blockLock(lock_[i]);
        const QSignalBlocker blockUnlock(unlock_[i]);
        lock_[i]->setChecked(on);
        unlock_[i]->setChecked(!on);
    }
    applyButton->setEnabled(false);
}

// Unchecking the partner runs the partner's own handler, which makes its own test.
void SecurityPage::onLockClicked(Option option)
{
    // Only checking unchecks the partner. Unchecking LOCK leaves both boxes clear, which Apply
    // reads through the row's on-unless-unlocked flags.
    if (lock_[option]->isChecked())
        unlock_[option]->setChecked(false);
    // Any toggle while the option is off in force enables Apply, whichever way the box moved.
    // Nothing here disables it again; only onShow or a completed Apply does.
    if (!InForce(option))
        applyButton->setEnabled(true);
}

void SecurityPage::onUnlockClicked(Option option)
{
    if (unlock_[option]->isChecked())
        lock_[option]->setChecked(false);
    // Mirror of the LOCK test: while the option is on in force, any UN-LOCK toggle enables Apply.
    if (InForce(option))
        applyButton->setEnabled(true);
}

// Both files are written before anything is put in force, so a failed write changes nothing that works and
// leaves Apply enabled.
void SecurityPage::onApplyClicked()
{
    // With onUnlessUnlocked, on means UN-LOCK is not checked, so two clear boxes count as on.
    // Otherwise on means LOCK is checked.
    auto on = [this](int option, bool onUnlessUnlocked) {
        return onUnlessUnlocked ? !unlock_[option]->isChecked() : lock_[option]->isChecked();
    };

    QList<std::pair<int, QString>> opt32;
    for (int i = 0; i < OptionCount; ++i) {
        if (rows[i].opt32Line >= 0)
            opt32.append({rows[i].opt32Line, flagText(on(i, rows[i].fileOnUnlessUnlocked))});
    }
    Opt32File::WriteLines(main_.Opt32Path, opt32);
    QList<std::pair<QString, QString>> opt64;
    for (Option option : opt64Order)
        opt64.append({QLatin1String(rows[option].opt64Key), flagText(on(option, rows[option].fileOnUnlessUnlocked))});
    Opt64File::WriteKeys(main_.Opt64Path, opt64);

    // The members take the boxes through memberOnUnlessUnlocked, which can differ from what the
    // file got for the same option.
    for (int i = 0; i < OptionCount; ++i) {
        const bool value = on(i, rows[i].memberOnUnlessUnlocked);
        if (rows[i].flag)
            main_.*rows[i].flag = flagText(value);
        else
            main_.DesktopLocked = value;
    }
    // Called at every Apply, whether or not the lock changed.
    window_.SetDesktopLock(main_.DesktopLocked);
    window_.ApplyPasscodeMask();

    applyButton->setEnabled(false);
}

} // namespace kestrum

#pragma once

#include "admin/optionspage.h"

class QPushButton;

namespace kestrum {

struct MainFormState;

// The Backup page: its two buttons open the backup window for a backup or a restore. The options form is behind
// the administrator password already.
class BackupPage : public OptionsPage {
public:
    BackupPage(MainFormState& main, QWidget* parent);

    void onBackupClicked();  // Backup
    void onRestoreClicked(); // Restore

    QPushButton* backupButton;
    QPushButton* restoreButton;

private:
    MainFormState& main_;
};

} // namespace kestrum

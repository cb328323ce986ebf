/*
 * Builds the options form's Backup page: a group box holding two buttons, each of which opens the
 * backup window through OpenBackupRestoreForm with the main form's state and a mode string,
 * "BACKUP" or "RESTORE".
 */
#include "admin/backuppage.h"

#include "admin/menus.h"
#include "clock/clockwidgets.h"
#include "platform/application.h"

#include <QGroupBox>
#include <QPushButton>

namespace kestrum {

BackupPage::BackupPage(MainFormState& main, QWidget* parent) : OptionsPage(parent), main_(main)
{
    auto* box = new QGroupBox(QStringLiteral("Kestrum System Backup..."), this);
    box->setGeometry(8, 8, 612, 90);
    backupButton = named(new QPushButton(QStringLiteral("Backup"), box), "backupButton");
    backupButton->setGeometry(20, 40, 100, 25);
    restoreButton = named(new QPushButton(QStringLiteral("Restore"), box), "restoreButton");
    restoreButton->setGeometry(140, 40, 100, 25);
    // Each click's handler runs inside Guarded rather than straight from the signal.
    connect(backupButton, &QPushButton::clicked, this, [this] { Guarded([&] { onBackupClicked(); }); });
    connect(restoreButton, &QPushButton::clicked, this, [this] { Guarded([&] { onRestoreClicked(); }); });
}

void BackupPage::onBackupClicked() { OpenBackupRestoreForm(main_, QStringLiteral("BACKUP")); }

void BackupPage::onRestoreClicked() { OpenBackupRestoreForm(main_, QStringLiteral("RESTORE")); }

} // namespace kestrum

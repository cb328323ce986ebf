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
    Button9 = named(new QPushButton(QStringLiteral("Backup"), box), "Button9");
    Button9->setGeometry(20, 40, 100, 25);
    Button10 = named(new QPushButton(QStringLiteral("Restore"), box), "Button10");
    Button10->setGeometry(140, 40, 100, 25);
    connect(Button9, &QPushButton::clicked, this, [this] { Guarded([&] { Button9Click(); }); });
    connect(Button10, &QPushButton::clicked, this, [this] { Guarded([&] { Button10Click(); }); });
}

void BackupPage::Button9Click() { OpenBackupRestoreForm(main_, QStringLiteral("BACKUP")); }

void BackupPage::Button10Click() { OpenBackupRestoreForm(main_, QStringLiteral("RESTORE")); }

} // namespace kestrum

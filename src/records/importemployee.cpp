/*
 * Runs the import dialog for employee files. Each showing clears the file box and disables Import
 * and the merge list. Choosing a .ddx file refills the merge list with the employees' names, turns
 * on Import and the tick, and matches the list to the tick. Import reads the chosen file against
 * the employee table's fields. It then either adds the file as a new employee or merges it into
 * the record the list names. Each failure returns with the dialog still open, and only a completed
 * import accepts it.
 */
#include "records/importemployee.h"

#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/table.h"
#include "records/employeefile.h"
#include "records/employeeimport.h"
#include "records/namelist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrum {

ImportEmployeeForm::ImportEmployeeForm(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("importEmployeeForm"));
    setWindowTitle(QStringLiteral("Import employee file..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(380, 210);

    auto* file = new QGroupBox(QStringLiteral("Import file..."), this);
    file->setGeometry(8, 8, 364, 60);
    fileEdit = new QLineEdit(file);
    fileEdit->setObjectName(QStringLiteral("fileEdit"));
    fileEdit->setReadOnly(true);
    fileEdit->setGeometry(10, 24, 250, 24);
    selectFileButton = new QPushButton(QStringLiteral("Select File"), file);
    selectFileButton->setObjectName(QStringLiteral("selectFileButton"));
    selectFileButton->setGeometry(268, 23, 86, 26);

    auto* destination = new QGroupBox(QStringLiteral("Import destination"), this);
    destination->setGeometry(8, 76, 364, 88);
    (new QLabel(QStringLiteral("Already Exists..."), destination))->setGeometry(10, 24, 110, 20);
    alreadyExistsBox = new QCheckBox(destination);
    alreadyExistsBox->setObjectName(QStringLiteral("alreadyExistsBox"));
    alreadyExistsBox->setGeometry(124, 24, 20, 20);
    // The tick starts checked and disabled. onShow never touches it, so once a file is chosen it
    // keeps whatever state the user last left it in.
    alreadyExistsBox->setChecked(true);
    alreadyExistsBox->setEnabled(false);
    mergeIntoBox = new QComboBox(destination);
    mergeIntoBox->setObjectName(QStringLiteral("mergeIntoBox"));
    mergeIntoBox->setGeometry(10, 52, 344, 24);

    importButton = new QPushButton(QStringLiteral("Import"), this);
    importButton->setObjectName(QStringLiteral("importButton"));
    importButton->setGeometry(212, 176, 75, 25);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(297, 176, 75, 25);
    // Without this, buttons in a dialog can act as default buttons, and Enter would press one of
    // them.
    for (QPushButton* button : {importButton, cancelButton, selectFileButton})
        button->setAutoDefault(false);

    // Import and Select File run inside Guarded; Cancel and the tick's handler are connected
    // directly.
    connect(importButton, &QPushButton::clicked, this, [this] { Guarded([this] { onImportClicked(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelClicked(); });
    connect(selectFileButton, &QPushButton::clicked, this, [this] { Guarded([this] { onSelectFileClicked(); }); });
    connect(alreadyExistsBox, &QCheckBox::clicked, this, [this] { onAlreadyExistsClicked(); });
}

void ImportEmployeeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The form is kept between showings, so this reset on every show is what drops the previous
    // file and choice.
    Guarded([this] { onShow(); });
}

void ImportEmployeeForm::onShow()
{
    // chosenFile_ keeps the old path, but Import stays disabled until a new file is chosen, so the
    // old path cannot be imported again by accident.
    importButton->setEnabled(false);
    mergeIntoBox->setEnabled(false);
    fileEdit->clear();
    mergeIntoBox->setCurrentIndex(-1);
}

void ImportEmployeeForm::onSelectFileClicked()
{
    const std::optional<QString> path =
        Prompter::instance().OpenFileName(QStringLiteral("Open"), QString(), QStringLiteral("*.ddx (*.ddx)"));
    // A cancelled prompt or an empty path leaves everything as it was.
    if (!path || path->isEmpty())
        return;
    chosenFile_ = *path;
    fileEdit->setText(*path);
    // The list is refilled at each choice, so names added or removed since are current; FillNames
    // leaves nothing chosen.
    FillNames(mergeIntoBox, SortedNames(main_.employees));
    importButton->setEnabled(true);
    alreadyExistsBox->setEnabled(true);
    // The tick may have been left unticked, so this makes the merge list's enabled state match it.
    onAlreadyExistsClicked();
}

void ImportEmployeeForm::onAlreadyExistsClicked() { mergeIntoBox->setEnabled(alreadyExistsBox->isChecked()); }

void ImportEmployeeForm::onImportClicked()
{
    Prompter& prompter = Prompter::instance();
    Table& table = main_.employees;
    const employeefile::ReadResult file = employeefile::Read(chosenFile_, table.Fields());
    // The dialog stays open so another file can be chosen.
    if (!file.contents) {
        prompter.ShowMessage(file.error);
        return;
    }
    if (!alreadyExistsBox->isChecked()) {
        if (!employeeimport::ImportAsNew(table, *file.contents, chosenFile_, prompter))
            return;
    } else {
        const QString name = mergeIntoBox->currentText();
        if (name.isEmpty()) {
            prompter.ShowMessage(QStringLiteral("Please select an employee!"));
            return;
        }
        // This is -1 when the name no longer matches any record, for example when the employee was
        // removed after the list was filled.
        const qint64 id = ChosenRecord(table, mergeIntoBox);
        if (id < 0) {
            prompter.ShowMessage(name + QStringLiteral(" was not found in database!"));
            return;
        }
        if (!employeeimport::MergeInto(table, id, *file.contents, prompter))
            return;
    }
    prompter.ShowMessage(QStringLiteral("Import was successful!"));
    accept();
}

void ImportEmployeeForm::onCancelClicked() { reject(); }

} // namespace kestrum

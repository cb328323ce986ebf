/*
 * Runs the save dialog. Each showing refills the sorted employee list, and a name can be picked or
 * typed whole. Save resolves the name to a record, asks for a path, finds the record again and
 * writes its lines to the file. A missing or unknown name keeps the dialog open, while cancelling
 * the path prompt rejects the dialog.
 */
#include "records/saveemployee.h"

#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/table.h"
#include "records/employeefile.h"
#include "records/namelist.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace kestrum {

SaveEmployeeForm::SaveEmployeeForm(MainFormState& main, QWidget* parent)
    : QDialog(parent), employeeBox(new QComboBox(this)), saveButton(new QPushButton(QStringLiteral("Save"), this)),
      cancelButton(new QPushButton(QStringLiteral("Cancel"), this)), main_(main)
{
    setObjectName(QStringLiteral("saveEmployeeForm"));
    setWindowTitle(QStringLiteral("Select an employee"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(300, 100);
    employeeBox->setObjectName(QStringLiteral("employeeBox"));
    employeeBox->setGeometry(16, 16, 268, 24);
    TakeWholeNames(employeeBox);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setGeometry(124, 60, 75, 25);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(209, 60, 75, 25);
    for (QPushButton* button : {saveButton, cancelButton})
        button->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, [this] { Guarded([this] { onSaveClicked(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelClicked(); });
}

void SaveEmployeeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { onShow(); });
}

void SaveEmployeeForm::onShow() { FillNames(employeeBox, SortedNames(main_.employees)); }

void SaveEmployeeForm::onSaveClicked()
{
    Prompter& prompter = Prompter::instance();
    const QString name = employeeBox->currentText();
    if (name.isEmpty() || name == u"Select Employee") {
        prompter.ShowMessage(QStringLiteral("Please select an employee to save!"));
        return;
    }
    Table& table = main_.employees;
    // The name is resolved before the path prompt, so a wrong name is reported before any file is
    // asked for.
    const qint64 id = ChosenRecord(table, employeeBox);
    if (id < 0) {
        prompter.ShowMessage(name + QStringLiteral(" was not found in database!"));
        return;
    }
    std::optional<QString> path =
        prompter.SaveFileName(QStringLiteral("Save As"), QString(), QStringLiteral("Employee File (*.ddx)"));
    if (!path || path->isEmpty()) {
        // Cancelling the path closes the whole dialog, unlike the checks above.
        reject();
        return;
    }
    // "smith" becomes "smith.ddx"; a path with any other suffix is kept as given.
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".ddx");
    // Read after the dialog, so a punch made while it was open is in the file.
    if (!table.GotoRecord(id)) {
        // The record was removed while the prompt was open.
        prompter.ShowMessage(name + QStringLiteral(" was not found in database!"));
        return;
    }
    // LinesOf is given the table while it stands on the chosen record.
    employeefile::Save(*path, employeefile::LinesOf(table));
    prompter.ShowMessage(QStringLiteral("Saved successfully!"));
    // Only a written file accepts the dialog.
    accept();
}

void SaveEmployeeForm::onCancelClicked() { reject(); }

} // namespace kestrum

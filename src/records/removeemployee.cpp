/*
 * Runs the remove dialog. Each showing refills the employee list in table order, with each entry
 * carrying its record id, and leaves nothing chosen. Remove needs a chosen name and a Yes to the
 * warning. It then deletes that entry's own record only if the record still has the name shown.
 * Each refusal keeps the dialog open, and a deletion accepts it.
 */
#include "records/removeemployee.h"

#include "clock/mainformstate.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/table.h"
#include "records/namelist.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace kestrum {

RemoveEmployeeForm::RemoveEmployeeForm(MainFormState& main, QWidget* parent)
    : QDialog(parent), employeeBox(new QComboBox(this)), removeButton(new QPushButton(QStringLiteral("Remove"), this)),
      cancelButton(new QPushButton(QStringLiteral("Cancel"), this)), main_(main)
{
    setObjectName(QStringLiteral("removeEmployeeForm"));
    setWindowTitle(QStringLiteral("Remove an employee"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(300, 120);
    (new QLabel(QStringLiteral("Please select an employee."), this))->setGeometry(16, 10, 268, 20);
    employeeBox->setObjectName(QStringLiteral("employeeBox"));
    employeeBox->setGeometry(16, 34, 268, 24);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    removeButton->setGeometry(124, 78, 75, 25);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(209, 78, 75, 25);
    // Keeps Enter from pressing Remove or Cancel as a default button.
    for (QPushButton* button : {removeButton, cancelButton})
        button->setAutoDefault(false);
    connect(removeButton, &QPushButton::clicked, this, [this] { Guarded([this] { onRemoveClicked(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelClicked(); });
}

void RemoveEmployeeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { onShow(); });
}

// This runs on every show, so the list follows records added or removed while the form was hidden.
void RemoveEmployeeForm::onShow() { FillNames(employeeBox, NamesInTableOrder(main_.employees)); }

QString RemoveEmployeeForm::ConfirmationText(const QString& name)
{
    return QStringLiteral(
               "BEWARE: Removing an employee means you will never\nbe able to print their hours again.  It is "
               "recommended\nthat you save their file to a disk and archive it for any future needs.\n\n"
               "Are you sure you want to remove ") +
           name + u'?';
}

void RemoveEmployeeForm::onRemoveClicked()
{
    const QString name = employeeBox->currentText();
    // The placeholder text counts as no choice, just like an empty box.
    if (name.isEmpty() || name == u"Select Employee") {
        Prompter::instance().ShowMessage(QStringLiteral("Please select an employee to remove!"));
        return;
    }
    // Any answer but Yes, including closing the prompt, cancels the removal.
    if (Prompter::instance().Show(Prompter::Icon::None, QStringLiteral("CAUTION!"), ConfirmationText(name),
                                  Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return;
    // The chosen entry's own record, and only while it still has that exact name.
    Table& table = main_.employees;
    const qint64 id = employeeBox->currentData().toLongLong();
    // The record may have been removed or renamed since the list was filled or while the warning
    // was open; in that case nothing is deleted.
    if (!table.GotoRecord(id) || table.FieldByName(QStringLiteral("Name")) != name) {
        Prompter::instance().ShowMessage(QStringLiteral("Error: Employee not found!"));
        return;
    }
    // Deletes the record that GotoRecord just moved the table onto.
    table.Delete();
    accept();
}

void RemoveEmployeeForm::onCancelClicked() { reject(); }

} // namespace kestrum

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

TForm10::TForm10(MainFormState& main, QWidget* parent)
    : QDialog(parent), ComboBox1(new QComboBox(this)), Button1(new QPushButton(QStringLiteral("Save"), this)),
      Button2(new QPushButton(QStringLiteral("Cancel"), this)), main_(main)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Select an employee"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(300, 100);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(16, 16, 268, 24);
    TakeWholeNames(ComboBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(124, 60, 75, 25);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(209, 60, 75, 25);
    for (QPushButton* button : {Button1, Button2})
        button->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm10::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

void TForm10::FormShow() { FillNames(ComboBox1, SortedNames(main_.Table1)); }

void TForm10::Button1Click()
{
    Prompter& prompter = Prompter::instance();
    const QString name = ComboBox1->currentText();
    if (name.isEmpty() || name == u"Select Employee") {
        prompter.ShowMessage(QStringLiteral("Please select an employee to save!"));
        return;
    }
    Table& table = main_.Table1;
    const qint64 id = ChosenRecord(table, ComboBox1);
    if (id < 0) {
        prompter.ShowMessage(name + QStringLiteral(" was not found in database!"));
        return;
    }
    std::optional<QString> path =
        prompter.SaveFileName(QStringLiteral("Save As"), QString(), QStringLiteral("Employee File (*.ddx)"));
    if (!path || path->isEmpty()) {
        reject();
        return;
    }
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".ddx");
    // Read after the dialog, so a punch made while it was open is in the file.
    if (!table.GotoRecord(id)) {
        prompter.ShowMessage(name + QStringLiteral(" was not found in database!"));
        return;
    }
    employeefile::Save(*path, employeefile::LinesOf(table));
    prompter.ShowMessage(QStringLiteral("Saved successfully!"));
    accept();
}

void TForm10::Button2Click() { reject(); }

} // namespace kestrum

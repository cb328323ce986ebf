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

TForm7::TForm7(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Import employee file..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(380, 210);

    auto* file = new QGroupBox(QStringLiteral("Import file..."), this);
    file->setGeometry(8, 8, 364, 60);
    Edit1 = new QLineEdit(file);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setGeometry(10, 24, 250, 24);
    Button3 = new QPushButton(QStringLiteral("Select File"), file);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(268, 23, 86, 26);

    auto* destination = new QGroupBox(QStringLiteral("Import destination"), this);
    destination->setGeometry(8, 76, 364, 88);
    (new QLabel(QStringLiteral("Already Exists..."), destination))->setGeometry(10, 24, 110, 20);
    CheckBox1 = new QCheckBox(destination);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(124, 24, 20, 20);
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    ComboBox1 = new QComboBox(destination);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(10, 52, 344, 24);

    Button1 = new QPushButton(QStringLiteral("Import"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(212, 176, 75, 25);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(297, 176, 75, 25);
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
}

void TForm7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

void TForm7::FormShow()
{
    Button1->setEnabled(false);
    ComboBox1->setEnabled(false);
    Edit1->clear();
    ComboBox1->setCurrentIndex(-1);
}

void TForm7::Button3Click()
{
    const std::optional<QString> path =
        Prompter::instance().OpenFileName(QStringLiteral("Open"), QString(), QStringLiteral("*.ddx (*.ddx)"));
    if (!path || path->isEmpty())
        return;
    chosenFile_ = *path;
    Edit1->setText(*path);
    FillNames(ComboBox1, SortedNames(main_.Table1));
    Button1->setEnabled(true);
    CheckBox1->setEnabled(true);
    CheckBox1Click();
}

void TForm7::CheckBox1Click() { ComboBox1->setEnabled(CheckBox1->isChecked()); }

void TForm7::Button1Click()
{
    Prompter& prompter = Prompter::instance();
    Table& table = main_.Table1;
    const employeefile::ReadResult file = employeefile::Read(chosenFile_, table.Fields());
    if (!file.contents) {
        prompter.ShowMessage(file.error);
        return;
    }
    if (!CheckBox1->isChecked()) {
        if (!employeeimport::ImportAsNew(table, *file.contents, chosenFile_, prompter))
            return;
    } else {
        const QString name = ComboBox1->currentText();
        if (name.isEmpty()) {
            prompter.ShowMessage(QStringLiteral("Please select an employee!"));
            return;
        }
        const qint64 id = ChosenRecord(table, ComboBox1);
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

void TForm7::Button2Click() { reject(); }

} // namespace kestrum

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

TForm3::TForm3(MainFormState& main, QWidget* parent)
    : QDialog(parent), ComboBox1(new QComboBox(this)), Button1(new QPushButton(QStringLiteral("Remove"), this)),
      Button2(new QPushButton(QStringLiteral("Cancel"), this)), main_(main)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Remove an employee"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(300, 120);
    (new QLabel(QStringLiteral("Please select an employee."), this))->setGeometry(16, 10, 268, 20);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(16, 34, 268, 24);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(124, 78, 75, 25);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(209, 78, 75, 25);
    for (QPushButton* button : {Button1, Button2})
        button->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

void TForm3::FormShow() { FillNames(ComboBox1, NamesInTableOrder(main_.Table1)); }

QString TForm3::ConfirmationText(const QString& name)
{
    return QStringLiteral(
               "BEWARE: Removing an employee means you will never\nbe able to print their hours again.  It is "
               "recommended\nthat you save their file to a disk and archive it for any future needs.\n\n"
               "Are you sure you want to remove ") +
           name + u'?';
}

void TForm3::Button1Click()
{
    const QString name = ComboBox1->currentText();
    if (name.isEmpty() || name == u"Select Employee") {
        Prompter::instance().ShowMessage(QStringLiteral("Please select an employee to remove!"));
        return;
    }
    if (Prompter::instance().Show(Prompter::Icon::None, QStringLiteral("CAUTION!"), ConfirmationText(name),
                                  Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return;
    // The chosen entry's own record, and only while it still has that exact name.
    Table& table = main_.Table1;
    const qint64 id = ComboBox1->currentData().toLongLong();
    if (!table.GotoRecord(id) || table.FieldByName(QStringLiteral("Name")) != name) {
        Prompter::instance().ShowMessage(QStringLiteral("Error: Employee not found!"));
        return;
    }
    table.Delete();
    accept();
}

void TForm3::Button2Click() { reject(); }

} // namespace kestrum

#include "admin/generalpage.h"

#include "admin/companyfile.h"
#include "clock/clockwidgets.h"
#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "platform/textfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <optional>
#include <utility>

namespace kestrum {

namespace {

QLabel* caption(const QString& text, QWidget* parent, QRect bounds)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(bounds);
    return label;
}

QGroupBox* panel(const QString& title, QWidget* parent, QRect bounds)
{
    auto* box = new QGroupBox(title, parent);
    box->setGeometry(bounds);
    return box;
}

// "Round Down" and any text that is none of the three items round down.
QString RoundingModeOf(const QString& text)
{
    if (text == QLatin1String("Round Down/Up"))
        return QStringLiteral("1");
    if (text == QLatin1String("Round Up"))
        return QStringLiteral("2");
    return QStringLiteral("0");
}

// Starts or stops starting with the desktop session. A Run value that already holds a command is left as it is.
void ApplyStartWithDesktop(MainFormState& main, bool yes)
{
    Registry registry;
    const QString runKey = QLatin1String(Registry::RunKey);
    const QString runValue = QLatin1String(Registry::RunValue);
    const bool present = !registry.ReadString(runKey, runValue).isEmpty();
    if (yes && !present) {
        registry.WriteString(runKey, runValue, AutostartCommand());
        main.StartWithWindows = true;
    } else if (!yes && present) {
        registry.DeleteValue(runKey, runValue);
        main.StartWithWindows = false;
    }
}

} // namespace

QString AutostartCommand()
{
    return QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" autorun");
}

GeneralPage::GeneralPage(MainFormState& main, QWidget* parent) : OptionsPage(parent), main_(main)
{
    QGroupBox* system = panel(QStringLiteral("System"), this, {8, 8, 196, 96});
    Label14 = named(caption(QStringLiteral("Time:"), system, {10, 22, 40, 16}), "Label14");
    Label15 = named(caption({}, system, {56, 22, 130, 16}), "Label15");
    Label16 = named(caption(QStringLiteral("Date:"), system, {10, 44, 40, 16}), "Label16");
    Label17 = named(caption({}, system, {56, 44, 130, 16}), "Label17");
    Button6 = named(new QPushButton(QStringLiteral("Edit"), system), "Button6");
    Button6->setGeometry(110, 64, 75, 24);

    QGroupBox* information = panel(QStringLiteral("General Information"), this, {8, 112, 196, 76});
    Label39 = named(caption({}, information, {10, 22, 180, 16}), "Label39");
    Label47 = named(caption({}, information, {10, 46, 180, 16}), "Label47");

    QGroupBox* options = panel(QStringLiteral("Options"), this, {212, 8, 200, 300});
    caption(QStringLiteral("Start with the desktop session"), options, {10, 20, 185, 16});
    CheckBox17 = named(new QCheckBox(QStringLiteral("Yes"), options), "CheckBox17");
    CheckBox17->setGeometry(20, 40, 60, 18);
    CheckBox18 = named(new QCheckBox(QStringLiteral("No"), options), "CheckBox18");
    CheckBox18->setGeometry(90, 40, 60, 18);
    caption(QStringLiteral("employee hours"), options, {10, 70, 185, 16});
    ComboBox3 = named(new QComboBox(options), "ComboBox3");
    ComboBox3->setEditable(true);
    ComboBox3->addItems({QStringLiteral("Round Down"), QStringLiteral("Round Down/Up"), QStringLiteral("Round Up")});
    ComboBox3->setGeometry(10, 90, 180, 22);
    RadioButton1 = named(new QRadioButton(QStringLiteral("None"), options), "RadioButton1");
    RadioButton1->setGeometry(20, 118, 80, 18);
    RadioButton5 = named(new QRadioButton(QStringLiteral("5 mins"), options), "RadioButton5");
    RadioButton5->setGeometry(20, 140, 80, 18);
    RadioButton2 = named(new QRadioButton(QStringLiteral("10 mins"), options), "RadioButton2");
    RadioButton2->setGeometry(20, 162, 80, 18);
    RadioButton3 = named(new QRadioButton(QStringLiteral("15 mins"), options), "RadioButton3");
    RadioButton3->setGeometry(105, 118, 80, 18);
    RadioButton4 = named(new QRadioButton(QStringLiteral("30 mins"), options), "RadioButton4");
    RadioButton4->setGeometry(105, 140, 80, 18);
    caption(QStringLiteral("Overtime threshold"), options, {10, 196, 185, 16});
    CheckBox19 = named(new QCheckBox(QStringLiteral("> 8 hrs /day"), options), "CheckBox19");
    CheckBox19->setGeometry(20, 216, 160, 18);
    CheckBox20 = named(new QCheckBox(QStringLiteral("> 40 hrs /week"), options), "CheckBox20");
    CheckBox20->setGeometry(20, 238, 160, 18);

    QGroupBox* company = panel(QStringLiteral("Company Information"), this, {420, 8, 200, 300});
    const std::array<std::pair<const char*, QLineEdit**>, 6> boxes{{
        {"Edit5", &Edit5},
        {"Edit6", &Edit6},
        {"Edit7", &Edit7},
        {"Edit9", &Edit9},
        {"Edit8", &Edit8},
        {"Edit10", &Edit10},
    }};
    const std::array<const char*, 6> labels{"Name", "Address", "", "City", "State", "Zip"};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int y = 20 + 24 * static_cast<int>(i);
        caption(QLatin1String(labels[i]), company, {10, y + 2, 55, 16});
        QLineEdit* edit = named(new QLineEdit(company), boxes[i].first);
        edit->setGeometry(66, y, 124, 21);
        *boxes[i].second = edit;
    }
    caption(QStringLiteral("Departments"), company, {10, 170, 120, 16});
    ListBox3 = named(new QListWidget(company), "ListBox3");
    ListBox3->setGeometry(10, 188, 120, 74);
    Button7 = named(new QPushButton(QStringLiteral("Delete"), company), "Button7");
    Button7->setGeometry(136, 188, 56, 24);
    Edit1 = named(new QLineEdit(company), "Edit1");
    Edit1->setGeometry(10, 268, 120, 21);
    Button5 = named(new QPushButton(QStringLiteral("Add"), company), "Button5");
    Button5->setGeometry(136, 266, 56, 24);

    Button8 = named(new QPushButton(QStringLiteral("Apply"), this), "Button8");
    Button8->setGeometry(545, 316, 75, 25);
    Button8->setEnabled(false);

    CheckBox17->setChecked(true);
    CheckBox20->setChecked(true);
    RadioButton1->setChecked(true);

    // A state set from code fires the same handlers as a user's click, as the design's boxes did.
    for (QLineEdit* edit : {Edit5, Edit6, Edit7, Edit9, Edit8, Edit10})
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingChange(); });
    for (QRadioButton* button : {RadioButton1, RadioButton5, RadioButton2, RadioButton3, RadioButton4})
        connect(button, &QRadioButton::clicked, this, [this] { SettingChange(); });
    connect(ComboBox3, &QComboBox::currentTextChanged, this, [this] { SettingChange(); });
    connect(CheckBox17, &QCheckBox::toggled, this, [this] { CheckBox17Click(); });
    connect(CheckBox18, &QCheckBox::toggled, this, [this] { CheckBox18Click(); });
    connect(CheckBox19, &QCheckBox::toggled, this, [this] { CheckBox19Click(); });
    connect(CheckBox20, &QCheckBox::toggled, this, [this] { CheckBox20Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Guarded([&] { Button5Click(); }); });
    connect(Button7, &QPushButton::clicked, this, [this] { Guarded([&] { Button7Click(); }); });
    connect(Button8, &QPushButton::clicked, this, [this] { Guarded([&] { Button8Click(); }); });
}

void GeneralPage::FormShow()
{
    Label47->setText(QStringLiteral("Total Employees : ") + QString::number(main_.employees.RecordCount()));
    Label39->setText(QString::number(-qint64(main_.ArchiveDaysLeft)) + QStringLiteral(" Days until auto-archive"));

    const QStringList departments = ReadLinesOrFail(main_.DepartmentsPath);
    Memo1 = ReadLinesOrFail(main_.CompanyInfoPath);
    ListBox3->clear();
    ListBox3->addItems(departments);
    const companyfile::Details company = companyfile::Read(Memo1);
    Edit5->setText(company.name);
    Edit6->setText(company.address);
    Edit7->setText(company.address2);
    Edit9->setText(company.city);
    Edit8->setText(company.state);
    Edit10->setText(company.zip);

    (main_.StartWithWindows ? CheckBox17 : CheckBox18)->setChecked(true);
    (main_.OvertimeBasis == QLatin1String("40") ? CheckBox20 : CheckBox19)->setChecked(true);

    // Another step than these leaves the buttons as they were.
    const int minutes = main_.RoundingMinutes;
    if (minutes <= 0)
        RadioButton1->setChecked(true);
    else if (minutes == 5)
        RadioButton5->setChecked(true);
    else if (minutes == 10)
        RadioButton2->setChecked(true);
    else if (minutes == 15)
        RadioButton3->setChecked(true);
    else if (minutes == 30)
        RadioButton4->setChecked(true);

    if (main_.RoundingMode == QLatin1String("0"))
        ComboBox3->setCurrentText(QStringLiteral("Round Down"));
    else if (main_.RoundingMode == QLatin1String("1"))
        ComboBox3->setCurrentText(QStringLiteral("Round Down/Up"));
    else if (main_.RoundingMode == QLatin1String("2"))
        ComboBox3->setCurrentText(QStringLiteral("Round Up"));

    // Filling the boxes fired the change handlers.
    Button8->setEnabled(false);
}

void GeneralPage::SettingChange() { Button8->setEnabled(true); }

// A click on either box of a pair turns the choice over.
void GeneralPage::pairClick(QCheckBox* clicked, QCheckBox* partner)
{
    Button8->setEnabled(true);
    partner->setChecked(!clicked->isChecked());
}

void GeneralPage::CheckBox17Click() { pairClick(CheckBox17, CheckBox18); }
void GeneralPage::CheckBox18Click() { pairClick(CheckBox18, CheckBox17); }
void GeneralPage::CheckBox19Click() { pairClick(CheckBox19, CheckBox20); }
void GeneralPage::CheckBox20Click() { pairClick(CheckBox20, CheckBox19); }

void GeneralPage::Button5Click()
{
    if (Edit1->text().isEmpty()) {
        Prompter::instance().ShowMessage(generalmessages::NoDepartment);
        Edit1->setFocus();
        return;
    }
    ListBox3->addItem(Edit1->text());
    Button8->setEnabled(true);
    Edit1->clear();
}

void GeneralPage::Button7Click()
{
    const QList<QListWidgetItem*> selected = ListBox3->selectedItems();
    if (selected.isEmpty()) {
        Prompter::instance().ShowMessage(generalmessages::NoneSelected);
        return;
    }
    delete selected.first();
    Button8->setEnabled(true);
}

// Each file is written before the members that mirror it change, so what is in force is what the next start
// reads back. A failure leaves Apply enabled. Lines that did not change keep their bytes, as in the option files.
void GeneralPage::Button8Click()
{
    QStringList departments;
    for (int i = 0; i < ListBox3->count(); ++i)
        departments << ListBox3->item(i)->text();
    textfile::rewriteLines(main_.DepartmentsPath, departments);

    companyfile::Put(Memo1,
                     {Edit5->text(), Edit6->text(), Edit7->text(), Edit9->text(), Edit8->text(), Edit10->text()});
    textfile::rewriteLines(main_.CompanyInfoPath, Memo1);
    main_.CompanyName = Edit5->text();

    ApplyStartWithDesktop(main_, CheckBox17->isChecked());

    std::optional<int> minutes;
    const std::array<std::pair<QRadioButton*, int>, 5> steps{
        {{RadioButton1, 0}, {RadioButton5, 5}, {RadioButton2, 10}, {RadioButton3, 15}, {RadioButton4, 30}}};
    for (const auto& [button, step] : steps) {
        if (button->isChecked()) {
            minutes = step;
            break;
        }
    }
    const QString mode = RoundingModeOf(ComboBox3->currentText());
    const QString overtime = CheckBox19->isChecked() ? QStringLiteral("8") : QStringLiteral("40");
    QList<std::pair<QString, QString>> keys;
    if (minutes)
        keys.append({QStringLiteral("hrrnd"), QString::number(*minutes)});
    keys.append({QStringLiteral("dirrnd"), mode});
    keys.append({QStringLiteral("otthresh"), overtime});
    Opt64File::WriteKeys(main_.Opt64Path, keys);
    if (minutes)
        main_.RoundingMinutes = *minutes;
    main_.RoundingMode = mode;
    main_.OvertimeBasis = overtime;

    Button8->setEnabled(false);
}

} // namespace kestrum

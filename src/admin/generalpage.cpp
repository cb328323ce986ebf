/*
 * Builds the General options page and moves its settings between the widgets, the department and
 * company text files, the autostart registry value and the option file. onShow fills the widgets
 * from the shared MainFormState and those files, then disables Apply because filling fired the
 * change handlers. Any edit enables Apply, and onApplyClicked writes each store in turn and only
 * then updates the matching MainFormState members. Checkbox pairs behave as two-way choices
 * through pairClick, and department names are checked against what a backup can hold both when
 * added and again at Apply.
 */
#include "admin/generalpage.h"

#include "admin/backupfile.h"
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

// The page places every widget at fixed pixel coordinates inside its group box rather than using
// layouts.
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
    // Only the exact item text maps to a digit: "Round Down/Up" gives 1 and "Round Up" gives 2.
    // The box is editable, so a typed "round up" in lower case falls through to 0.
    if (text == QLatin1String("Round Down/Up"))
        return QStringLiteral("1");
    if (text == QLatin1String("Round Up"))
        return QStringLiteral("2");
    return QStringLiteral("0");
}

// Starts or stops starting with the desktop session. A Run value that already holds a command is left as it is.
void ApplyStartWithDesktop(MainFormState& main, bool yes)
{
    // KestrumSetup may be registering an installation in the same file meanwhile.
    const RegistryLock lock;
    Registry registry;
    const QString runKey = QLatin1String(Registry::RunKey);
    const QString runValue = QLatin1String(Registry::RunValue);
    // Presence is judged by a non-empty string, so a value that exists but is empty counts as
    // absent and is overwritten when yes is chosen.
    const bool present = !registry.ReadString(runKey, runValue).isEmpty();
    // StartWithWindows changes only together with the registry. When the value already matches the
    // choice, the member keeps whatever it held.
    if (yes && !present) {
        registry.WriteString(runKey, runValue, AutostartCommand());
        main.StartWithWindows = true;
    } else if (!yes && present) {
        registry.DeleteValue(runKey, runValue);
        main.StartWithWindows = false;
    }
}

// A department a backup could not hold would make every backup refuse: says so, and tells whether it may be stored.
bool departmentFitsABackup(const QString& name)
{
    const QString why = backupfile::LineNotHeld(name);
    if (why.isEmpty())
        return true;
    // The reason text is placed inside the message after a colon.
    Prompter::instance().ShowMessage(generalmessages::DepartmentNotHeld(name, why));
    return false;
}

} // namespace

QString generalmessages::DepartmentNotHeld(const QString& name, const QString& reason)
{
    // The single two-argument arg call fills both placeholders in one pass, so a % sign inside the
    // department name is not taken as a placeholder.
    return QStringLiteral("The department \"%1\" cannot be stored, since a backup could not hold it: %2.")
        .arg(name, reason);
}

QString AutostartCommand()
{
    // The path is quoted so a folder with spaces stays one argument. For /opt/k/kestrum the
    // command is "/opt/k/kestrum" autorun.
    return QLatin1Char('"') + QCoreApplication::applicationFilePath() + QStringLiteral("\" autorun");
}

GeneralPage::GeneralPage(MainFormState& main, QWidget* parent) : OptionsPage(parent), main_(main)
{
    QGroupBox* system = panel(QStringLiteral("System"), this, {8, 8, 196, 96});
    timeCaption = named(caption(QStringLiteral("Time:"), system, {10, 22, 40, 16}), "timeCaption");
    timeLabel = named(caption({}, system, {56, 22, 130, 16}), "timeLabel");
    dateCaption = named(caption(QStringLiteral("Date:"), system, {10, 44, 40, 16}), "dateCaption");
    dateLabel = named(caption({}, system, {56, 44, 130, 16}), "dateLabel");
    editDateTimeButton = named(new QPushButton(QStringLiteral("Edit"), system), "editDateTimeButton");
    editDateTimeButton->setGeometry(110, 64, 75, 24);

    QGroupBox* information = panel(QStringLiteral("General Information"), this, {8, 112, 196, 76});
    archiveDaysLabel = named(caption({}, information, {10, 22, 180, 16}), "archiveDaysLabel");
    employeeCountLabel = named(caption({}, information, {10, 46, 180, 16}), "employeeCountLabel");

    QGroupBox* options = panel(QStringLiteral("Options"), this, {212, 8, 200, 300});
    caption(QStringLiteral("Start with the desktop session"), options, {10, 20, 185, 16});
    autostartYesBox = named(new QCheckBox(QStringLiteral("Yes"), options), "autostartYesBox");
    autostartYesBox->setGeometry(20, 40, 60, 18);
    autostartNoBox = named(new QCheckBox(QStringLiteral("No"), options), "autostartNoBox");
    autostartNoBox->setGeometry(90, 40, 60, 18);
    caption(QStringLiteral("employee hours"), options, {10, 70, 185, 16});
    roundingDirectionBox = named(new QComboBox(options), "roundingDirectionBox");
    // Editable, so the text can differ from the three items; RoundingModeOf treats any such text
    // as Round Down.
    roundingDirectionBox->setEditable(true);
    roundingDirectionBox->addItems(
        {QStringLiteral("Round Down"), QStringLiteral("Round Down/Up"), QStringLiteral("Round Up")});
    roundingDirectionBox->setGeometry(10, 90, 180, 22);
    roundNoneRadio = named(new QRadioButton(QStringLiteral("None"), options), "roundNoneRadio");
    roundNoneRadio->setGeometry(20, 118, 80, 18);
    round5Radio = named(new QRadioButton(QStringLiteral("5 mins"), options), "round5Radio");
    round5Radio->setGeometry(20, 140, 80, 18);
    round10Radio = named(new QRadioButton(QStringLiteral("10 mins"), options), "round10Radio");
    round10Radio->setGeometry(20, 162, 80, 18);
    round15Radio = named(new QRadioButton(QStringLiteral("15 mins"), options), "round15Radio");
    round15Radio->setGeometry(105, 118, 80, 18);
    round30Radio = named(new QRadioButton(QStringLiteral("30 mins"), options), "round30Radio");
    round30Radio->setGeometry(105, 140, 80, 18);
    caption(QStringLiteral("Overtime threshold"), options, {10, 196, 185, 16});
    dailyOvertimeBox = named(new QCheckBox(QStringLiteral("> 8 hrs /day"), options), "dailyOvertimeBox");
    dailyOvertimeBox->setGeometry(20, 216, 160, 18);
    weeklyOvertimeBox = named(new QCheckBox(QStringLiteral("> 40 hrs /week"), options), "weeklyOvertimeBox");
    weeklyOvertimeBox->setGeometry(20, 238, 160, 18);

    QGroupBox* company = panel(QStringLiteral("Company Information"), this, {420, 8, 200, 300});
    // Each pair names an edit and the member it is stored into, so the loop below both creates the
    // six boxes and sets the fields.
    const std::array<std::pair<const char*, QLineEdit**>, 6> boxes{{
        {"companyNameEdit", &companyNameEdit},
        {"addressEdit", &addressEdit},
        {"address2Edit", &address2Edit},
        {"cityEdit", &cityEdit},
        {"stateEdit", &stateEdit},
        {"zipEdit", &zipEdit},
    }};
    // The third caption is empty, leaving the second address line without a label of its own.
    const std::array<const char*, 6> labels{"Name", "Address", "", "City", "State", "Zip"};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Rows are 24 pixels apart from y=20, so the sixth box (i=5) sits at y=140, above the
        // Departments caption at 170.
        const int y = 20 + 24 * static_cast<int>(i);
        caption(QLatin1String(labels[i]), company, {10, y + 2, 55, 16});
        QLineEdit* edit = named(new QLineEdit(company), boxes[i].first);
        edit->setGeometry(66, y, 124, 21);
        *boxes[i].second = edit;
    }
    caption(QStringLiteral("Departments"), company, {10, 170, 120, 16});
    departmentList = named(new QListWidget(company), "departmentList");
    departmentList->setGeometry(10, 188, 120, 74);
    deleteDepartmentButton = named(new QPushButton(QStringLiteral("Delete"), company), "deleteDepartmentButton");
    deleteDepartmentButton->setGeometry(136, 188, 56, 24);
    newDepartmentEdit = named(new QLineEdit(company), "newDepartmentEdit");
    newDepartmentEdit->setGeometry(10, 268, 120, 21);
    addDepartmentButton = named(new QPushButton(QStringLiteral("Add"), company), "addDepartmentButton");
    addDepartmentButton->setGeometry(136, 266, 56, 24);

    applyButton = named(new QPushButton(QStringLiteral("Apply"), this), "applyButton");
    applyButton->setGeometry(545, 316, 75, 25);
    applyButton->setEnabled(false);

    // These defaults are set before any handler is connected, so they neither flip partner boxes
    // nor enable Apply.
    autostartYesBox->setChecked(true);
    weeklyOvertimeBox->setChecked(true);
    roundNoneRadio->setChecked(true);

    // A state set from code fires the same handlers as a user's click.
    for (QLineEdit* edit : {companyNameEdit, addressEdit, address2Edit, cityEdit, stateEdit, zipEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { onSettingChanged(); });
    // Radios use clicked, which setChecked does not emit, so the radio that onShow checks does not
    // by itself enable Apply.
    for (QRadioButton* button : {roundNoneRadio, round5Radio, round10Radio, round15Radio, round30Radio})
        connect(button, &QRadioButton::clicked, this, [this] { onSettingChanged(); });
    connect(roundingDirectionBox, &QComboBox::currentTextChanged, this, [this] { onSettingChanged(); });
    // toggled also fires for changes made from code, so every setChecked on one of these four
    // boxes runs pairClick.
    connect(autostartYesBox, &QCheckBox::toggled, this, [this] { onAutostartYesClicked(); });
    connect(autostartNoBox, &QCheckBox::toggled, this, [this] { onAutostartNoClicked(); });
    connect(dailyOvertimeBox, &QCheckBox::toggled, this, [this] { onDailyOvertimeClicked(); });
    connect(weeklyOvertimeBox, &QCheckBox::toggled, this, [this] { onWeeklyOvertimeClicked(); });
    connect(addDepartmentButton, &QPushButton::clicked, this, [this] { Guarded([&] { onAddDepartmentClicked(); }); });
    connect(deleteDepartmentButton, &QPushButton::clicked, this,
            [this] { Guarded([&] { onDeleteDepartmentClicked(); }); });
    connect(applyButton, &QPushButton::clicked, this, [this] { Guarded([&] { onApplyClicked(); }); });
}

void GeneralPage::onShow()
{
    employeeCountLabel->setText(QStringLiteral("Total Employees : ") + QString::number(main_.employees.RecordCount()));
    // ArchiveDaysLeft is shown negated, so a stored -12 reads as "12 Days until auto-archive".
    archiveDaysLabel->setText(QString::number(-qint64(main_.ArchiveDaysLeft)) +
                              QStringLiteral(" Days until auto-archive"));

    const QStringList departments = ReadLinesOrFail(main_.DepartmentsPath);
    // Kept in a member so Apply puts the edited fields back into these same lines rather than
    // building a new file.
    companyLines = ReadLinesOrFail(main_.CompanyInfoPath);
    departmentList->clear();
    departmentList->addItems(departments);
    const companyfile::Details company = companyfile::Read(companyLines);
    companyNameEdit->setText(company.name);
    addressEdit->setText(company.address);
    address2Edit->setText(company.address2);
    cityEdit->setText(company.city);
    stateEdit->setText(company.state);
    zipEdit->setText(company.zip);

    (main_.StartWithWindows ? autostartYesBox : autostartNoBox)->setChecked(true);
    (main_.OvertimeBasis == QLatin1String("40") ? weeklyOvertimeBox : dailyOvertimeBox)->setChecked(true);

    // Another step than these leaves the buttons as they were.
    const int minutes = main_.RoundingMinutes;
    // For example, 0 or -5 choose None, while 20 leaves the radio that was checked before.
    if (minutes <= 0)
        roundNoneRadio->setChecked(true);
    else if (minutes == 5)
        round5Radio->setChecked(true);
    else if (minutes == 10)
        round10Radio->setChecked(true);
    else if (minutes == 15)
        round15Radio->setChecked(true);
    else if (minutes == 30)
        round30Radio->setChecked(true);

    // A RoundingMode other than "0", "1" or "2" leaves the box's text as it was.
    if (main_.RoundingMode == QLatin1String("0"))
        roundingDirectionBox->setCurrentText(QStringLiteral("Round Down"));
    else if (main_.RoundingMode == QLatin1String("1"))
        roundingDirectionBox->setCurrentText(QStringLiteral("Round Down/Up"));
    else if (main_.RoundingMode == QLatin1String("2"))
        roundingDirectionBox->setCurrentText(QStringLiteral("Round Up"));

    // Filling the boxes fired the change handlers.
    applyButton->setEnabled(false);
}

void GeneralPage::onSettingChanged() { applyButton->setEnabled(true); }

// A click on either box of a pair turns the choice over.
void GeneralPage::pairClick(QCheckBox* clicked, QCheckBox* partner)
{
    applyButton->setEnabled(true);
    // The partner always ends up opposite the clicked box. Unchecking Yes checks No, whose handler
    // then sets Yes to false again, which changes nothing and so ends the chain; the pair is never
    // left both clear.
    partner->setChecked(!clicked->isChecked());
}

void GeneralPage::onAutostartYesClicked() { pairClick(autostartYesBox, autostartNoBox); }
void GeneralPage::onAutostartNoClicked() { pairClick(autostartNoBox, autostartYesBox); }
void GeneralPage::onDailyOvertimeClicked() { pairClick(dailyOvertimeBox, weeklyOvertimeBox); }
void GeneralPage::onWeeklyOvertimeClicked() { pairClick(weeklyOvertimeBox, dailyOvertimeBox); }

void GeneralPage::onAddDepartmentClicked()
{
    // An empty name is refused before the backup check; a name of spaces only is not empty and
    // goes on to that check.
    if (newDepartmentEdit->text().isEmpty()) {
        Prompter::instance().ShowMessage(generalmessages::NoDepartment);
        newDepartmentEdit->setFocus();
        return;
    }
    if (!departmentFitsABackup(newDepartmentEdit->text())) {
        newDepartmentEdit->setFocus();
        return;
    }
    // No duplicate check is made, so the same name can be listed twice. The list changes only in
    // memory until Apply writes the file.
    departmentList->addItem(newDepartmentEdit->text());
    applyButton->setEnabled(true);
    newDepartmentEdit->clear();
}

void GeneralPage::onDeleteDepartmentClicked()
{
    const QList<QListWidgetItem*> selected = departmentList->selectedItems();
    if (selected.isEmpty()) {
        Prompter::instance().ShowMessage(generalmessages::NoneSelected);
        return;
    }
    // Only the first selected item is removed; deleting a QListWidgetItem also takes it out of its
    // list.
    delete selected.first();
    applyButton->setEnabled(true);
}

// Each file is written before the members that mirror it change, so what is in force is what the next start
// reads back. A failure leaves Apply enabled. Lines that did not change keep their bytes, as in the option files.
void GeneralPage::onApplyClicked()
{
    // The names are taken in list order, which is the order the file gets.
    QStringList departments;
    for (int i = 0; i < departmentList->count(); ++i)
        departments << departmentList->item(i)->text();
    // One the file held already stops the whole Apply, so nothing is stored until it is deleted.
    for (const QString& department : departments) {
        if (!departmentFitsABackup(department))
            return;
    }
    // Every name passed the check above before this first write, so a refusal leaves every file
    // and member as it was.
    textfile::rewriteLines(main_.DepartmentsPath, departments);

    // The six fields are put into the lines read at onShow, and those lines are written back.
    companyfile::Put(companyLines, {companyNameEdit->text(), addressEdit->text(), address2Edit->text(),
                                    cityEdit->text(), stateEdit->text(), zipEdit->text()});
    textfile::rewriteLines(main_.CompanyInfoPath, companyLines);
    main_.CompanyName = companyNameEdit->text();

    // The autostart choice is written to the registry only after both text files.
    ApplyStartWithDesktop(main_, autostartYesBox->isChecked());

    // Stays empty only if no radio is checked; then hrrnd is left out of the keys and
    // RoundingMinutes keeps its value.
    std::optional<int> minutes;
    const std::array<std::pair<QRadioButton*, int>, 5> steps{
        {{roundNoneRadio, 0}, {round5Radio, 5}, {round10Radio, 10}, {round15Radio, 15}, {round30Radio, 30}}};
    for (const auto& [button, step] : steps) {
        if (button->isChecked()) {
            minutes = step;
            break;
        }
    }
    const QString mode = RoundingModeOf(roundingDirectionBox->currentText());
    // A checked daily box gives "8" and otherwise "40", matching onShow, which reads only "40" as
    // weekly.
    const QString overtime = dailyOvertimeBox->isChecked() ? QStringLiteral("8") : QStringLiteral("40");
    QList<std::pair<QString, QString>> keys;
    if (minutes)
        keys.append({QStringLiteral("hrrnd"), QString::number(*minutes)});
    keys.append({QStringLiteral("dirrnd"), mode});
    keys.append({QStringLiteral("otthresh"), overtime});
    // All keys go to the option file in one call before any of the three members below changes.
    Opt64File::WriteKeys(main_.Opt64Path, keys);
    if (minutes)
        main_.RoundingMinutes = *minutes;
    main_.RoundingMode = mode;
    main_.OvertimeBasis = overtime;

    applyButton->setEnabled(false);
}

} // namespace kestrum

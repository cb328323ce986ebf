/*
 * Builds and runs the dialog that turns the user's choices into a report request: who (employees
 * or departments, all or picked), which dates, which output, and the hour, SSN, gross pay and
 * daily break options. Each show reloads the department list, sets the title, default dates and
 * layout for a known report type, then restores the choices stored in the report options file.
 * View and Save To File both go through Prepare, which expands a department choice into the
 * employee list and validates. RunReport then stores the choices and calls the generator for
 * main_.ReportType through RunGenerator, which reads the widgets into a ReportRequest. One dialog
 * is kept in reportForm and reused for every report type.
 */
#include "reports/reportform.h"

#include "calendar/calendarwidget.h"
#include "clock/mainformstate.h"
#include "clock/optionfiles.h"
#include "platform/application.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "platform/textfile.h"
#include "records/employeetable.h"
#include "records/updown.h"
#include "reports/attendancereports.h"
#include "reports/listname.h"
#include "reports/payrollreports.h"
#include "reports/requestcheck.h"
#include "timecard/timecard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace kestrum {

namespace {

// The combo's two texts; comparing its current text with these decides which list is visible and
// read.
const QString employeesChoice = QStringLiteral("Employee(s)");
const QString departmentsChoice = QStringLiteral("Department(s)");

// Step 4 starts under both lines of the export choice; the reports without step 5 have it further down.
constexpr int optionsTop = 198;
// Added to optionsTop when step 5 is hidden, so step 4 moves from y 198 down to 273, into the
// space the break step leaves.
constexpr int optionsShiftWithoutBreaks = 75;

// Sets the object name and hands back the same pointer, typed as given, so a widget is created,
// named and stored in one expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Adds entries as a sorted list box does: each goes before the first item whose name, without regard to case,
// is not smaller, so among equal names the later one comes first.
void addSorted(QListWidget* list, const std::vector<ReportEntry>& entries)
{
    // Keys of the rows already in the list, in list order; lower_bound on them is only right
    // because every filling of these lists goes through clear and this function, which keeps them
    // sorted.
    std::vector<QString> keys;
    for (int i = 0; i < list->count(); ++i)
        keys.push_back(SortKey(list->item(i)->text()));
    for (const ReportEntry& entry : entries) {
        QString key = SortKey(entry.listName);
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        // The row shows the list name; the roles keep the plain name and record id for entryOf to
        // read back.
        auto* item = new QListWidgetItem(entry.listName);
        item->setData(Qt::UserRole, entry.name);
        item->setData(Qt::UserRole + 1, entry.recordId);
        list->insertItem(int(at - keys.begin()), item);
        // Inserting the key at the same index keeps keys row for row with the list, so the next
        // entry sorts in among the new ones too.
        keys.insert(at, std::move(key));
    }
}

// The reverse of the roles set in addSorted: list name from the text, name from UserRole, record
// id from UserRole + 1.
ReportEntry entryOf(const QListWidgetItem* item)
{
    return {item->text(), item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toLongLong()};
}

// Restores the cursor however a run ends.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---- ReportForm

ReportForm::ReportForm(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("reportForm"));
    setWindowTitle(QStringLiteral("Create a report..."));
    // Every widget is placed by absolute geometry, so the dialog cannot be resized.
    setFixedSize(560, 470);

    // An empty name (its first char is the terminator) leaves the label unnamed.
    auto label = [this](const QString& text, int x, int y, const char* name = "") {
        auto* l = new QLabel(text, this);
        if (*name)
            l->setObjectName(QLatin1String(name));
        l->move(x, y);
        return l;
    };
    // Draws a red disc and lays a same-sized white number label over it; the number label is
    // created second so it sits above the disc. The disc is returned and the number label handed
    // out through numberLabel.
    auto circle = [this](const char* name, const char* number, int x, int y, QLabel** numberLabel) {
        auto* shape = named(new QLabel(this), name);
        shape->setGeometry(x, y, 22, 22);
        shape->setStyleSheet(QStringLiteral("background: #C00000; border-radius: 11px;"));
        *numberLabel = new QLabel(QLatin1String(number), this);
        (*numberLabel)->setGeometry(x, y, 22, 22);
        (*numberLabel)->setAlignment(Qt::AlignCenter);
        (*numberLabel)->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        return shape;
    };
    // Takes the number labels of steps 1 to 3, which nothing touches again; steps 4 and 5 keep
    // theirs in members because PlaceOptions moves or hides them.
    QLabel* number = nullptr;
    label(QStringLiteral("Reports..."), 12, 6)->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));

    // 1 Select
    circle("selectStepCircle", "1", 12, 36, &number);
    label(QStringLiteral("Select"), 40, 38);
    selectKindBox = named(new QComboBox(this), "selectKindBox");
    selectKindBox->addItems({employeesChoice, departmentsChoice});
    selectKindBox->setGeometry(90, 34, 160, 24);
    employeeList = named(new QListWidget(this), "employeeList");
    // Both lists share one geometry; only the one matching the combo's text is shown.
    departmentList = named(new QListWidget(this), "departmentList");
    for (QListWidget* list : {employeeList, departmentList}) {
        list->setGeometry(40, 64, 210, 230);
        // Extended selection is what lets CTRL pick several rows, as the hint below says.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    departmentList->hide();
    allRadio = named(new QRadioButton(QStringLiteral("All"), this), "allRadio");
    selectIndividuallyRadio =
        named(new QRadioButton(QStringLiteral("Select Individually"), this), "selectIndividuallyRadio");
    allRadio->setGeometry(40, 298, 60, 20);
    selectIndividuallyRadio->setGeometry(100, 298, 150, 20);
    label(QStringLiteral("* press CNTL to select multiple"), 40, 320);
    // Groups make each pair of radio buttons exclusive, so exactly one of them is checked once one
    // has been.
    selectGroup_ = new QButtonGroup(this);
    selectGroup_->addButton(allRadio);
    selectGroup_->addButton(selectIndividuallyRadio);

    // 2 Select Date(s)
    circle("datesStepCircle", "2", 280, 36, &number);
    label(QStringLiteral("Select Date(s)"), 308, 38);
    fromDateBox = named(new DateBox(this), "fromDateBox");
    toDateBox = named(new DateBox(this), "toDateBox");
    fromDateBox->setGeometry(308, 62, 104, 24);
    toDateBox->setGeometry(436, 62, 104, 24);
    label(QStringLiteral("to"), 417, 66);
    daysLabel = label(QStringLiteral("[]"), 308, 90, "daysLabel");
    daysLabel->setMinimumWidth(200);
    fromCalendar = named(new CalendarWidget(this), "fromCalendar");
    toCalendar = named(new CalendarWidget(this), "toCalendar");
    // The calendars stay hidden here; the date boxes' click handlers pass them to DropDownUnder.
    fromCalendar->hide();
    toCalendar->hide();

    // 3 Output Format
    circle("outputStepCircle", "3", 280, 116, &number);
    label(QStringLiteral("Output Format"), 308, 118);
    htmlReportRadio = named(new QRadioButton(QStringLiteral("Kestrum Standard Html Report."), this), "htmlReportRadio");
    // The list of kinds goes on a second line, so the whole text fits beside the other sections.
    exportTableRadio = named(new QRadioButton(QStringLiteral("Export to     (Excel, Word, .rtf, .html,\n"
                                                             "LaTex, CVS, DIFF, SYLK, TXT)"),
                                              this),
                             "exportTableRadio");
    htmlReportRadio->setGeometry(308, 138, 240, 18);
    exportTableRadio->setGeometry(308, 156, 250, 36);
    outputGroup_ = new QButtonGroup(this);
    outputGroup_->addButton(htmlReportRadio);
    outputGroup_->addButton(exportTableRadio);

    // 4 Options
    optionsStepCircle = circle("optionsStepCircle", "4", 280, optionsTop + 1, &optionsStepNumber);
    optionsStepNumber->setObjectName(QStringLiteral("optionsStepNumber"));
    optionsStepCaption = label(QStringLiteral("Options"), 308, optionsTop, "optionsStepCaption");
    optionsPanel = named(new QWidget(this), "optionsPanel");
    optionsPanel->setGeometry(300, optionsTop + 13, 250, 80);
    auto* hoursLabel = new QLabel(QStringLiteral("Hour Format:"), optionsPanel);
    hoursLabel->move(8, 6);
    decimalHoursRadio = named(new QRadioButton(QStringLiteral("12.50"), optionsPanel), "decimalHoursRadio");
    clockHoursRadio = named(new QRadioButton(QStringLiteral("12:30"), optionsPanel), "clockHoursRadio");
    decimalHoursRadio->setGeometry(110, 4, 64, 18);
    clockHoursRadio->setGeometry(176, 4, 64, 18);
    hoursGroup_ = new QButtonGroup(this);
    hoursGroup_->addButton(decimalHoursRadio);
    hoursGroup_->addButton(clockHoursRadio);
    auto* ssnLabel = new QLabel(QStringLiteral("Show Employee SSN:"), optionsPanel);
    ssnLabel->move(8, 30);
    ssnYesBox = named(new QCheckBox(QStringLiteral("Yes"), optionsPanel), "ssnYesBox");
    ssnNoBox = named(new QCheckBox(QStringLiteral("No"), optionsPanel), "ssnNoBox");
    ssnYesBox->setGeometry(150, 28, 50, 18);
    ssnNoBox->setGeometry(200, 28, 50, 18);
    // The gross pay row is hidden with step 5 for reports that take no break.
    grossPayCaption = named(new QLabel(QStringLiteral("Calculate Gross Pay:"), optionsPanel), "grossPayCaption");
    grossPayCaption->move(8, 54);
    grossPayYesBox = named(new QCheckBox(QStringLiteral("Yes"), optionsPanel), "grossPayYesBox");
    grossPayNoBox = named(new QCheckBox(QStringLiteral("No"), optionsPanel), "grossPayNoBox");
    grossPayYesBox->setGeometry(150, 52, 50, 18);
    grossPayNoBox->setGeometry(200, 52, 50, 18);

    // 5 Auto Subtract Breaks [daily]
    breaksStepCircle = circle("breaksStepCircle", "5", 280, 298, &breaksStepNumber);
    breaksStepNumber->setObjectName(QStringLiteral("breaksStepNumber"));
    breaksStepCaption = label(QStringLiteral("Auto Subtract Breaks [daily]"), 308, 300, "breaksStepCaption");
    breaksPanel = named(new QWidget(this), "breaksPanel");
    breaksPanel->setGeometry(300, 320, 250, 56);
    subtractBreaksYesRadio = named(new QRadioButton(QStringLiteral("Yes"), breaksPanel), "subtractBreaksYesRadio");
    subtractBreaksNoRadio = named(new QRadioButton(QStringLiteral("No"), breaksPanel), "subtractBreaksNoRadio");
    subtractBreaksYesRadio->setGeometry(8, 4, 50, 18);
    subtractBreaksNoRadio->setGeometry(60, 4, 50, 18);
    breakGroup_ = new QButtonGroup(this);
    breakGroup_->addButton(subtractBreaksYesRadio);
    breakGroup_->addButton(subtractBreaksNoRadio);
    // The minutes start as "0" and take at most three characters; Request sends "0" when the text
    // is left empty.
    breakMinutesEdit = named(new QLineEdit(QStringLiteral("0"), breaksPanel), "breakMinutesEdit");
    breakMinutesEdit->setMaxLength(3);
    breakMinutesEdit->setGeometry(120, 2, 40, 22);
    breakMinutesUpDown = named(new UpDown(breakMinutesEdit, 0, 500, breaksPanel), "breakMinutesUpDown");
    breakMinutesUpDown->setGeometry(161, 2, 16, 22);
    auto* minutesLabel = new QLabel(QStringLiteral("(minutes subtracted daily)"), breaksPanel);
    minutesLabel->move(8, 30);

    viewButton = named(new QPushButton(QStringLiteral("View"), this), "viewButton");
    saveToFileButton = named(new QPushButton(QStringLiteral("Save To File"), this), "saveToFileButton");
    cancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "cancelButton");
    viewButton->setGeometry(250, 400, 90, 28);
    saveToFileButton->setGeometry(350, 400, 100, 28);
    cancelButton->setGeometry(460, 400, 90, 28);
    // View stays disabled until onShow meets a known report type.
    viewButton->setEnabled(false);
    // Enter views; a button with the focus never takes Enter over.
    for (QPushButton* button : {viewButton, cancelButton, saveToFileButton})
        button->setAutoDefault(false);
    // Enter presses View because it is the default button and the others have auto-default off.
    viewButton->setDefault(true);
    progressBar = named(new QProgressBar(this), "progressBar");
    progressBar->setGeometry(12, 440, 536, 16);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    // The range is reset per run by RunGenerator; the value goes back to 0 after each View.
    progressBar->setTextVisible(false);

    // The resource's choices, before any handler is connected.
    allRadio->setChecked(true);
    htmlReportRadio->setChecked(true);
    (main_.Reporting.HourFormat == timecard::HourFormat::Hundredths ? decimalHoursRadio : clockHoursRadio)
        ->setChecked(true);
    ssnNoBox->setChecked(true);
    grossPayNoBox->setChecked(true);
    subtractBreaksNoRadio->setChecked(true);
    // Called by hand because no handler is connected yet; it greys the minutes editor to match the
    // initial No.
    onSubtractBreaksNoClicked();

    // Runs the handler only when the button turns on. A radio in an exclusive group also toggles
    // off when its partner turns on, so without the check each change would run both handlers.
    const auto onChecked = [this](QRadioButton* button, void (ReportForm::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                Guarded([&] { (this->*handler)(); });
        });
    };
    onChecked(allRadio, &ReportForm::onAllClicked);
    onChecked(selectIndividuallyRadio, &ReportForm::onSelectIndividuallyClicked);
    onChecked(decimalHoursRadio, &ReportForm::onDecimalHoursClicked);
    onChecked(clockHoursRadio, &ReportForm::onClockHoursClicked);
    onChecked(htmlReportRadio, &ReportForm::onHtmlReportClicked);
    onChecked(subtractBreaksYesRadio, &ReportForm::onSubtractBreaksYesClicked);
    onChecked(subtractBreaksNoRadio, &ReportForm::onSubtractBreaksNoClicked);
    onChecked(exportTableRadio, &ReportForm::onExportTableClicked);
    // The Yes/No boxes are plain check boxes kept opposite by these handlers. Checking Yes makes
    // onSsnYesClicked uncheck No; that toggle makes onSsnNoClicked set Yes to true, which it
    // already is, so no further signal fires and the loop ends.
    connect(ssnYesBox, &QCheckBox::toggled, this, [this] { onSsnYesClicked(); });
    connect(ssnNoBox, &QCheckBox::toggled, this, [this] { onSsnNoClicked(); });
    connect(grossPayYesBox, &QCheckBox::toggled, this, [this] { onGrossPayYesClicked(); });
    connect(grossPayNoBox, &QCheckBox::toggled, this, [this] { onGrossPayNoClicked(); });
    // Also fires when code changes the text, as onShow and ApplySettings do, which resets the
    // selection to All.
    connect(selectKindBox, &QComboBox::currentTextChanged, this, [this] { onSelectKindChanged(); });
    // The date boxes and calendars report through callback members, not signals.
    fromDateBox->OnClick = [this] { onFromDateBoxClicked(); };
    fromDateBox->OnEnter = [this] { onFromDateBoxEntered(); };
    toDateBox->OnClick = [this] { onToDateBoxClicked(); };
    toDateBox->OnEnter = [this] { onToDateBoxEntered(); };
    fromCalendar->OnChange = [this](CalendarWidget*, const QDateTime&) { onFromCalendarChanged(); };
    toCalendar->OnChange = [this](CalendarWidget*, const QDateTime&) { onToCalendarChanged(); };
    connect(viewButton, &QPushButton::clicked, this, [this] { onViewClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelClicked(); });
    connect(saveToFileButton, &QPushButton::clicked, this, [this] { onSaveToFileClicked(); });
}

ReportForm::~ReportForm() = default;

void ReportForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every show, because the same dialog is shown again for each report.
    Guarded([this] { onShow(); });
}

QListWidget* ReportForm::VisibleList() const
{
    // Any text other than the departments choice gives the employee list.
    return selectKindBox->currentText() == departmentsChoice ? departmentList : employeeList;
}

void ReportForm::onShow()
{
    // Modes "0", "1" and "2" set the caption sent with the request; any other value leaves the
    // caption from an earlier show.
    if (main_.RoundingMode == u"0")
        RoundingCaption = QStringLiteral("rounded down");
    else if (main_.RoundingMode == u"1")
        RoundingCaption = QStringLiteral("rounded nearest");
    else if (main_.RoundingMode == u"2")
        RoundingCaption = QStringLiteral("rounded up");

    selectKindBox->setCurrentText(employeesChoice);
    departmentList->clear();
    // The department list is rebuilt from the departments file on every show, sorted.
    departmentList->addItems(SortedTexts(ReadLinesOrFail(main_.DepartmentsPath)));
    departmentList->hide();
    employeeList->show();

    // Only these report types get a title, an employee list, default dates and an enabled View
    // button; any other type leaves those as an earlier show left them.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("PAYROLL"), QStringLiteral("Detailed Payroll Report")},
        {QStringLiteral("SPAYROLL"), QStringLiteral("Summary Payroll Report")},
        {QStringLiteral("TARDY"), QStringLiteral("Absence Report")},
        {QStringLiteral("VACSICK"), QStringLiteral("Vacation / Sick Time Report")},
        {QStringLiteral("OVERTIME"), QStringLiteral("Overtime Report")},
    };
    if (captions.contains(main_.ReportType)) {
        setWindowTitle(captions.value(main_.ReportType));
        FillEmployeeList();
        allRadio->setChecked(true);
        // The default range is the last seven dates counting today, today - 6 through today.
        const QDate today = SystemClock::Now().date();
        fromCalendar->SetDate(today.addDays(-6));
        toCalendar->SetDate(today);
        // Called directly so the date boxes and the day count follow the dates just set.
        onFromCalendarChanged();
        onToCalendarChanged();
        viewButton->setEnabled(true);
        // Step 5 and gross pay are shown only for the types UsesBreak accepts.
        PlaceOptions(requestcheck::UsesBreak(main_.ReportType));
    }
    // Runs after the defaults above, so the stored choices override them.
    ApplySettings();
    viewButton->setFocus();
}

void ReportForm::PlaceOptions(bool payroll)
{
    // The break step and the gross pay row appear together; one flag shows or hides all seven
    // widgets.
    for (QWidget* w : std::initializer_list<QWidget*>{breaksPanel, breaksStepCaption, breaksStepCircle,
                                                      breaksStepNumber, grossPayCaption, grossPayYesBox, grossPayNoBox})
        w->setVisible(payroll);
    // Only y changes: 198 with the break step shown, 198 + 75 = 273 without it.
    const int top = optionsTop + (payroll ? 0 : optionsShiftWithoutBreaks);
    optionsStepCaption->move(optionsStepCaption->x(), top);
    optionsStepCircle->move(optionsStepCircle->x(), top + 1);
    optionsStepNumber->move(optionsStepNumber->x(), top + 1);
    optionsPanel->move(optionsPanel->x(), top + 13);
}

void ReportForm::FillEmployeeList()
{
    // Rebuilt disabled, which fits All; choosing Select Individually enables it.
    employeeList->clear();
    employeeList->setEnabled(false);
    Table& table = main_.employees;
    std::vector<ReportEntry> entries;
    // The walk moves the shared employees table's cursor; an empty table is not walked at all.
    if (table.RecordCount() > 0) {
        for (table.First(); !table.Eof(); table.Next()) {
            // The absence report lists only employees whose SchOn field is "ON".
            if (main_.ReportType == u"TARDY" && table.FieldByName(QStringLiteral("SchOn")) != u"ON")
                continue;
            const QString name = table.FieldByName(QStringLiteral("Name"));
            entries.push_back({ToListName(name), name, table.RecordId()});
        }
    }
    addSorted(employeeList, entries);
}

void ReportForm::ApplySettings()
{
    // The option file lines are kept in reportMem, and StoreSettings stores into this same list
    // and rewrites the file with it.
    reportMem = ReportMemory::Complete(ReadLinesOrFail(main_.ReportOptionsPath));
    const ReportMemory memory = ReportMemory::Read(reportMem);
    // The list visibility is set here as well as through onSelectKindChanged, which only fires
    // when the text actually changes.
    selectKindBox->setCurrentText(memory.byDepartment ? departmentsChoice : employeesChoice);
    employeeList->setVisible(!memory.byDepartment);
    departmentList->setVisible(memory.byDepartment);
    VisibleList()->setEnabled(false);
    (memory.selectIndividually ? selectIndividuallyRadio : allRadio)->setChecked(true);
    (memory.exportTable ? exportTableRadio : htmlReportRadio)->setChecked(true);
    (memory.hundredths ? decimalHoursRadio : clockHoursRadio)->setChecked(true);
    (memory.showSsn ? ssnYesBox : ssnNoBox)->setChecked(true);
    (memory.grossPay ? grossPayYesBox : grossPayNoBox)->setChecked(true);
    // The stored minutes are restored only when breaks were on; with No the editor keeps its text.
    if (memory.breakOn) {
        subtractBreaksYesRadio->setChecked(true);
        breakMinutesEdit->setText(memory.breakMinutes);
    } else {
        subtractBreaksNoRadio->setChecked(true);
    }
}

void ReportForm::StoreSettings()
{
    ReportMemory memory;
    // Each flag is true unless its default button is checked, so any combo text other than the
    // employees choice counts as by department.
    memory.byDepartment = selectKindBox->currentText() != employeesChoice;
    memory.selectIndividually = !allRadio->isChecked();
    memory.exportTable = !htmlReportRadio->isChecked();
    memory.hundredths = !clockHoursRadio->isChecked();
    memory.showSsn = !ssnNoBox->isChecked();
    memory.grossPay = !grossPayNoBox->isChecked();
    memory.breakOn = !subtractBreaksNoRadio->isChecked();
    memory.breakMinutes = breakMinutesEdit->text();
    memory.Store(reportMem);
    // Written at once, so the choices persist even if the run that follows fails.
    textfile::rewriteLines(main_.ReportOptionsPath, reportMem);
}

// ---- small handlers

void ReportForm::onAllClicked() { VisibleList()->setEnabled(false); }
// Select Individually makes the visible list selectable; All disables it, and Request then takes
// every row.
void ReportForm::onSelectIndividuallyClicked() { VisibleList()->setEnabled(true); }
void ReportForm::onDecimalHoursClicked() { main_.Reporting.HourFormat = timecard::HourFormat::Hundredths; }
void ReportForm::onClockHoursClicked() { main_.Reporting.HourFormat = timecard::HourFormat::Minutes; }
// Save To File only writes HTML, so an export choice disables it.
void ReportForm::onHtmlReportClicked() { saveToFileButton->setEnabled(true); }
void ReportForm::onExportTableClicked() { saveToFileButton->setEnabled(false); }

void ReportForm::onSubtractBreaksYesClicked()
{
    breakMinutesEdit->setEnabled(true);
    breakMinutesUpDown->setEnabled(true);
    // The style shows the minutes editor as active or greyed along with its enabled state.
    breakMinutesEdit->setStyleSheet(QStringLiteral("QLineEdit { background: palette(base); color: black; }"));
}

void ReportForm::onSubtractBreaksNoClicked()
{
    breakMinutesEdit->setEnabled(false);
    breakMinutesUpDown->setEnabled(false);
    breakMinutesEdit->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); color: grey; }"));
}

void ReportForm::onSsnYesClicked() { ssnNoBox->setChecked(!ssnYesBox->isChecked()); }
void ReportForm::onSsnNoClicked() { ssnYesBox->setChecked(!ssnNoBox->isChecked()); }
void ReportForm::onGrossPayYesClicked() { grossPayNoBox->setChecked(!grossPayYesBox->isChecked()); }
void ReportForm::onGrossPayNoClicked() { grossPayYesBox->setChecked(!grossPayNoBox->isChecked()); }

void ReportForm::onSelectKindChanged()
{
    const QString text = selectKindBox->currentText();
    // Other texts are ignored.
    if (text != departmentsChoice && text != employeesChoice)
        return;
    const bool departments = text == departmentsChoice;
    departmentList->setVisible(departments);
    employeeList->setVisible(!departments);
    // Switching lists starts again with All and a disabled list.
    VisibleList()->setEnabled(false);
    allRadio->setChecked(true);
}

void ReportForm::DropDown(DateBox* box, CalendarWidget* calendar)
{
    // Focus goes to View only when DropDownUnder returns true.
    if (DropDownUnder(box, *calendar))
        viewButton->setFocus();
}

void ReportForm::onFromDateBoxClicked() { DropDown(fromDateBox, fromCalendar); }
void ReportForm::onToDateBoxClicked() { DropDown(toDateBox, toCalendar); }

// The day count comes from DaysReported for the two calendar dates.
void ReportForm::ShowDays()
{
    daysLabel->setText(
        QStringLiteral("[ Reporting ") +
        QString::number(requestcheck::DaysReported(fromCalendar->Date().date(), toCalendar->Date().date())) +
        QStringLiteral(" Days ]"));
}

void ReportForm::onFromCalendarChanged()
{
    // The date box holds one item, the calendar's date as SlashDate gives it.
    fromDateBox->clear();
    fromDateBox->addItem(timecard::SlashDate(fromCalendar->Date().date()));
    ShowDays();
}

void ReportForm::onToCalendarChanged()
{
    toDateBox->clear();
    toDateBox->addItem(timecard::SlashDate(toCalendar->Date().date()));
    ShowDays();
}

// ---- the request

bool ReportForm::ValidateReportRequest()
{
    requestcheck::Request request;
    request.reportType = main_.ReportType;
    // Counts the employee list as it stands, which after a department choice is the expanded list.
    request.listed = employeeList->count();
    request.from = fromCalendar->Date().date();
    request.to = toCalendar->Date().date();
    request.breakMinutes = breakMinutesEdit->text();
    request.breakOn = subtractBreaksYesRadio->isChecked();
    request.selectIndividually = selectIndividuallyRadio->isChecked();
    request.selected = int(employeeList->selectedItems().size());
    // An empty fault means the request can run; otherwise the message is shown and nothing runs.
    const QString fault = requestcheck::Fault(request);
    if (fault.isEmpty())
        return true;
    Prompter::instance().ShowMessage(fault);
    return false;
}

void ReportForm::ExpandDepartmentSelection()
{
    // With All the title is "All Departments" and the employee list stays as FillEmployeeList
    // filled it.
    DepartmentTitle.clear();
    if (allRadio->isChecked()) {
        DepartmentTitle = QStringLiteral("All Departments");
        return;
    }
    // The employee list is replaced by the employees of each selected department in turn, taken in
    // department list order.
    employeeList->clear();
    Table& table = main_.employees;
    for (int i = 0; i < departmentList->count(); ++i) {
        const QListWidgetItem* department = departmentList->item(i);
        if (!department->isSelected())
            continue;
        // Names are joined with ", ", for example two selected departments A and B give "A, B".
        DepartmentTitle += (DepartmentTitle.isEmpty() ? QString() : QStringLiteral(", ")) + department->text();
        std::vector<ReportEntry> entries;
        if (table.RecordCount() > 0) {
            for (table.First(); !table.Eof(); table.Next()) {
                if (table.FieldByName(QStringLiteral("Department")) != department->text())
                    continue;
                const QString name = table.FieldByName(QStringLiteral("Name"));
                entries.push_back({ToListName(name), name, table.RecordId()});
            }
        }
        addSorted(employeeList, entries);
    }
    // Checking All makes Request take every employee just listed, whatever was selected before.
    allRadio->setChecked(true);
}

ReportRequest ReportForm::Request() const
{
    ReportRequest request;
    for (int i = 0; i < employeeList->count(); ++i) {
        const QListWidgetItem* item = employeeList->item(i);
        // With All, rows are taken in list order up to the first row with empty text; otherwise
        // only selected rows are taken.
        if (allRadio->isChecked()) {
            if (item->text().isEmpty())
                break;
            request.entries.append(entryOf(item));
        } else if (item->isSelected()) {
            request.entries.append(entryOf(item));
        }
    }
    request.range = ReportRange::FromDates(fromCalendar->Date().date(), toCalendar->Date().date());
    request.showSsn = ssnYesBox->isChecked();
    request.grossPay = grossPayYesBox->isChecked();
    request.breakOn = subtractBreaksYesRadio->isChecked();
    // An empty minutes box is sent as "0".
    request.breakText = breakMinutesEdit->text().isEmpty() ? QStringLiteral("0") : breakMinutesEdit->text();
    request.viewMode = ViewMode;
    // "ASCII" asks for the table output; any other value gives HTML.
    request.output = OutputKind == u"ASCII" ? OutputKind::Table : OutputKind::Html;
    request.saveFileName = SaveFileName;
    request.departmentTitle = DepartmentTitle;
    request.roundingCaption = RoundingCaption;
    return request;
}

// ---- running

bool ReportForm::RunGenerator(const std::function<bool(const ReportRequest&, ReportContext&)>& generator)
{
    const ReportRequest request = Request();
    ReportContext context{main_.employees,     main_.CompanyName, main_.EmployeesDir,
                          main_.OvertimeBasis, main_.Reporting,   {}};
    // At least 1, so an empty request does not get a 0 to 0 range, which Qt shows as a busy bar.
    progressBar->setRange(0, std::max<int>(1, int(request.entries.size())));
    progressBar->setValue(0);
    // The callback checks the QPointer, so it skips the bar if the dialog has been destroyed.
    QPointer<QProgressBar> bar = progressBar;
    context.progress = [bar](int done, int total) {
        if (bar) {
            // The generator's total can replace the range set above; at least 1 again for the same
            // reason.
            bar->setRange(0, std::max(1, total));
            bar->setValue(done);
        }
        // Repaint and let the clock and the clock server carry on; no clicks reach the dialog meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    bool done = false;
    // done stays false unless the generator returns true.
    Guarded([&] { done = generator(request, context); });
    return done;
}

// The wrappers drop RunGenerator's result.
void ReportForm::GeneratePayrollReport() { RunGenerator(kestrum::GeneratePayrollReport); }
void ReportForm::GenerateSummaryPayrollReport() { RunGenerator(kestrum::GenerateSummaryPayrollReport); }

void ReportForm::GenerateAbsenceReport() { RunGenerator(kestrum::GenerateAbsenceReport); }
void ReportForm::GenerateVacationSickReport() { RunGenerator(kestrum::GenerateVacationSickReport); }
void ReportForm::GenerateOvertimeReport() { RunGenerator(kestrum::GenerateOvertimeReport); }

void ReportForm::RunReport()
{
    // A type not listed below runs nothing.
    const QString& type = main_.ReportType;
    // Stored before the run, so they survive a run that stops on an error.
    if (requestcheck::UsesBreak(type))
        StoreSettings();
    if (type == u"PAYROLL")
        GeneratePayrollReport();
    else if (type == u"SPAYROLL")
        GenerateSummaryPayrollReport();
    else if (type == u"TARDY")
        GenerateAbsenceReport();
    else if (type == u"VACSICK")
        GenerateVacationSickReport();
    else if (type == u"OVERTIME")
        GenerateOvertimeReport();
}

// The department expansion comes first, so validation and Request see the expanded employee list.
bool ReportForm::Prepare(bool view)
{
    if (selectKindBox->currentText() == departmentsChoice)
        ExpandDepartmentSelection();
    else
        DepartmentTitle.clear();
    // Read back by Request as the request's view mode.
    ViewMode = view;
    return ValidateReportRequest();
}

void ReportForm::onViewClicked()
{
    Guarded([this] {
        // Nothing runs unless one of the two output radios is checked.
        if (Prepare(true) && (htmlReportRadio->isChecked() || exportTableRadio->isChecked())) {
            OutputKind = htmlReportRadio->isChecked() ? QStringLiteral("HTML") : QStringLiteral("ASCII");
            // The wait cursor covers only the run itself.
            BusyCursor busy;
            RunReport();
        }
    });
    // Runs after every View, successful or not, resetting the bar and rebuilding the list that a
    // department choice replaced.
    progressBar->setValue(0);
    Guarded([this] { FillEmployeeList(); });
}

void ReportForm::onSaveToFileClicked()
{
    Guarded([this] {
        // A failed check refills the employee list, since Prepare may have replaced it with a
        // department's employees.
        if (!Prepare(false)) {
            FillEmployeeList();
            return;
        }
        // Only HTML is saved; an export choice goes straight to closing the dialog.
        if (htmlReportRadio->isChecked()) {
            std::optional<QString> file = Prompter::instance().SaveFileName(QStringLiteral("Save As"), QString(),
                                                                            QStringLiteral("HTML files (*.html)"));
            // Cancelling the file prompt returns without closing the dialog.
            if (!file)
                return;
            // A name without a suffix gets ".html", so "report" becomes "report.html";
            // "report.htm" is kept as given.
            SaveFileName = QFileInfo(*file).suffix().isEmpty() ? *file + QStringLiteral(".html") : *file;
            OutputKind = QStringLiteral("HTML");
            BusyCursor busy;
            RunReport();
        }
        // The dialog closes after a save, and also when the export choice was checked.
        done(QDialog::Rejected);
    });
}

void ReportForm::onCancelClicked() { done(QDialog::Rejected); }

// ---- the one dialog

QPointer<ReportForm> reportForm;

// This dialog has no parent; FreeReportForm deletes it.
void CreateReportForm(MainFormState& main) { reportForm = new ReportForm(main); }

// The QPointer is null if the dialog is already gone, and deleting null does nothing.
void FreeReportForm() { delete reportForm.data(); }

void ShowReportDialog(MainFormState& main, QWidget* owner, const QString& reportType)
{
    // Set before exec, because onShow reads the report type when the dialog is shown.
    main.ReportType = reportType;
    if (!reportForm)
        reportForm = new ReportForm(main, owner);
    // Centres the dialog on the owner: an owner centred at (400, 300) and a dialog rect centred at
    // (280, 235) move it to (120, 65).
    if (owner)
        reportForm->move(owner->geometry().center() - reportForm->rect().center());
    // exec blocks until done or Cancel closes the dialog.
    reportForm->exec();
}

} // namespace kestrum

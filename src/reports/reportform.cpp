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

const QString employeesChoice = QStringLiteral("Employee(s)");
const QString departmentsChoice = QStringLiteral("Department(s)");

template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}


// Adds entries as a sorted list box does: each goes before the first item whose name, without regard to case,
// is not smaller, so among equal names the later one comes first.
void addSorted(QListWidget* list, const std::vector<ReportEntry>& entries)
{
    std::vector<QString> keys;
    for (int i = 0; i < list->count(); ++i)
        keys.push_back(SortKey(list->item(i)->text()));
    for (const ReportEntry& entry : entries) {
        QString key = SortKey(entry.listName);
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        auto* item = new QListWidgetItem(entry.listName);
        item->setData(Qt::UserRole, entry.name);
        item->setData(Qt::UserRole + 1, entry.recordId);
        list->insertItem(int(at - keys.begin()), item);
        keys.insert(at, std::move(key));
    }
}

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

// ---- TForm4

TForm4::TForm4(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Create a report..."));
    setFixedSize(560, 470);

    auto label = [this](const QString& text, int x, int y, const char* name = "") {
        auto* l = new QLabel(text, this);
        if (*name)
            l->setObjectName(QLatin1String(name));
        l->move(x, y);
        return l;
    };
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
    QLabel* number = nullptr;
    label(QStringLiteral("Reports..."), 12, 6)->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));

    // 1 Select
    circle("Shape1", "1", 12, 36, &number);
    label(QStringLiteral("Select"), 40, 38);
    ComboBox4 = named(new QComboBox(this), "ComboBox4");
    ComboBox4->addItems({employeesChoice, departmentsChoice});
    ComboBox4->setGeometry(90, 34, 160, 24);
    ListBox1 = named(new QListWidget(this), "ListBox1");
    ListBox2 = named(new QListWidget(this), "ListBox2");
    for (QListWidget* list : {ListBox1, ListBox2}) {
        list->setGeometry(40, 64, 210, 230);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    ListBox2->hide();
    RadioButton1 = named(new QRadioButton(QStringLiteral("All"), this), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("Select Individually"), this), "RadioButton2");
    RadioButton1->setGeometry(40, 298, 60, 20);
    RadioButton2->setGeometry(100, 298, 150, 20);
    label(QStringLiteral("* press CNTL to select multiple"), 40, 320);
    selectGroup_ = new QButtonGroup(this);
    selectGroup_->addButton(RadioButton1);
    selectGroup_->addButton(RadioButton2);

    // 2 Select Date(s)
    circle("Shape2", "2", 280, 36, &number);
    label(QStringLiteral("Select Date(s)"), 308, 38);
    ComboBox1 = named(new DateBox(this), "ComboBox1");
    ComboBox2 = named(new DateBox(this), "ComboBox2");
    ComboBox1->setGeometry(308, 62, 104, 24);
    ComboBox2->setGeometry(436, 62, 104, 24);
    label(QStringLiteral("to"), 417, 66);
    Label11 = label(QStringLiteral("[]"), 308, 90, "Label11");
    Label11->setMinimumWidth(200);
    DCCalendar1 = named(new CalendarWidget(this), "DCCalendar1");
    DCCalendar2 = named(new CalendarWidget(this), "DCCalendar2");
    DCCalendar1->hide();
    DCCalendar2->hide();

    // 3 Output Format
    circle("Shape3", "3", 280, 116, &number);
    label(QStringLiteral("Output Format"), 308, 118);
    RadioButton6 = named(new QRadioButton(QStringLiteral("Kestrum Standard Html Report."), this), "RadioButton6");
    // The list of kinds goes on a second line, so the whole text fits beside the other sections.
    RadioButton9 = named(new QRadioButton(QStringLiteral("Export to     (Excel, Word, .rtf, .html,\n"
                                                         "LaTex, CVS, DIFF, SYLK, TXT)"),
                                          this),
                         "RadioButton9");
    RadioButton6->setGeometry(308, 138, 240, 18);
    RadioButton9->setGeometry(308, 156, 250, 34);
    outputGroup_ = new QButtonGroup(this);
    outputGroup_->addButton(RadioButton6);
    outputGroup_->addButton(RadioButton9);

    // 4 Options
    Shape4 = circle("Shape4", "4", 280, 197, &Label21);
    Label21->setObjectName(QStringLiteral("Label21"));
    Label13 = label(QStringLiteral("Options"), 308, 196, "Label13");
    Panel5 = named(new QWidget(this), "Panel5");
    Panel5->setGeometry(300, 209, 250, 80);
    auto* hoursLabel = new QLabel(QStringLiteral("Hour Format:"), Panel5);
    hoursLabel->move(8, 6);
    RadioButton3 = named(new QRadioButton(QStringLiteral("12.50"), Panel5), "RadioButton3");
    RadioButton4 = named(new QRadioButton(QStringLiteral("12:30"), Panel5), "RadioButton4");
    RadioButton3->setGeometry(110, 4, 64, 18);
    RadioButton4->setGeometry(176, 4, 64, 18);
    hoursGroup_ = new QButtonGroup(this);
    hoursGroup_->addButton(RadioButton3);
    hoursGroup_->addButton(RadioButton4);
    auto* ssnLabel = new QLabel(QStringLiteral("Show Employee SSN:"), Panel5);
    ssnLabel->move(8, 30);
    CheckBox1 = named(new QCheckBox(QStringLiteral("Yes"), Panel5), "CheckBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("No"), Panel5), "CheckBox2");
    CheckBox1->setGeometry(150, 28, 50, 18);
    CheckBox2->setGeometry(200, 28, 50, 18);
    Label16 = named(new QLabel(QStringLiteral("Calculate Gross Pay:"), Panel5), "Label16");
    Label16->move(8, 54);
    CheckBox3 = named(new QCheckBox(QStringLiteral("Yes"), Panel5), "CheckBox3");
    CheckBox4 = named(new QCheckBox(QStringLiteral("No"), Panel5), "CheckBox4");
    CheckBox3->setGeometry(150, 52, 50, 18);
    CheckBox4->setGeometry(200, 52, 50, 18);

    // 5 Auto Subtract Breaks [daily]
    Shape5 = circle("Shape5", "5", 280, 298, &Label22);
    Label22->setObjectName(QStringLiteral("Label22"));
    Label12 = label(QStringLiteral("Auto Subtract Breaks [daily]"), 308, 300, "Label12");
    Panel4 = named(new QWidget(this), "Panel4");
    Panel4->setGeometry(300, 320, 250, 56);
    RadioButton7 = named(new QRadioButton(QStringLiteral("Yes"), Panel4), "RadioButton7");
    RadioButton8 = named(new QRadioButton(QStringLiteral("No"), Panel4), "RadioButton8");
    RadioButton7->setGeometry(8, 4, 50, 18);
    RadioButton8->setGeometry(60, 4, 50, 18);
    breakGroup_ = new QButtonGroup(this);
    breakGroup_->addButton(RadioButton7);
    breakGroup_->addButton(RadioButton8);
    Edit1 = named(new QLineEdit(QStringLiteral("0"), Panel4), "Edit1");
    Edit1->setMaxLength(3);
    Edit1->setGeometry(120, 2, 40, 22);
    UpDown1 = named(new UpDown(Edit1, 0, 500, Panel4), "UpDown1");
    UpDown1->setGeometry(161, 2, 16, 22);
    auto* minutesLabel = new QLabel(QStringLiteral("(minutes subtracted daily)"), Panel4);
    minutesLabel->move(8, 30);

    Button1 = named(new QPushButton(QStringLiteral("View"), this), "Button1");
    Button3 = named(new QPushButton(QStringLiteral("Save To File"), this), "Button3");
    Button2 = named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
    Button1->setGeometry(250, 400, 90, 28);
    Button3->setGeometry(350, 400, 100, 28);
    Button2->setGeometry(460, 400, 90, 28);
    Button1->setEnabled(false);
    // Enter views; a button with the focus never takes Enter over.
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setAutoDefault(false);
    Button1->setDefault(true);
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setGeometry(12, 440, 536, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    // The resource's choices, before any handler is connected.
    RadioButton1->setChecked(true);
    RadioButton6->setChecked(true);
    (main_.Reporting.HourFormat == timecard::HourFormat::Hundredths ? RadioButton3 : RadioButton4)->setChecked(true);
    CheckBox2->setChecked(true);
    CheckBox4->setChecked(true);
    RadioButton8->setChecked(true);
    RadioButton8Click();

    const auto onChecked = [this](QRadioButton* button, void (TForm4::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                Guarded([&] { (this->*handler)(); });
        });
    };
    onChecked(RadioButton1, &TForm4::RadioButton1Click);
    onChecked(RadioButton2, &TForm4::RadioButton2Click);
    onChecked(RadioButton3, &TForm4::RadioButton3Click);
    onChecked(RadioButton4, &TForm4::RadioButton4Click);
    onChecked(RadioButton6, &TForm4::RadioButton6Click);
    onChecked(RadioButton7, &TForm4::RadioButton7Click);
    onChecked(RadioButton8, &TForm4::RadioButton8Click);
    onChecked(RadioButton9, &TForm4::RadioButton9Click);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    connect(CheckBox4, &QCheckBox::toggled, this, [this] { CheckBox4Click(); });
    connect(ComboBox4, &QComboBox::currentTextChanged, this, [this] { ComboBox4Change(); });
    ComboBox1->OnClick = [this] { ComboBox1Click(); };
    ComboBox1->OnEnter = [this] { ComboBox1Enter(); };
    ComboBox2->OnClick = [this] { ComboBox2Click(); };
    ComboBox2->OnEnter = [this] { ComboBox2Enter(); };
    DCCalendar1->OnChange = [this](CalendarWidget*, const QDateTime&) { DCCalendar1Change(); };
    DCCalendar2->OnChange = [this](CalendarWidget*, const QDateTime&) { DCCalendar2Change(); };
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

TForm4::~TForm4() = default;

void TForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

QListWidget* TForm4::VisibleList() const { return ComboBox4->currentText() == departmentsChoice ? ListBox2 : ListBox1; }

void TForm4::FormShow()
{
    if (main_.RoundingMode == u"0")
        RoundingCaption = QStringLiteral("rounded down");
    else if (main_.RoundingMode == u"1")
        RoundingCaption = QStringLiteral("rounded nearest");
    else if (main_.RoundingMode == u"2")
        RoundingCaption = QStringLiteral("rounded up");

    ComboBox4->setCurrentText(employeesChoice);
    ListBox2->clear();
    ListBox2->addItems(SortedTexts(ReadLinesOrFail(main_.DepartmentsPath)));
    ListBox2->hide();
    ListBox1->show();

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
        RadioButton1->setChecked(true);
        const QDate today = SystemClock::Now().date();
        DCCalendar1->SetDate(today.addDays(-6));
        DCCalendar2->SetDate(today);
        DCCalendar1Change();
        DCCalendar2Change();
        Button1->setEnabled(true);
        PlaceOptions(requestcheck::UsesBreak(main_.ReportType));
    }
    ApplySettings();
    Button1->setFocus();
}

void TForm4::PlaceOptions(bool payroll)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Panel4, Label12, Shape5, Label22, Label16, CheckBox3, CheckBox4})
        w->setVisible(payroll);
    const int shift = payroll ? 0 : 75;
    Label13->move(Label13->x(), 176 + shift);
    Shape4->move(Shape4->x(), 177 + shift);
    Label21->move(Label21->x(), 177 + shift);
    Panel5->move(Panel5->x(), 189 + shift);
}

void TForm4::FillEmployeeList()
{
    ListBox1->clear();
    ListBox1->setEnabled(false);
    Table& table = main_.Table1;
    std::vector<ReportEntry> entries;
    if (table.RecordCount() > 0) {
        for (table.First(); !table.Eof(); table.Next()) {
            if (main_.ReportType == u"TARDY" && table.FieldByName(QStringLiteral("SchOn")) != u"ON")
                continue;
            const QString name = table.FieldByName(QStringLiteral("Name"));
            entries.push_back({ToListName(name), name, table.RecordId()});
        }
    }
    addSorted(ListBox1, entries);
}

void TForm4::ApplySettings()
{
    reportMem = ReportMemory::Complete(ReadLinesOrFail(main_.ReportOptionsPath));
    const ReportMemory memory = ReportMemory::Read(reportMem);
    ComboBox4->setCurrentText(memory.byDepartment ? departmentsChoice : employeesChoice);
    ListBox1->setVisible(!memory.byDepartment);
    ListBox2->setVisible(memory.byDepartment);
    VisibleList()->setEnabled(false);
    (memory.selectIndividually ? RadioButton2 : RadioButton1)->setChecked(true);
    (memory.exportTable ? RadioButton9 : RadioButton6)->setChecked(true);
    (memory.hundredths ? RadioButton3 : RadioButton4)->setChecked(true);
    (memory.showSsn ? CheckBox1 : CheckBox2)->setChecked(true);
    (memory.grossPay ? CheckBox3 : CheckBox4)->setChecked(true);
    if (memory.breakOn) {
        RadioButton7->setChecked(true);
        Edit1->setText(memory.breakMinutes);
    } else {
        RadioButton8->setChecked(true);
    }
}

void TForm4::StoreSettings()
{
    ReportMemory memory;
    memory.byDepartment = ComboBox4->currentText() != employeesChoice;
    memory.selectIndividually = !RadioButton1->isChecked();
    memory.exportTable = !RadioButton6->isChecked();
    memory.hundredths = !RadioButton4->isChecked();
    memory.showSsn = !CheckBox2->isChecked();
    memory.grossPay = !CheckBox4->isChecked();
    memory.breakOn = !RadioButton8->isChecked();
    memory.breakMinutes = Edit1->text();
    memory.Store(reportMem);
    textfile::rewriteLines(main_.ReportOptionsPath, reportMem);
}

// ---- small handlers

void TForm4::RadioButton1Click() { VisibleList()->setEnabled(false); }
void TForm4::RadioButton2Click() { VisibleList()->setEnabled(true); }
void TForm4::RadioButton3Click() { main_.Reporting.HourFormat = timecard::HourFormat::Hundredths; }
void TForm4::RadioButton4Click() { main_.Reporting.HourFormat = timecard::HourFormat::Minutes; }
void TForm4::RadioButton6Click() { Button3->setEnabled(true); }
void TForm4::RadioButton9Click() { Button3->setEnabled(false); }

void TForm4::RadioButton7Click()
{
    Edit1->setEnabled(true);
    UpDown1->setEnabled(true);
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: palette(base); color: black; }"));
}

void TForm4::RadioButton8Click()
{
    Edit1->setEnabled(false);
    UpDown1->setEnabled(false);
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); color: grey; }"));
}

void TForm4::CheckBox1Click() { CheckBox2->setChecked(!CheckBox1->isChecked()); }
void TForm4::CheckBox2Click() { CheckBox1->setChecked(!CheckBox2->isChecked()); }
void TForm4::CheckBox3Click() { CheckBox4->setChecked(!CheckBox3->isChecked()); }
void TForm4::CheckBox4Click() { CheckBox3->setChecked(!CheckBox4->isChecked()); }

void TForm4::ComboBox4Change()
{
    const QString text = ComboBox4->currentText();
    if (text != departmentsChoice && text != employeesChoice)
        return;
    const bool departments = text == departmentsChoice;
    ListBox2->setVisible(departments);
    ListBox1->setVisible(!departments);
    VisibleList()->setEnabled(false);
    RadioButton1->setChecked(true);
}

void TForm4::DropDown(DateBox* box, CalendarWidget* calendar)
{
    if (DropDownUnder(box, *calendar))
        Button1->setFocus();
}

void TForm4::ComboBox1Click() { DropDown(ComboBox1, DCCalendar1); }
void TForm4::ComboBox2Click() { DropDown(ComboBox2, DCCalendar2); }

void TForm4::ShowDays()
{
    Label11->setText(
        QStringLiteral("[ Reporting ") +
        QString::number(requestcheck::DaysReported(DCCalendar1->Date().date(), DCCalendar2->Date().date())) +
        QStringLiteral(" Days ]"));
}

void TForm4::DCCalendar1Change()
{
    ComboBox1->clear();
    ComboBox1->addItem(timecard::SlashDate(DCCalendar1->Date().date()));
    ShowDays();
}

void TForm4::DCCalendar2Change()
{
    ComboBox2->clear();
    ComboBox2->addItem(timecard::SlashDate(DCCalendar2->Date().date()));
    ShowDays();
}

// ---- the request

bool TForm4::ValidateReportRequest()
{
    requestcheck::Request request;
    request.reportType = main_.ReportType;
    request.listed = ListBox1->count();
    request.from = DCCalendar1->Date().date();
    request.to = DCCalendar2->Date().date();
    request.breakMinutes = Edit1->text();
    request.breakOn = RadioButton7->isChecked();
    request.selectIndividually = RadioButton2->isChecked();
    request.selected = int(ListBox1->selectedItems().size());
    const QString fault = requestcheck::Fault(request);
    if (fault.isEmpty())
        return true;
    Prompter::instance().ShowMessage(fault);
    return false;
}

void TForm4::ExpandDepartmentSelection()
{
    DepartmentTitle.clear();
    if (RadioButton1->isChecked()) {
        DepartmentTitle = QStringLiteral("All Departments");
        return;
    }
    ListBox1->clear();
    Table& table = main_.Table1;
    for (int i = 0; i < ListBox2->count(); ++i) {
        const QListWidgetItem* department = ListBox2->item(i);
        if (!department->isSelected())
            continue;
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
        addSorted(ListBox1, entries);
    }
    RadioButton1->setChecked(true);
}

ReportRequest TForm4::Request() const
{
    ReportRequest request;
    for (int i = 0; i < ListBox1->count(); ++i) {
        const QListWidgetItem* item = ListBox1->item(i);
        if (RadioButton1->isChecked()) {
            if (item->text().isEmpty())
                break;
            request.entries.append(entryOf(item));
        } else if (item->isSelected()) {
            request.entries.append(entryOf(item));
        }
    }
    request.range = ReportRange::FromDates(DCCalendar1->Date().date(), DCCalendar2->Date().date());
    request.showSsn = CheckBox1->isChecked();
    request.grossPay = CheckBox3->isChecked();
    request.breakOn = RadioButton7->isChecked();
    request.breakText = Edit1->text().isEmpty() ? QStringLiteral("0") : Edit1->text();
    request.viewMode = ViewMode;
    request.output = OutputKind == u"ASCII" ? OutputKind::Table : OutputKind::Html;
    request.saveFileName = SaveFileName;
    request.departmentTitle = DepartmentTitle;
    request.roundingCaption = RoundingCaption;
    return request;
}

// ---- running

bool TForm4::RunGenerator(const std::function<bool(const ReportRequest&, ReportContext&)>& generator)
{
    const ReportRequest request = Request();
    ReportContext context{main_.Table1,        main_.CompanyName, main_.EmployeesDir,
                          main_.OvertimeBasis, main_.Reporting,   {}};
    ProgressBar1->setRange(0, std::max<int>(1, int(request.entries.size())));
    ProgressBar1->setValue(0);
    QPointer<QProgressBar> bar = ProgressBar1;
    context.progress = [bar](int done, int total) {
        if (bar) {
            bar->setRange(0, std::max(1, total));
            bar->setValue(done);
        }
        // Repaint and let the clock and the clock server carry on; no clicks reach the dialog meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    bool done = false;
    Guarded([&] { done = generator(request, context); });
    return done;
}

void TForm4::GeneratePayrollReport() { RunGenerator(kestrum::GeneratePayrollReport); }
void TForm4::GenerateSummaryPayrollReport() { RunGenerator(kestrum::GenerateSummaryPayrollReport); }

void TForm4::GenerateAbsenceReport() { RunGenerator(kestrum::GenerateAbsenceReport); }
void TForm4::GenerateVacationSickReport() { RunGenerator(kestrum::GenerateVacationSickReport); }
void TForm4::GenerateOvertimeReport() { RunGenerator(kestrum::GenerateOvertimeReport); }

void TForm4::RunReport()
{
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

bool TForm4::Prepare(bool view)
{
    if (ComboBox4->currentText() == departmentsChoice)
        ExpandDepartmentSelection();
    else
        DepartmentTitle.clear();
    ViewMode = view;
    return ValidateReportRequest();
}

void TForm4::Button1Click()
{
    Guarded([this] {
        if (Prepare(true) && (RadioButton6->isChecked() || RadioButton9->isChecked())) {
            OutputKind = RadioButton6->isChecked() ? QStringLiteral("HTML") : QStringLiteral("ASCII");
            BusyCursor busy;
            RunReport();
        }
    });
    ProgressBar1->setValue(0);
    Guarded([this] { FillEmployeeList(); });
}

void TForm4::Button3Click()
{
    Guarded([this] {
        if (!Prepare(false)) {
            FillEmployeeList();
            return;
        }
        if (RadioButton6->isChecked()) {
            std::optional<QString> file = Prompter::instance().SaveFileName(QStringLiteral("Save As"), QString(),
                                                                            QStringLiteral("HTML files (*.html)"));
            if (!file)
                return;
            SaveFileName = QFileInfo(*file).suffix().isEmpty() ? *file + QStringLiteral(".html") : *file;
            OutputKind = QStringLiteral("HTML");
            BusyCursor busy;
            RunReport();
        }
        done(QDialog::Rejected);
    });
}

void TForm4::Button2Click() { done(QDialog::Rejected); }

// ---- the one dialog

QPointer<TForm4> Form4;

void CreateReportForm(MainFormState& main) { Form4 = new TForm4(main); }

void FreeReportForm() { delete Form4.data(); }

void ShowReportDialog(MainFormState& main, QWidget* owner, const QString& reportType)
{
    main.ReportType = reportType;
    if (!Form4)
        Form4 = new TForm4(main, owner);
    if (owner)
        Form4->move(owner->geometry().center() - Form4->rect().center());
    Form4->exec();
}

} // namespace kestrum

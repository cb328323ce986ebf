/*
 * Builds the pages of the export dialog that shape an export: a two-list picker of exported
 * fields, common and per-field formats, header and footer text, and per-column captions. Each page
 * is filled from the offered field list (Fill or an Init method) and read back through its
 * accessors. FieldsPage pairs two FieldList widgets as partners, and a drop from one onto the
 * other calls back into the page, which moves the selected items itself. Per-field formats are
 * kept as "name=value" lines, handled by ValueOfName and SetValueOfName with names matched
 * case-insensitively.
 */
#include "export/exportfieldpages.h"

#include "export/exportwidgets.h"
#include "platform/format.h"
#include "platform/prompter.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kestrum {

namespace {

// Trimmed text before the first '=', or empty when the line has none; " Price = 0.00" gives
// "Price".
QString lineName(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

// Lines without '=' are skipped, so an empty name cannot match them through lineName's empty
// result; the first match wins and -1 means none.
qsizetype indexOfName(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].indexOf(QLatin1Char('=')) >= 0 && lineName(lines[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The same types UserFormatSuggestions has cases for, so every field the Formats page lists gets
// at least one suggestion.
bool takesFormat(FieldType type)
{
    switch (type) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftDate:
    case FieldType::ftTime:
    case FieldType::ftDateTime:
    case FieldType::ftAutoInc: return true;
    default: return false;
    }
}

// Item texts in row order.
QStringList listLines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}

} // namespace

// Suggestions for the editable format combo; date and time entries come from the platform format
// strings. For date-time, each short or long date is joined to each short or long time with one
// space, after the date-only forms and before the time-only ones. Other types give an empty list.
QStringList UserFormatSuggestions(FieldType type)
{
    using namespace format;
    switch (type) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc: return {QStringLiteral("#,###,##0"), QStringLiteral("0")};
    case FieldType::ftFloat:
        return {QStringLiteral("#,###,##0.00"), QStringLiteral("#,###,##0.000"), QStringLiteral("#,###,##0.0000"),
                QStringLiteral("0.00")};
    case FieldType::ftCurrency: return {ExportFormats::DefaultCurrencyFormat()};
    case FieldType::ftDate: return {ShortDateFormat(), LongDateFormat()};
    case FieldType::ftTime: return {ShortTimeFormat(), LongTimeFormat()};
    case FieldType::ftDateTime: {
        const QString space = QStringLiteral(" ");
        return {ShortDateFormat(),
                LongDateFormat(),
                ShortDateFormat() + space + ShortTimeFormat(),
                ShortDateFormat() + space + LongTimeFormat(),
                LongDateFormat() + space + ShortTimeFormat(),
                LongDateFormat() + space + LongTimeFormat(),
                ShortTimeFormat(),
                LongTimeFormat()};
    }
    default: return {};
    }
}

// Everything after the first '=', untrimmed: "Price= 0.00" gives " 0.00". A missing name and an
// empty value both give an empty string.
QString ValueOfName(const QStringList& lines, const QString& name)
{
    const qsizetype i = indexOfName(lines, name);
    return i < 0 ? QString() : lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1);
}

// An empty value removes the first matching line. Otherwise the first match is rewritten with this
// spelling of the name, so "price=0" updated by "Price" becomes "Price=…"; when there is no match
// the line is appended at the end.
void SetValueOfName(QStringList& lines, const QString& name, const QString& value)
{
    const qsizetype i = indexOfName(lines, name);
    if (value.isEmpty()) {
        if (i >= 0)
            lines.removeAt(i);
    } else if (i >= 0) {
        lines[i] = name + QLatin1Char('=') + value;
    } else {
        lines.append(name + QLatin1Char('=') + value);
    }
}

// One trailing empty piece is dropped so text ending in a newline adds no blank line: "a\nb\n"
// gives two lines, "a\n\n" gives "a" and "". Empty text gives no lines rather than one empty line.
QStringList MemoLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// ---- Fields

FieldList::FieldList(QWidget* parent) : QListWidget(parent)
{
    // Several items can be selected at once and are moved together by MoveSelected.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Drops are still filtered in the drag handlers below to those coming from Partner.
    setDragDropMode(QAbstractItemView::DragDrop);
    // A drop copies nothing and removes nothing: the page moves the items itself.
    setDefaultDropAction(Qt::CopyAction);
}

// The label is what the list shows; the field name rides along in UserRole so ExportedFieldNames
// does not depend on the label.
void FieldList::AddField(const QString& label, const QString& name)
{
    auto* item = new QListWidgetItem(label, this);
    item->setData(Qt::UserRole, name);
}

QString FieldList::FieldName(int row) const { return item(row)->data(Qt::UserRole).toString(); }

// Only drags from the partner list are accepted; a drag within the same list is refused, so items
// cannot be reordered by dragging.
void FieldList::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == Partner)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FieldList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == Partner)
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base dropEvent is not called, so nothing is inserted here, and the copy action keeps the
// source view from removing the dragged items; OnDrop then moves the partner's selection in one
// place.
void FieldList::dropEvent(QDropEvent* event)
{
    if (event->source() != Partner) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (OnDrop)
        OnDrop();
}

FieldsPage::FieldsPage(QWidget* parent) : QWidget(parent)
{
    SrcList = named(new FieldList(this), "SrcList");
    DstList = named(new FieldList(this), "DstList");
    // Both partners must be set before any drag, or the drag handlers refuse every drop.
    SrcList->Partner = DstList;
    DstList->Partner = SrcList;
    btInclude = named(new QPushButton(QStringLiteral(">"), this), "btInclude");
    btIncludeAll = named(new QPushButton(QStringLiteral(">>"), this), "btIncludeAll");
    btExclude = named(new QPushButton(QStringLiteral("<"), this), "btExclude");
    btExcludeAll = named(new QPushButton(QStringLiteral("<<"), this), "btExcludeAll");
    // Fill and SetButtons set the real states once the lists have items.
    btExclude->setEnabled(false);
    btExcludeAll->setEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Available fields:"), this));
    left->addWidget(SrcList);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {btInclude, btIncludeAll, btExclude, btExcludeAll}) {
        button->setFixedWidth(32);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Exported fields:"), this));
    right->addWidget(DstList);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    layout->addLayout(right);

    connect(btInclude, &QPushButton::clicked, this, [this] { btIncludeClick(); });
    connect(btIncludeAll, &QPushButton::clicked, this, [this] { btIncludeAllClick(); });
    connect(btExclude, &QPushButton::clicked, this, [this] { btExcludeClick(); });
    connect(btExcludeAll, &QPushButton::clicked, this, [this] { btExcludeAllClick(); });
    connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { btIncludeClick(); });
    connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { btExcludeClick(); });
    SrcList->OnDrop = [this] { SrcListDragDrop(); };
    DstList->OnDrop = [this] { DstListDragDrop(); };
}

// Every offered field starts on the available side; offered_ is kept so SetExportedLabels can
// rebuild both lists later.
void FieldsPage::Fill(const QList<FieldDef>& offered)
{
    offered_ = offered;
    SrcList->clear();
    DstList->clear();
    for (const FieldDef& field : offered)
        SrcList->AddField(field.label(), field.name);
    SetButtons();
}

// Field names in destination row order, which is the order the fields were moved across.
QStringList FieldsPage::ExportedFieldNames() const
{
    QStringList names;
    for (int i = 0; i < DstList->count(); ++i)
        names.append(DstList->FieldName(i));
    return names;
}

QStringList FieldsPage::ExportedLabels() const { return listLines(DstList); }

// Rebuilds both lists in offered order, so the destination keeps no order of its own; a field goes
// right when its label is in labels, ignoring case. Labels naming no offered field are ignored,
// and Fill must have run first.
void FieldsPage::SetExportedLabels(const QStringList& labels)
{
    SrcList->clear();
    DstList->clear();
    for (const FieldDef& field : offered_)
        (labels.contains(field.label(), Qt::CaseInsensitive) ? DstList : SrcList)->AddField(field.label(), field.name);
    SetButtons();
}

// Row of the first selected item, or -1 when nothing is selected.
int FieldsPage::GetFirstSelection(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            return i;
    return -1;
}

// Walks from the end so takeItem does not shift rows not yet visited; as a result the moved items
// arrive reversed, e.g. rows 1 and 3 are appended as 3 then 1. Selection is cleared so it does not
// carry into the target.
void FieldsPage::MoveSelected(QListWidget* list, QListWidget* target)
{
    for (int i = list->count() - 1; i >= 0; --i) {
        if (!list->item(i)->isSelected())
            continue;
        QListWidgetItem* item = list->takeItem(i);
        item->setSelected(false);
        target->addItem(item);
    }
}

// Clamps the row into the list: a first selection at row 4 with three items left lands on row 2.
// An empty list gives last = -1 and no current row; buttons are refreshed because the counts
// changed.
void FieldsPage::SetItem(QListWidget* list, int index)
{
    list->setFocus();
    const int last = list->count() - 1;
    if (index < 0)
        index = 0;
    if (index > last)
        index = last;
    if (index >= 0)
        list->setCurrentRow(index);
    SetButtons();
}

void FieldsPage::SetButtons()
{
    const bool left = SrcList->count() > 0;
    const bool right = DstList->count() > 0;
    btInclude->setEnabled(left);
    btIncludeAll->setEnabled(left);
    btExclude->setEnabled(right);
    btExcludeAll->setEnabled(right);
}

// The first selected row is read before the move, so the cursor lands where the moved block began.
void FieldsPage::moveFrom(FieldList* from, FieldList* to)
{
    const int first = GetFirstSelection(from);
    MoveSelected(from, to);
    SetItem(from, first);
}

// Taking from the front keeps the source order in the target.
void FieldsPage::moveAll(FieldList* from, FieldList* to)
{
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
    SetItem(from, 0);
}

void FieldsPage::btIncludeClick() { moveFrom(SrcList, DstList); }
void FieldsPage::btExcludeClick() { moveFrom(DstList, SrcList); }
void FieldsPage::btIncludeAllClick() { moveAll(SrcList, DstList); }
void FieldsPage::btExcludeAllClick() { moveAll(DstList, SrcList); }
// Handlers are named after the list dropped on: a drop on SrcList brings DstList's selection back.
void FieldsPage::SrcListDragDrop() { moveFrom(DstList, SrcList); }
void FieldsPage::DstListDragDrop() { moveFrom(SrcList, DstList); }

// Puts the cursor on row 0 of the available list when its current row is none or the first; when
// that list has a later current row or is empty, the exported list is checked the same way.
void FieldsPage::PagesChange()
{
    if (SrcList->count() > 0 && SrcList->currentRow() <= 0)
        SetItem(SrcList, 0);
    else if (DstList->count() > 0 && DstList->currentRow() <= 0)
        SetItem(DstList, 0);
}

// ---- Formats

FormatsPage::FormatsPage(QWidget* parent) : QWidget(parent)
{
    auto* common = new QGroupBox(QStringLiteral("Common"), this);
    auto* commonLayout = new QGridLayout(common);
    commonLayout->setVerticalSpacing(3);
    // Two pairs a row; the date-and-time format, the longest, has a row of its own.
    const auto box = [&](const char* label, const char* name, int row, int column, int span) {
        auto* edit = named(new QLineEdit(common), name);
        commonLayout->addWidget(new QLabel(QLatin1String(label), common), row, column);
        commonLayout->addWidget(edit, row, column + 1, 1, span);
        return edit;
    };
    eIntFormat = box("Integer Format", "eIntFormat", 0, 0, 1);
    eFloatFormat = box("Float Format", "eFloatFormat", 0, 2, 1);
    eDateFormat = box("Date Format", "eDateFormat", 1, 0, 1);
    eTimeFormat = box("Time Format", "eTimeFormat", 1, 2, 1);
    eCurFormat = box("Currency Format", "eCurFormat", 2, 0, 1);
    eDateTimeFormat = box("DateTime Format", "eDateTimeFormat", 3, 0, 3);

    gbUser = named(new QGroupBox(QStringLiteral("User"), this), "gbUser");
    cbxFieldNames = named(new QComboBox(gbUser), "cbxFieldNames");
    auto* equals = new QLabel(QStringLiteral("="), gbUser);
    QFont bold = equals->font();
    bold.setBold(true);
    equals->setFont(bold);
    cbxUserFormats = named(new QComboBox(gbUser), "cbxUserFormats");
    cbxUserFormats->setEditable(true);
    lbUserFormats = named(new QListWidget(gbUser), "lbUserFormats");
    btAddUserFormat = named(new QPushButton(QStringLiteral("&Add"), gbUser), "btAddUserFormat");
    btEditUserFormat = named(new QPushButton(QStringLiteral("&Edit"), gbUser), "btEditUserFormat");
    btDeleteUserFormat = named(new QPushButton(QStringLiteral("&Delete"), gbUser), "btDeleteUserFormat");
    btClearUserFormats = named(new QPushButton(QStringLiteral("C&lear"), gbUser), "btClearUserFormats");

    auto* pick = new QHBoxLayout;
    pick->addWidget(cbxFieldNames, 1);
    pick->addWidget(equals);
    pick->addWidget(cbxUserFormats, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {btAddUserFormat, btEditUserFormat, btDeleteUserFormat, btClearUserFormats})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* list = new QHBoxLayout;
    list->addWidget(lbUserFormats, 1);
    list->addLayout(buttons);
    auto* userLayout = new QVBoxLayout(gbUser);
    userLayout->addLayout(pick);
    userLayout->addLayout(list);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(common);
    layout->addWidget(gbUser, 1);

    // Picking another field refills the format suggestions for its type.
    connect(cbxFieldNames, &QComboBox::currentIndexChanged, this, [this] { cbxFieldNamesChange(); });
    connect(btAddUserFormat, &QPushButton::clicked, this, [this] { btAddUserFormatClick(); });
    connect(btEditUserFormat, &QPushButton::clicked, this, [this] { btEditUserFormatClick(); });
    connect(btDeleteUserFormat, &QPushButton::clicked, this, [this] { btDeleteUserFormatClick(); });
    connect(btClearUserFormats, &QPushButton::clicked, this, [this] { btClearUserFormatsClick(); });
    connect(lbUserFormats, &QListWidget::itemSelectionChanged, this, [this] { SetUserFormatsButtons(); });
    connect(lbUserFormats, &QListWidget::itemDoubleClicked, this, [this] { btEditUserFormatClick(); });
    // Lets the Delete key in the user-format list go through eventFilter.
    lbUserFormats->installEventFilter(this);
    SetUserFormatsButtons();
}

// formatted_ holds the listed fields in combo row order, so cbxFieldNamesChange can find a field's
// type by row. The user group is disabled when no offered field takes a format; the user-format
// lines are left as they are.
void FormatsPage::Fill(const QList<FieldDef>& offered)
{
    formatted_.clear();
    cbxFieldNames->clear();
    for (const FieldDef& field : offered) {
        if (!takesFormat(field.type))
            continue;
        formatted_.append(field);
        cbxFieldNames->addItem(field.name);
    }
    gbUser->setEnabled(!formatted_.isEmpty());
    if (!formatted_.isEmpty())
        cbxFieldNames->setCurrentIndex(0);
}

void FormatsPage::InitFormats(const ExportFormats& formats)
{
    eIntFormat->setText(formats.IntegerFormat());
    eFloatFormat->setText(formats.FloatFormat());
    eDateFormat->setText(formats.DateFormat());
    eTimeFormat->setText(formats.TimeFormat());
    eDateTimeFormat->setText(formats.DateTimeFormat());
    eCurFormat->setText(formats.CurrencyFormat());
}

void FormatsPage::ApplyFormats(ExportFormats& formats) const
{
    formats.SetIntegerFormat(eIntFormat->text());
    formats.SetFloatFormat(eFloatFormat->text());
    formats.SetDateFormat(eDateFormat->text());
    formats.SetTimeFormat(eTimeFormat->text());
    formats.SetDateTimeFormat(eDateTimeFormat->text());
    formats.SetCurrencyFormat(eCurFormat->text());
}

QStringList FormatsPage::UserFormats() const { return listLines(lbUserFormats); }

void FormatsPage::cbxFieldNamesChange()
{
    cbxUserFormats->clear();
    const int selected = cbxFieldNames->currentIndex();
    // After a clear the index is -1, so the suggestion combo stays empty with no current item.
    if (selected >= 0 && selected < formatted_.size())
        cbxUserFormats->addItems(UserFormatSuggestions(formatted_[selected].type));
    cbxUserFormats->setCurrentIndex(cbxUserFormats->count() > 0 ? 0 : -1);
}

// Adds a "field=format" line for the chosen field; an empty format adds nothing, and an existing
// line for the same field is not checked for.
void FormatsPage::btAddUserFormatClick()
{
    const QString userFormat = cbxUserFormats->currentText();
    if (!userFormat.isEmpty())
        lbUserFormats->addItem(cbxFieldNames->currentText() + QLatin1Char('=') + userFormat);
    SetUserFormatsButtons();
}

void FormatsPage::btEditUserFormatClick()
{
    QListWidgetItem* item = lbUserFormats->currentItem();
    if (item && item->isSelected()) {
        // The value is looked up by the selected line's name among all lines, so SetValueOfName
        // acts on the first line with that name.
        QStringList lines = UserFormats();
        const QString name = lineName(item->text());
        const QString value = ValueOfName(lines, name);
        const std::optional<QString> answer = Prompter::instance().InputText(
            QStringLiteral("New format value"), QStringLiteral("Enter Value:"), value, false);
        // Nothing changes when there is no answer or it equals the old value; an empty answer
        // removes the line.
        if (answer && *answer != value) {
            SetValueOfName(lines, name, *answer);
            // The list is rebuilt from the changed lines, and the row is restored only if it still
            // exists after a removal.
            const int row = lbUserFormats->currentRow();
            lbUserFormats->clear();
            lbUserFormats->addItems(lines);
            if (row < lbUserFormats->count())
                lbUserFormats->setCurrentRow(row);
        }
    }
    SetUserFormatsButtons();
}

void FormatsPage::btDeleteUserFormatClick()
{
    QListWidgetItem* item = lbUserFormats->currentItem();
    if (item && item->isSelected())
        delete item;
    SetUserFormatsButtons();
}

void FormatsPage::btClearUserFormatsClick()
{
    lbUserFormats->clear();
    SetUserFormatsButtons();
}

void FormatsPage::SetUserFormatsButtons()
{
    const QListWidgetItem* item = lbUserFormats->currentItem();
    // Edit, Delete and Clear all need a selected current item, not merely a non-empty list.
    const bool selected = lbUserFormats->count() > 0 && item && item->isSelected();
    btEditUserFormat->setEnabled(selected);
    btDeleteUserFormat->setEnabled(selected);
    btClearUserFormats->setEnabled(selected);
}

// Delete in the user-format list removes the selected line; returning true keeps the list from
// also handling the key.
bool FormatsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbUserFormats && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        btDeleteUserFormatClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Header & Footer

HeaderFooterPage::HeaderFooterPage(QWidget* parent) : QWidget(parent)
{
    mmHeader = named(new QPlainTextEdit(this), "mmHeader");
    mmFooter = named(new QPlainTextEdit(this), "mmFooter");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Header text:"), this));
    layout->addWidget(mmHeader);
    layout->addWidget(new QLabel(QStringLiteral("Footer text:"), this));
    layout->addWidget(mmFooter);
}

// Lines are joined with newlines; HeaderLines and FooterLines split them back through MemoLines.
void HeaderFooterPage::InitColons(const QStringList& header, const QStringList& footer)
{
    mmHeader->setPlainText(header.join(QLatin1Char('\n')));
    mmFooter->setPlainText(footer.join(QLatin1Char('\n')));
}

QStringList HeaderFooterPage::HeaderLines() const { return MemoLines(mmHeader->toPlainText()); }
QStringList HeaderFooterPage::FooterLines() const { return MemoLines(mmFooter->toPlainText()); }

// ---- Captions

CaptionsPage::CaptionsPage(QWidget* parent) : QWidget(parent)
{
    sgCaptions = named(new QTableWidget(0, 2, this), "sgCaptions");
    sgCaptions->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Column's caption")});
    sgCaptions->verticalHeader()->hide();
    sgCaptions->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sgCaptions);
}

// Both columns start with the field's label; the first column is only enabled, so it can be
// neither selected nor edited.
void CaptionsPage::InitCaptions(const QList<FieldDef>& offered)
{
    sgCaptions->setRowCount(static_cast<int>(offered.size()));
    for (int row = 0; row < offered.size(); ++row) {
        // Only the caption can be selected and edited.
        auto* field = new QTableWidgetItem(offered[row].label());
        field->setFlags(Qt::ItemIsEnabled);
        sgCaptions->setItem(row, 0, field);
        sgCaptions->setItem(row, 1, new QTableWidgetItem(offered[row].label()));
    }
}

// One "label=caption" line per row in offered order, keyed by label rather than field name; a
// missing cell gives an empty side.
QStringList CaptionsPage::CaptionLines() const
{
    QStringList lines;
    for (int row = 0; row < sgCaptions->rowCount(); ++row) {
        const QTableWidgetItem* field = sgCaptions->item(row, 0);
        const QTableWidgetItem* caption = sgCaptions->item(row, 1);
        lines.append((field ? field->text() : QString()) + QLatin1Char('=') + (caption ? caption->text() : QString()));
    }
    return lines;
}

} // namespace kestrum

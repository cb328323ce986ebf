/*
 * Builds the option pages of an export dialog for the HTML, Excel, SQL, RTF and XML writers. Each
 * page keeps a reference to its writer, fills its controls from it in Init where it has one, and
 * copies the controls back in its Prepare...Export method. Font and colour choices are the
 * exception: their dialogs write straight into the writer, and the samples and preview reread the
 * writer when they repaint. On the HTML preview, a click on a panel or label opens a colour
 * dialog, stores the choice, switches the template combo to Custom and refreshes the preview.
 * Integer boxes are checked on focus loss by an event filter that queues the check until the focus
 * change is over.
 */
#include "export/exportoptionpages.h"

#include "export/exportkinds.h"
#include "export/exportwidgets.h"
#include "export/htmlexport.h"
#include "export/sqlexport.h"
#include "export/vexcelexport.h"
#include "export/vrtfexport.h"
#include "export/xmlexport.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/format.h"
#include "platform/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kestrum {

namespace {

// Tight spacing: the pages share a small fixed-size dialog.
template <class L> L* compact(L* layout)
{
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(3);
    // Returns the layout it was given, so the call can wrap a new expression, as in compact(new
    // QFormLayout(body)).
    return layout;
}

void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    // Copies the widget's palette, changes one role and sets it back, so only this widget changes.
    // Window colours a ClickPanel's auto-filled background and WindowText colours a label's text.
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// Runs the open dialog; the chosen name goes into the box.
void chooseInto(QLineEdit* box, const QString& caption, const char* filter)
{
    // On cancel there is no value and the box keeps its text.
    if (const std::optional<QString> name =
            Prompter::instance().OpenFileName(caption, QString(), FileDialogFilter(QLatin1String(filter))))
        box->setText(*name);
}

// A row of a label, a font sample and its "Select..." button.
QHBoxLayout* fontRow(QWidget* parent, const char* label, FontSample* sample, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(QLatin1String(label), parent);
    // The fixed caption width lines up the samples of stacked rows. The sample's stretch of 1
    // gives it the spare width.
    caption->setMinimumWidth(100);
    row->addWidget(caption);
    sample->setMinimumSize(180, 36);
    row->addWidget(sample, 1);
    row->addWidget(button);
    return row;
}

// The filter that AddIntegerCheck installs, parented to its box so it is deleted with it. It never
// consumes an event.
class IntegerCheck : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            // A FocusOut event is a QFocusEvent, which carries the reason used to tell a real move
            // of focus from a window switch or a popup.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Leaving the window is not leaving the box.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // The only place this filter is created is AddIntegerCheck, which is given a
                // QLineEdit.
                auto* box = static_cast<QLineEdit*>(watched);
                // Shown once the focus has moved on, not from inside the focus change.
                QMetaObject::invokeMethod(
                    box, [box] { Guarded([box] { CheckText(box); }); }, Qt::QueuedConnection);
            }
        }
        // Returning false lets the box handle its own focus-out as usual.
        return false;
    }
};

} // namespace

std::optional<int> IntegerIn(const QLineEdit* box)
{
    // format::StrToInt reports unparseable text by throwing ConvertError, which becomes an empty
    // optional here.
    try {
        return format::StrToInt(box->text());
    } catch (const ConvertError&) {
        return std::nullopt;
    }
}

void CheckText(const QLineEdit* box)
{
    // Reports failure only by throwing. Nothing happens when the text parses.
    if (!IntegerIn(box))
        throw ConvertError(QStringLiteral("%1 is not a valid integer value").arg(box->text()));
}

// The box owns the filter, so no cleanup is needed.
void AddIntegerCheck(QLineEdit* box) { box->installEventFilter(new IntegerCheck(box)); }

void ClickPanel::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and a panel without a handler, are ignored. The handler runs inside Guarded.
    if (event->button() == Qt::LeftButton && OnClick)
        Guarded(OnClick);
}

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    // Same rule as ClickPanel: left button only, and only when OnClick is set.
    if (event->button() == Qt::LeftButton && OnClick)
        Guarded(OnClick);
}

FontSample::FontSample(QWidget* parent) : QWidget(parent) {}

void FontSample::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // Shrinking by one pixel keeps the right and bottom edges of the one-pixel outline inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Without a Font callback, only the empty outlined box is drawn.
    if (!Font)
        return;
    // The font is fetched on every paint, so the sample follows the writer's current value without
    // storing a copy.
    const FontSpec shown = Font();
    const QString sample = QStringLiteral("AaBbCc XxYyZz");
    painter.setFont(ToQFont(shown));
    const QFontMetrics metrics = painter.fontMetrics();
    // Centres the text. For example, a 180-pixel-wide box and a 100-pixel-wide sample give x = 40.
    // With a 36-pixel height and a 16-pixel line, y = 10, and the baseline goes at 10 plus the
    // ascent.
    const int x = (width() - metrics.horizontalAdvance(sample)) / 2;
    const int y = (height() - metrics.height()) / 2;
    // The font's own colour is used only when KeepColor is set and returns true. The RTF samples
    // and the Excel default sample never set it, so they always draw in black.
    painter.setPen(KeepColor && KeepColor() ? shown.color : QColor(Qt::black));
    painter.drawText(x, y + metrics.ascent(), sample);
}

void FontSample::mouseDoubleClickEvent(QMouseEvent*)
{
    // Shares the handler of the matching "Select..." button.
    if (OnDoubleClick)
        Guarded(OnDoubleClick);
}

bool CheckFont(FontSpec& font, QWidget* sample)
{
    const std::optional<FontSpec> chosen = Prompter::instance().ChooseFont(font);
    // On cancel, the font is left untouched and nothing is repainted.
    if (!chosen)
        return false;
    font = *chosen;
    // update only schedules a paint. A caller that stores the font elsewhere afterwards, as the
    // Excel header button does, is still seen by that later paint.
    sample->update();
    return true;
}

// ---- HTML

HtmlOptionsPage::HtmlOptionsPage(HtmlWriter& writer, QWidget* parent) : QWidget(parent), writer_(writer)
{
    // Builds the three tabs, then calls rgHTMLCSSClick. The radio handler is connected after the
    // Internal button is checked, so it never ran for that first state.
    pcHTML = named(new QTabWidget(this), "pcHTML");
    tsHTMLPreview = named(buildPreview(), "tsHTMLPreview");
    tsHTMLBasic = named(buildBasic(), "tsHTMLBasic");
    tsHTMLAdvanced = named(buildAdvanced(), "tsHTMLAdvanced");
    pcHTML->addTab(tsHTMLPreview, QStringLiteral("&Preview"));
    pcHTML->addTab(tsHTMLBasic, QStringLiteral("&Basic"));
    pcHTML->addTab(tsHTMLAdvanced, QStringLiteral("&Advanced"));
    // The Preview tab is the one shown first.
    pcHTML->setCurrentWidget(tsHTMLPreview);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pcHTML);
    rgHTMLCSSClick();
}

QWidget* HtmlOptionsPage::buildPreview()
{
    auto* page = new QWidget;
    // BackPanel is the parent of every preview label and cell, so its background shows behind and
    // between them.
    BackPanel = named(new ClickPanel(page), "BackPanel");
    BackPanel->setToolTip(QStringLiteral("Click here for select background color"));
    BackPanel->OnClick = [this] { onBackgroundColorClicked(); };

    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    // Each label's Tag chooses the colour it edits in lbHTMLDefaultTextClick: 11, 12 and 13 are
    // the link colours, and any other value, here 1, is the default text colour.
    const auto textLabel = [&](const char* text, const char* name, int tag, const char* hint) {
        auto* label = named(new ClickLabel(QLatin1String(text), BackPanel), name);
        label->setFont(bold);
        label->Tag = tag;
        label->setToolTip(QLatin1String(hint));
        // The label captures itself, so the shared handler can read its Tag.
        label->OnClick = [this, label] { lbHTMLDefaultTextClick(label); };
        return label;
    };
    lbHTMLDefaultText = textLabel("Default text", "lbHTMLDefaultText", 1, "Click here for default font color select");
    lbHTMLLink = textLabel("Non-visited link", "lbHTMLLink", 11, "Click here for non-visited link color select");
    lbHTMLVLink = textLabel("Visited link", "lbHTMLVLink", 12, "Click here for visited link color select");
    lbHTMLALink = textLabel("Active link", "lbHTMLALink", 13, "Click here for active link color select");

    auto* texts = new QVBoxLayout;
    for (QLabel* label : {lbHTMLDefaultText, lbHTMLLink, lbHTMLVLink, lbHTMLALink})
        texts->addWidget(label);
    texts->addStretch();

    // Row 0 of the grid holds the headers and rows 1 to 4 hold the data.
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    const char* heads[] = {"Num", "Name", "Age"};
    const char* samples[4][3] = {{"1", "Oak", "34"}, {"2", "Birch", "27"}, {"3", "Cedar", "25"}, {"4", "Maple", "48"}};
    const auto cell = [&](ClickPanel* panel, ClickLabel* label, int row, int column) {
        auto* inner = new QHBoxLayout(panel);
        inner->setContentsMargins(1, 1, 1, 1);
        inner->addWidget(label);
        grid->addWidget(panel, row, column);
    };
    for (int c = 0; c < 3; ++c) {
        // Object names are 1-based: column 0 is "ColHead1".
        ColHead[c] = named(new ClickPanel(BackPanel), QStringLiteral("ColHead%1").arg(c + 1));
        ColHead[c]->setToolTip(c == 0 ? QStringLiteral("Click here for header row color select")
                                      : QStringLiteral("Click for header row color select"));
        ColHead[c]->OnClick = [this] { onHeaderRowColorClicked(); };
        Head[c] = named(new ClickLabel(QLatin1String(heads[c]), ColHead[c]), QStringLiteral("Head%1").arg(c + 1));
        Head[c]->setFont(bold);
        Head[c]->setToolTip(QStringLiteral("Click here to header font change"));
        Head[c]->OnClick = [this] { onHeaderTextColorClicked(); };
        cell(ColHead[c], Head[c], 0, c);
        for (int r = 0; r < 4; ++r) {
            // r is 0-based, so r = 0 and r = 2 are the displayed rows 1 and 3. Their panels go
            // into Row and take the odd-row colour; r = 1 and r = 3 go into OddRow and take the
            // table colour.
            const bool odd = r % 2 == 0; // rows 1 and 3
            // Each array gets two panels per column. For example, c = 2 and r = 2 give index 2 + 3
            // = 5, while c = 2 and r = 3 also give 5, but in the other array.
            const int index = c + 3 * (r / 2);
            ClickPanel* panel = new ClickPanel(BackPanel);
            if (odd) {
                Row[index] = named(panel, QStringLiteral("Row%1").arg(index + 1));
                panel->setToolTip(QStringLiteral("Click for odd row color change"));
                panel->OnClick = [this] { onOddRowColorClicked(); };
            } else {
                OddRow[index] = named(panel, QStringLiteral("OddRow%1").arg(index + 1));
                panel->setToolTip(QStringLiteral("Click for even row color change"));
                panel->OnClick = [this] { onTableColorClicked(); };
            }
            // Data is ordered by column: c = 1 and r = 2 give d = 6.
            const int d = c * 4 + r;
            Data[d] = named(new ClickLabel(QLatin1Char(' ') + QLatin1String(samples[r][c]), panel),
                            QStringLiteral("Data%1").arg(d + 1));
            Data[d]->setToolTip(QStringLiteral("Click here to table font change"));
            Data[d]->OnClick = [this] { onTableTextColorClicked(); };
            // The r + 1 skips the header row.
            cell(panel, Data[d], r + 1, c);
        }
    }

    auto* panelLayout = new QHBoxLayout(BackPanel);
    panelLayout->addLayout(texts);
    panelLayout->addLayout(grid, 1);

    cbxTemplate = named(new QComboBox(page), "cbxTemplate");
    // The combo index is cast to and from HtmlTemplate in Init, SetCustomTemplate and
    // cbxTemplateChange, so this order has to follow that enum.
    cbxTemplate->addItems({QStringLiteral("Custom"), QStringLiteral("Black&White"), QStringLiteral("Classic"),
                           QStringLiteral("ColorFul"), QStringLiteral("Gray"), QStringLiteral("MS_Money"),
                           QStringLiteral("Murky"), QStringLiteral("Olive"), QStringLiteral("Plain"),
                           QStringLiteral("Simple")});
    btSaveTemplate = named(new QPushButton(QStringLiteral("S&ave as template ... "), page), "btSaveTemplate");
    btLoadTemplate = named(new QPushButton(QStringLiteral("&Load template..."), page), "btLoadTemplate");
    auto* templates = new QHBoxLayout;
    templates->addWidget(new QLabel(QStringLiteral("Template"), page));
    templates->addWidget(cbxTemplate, 1);
    templates->addWidget(btSaveTemplate);
    templates->addWidget(btLoadTemplate);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(BackPanel, 1);
    layout->addLayout(templates);

    // Fires on every index change, including changes made in code outside a QSignalBlocker.
    connect(cbxTemplate, &QComboBox::currentIndexChanged, this, [this] { cbxTemplateChange(); });
    connect(btSaveTemplate, &QPushButton::clicked, this, [this] { Guarded([this] { btSaveTemplateClick(); }); });
    connect(btLoadTemplate, &QPushButton::clicked, this, [this] { Guarded([this] { btLoadTemplateClick(); }); });
    return page;
}

QWidget* HtmlOptionsPage::buildBasic()
{
    auto* page = new QWidget;
    edHTMLTitle = named(new QLineEdit(page), "edHTMLTitle");
    rgHTMLCSS = named(new QGroupBox(QStringLiteral("Cascade Style Sheets using"), page), "rgHTMLCSS");
    rbCSSInternal = named(new QRadioButton(QStringLiteral("Internal"), rgHTMLCSS), "rbCSSInternal");
    rbCSSExternal = named(new QRadioButton(QStringLiteral("External"), rgHTMLCSS), "rbCSSExternal");
    // Checked before the toggled connection exists, so no handler runs here.
    rbCSSInternal->setChecked(true);
    auto* radios = new QHBoxLayout(rgHTMLCSS);
    radios->addWidget(rbCSSInternal);
    radios->addWidget(rbCSSExternal);
    edHTMLCSS = named(new QLineEdit(page), "edHTMLCSS");
    btHTMLCSS = named(new QPushButton(QStringLiteral("..."), page), "btHTMLCSS");
    btHTMLCSS->setFixedWidth(28);

    auto* css = new QHBoxLayout;
    css->addWidget(edHTMLCSS, 1);
    css->addWidget(btHTMLCSS);
    auto* layout = new QFormLayout(page);
    layout->addRow(QStringLiteral("Title"), edHTMLTitle);
    layout->addRow(rgHTMLCSS);
    layout->addRow(QStringLiteral("CSS file name"), css);

    // Both radios share an exclusive group, so any switch toggles External. This one connection
    // catches both directions.
    connect(rbCSSExternal, &QRadioButton::toggled, this, [this] { rgHTMLCSSClick(); });
    connect(btHTMLCSS, &QPushButton::clicked, this, [this] { btHTMLCSSClick(); });
    return page;
}

QWidget* HtmlOptionsPage::buildAdvanced()
{
    auto* page = new QWidget;
    auto* body = new QGroupBox(QStringLiteral("Body options"), page);
    HTMLDefaultFont = named(new QComboBox(body), "HTMLDefaultFont");
    HTMLDefaultFont->setEditable(true);
    HTMLDefaultFont->addItems(QFontDatabase::families());
    // An empty font box means PrepareHTMLExport keeps the writer's font name.
    HTMLDefaultFont->setCurrentText(QString());
    edHTMLBackGround = named(new QLineEdit(body), "edHTMLBackGround");
    btHTMLBackGround = named(new QPushButton(QStringLiteral("..."), body), "btHTMLBackGround");
    btHTMLBackGround->setFixedWidth(28);
    edHTMLBodyAdvanced = named(new QLineEdit(body), "edHTMLBodyAdvanced");
    auto* background = new QHBoxLayout;
    background->addWidget(edHTMLBackGround, 1);
    background->addWidget(btHTMLBackGround);
    auto* bodyLayout = compact(new QFormLayout(body));
    bodyLayout->addRow(QStringLiteral("Font name"), HTMLDefaultFont);
    bodyLayout->addRow(QStringLiteral("Background"), background);
    bodyLayout->addRow(QStringLiteral("Advanced attributes"), edHTMLBodyAdvanced);

    auto* table = new QGroupBox(QStringLiteral("Table Options"), page);
    seHTMLTableCellPadding = named(new QLineEdit(table), "seHTMLTableCellPadding");
    seHTMLTableCellSpacing = named(new QLineEdit(table), "seHTMLTableCellSpacing");
    seHTMLTableBorder = named(new QLineEdit(table), "seHTMLTableBorder");
    edHTMLTableAdvanced = named(new QLineEdit(table), "edHTMLTableAdvanced");
    auto* numbers = new QHBoxLayout;
    for (auto [label, box] :
         {std::pair{"Cell padding", seHTMLTableCellPadding}, std::pair{"Cell spacing", seHTMLTableCellSpacing},
          std::pair{"Border", seHTMLTableBorder}}) {
        numbers->addWidget(new QLabel(QLatin1String(label), table));
        box->setMaximumWidth(48);
        numbers->addWidget(box);
    }
    auto* tableLayout = compact(new QFormLayout(table));
    tableLayout->addRow(numbers);
    tableLayout->addRow(QStringLiteral("Advanced attributes"), edHTMLTableAdvanced);

    auto* multi = new QGroupBox(QStringLiteral("Multi-file export"), page);
    cbHTMLMaxRecords = named(new QCheckBox(QStringLiteral("Use multi-file export"), multi), "cbHTMLMaxRecords");
    seHTMLMaxRecords = named(new QLineEdit(multi), "seHTMLMaxRecords");
    seHTMLMaxRecords->setMaximumWidth(64);
    // Stays disabled until the multi-file box is ticked; cbHTMLMaxRecordsClick keeps the two in
    // step.
    seHTMLMaxRecords->setEnabled(false);
    auto* multiLayout = compact(new QHBoxLayout(multi));
    multiLayout->addWidget(cbHTMLMaxRecords);
    multiLayout->addWidget(new QLabel(QStringLiteral("Maximum"), multi));
    multiLayout->addWidget(seHTMLMaxRecords);
    multiLayout->addWidget(new QLabel(QStringLiteral("record(s) in single file"), multi));
    multiLayout->addStretch();

    auto* layout = compact(new QVBoxLayout(page));
    layout->addWidget(body);
    layout->addWidget(table);
    layout->addWidget(multi);

    // Each of these boxes is checked when the user leaves it. A bad value stays in the box and is
    // skipped at export.
    for (QLineEdit* box : {seHTMLTableCellPadding, seHTMLTableCellSpacing, seHTMLTableBorder, seHTMLMaxRecords})
        AddIntegerCheck(box);
    connect(btHTMLBackGround, &QPushButton::clicked, this, [this] { btHTMLBackGroundClick(); });
    connect(cbHTMLMaxRecords, &QCheckBox::toggled, this, [this] { cbHTMLMaxRecordsClick(); });
    return page;
}

void HtmlOptionsPage::Init()
{
    {
        // Blocked so that setting the index does not run cbxTemplateChange itself. The explicit
        // call below then runs it exactly once, even when the index did not change.
        const QSignalBlocker blocker(cbxTemplate);
        cbxTemplate->setCurrentIndex(static_cast<int>(writer_.HTMLTemplate()));
    }
    cbxTemplateChange();
    seHTMLTableCellPadding->setText(QString::number(writer_.TableOptions.CellPadding));
    seHTMLTableCellSpacing->setText(QString::number(writer_.TableOptions.CellSpacing));
    seHTMLTableBorder->setText(QString::number(writer_.TableOptions.Border));
    // Only the count is loaded; the multi-file check box keeps whatever state it has.
    seHTMLMaxRecords->setText(QString::number(writer_.MaxRecords()));
}

void HtmlOptionsPage::RefreshHTMLPreview()
{
    const HtmlSettings& html = writer_.HTMLOptions;
    const HtmlTableSettings& table = writer_.TableOptions;
    // The title box is reloaded too, so a template change or a colour pick replaces any title
    // typed since the last load.
    edHTMLTitle->setText(writer_.Title());
    setColor(BackPanel, QPalette::Window, QColorFromColor(html.BackgroundColor));
    // TextFont.color is already a QColor, while the other colours are ints converted by
    // QColorFromColor.
    setColor(lbHTMLDefaultText, QPalette::WindowText, html.TextFont.color);
    setColor(lbHTMLLink, QPalette::WindowText, QColorFromColor(html.LinkColor));
    setColor(lbHTMLVLink, QPalette::WindowText, QColorFromColor(html.VLinkColor));
    setColor(lbHTMLALink, QPalette::WindowText, QColorFromColor(html.ALinkColor));
    for (int c = 0; c < 3; ++c) {
        setColor(ColHead[c], QPalette::Window, QColorFromColor(table.HeadersRowBgColor));
        setColor(Head[c], QPalette::WindowText, QColorFromColor(table.HeadersRowFontColor));
    }
    // Six is the size of Row and OddRow: three columns times two rows each.
    for (int i = 0; i < 6; ++i) {
        setColor(Row[i], QPalette::Window, QColorFromColor(table.OddRowBgColor));
        setColor(OddRow[i], QPalette::Window, QColorFromColor(table.TableBgColor));
    }
    for (ClickLabel* label : Data)
        setColor(label, QPalette::WindowText, QColorFromColor(table.TableFontColor));
}

void HtmlOptionsPage::SetCustomTemplate()
{
    // Blocked so cbxTemplateChange does not run. Callers choose how much of the preview to
    // repaint.
    const QSignalBlocker blocker(cbxTemplate);
    cbxTemplate->setCurrentIndex(static_cast<int>(HtmlTemplate::htCustom));
    // Nothing is copied, but a built-in template chosen afterwards is applied again.
    writer_.SetHTMLTemplate(HtmlTemplate::htCustom);
}

void HtmlOptionsPage::cbxTemplateChange()
{
    // The index is -1 only when nothing is selected; then the writer is left alone but the preview
    // still refreshes.
    if (cbxTemplate->currentIndex() >= 0)
        writer_.SetHTMLTemplate(static_cast<HtmlTemplate>(cbxTemplate->currentIndex()));
    RefreshHTMLPreview();
}

bool HtmlOptionsPage::chooseColor(int& color)
{
    // The int colour is shown as a QColor and stored back as an int only on confirmation. On
    // cancel, neither the colour nor the template changes.
    const std::optional<QColor> chosen = Prompter::instance().ChooseColor(QColorFromColor(color));
    if (!chosen)
        return false;
    color = ColorFromQColor(*chosen);
    SetCustomTemplate();
    return true;
}

void HtmlOptionsPage::pickColor(int& color)
{
    if (chooseColor(color))
        RefreshHTMLPreview();
}

void HtmlOptionsPage::onBackgroundColorClicked()
{
    // Only the background panel is repainted, so the title box keeps its text.
    if (chooseColor(writer_.HTMLOptions.BackgroundColor))
        setColor(BackPanel, QPalette::Window, QColorFromColor(writer_.HTMLOptions.BackgroundColor));
}

void HtmlOptionsPage::onHeaderRowColorClicked() { pickColor(writer_.TableOptions.HeadersRowBgColor); }
void HtmlOptionsPage::onHeaderTextColorClicked() { pickColor(writer_.TableOptions.HeadersRowFontColor); }
void HtmlOptionsPage::onOddRowColorClicked() { pickColor(writer_.TableOptions.OddRowBgColor); }
void HtmlOptionsPage::onTableColorClicked() { pickColor(writer_.TableOptions.TableBgColor); }
void HtmlOptionsPage::onTableTextColorClicked() { pickColor(writer_.TableOptions.TableFontColor); }

void HtmlOptionsPage::lbHTMLDefaultTextClick(const ClickLabel* sender)
{
    HtmlSettings& html = writer_.HTMLOptions;
    switch (sender->Tag) {
    case 11: pickColor(html.LinkColor); break;
    case 12: pickColor(html.VLinkColor); break;
    case 13: pickColor(html.ALinkColor); break;
    default:
        // TextFont.color is a QColor, but chooseColor edits an int, so the colour takes a round
        // trip through a temporary and is stored back only on confirmation.
        if (int color = ColorFromQColor(html.TextFont.color); chooseColor(color)) {
            html.TextFont.color = QColorFromColor(color);
            RefreshHTMLPreview();
        }
    }
}

void HtmlOptionsPage::btSaveTemplateClick()
{
    // Cancelling the dialog writes nothing.
    const std::optional<QString> name =
        Prompter::instance().SaveFileName(QStringLiteral("Save as HTML template"), QString(),
                                          FileDialogFilter(QStringLiteral("HTML template file (*.htf)|*.htf")));
    if (!name)
        return;
    // The dialog asked about the name it gave; the extension added here may name another file.
    const QString fileName = WithDefaultExtension(*name, QStringLiteral("htf"));
    // Without ApproveWrite, the file is written without asking. The second argument is true only
    // when WithDefaultExtension changed the name, because the dialog never asked about that name.
    if (!ApproveWrite || ApproveWrite(fileName, fileName != *name))
        writer_.SaveTemplateToFile(fileName);
}

void HtmlOptionsPage::btLoadTemplateClick()
{
    const std::optional<QString> name =
        Prompter::instance().OpenFileName(QStringLiteral("Load HTML template"), QString(),
                                          FileDialogFilter(QStringLiteral("HTML template file (*.htf)|*.htf")));
    if (!name)
        return;
    // The loaded values are then marked Custom, so they are not replaced by a built-in template
    // and the combo shows Custom.
    writer_.LoadTemplateFromFile(*name);
    SetCustomTemplate();
    RefreshHTMLPreview();
}

void HtmlOptionsPage::rgHTMLCSSClick()
{
    const bool external = rbCSSExternal->isChecked();
    // The name box and its "..." button are usable only for an external sheet.
    edHTMLCSS->setEnabled(external);
    btHTMLCSS->setEnabled(external);
}

// Read-only works apart from the enabled state that rgHTMLCSSClick sets, so the name can still
// come from the "..." dialog.
void HtmlOptionsPage::SetStyleSheetEditable(bool value) { edHTMLCSS->setReadOnly(!value); }

void HtmlOptionsPage::btHTMLCSSClick()
{
    chooseInto(edHTMLCSS, QStringLiteral("Open"), "Style sheets files (*.css)|*.css|All F\\files (*.*)|*.*");
}

void HtmlOptionsPage::btHTMLBackGroundClick()
{
    chooseInto(edHTMLBackGround, QStringLiteral("Open"),
               "All (*.gif;*.jpg;*.jpeg;*.bmp)|*.gif;*.jpg;*.jpeg;*.bmp;|CompuServe GIF Image (*.gif)|*.gif|"
               "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp");
}

// Mirrors the check box onto the count box.
void HtmlOptionsPage::cbHTMLMaxRecordsClick() { seHTMLMaxRecords->setEnabled(cbHTMLMaxRecords->isChecked()); }

void HtmlOptionsPage::PrepareHTMLExport()
{
    writer_.SetTitle(edHTMLTitle->text());
    if (rbCSSExternal->isChecked()) {
        writer_.UsingCSS = CssPlacement::usExternal;
        // The CSS file name is written only for an external sheet; Internal leaves the writer's
        // earlier name.
        writer_.CSSFileName = edHTMLCSS->text();
    } else {
        writer_.UsingCSS = CssPlacement::usInternal;
    }
    if (!HTMLDefaultFont->currentText().isEmpty())
        writer_.HTMLOptions.TextFont.name = HTMLDefaultFont->currentText();
    // Appended, so each call adds the box's text to the attributes the writer already holds.
    writer_.HTMLOptions.AdvancedAttributes.append(edHTMLBodyAdvanced->text());
    writer_.HTMLOptions.BackgroundFileName = edHTMLBackGround->text();
    // An unparseable box leaves the writer's current value, as with the next two boxes.
    if (const auto value = IntegerIn(seHTMLTableCellPadding))
        writer_.TableOptions.CellPadding = *value;
    if (const auto value = IntegerIn(seHTMLTableCellSpacing))
        writer_.TableOptions.CellSpacing = *value;
    if (const auto value = IntegerIn(seHTMLTableBorder))
        writer_.TableOptions.Border = *value;
    writer_.TableOptions.AdvancedAttributes.append(edHTMLTableAdvanced->text());
    // An unticked box means one file, whatever the box last held.
    if (!cbHTMLMaxRecords->isChecked())
        writer_.SetMaxRecords(0);
    else if (const auto value = IntegerIn(seHTMLMaxRecords); value && *value > 0)
        writer_.SetMaxRecords(*value);
}

// ---- Excel

ExcelOptionsPage::ExcelOptionsPage(ExcelWriter& writer, QWidget* parent) : QWidget(parent), writer_(writer)
{
    edExcelPageHeader = named(new QLineEdit(this), "edExcelPageHeader");
    // Starts with the footer text "Page &P of &N".
    edExcelPageFooter = named(new QLineEdit(QStringLiteral("Page &P of &N"), this), "edExcelPageFooter");
    pbxExcelDefaultFont = named(new FontSample(this), "pbxExcelDefaultFont");
    btExcelDFontSelect = named(new QPushButton(QStringLiteral("Select..."), this), "btExcelDFontSelect");
    pbxExcelHeaderFont = named(new FontSample(this), "pbxExcelHeaderFont");
    btExcelHFontSelect = named(new QPushButton(QStringLiteral("Select..."), this), "btExcelHFontSelect");

    pbxExcelDefaultFont->Font = [this] { return writer_.ExcelOptions.DefaultFont; };
    // The header sample reads RowHeaderFont(), a value-returning accessor, so every paint sees the
    // current header font.
    pbxExcelHeaderFont->Font = [this] { return writer_.ExcelOptions.RowHeaderFont(); };
    pbxExcelHeaderFont->KeepColor = [this] {
        // The font's colour is drawn only when it maps to an Excel colour other than eclDefault.
        return ColorToExcelColor(writer_.ExcelOptions.RowHeaderFont().color) != ExcelColor::eclDefault;
    };
    pbxExcelDefaultFont->OnDoubleClick = [this] { btExcelDFontSelectClick(); };
    pbxExcelHeaderFont->OnDoubleClick = [this] { btExcelHFontSelectClick(); };

    auto* texts = new QFormLayout;
    texts->addRow(QStringLiteral("Page header"), edExcelPageHeader);
    texts->addRow(QStringLiteral("Page footer"), edExcelPageFooter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(fontRow(this, "Default font", pbxExcelDefaultFont, btExcelDFontSelect));
    layout->addLayout(fontRow(this, "Row header font", pbxExcelHeaderFont, btExcelHFontSelect));
    layout->addStretch();

    connect(btExcelDFontSelect, &QPushButton::clicked, this, [this] { btExcelDFontSelectClick(); });
    connect(btExcelHFontSelect, &QPushButton::clicked, this, [this] { btExcelHFontSelectClick(); });
}

// The default font is edited in place in the writer.
void ExcelOptionsPage::btExcelDFontSelectClick() { CheckFont(writer_.ExcelOptions.DefaultFont, pbxExcelDefaultFont); }

void ExcelOptionsPage::btExcelHFontSelectClick()
{
    // The header font is edited on a copy and stored back through SetRowHeaderFont only when
    // confirmed.
    FontSpec font = writer_.ExcelOptions.RowHeaderFont();
    if (CheckFont(font, pbxExcelHeaderFont))
        writer_.ExcelOptions.SetRowHeaderFont(font); // the header colour follows the font's
}

void ExcelOptionsPage::PrepareExcelExport()
{
    // Only the text boxes are copied here, because the font buttons have already written their
    // fonts.
    writer_.ExcelOptions.PageHeader = edExcelPageHeader->text();
    writer_.ExcelOptions.PageFooter = edExcelPageFooter->text();
}

// ---- SQL

SqlOptionsPage::SqlOptionsPage(SqlWriter& writer, QWidget* parent) : QWidget(parent), writer_(writer)
{
    auto* create = new QGroupBox(QStringLiteral("Create table"), this);
    cbSQLCreateTable =
        named(new QCheckBox(QStringLiteral("Add \"CreateTable\" statement"), create), "cbSQLCreateTable");
    edSQLTableName = named(new QLineEdit(create), "edSQLTableName");
    auto* createLayout = compact(new QFormLayout(create));
    createLayout->addRow(cbSQLCreateTable);
    createLayout->addRow(QStringLiteral("Table name"), edSQLTableName);

    auto* commit = new QGroupBox(QStringLiteral("Commit options"), this);
    cbSQLUseCommit = named(new QCheckBox(QStringLiteral("Commit after"), commit), "cbSQLUseCommit");
    seSQLCommitRecCount = named(new QLineEdit(commit), "seSQLCommitRecCount");
    seSQLCommitRecCount->setMaximumWidth(64);
    edSQLCommitStatement = named(new QLineEdit(commit), "edSQLCommitStatement");
    cbSQLCommitAfter = named(new QCheckBox(QStringLiteral("Commit after script"), commit), "cbSQLCommitAfter");
    auto* count = new QHBoxLayout;
    count->addWidget(cbSQLUseCommit);
    count->addWidget(seSQLCommitRecCount);
    count->addWidget(new QLabel(QStringLiteral("record(s)"), commit));
    count->addStretch();
    auto* commitLayout = compact(new QFormLayout(commit));
    commitLayout->addRow(count);
    commitLayout->addRow(QStringLiteral("Commit statement"), edSQLCommitStatement);
    commitLayout->addRow(cbSQLCommitAfter);

    auto* other = new QGroupBox(QStringLiteral("Other options"), this);
    edSQLNullStr = named(new QLineEdit(other), "edSQLNullStr");
    // Starts as ";" and holds at most one character, since only the first character is exported.
    edSQLStatementTerm = named(new QLineEdit(QStringLiteral(";"), other), "edSQLStatementTerm");
    edSQLStatementTerm->setMaxLength(1);
    edSQLStatementTerm->setMaximumWidth(32);
    auto* otherLayout = compact(new QFormLayout(other));
    otherLayout->addRow(QStringLiteral("Export null values as"), edSQLNullStr);
    otherLayout->addRow(QStringLiteral("Statement Term"), edSQLStatementTerm);

    auto* layout = compact(new QVBoxLayout(this));
    layout->addWidget(create);
    layout->addWidget(commit);
    layout->addWidget(other);

    // Only the commit count is checked as an integer on this page.
    AddIntegerCheck(seSQLCommitRecCount);
    connect(cbSQLCreateTable, &QCheckBox::toggled, this, [this] { cbSQLCreateTableClick(); });
    connect(cbSQLUseCommit, &QCheckBox::toggled, this, [this] { cbSQLUseCommitClick(); });
    connect(cbSQLCommitAfter, &QCheckBox::toggled, this, [this] { cbSQLCommitAfterClick(); });
}

void SqlOptionsPage::Init()
{
    edSQLNullStr->setText(writer_.NullString);
    // setChecked(false) emits nothing when the box is already unticked, so the dependent boxes are
    // disabled directly. This covers the first Init, when they still have the enabled state they
    // were built with.
    cbSQLCreateTable->setChecked(false);
    edSQLTableName->setEnabled(false);
    seSQLCommitRecCount->setText(QString::number(writer_.CommitRecCount()));
    cbSQLUseCommit->setChecked(false);
    seSQLCommitRecCount->setEnabled(false);
    edSQLCommitStatement->setEnabled(false);
    edSQLCommitStatement->setText(writer_.CommitStatement);
}

void SqlOptionsPage::cbSQLCreateTableClick() { edSQLTableName->setEnabled(cbSQLCreateTable->isChecked()); }

void SqlOptionsPage::cbSQLUseCommitClick()
{
    seSQLCommitRecCount->setEnabled(cbSQLUseCommit->isChecked());
    // The commit statement depends on both check boxes, so this handler ends with the other box's
    // rule.
    cbSQLCommitAfterClick();
}

void SqlOptionsPage::cbSQLCommitAfterClick()
{
    // The statement box is enabled when either kind of commit is ticked.
    edSQLCommitStatement->setEnabled(cbSQLUseCommit->isChecked() || cbSQLCommitAfter->isChecked());
}

void SqlOptionsPage::PrepareSQLExport()
{
    writer_.CreateTableStatement = cbSQLCreateTable->isChecked();
    writer_.TableName = edSQLTableName->text();
    // An unticked "Commit after" means no commits by count, whatever the box last held.
    if (!cbSQLUseCommit->isChecked())
        writer_.SetCommitRecCount(0);
    else if (const auto value = IntegerIn(seSQLCommitRecCount))
        writer_.SetCommitRecCount(*value);
    writer_.CommitAfterScript = cbSQLCommitAfter->isChecked();
    writer_.CommitStatement = edSQLCommitStatement->text();
    writer_.NullString = edSQLNullStr->text();
    // An empty box keeps the writer's terminator; otherwise its one character is used.
    if (!edSQLStatementTerm->text().isEmpty())
        writer_.StatementTerm = edSQLStatementTerm->text().front();
}

// ---- Word/RTF

RtfOptionsPage::RtfOptionsPage(RtfWriter& writer, QWidget* parent) : QWidget(parent), writer_(writer)
{
    pbxRTFDefaultFont = named(new FontSample(this), "pbxRTFDefaultFont");
    btRTFDFontSelect = named(new QPushButton(QStringLiteral("Select..."), this), "btRTFDFontSelect");
    pbxRTFHeaderFont = named(new FontSample(this), "pbxRTFHeaderFont");
    btRTFHFontSelect = named(new QPushButton(QStringLiteral("Select..."), this), "btRTFHFontSelect");
    // These samples set no KeepColor, so they paint in black whatever the font's colour.
    pbxRTFDefaultFont->Font = [this] { return writer_.RTFOptions.DefaultFont; };
    pbxRTFHeaderFont->Font = [this] { return writer_.RTFOptions.HeaderFont; };
    pbxRTFDefaultFont->OnDoubleClick = [this] { btRTFDFontSelectClick(); };
    pbxRTFHeaderFont->OnDoubleClick = [this] { btRTFHFontSelectClick(); };

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fontRow(this, "Default font", pbxRTFDefaultFont, btRTFDFontSelect));
    layout->addLayout(fontRow(this, "Row header font", pbxRTFHeaderFont, btRTFHFontSelect));
    layout->addStretch();

    connect(btRTFDFontSelect, &QPushButton::clicked, this, [this] { btRTFDFontSelectClick(); });
    connect(btRTFHFontSelect, &QPushButton::clicked, this, [this] { btRTFHFontSelectClick(); });
}

void RtfOptionsPage::btRTFDFontSelectClick() { CheckFont(writer_.RTFOptions.DefaultFont, pbxRTFDefaultFont); }
void RtfOptionsPage::btRTFHFontSelectClick() { CheckFont(writer_.RTFOptions.HeaderFont, pbxRTFHeaderFont); }

// ---- XML

XmlOptionsPage::XmlOptionsPage(XmlWriter& writer, QWidget* parent) : QWidget(parent), writer_(writer)
{
    edXMLEncoding = named(new QLineEdit(this), "edXMLEncoding");
    cbXMLStandAlone = named(new QCheckBox(QStringLiteral("Standalone"), this), "cbXMLStandAlone");
    // Two plain fields with no checks; Init loads them and PrepareXMLExport writes them back.
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Encoding"), edXMLEncoding);
    layout->addRow(cbXMLStandAlone);
}

void XmlOptionsPage::Init()
{
    // Loads the standalone flag and the encoding from the writer's XMLOptions.
    cbXMLStandAlone->setChecked(writer_.XMLOptions.StandAlone);
    edXMLEncoding->setText(writer_.XMLOptions.Encoding);
}

void XmlOptionsPage::PrepareXMLExport()
{
    // Copies both controls back without any checks, so an empty encoding box is stored as empty.
    writer_.XMLOptions.StandAlone = cbXMLStandAlone->isChecked();
    writer_.XMLOptions.Encoding = edXMLEncoding->text();
}

} // namespace kestrum

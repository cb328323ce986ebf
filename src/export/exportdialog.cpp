/*
 * Builds the export dialog, runs exports from it, and provides the launcher that configures and
 * shows it. ExportForm owns one writer per output family. Choosing a kind points current_ at that
 * writer and shows only the pages the kind uses. Start prepares the writer, checks every file it
 * will write through DestinationCheck, and runs it with a file guard installed. The writers call
 * back into the form at begin, per record and at end; the form copies the pages' settings into the
 * writer and keeps the counter and Cancel responsive. ExportLauncher::Execute configures a local
 * form and runs it modally, and form_ points at that form only meanwhile.
 */
#include "export/exportdialog.h"

#include "export/destinationcheck.h"
#include "export/exportfieldpages.h"
#include "export/exportoptionpages.h"
#include "export/exportoptions.h"
#include "export/exportwidgets.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/systemclock.h"
#include "platform/table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kestrum {

namespace {

// Description and pattern pairs separated by "|". The same filter is used for both saving and
// loading options files.
const char* const kOptionsFilter = "Configuration files (*.cfg)|*.cfg|All files (*.*)|*.*";

// How often an export stops to repaint the record counter and handle window events (a click on Cancel);
// doing it after every record would cost more than the writing.
constexpr qint64 kEventIntervalMs = 40;

// Runs a handler so that its failure is shown and goes no further.
template <class F> auto guarded(F handler)
{
    // The handler is copied into the lambda, so a connection keeps it valid after the caller
    // returns.
    return [handler] { Guarded(handler); };
}

} // namespace

// Widgets get object names because the test script finds them by name. The pages are created
// without a parent; once added, the notebook owns them.
ExportForm::ExportForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("exportForm"));
    setFixedSize(470, 404);

    edFileName = named(new QLineEdit(this), "edFileName");
    btSelectFile = named(new QPushButton(QStringLiteral("Select..."), this), "btSelectFile");
    cbShowFile = named(new QCheckBox(QStringLiteral("Open file after export"), this), "cbShowFile");

    Pages = named(new QTabWidget(this), "Pages");
    Pages->setUsesScrollButtons(true);
    tsExportType = named(new QWidget, "tsExportType");
    rgExpType = named(new QGroupBox(QStringLiteral(" Export to  "), tsExportType), "rgExpType");
    // The layout is made here and found again by SetAllowedExports through rgExpType->layout(),
    // which casts it back to QGridLayout.
    new QGridLayout(rgExpType);
    // Each radio item's id in this group equals its ExportKind value, which GetExportType and
    // SelectExportType rely on.
    rgExpTypeItems = new QButtonGroup(this);
    btSaveOptions = named(new QPushButton(QStringLiteral("Save Export Options..."), tsExportType), "btSaveOptions");
    btLoadOptions = named(new QPushButton(QStringLiteral("Load Export Options..."), tsExportType), "btLoadOptions");
    auto* optionButtons = new QHBoxLayout;
    optionButtons->addStretch();
    optionButtons->addWidget(btSaveOptions);
    optionButtons->addWidget(btLoadOptions);
    auto* typeLayout = new QVBoxLayout(tsExportType);
    typeLayout->addWidget(rgExpType);
    typeLayout->addStretch();
    typeLayout->addLayout(optionButtons);

    tsFields = named(new FieldsPage(nullptr), "tsFields");
    tsFormats = named(new FormatsPage(nullptr), "tsFormats");
    tsHeaderFooter = named(new HeaderFooterPage(nullptr), "tsHeaderFooter");
    tsCaptions = named(new CaptionsPage(nullptr), "tsCaptions");
    tsHTMLOptions = named(new HtmlOptionsPage(HTMLExp, nullptr), "tsHTMLOptions");
    // The HTML options page asks for approval of a file through this, checked against the current
    // table.
    tsHTMLOptions->ApproveWrite = [this](const QString& fileName, bool askToReplace) {
        return ApproveWrite(fileName, askToReplace);
    };
    tsExcelOptions = named(new ExcelOptionsPage(ExcelExp, nullptr), "tsExcelOptions");
    tsSQLOptions = named(new SqlOptionsPage(SQLExp, nullptr), "tsSQLOptions");
    tsRTFOptions = named(new RtfOptionsPage(RTFExp, nullptr), "tsRTFOptions");
    tsXMLOptions = named(new XmlOptionsPage(XMLExp, nullptr), "tsXMLOptions");
    // notebook_ keeps every page with its title in a fixed order, so showOnlyPages can put a
    // removed tab back in its place.
    notebook_ = {{tsExportType, QStringLiteral("Export &Type")},
                 {tsFields, QStringLiteral("F&ields")},
                 {tsFormats, QStringLiteral("&Formats")},
                 {tsHeaderFooter, QStringLiteral("Hea&der && Footer")},
                 {tsCaptions, QStringLiteral("&Captions")},
                 {tsHTMLOptions, QStringLiteral("&HTML Options")},
                 {tsExcelOptions, QStringLiteral("&Excel Options")},
                 {tsSQLOptions, QStringLiteral("&SQL Options")},
                 {tsRTFOptions, QStringLiteral("Word/RTFOptions")},
                 {tsXMLOptions, QStringLiteral("XML Options")}};
    for (const NotebookPage& entry : notebook_)
        Pages->addTab(entry.page, entry.title);
    Pages->setCurrentWidget(tsExportType);

    lbRecExpCaption = named(new QLabel(QStringLiteral("Records exported:"), this), "lbRecExpCaption");
    lbRecExported = named(new QLabel(QStringLiteral("0"), this), "lbRecExported");
    // The counter shows only while an export runs; SetWorkState toggles it.
    lbRecExpCaption->hide();
    lbRecExported->hide();
    btStart = named(new QPushButton(this), "btStart");
    btStart->setDefault(true);
    btCancel = named(new QPushButton(this), "btCancel");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Destination file"), this));
    top->addWidget(edFileName, 1);
    top->addWidget(btSelectFile);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbRecExpCaption);
    bottom->addWidget(lbRecExported);
    bottom->addStretch();
    bottom->addWidget(btStart);
    bottom->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(cbShowFile);
    layout->addWidget(Pages, 1);
    layout->addLayout(bottom);

    // The writers' own settings in this dialog.
    HTMLExp.GenerateIndex = true;
    HTMLExp.BoolAsCheckBox = true;
    ASCIIExp.TxtOptions.Spacing = 2;
    LaTeXExp.Preambula = {QStringLiteral("\\topmargin -2cm"), QStringLiteral("\\oddsidemargin -1cm")};
    ClipboardExp.ExportType = ClipboardLayout::etFixed;
    // Each writer's header and footer start empty. Each writer's events go through the form, which
    // updates the counter and applies the pages' settings before passing them to Events.
    for (ExportWriter* writer : Writers()) {
        writer->Header().clear();
        writer->Footer().clear();
        writer->OnBeginExport = [this](ExportWriter& sender) { ExpBeginExport(sender); };
        writer->OnEndExport = [this](ExportWriter& sender) { ExpEndExport(sender); };
        writer->OnRecordExported = [this](ExportWriter& sender, int recNo) { ExpRecordExported(sender, recNo); };
        // Forwarded only when the program set a handler.
        writer->OnStopExport = [this](ExportWriter& sender) {
            if (Events.OnStopExport)
                Events.OnStopExport(sender);
        };
    }
    // The text and clipboard writers also report fetched records, and both feed the same throttled
    // progress display.
    ASCIIExp.OnRecordFetched = [this](ExportWriter&, int recNo) { ExpRecordFetched(recNo); };
    ClipboardExp.OnRecordFetched = [this](ExportWriter&, int recNo) { ExpRecordFetched(recNo); };
    HTMLExp.OnGetHTMLCellParams = [this](ExportWriter& sender, const FieldDef& field, HtmlAlign& align, FontSpec& font,
                                         ColorRef& background) {
        if (Events.OnGetHTMLCellParams)
            Events.OnGetHTMLCellParams(sender, field, align, font, background);
    };
    RTFExp.OnGetRTFCellParams = [this](ExportWriter& sender, const FieldDef& field, RtfAlign& align, FontSpec& font,
                                       QColor& background) {
        if (Events.OnGetRTFCellParams)
            Events.OnGetRTFCellParams(sender, field, align, font, background);
    };

    // Handlers that can fail are wrapped so their error is shown; the text-change handler is not
    // wrapped.
    connect(rgExpTypeItems, &QButtonGroup::idClicked, this, guarded([this] { rgExpTypeClick(); }));
    connect(btSelectFile, &QPushButton::clicked, this, guarded([this] { btSelectFileClick(); }));
    connect(edFileName, &QLineEdit::textChanged, this, [this] { edFileNameChange(); });
    connect(btStart, &QPushButton::clicked, this, guarded([this] { btStartExportClick(); }));
    connect(btCancel, &QPushButton::clicked, this, guarded([this] { btCancelClick(); }));
    connect(btSaveOptions, &QPushButton::clicked, this, guarded([this] { btSaveOptionsClick(); }));
    connect(btLoadOptions, &QPushButton::clicked, this, guarded([this] { btLoadOptionsClick(); }));
    // The fields page refreshes each time it becomes the current tab.
    connect(Pages, &QTabWidget::currentChanged, this, [this] {
        if (Pages->currentWidget() == tsFields)
            tsFields->PagesChange();
    });

    // Builds the radio items for every kind. edFileNameChange then sets Start and the open-file
    // box for the initial empty name.
    SetAllowedExports(AllAllowedExports);
    edFileNameChange();
}

ExportForm::~ExportForm() = default;

// The array holds pointers into this form, valid only while the form lives; looping over it
// touches each writer once.
std::array<ExportWriter*, 9> ExportForm::Writers()
{
    return {&ExcelExp, &RTFExp, &HTMLExp, &ASCIIExp, &XMLExp, &DBFExp, &LaTeXExp, &SQLExp, &ClipboardExp};
}

QList<FieldDef> ExportForm::offeredFields() const
{
    QList<FieldDef> offered;
    // Empty when no table is set.
    if (dataset_)
        for (const FieldDef& field : dataset_->Fields())
            if (IsVisibleField(field))
                offered.append(field);
    return offered;
}

void ExportForm::SetDataSet(Table* dataset)
{
    // Setting the same table again leaves the pages as they are. A new one refills the fields,
    // formats and captions pages from its offered fields.
    if (dataset == dataset_)
        return;
    dataset_ = dataset;
    const QList<FieldDef> offered = offeredFields();
    tsFields->Fill(offered);
    tsFormats->Fill(offered);
    tsCaptions->InitCaptions(offered);
}

void ExportForm::SetAllowedExports(ExportKinds kinds)
{
    // The checked kind is remembered by id before the buttons are deleted, so it can be selected
    // again if it is still offered.
    QAbstractButton* selected = rgExpTypeItems->checkedButton();
    const int selectedKind = selected ? rgExpTypeItems->id(selected) : -1;
    for (QAbstractButton* button : rgExpTypeItems->buttons()) {
        rgExpTypeItems->removeButton(button);
        delete button;
    }
    auto* grid = static_cast<QGridLayout*>(rgExpType->layout());
    int position = 0;
    for (int k = 0; k < AllowedExportCount; ++k) {
        const auto kind = static_cast<ExportKind>(k);
        if (!kinds.contains(kind))
            continue;
        // The id is k, the kind's value, not its position, so ids have gaps when kinds are left
        // out.
        auto* item = new QRadioButton(QLatin1String(KindInfo(kind).itemText), rgExpType);
        rgExpTypeItems->addButton(item, k);
        // Three columns, filled top to bottom.
        const int rows = 5;
        // Example: position 6 goes to row 6 % 5 = 1 and column 6 / 5 = 1.
        grid->addWidget(item, position % rows, position / rows);
        ++position;
    }
    // With nothing selected before, selectedKind is -1 and no button has that id, so the first
    // offered kind is checked. The same happens when the old kind is no longer offered.
    if (!SelectExportType(static_cast<ExportKind>(selectedKind)) && !rgExpTypeItems->buttons().isEmpty())
        rgExpTypeItems->buttons().first()->setChecked(true);
}

bool ExportForm::SelectExportType(ExportKind kind)
{
    QAbstractButton* item = rgExpTypeItems->button(static_cast<int>(kind));
    if (!item)
        return false;
    item->setChecked(true);
    return true;
}

ExportKind ExportForm::GetExportType() const
{
    const int id = rgExpTypeItems->checkedId();
    // With no item checked, for instance when no kind is offered, Excel is reported.
    return id < 0 ? ExportKind::aeExcel : static_cast<ExportKind>(id);
}

void ExportForm::SetFileName(const QString& fileName) { edFileName->setText(fileName); }

void ExportForm::SetShowFile(bool value) { cbShowFile->setChecked(value); }

void ExportForm::SetAllowOpenFile(bool value)
{
    cbShowFile->setVisible(value);
    // Hiding the box also unticks it, so a hidden box never asks to open the file.
    if (!value)
        cbShowFile->setChecked(false);
}

void ExportForm::SetFileNameEditable(bool value)
{
    edFileName->setReadOnly(!value);
    tsHTMLOptions->SetStyleSheetEditable(value);
}

void ExportForm::SetSaveLoadButtons(bool value)
{
    btSaveOptions->setVisible(value);
    btLoadOptions->setVisible(value);
}

void ExportForm::SetDefaultFormats(const ExportFormats& formats)
{
    // Kept for LoadExportOptions, which passes it on when reading options; every writer also gets
    // its own copy.
    defaultFormats_.Assign(formats);
    for (ExportWriter* writer : Writers())
        writer->Formats().Assign(formats);
}

void ExportForm::InitFormats() { tsFormats->InitFormats(current_->Formats()); }

void ExportForm::InitColons() { tsHeaderFooter->InitColons(current_->Header(), current_->Footer()); }

void ExportForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Setup runs on the first show only; a dialog shown again keeps its state.
    if (!shown_) {
        shown_ = true;
        Guarded([this] { onShow(); });
    }
}

void ExportForm::onShow()
{
    // Called directly because setChecked in SetAllowedExports emits no idClicked. Without this
    // call, current_, the visible pages and the save filter would not follow the initial kind.
    rgExpTypeClick();
    SetRecordsExported(0);
    tsFormats->cbxFieldNamesChange();
    tsHTMLOptions->Init();
    SetWorkState(RunState::wsNone);
    tsSQLOptions->Init();
    tsXMLOptions->Init();
    edFileName->setFocus();
}

void ExportForm::rgExpTypeClick()
{
    using enum ExportKind;
    const ExportKind kind = GetExportType();
    const ExportKindInfo& info = KindInfo(kind);
    // Several kinds share one writer; prepareWriter later sets the format that tells them apart.
    switch (kind) {
    case aeExcel: current_ = &ExcelExp; break;
    case aeWord:
    case aeRTF: current_ = &RTFExp; break;
    case aeHTML: current_ = &HTMLExp; break;
    case aeText:
    case aeCSV:
    case aeDIFF:
    case aeSylk: current_ = &ASCIIExp; break;
    case aeXML: current_ = &XMLExp; break;
    case aeDBF: current_ = &DBFExp; break;
    case aeLaTeX: current_ = &LaTeXExp; break;
    case aeSQL: current_ = &SQLExp; break;
    case aeClipboard: current_ = &ClipboardExp; break;
    }
    // A kind with an empty filter keeps the previous filter and default extension.
    if (*info.filter) {
        saveFilter_ = QLatin1String(info.filter);
        defaultExt_ = QLatin1String(info.extension);
    }

    showOnlyPages([&](QWidget* page) {
        if (page == tsExportType)
            return true;
        if (page == tsHTMLOptions)
            return kind == aeHTML;
        if (page == tsExcelOptions)
            return kind == aeExcel;
        if (page == tsSQLOptions)
            return kind == aeSQL;
        if (page == tsRTFOptions)
            return kind == aeWord || kind == aeRTF;
        if (page == tsXMLOptions)
            return kind == aeXML;
        if (page == tsFields)
            return ShowsCommonPage(kind, CommonPage::coFields, CommonOptions);
        if (page == tsFormats)
            return ShowsCommonPage(kind, CommonPage::coFormats, CommonOptions);
        if (page == tsCaptions)
            return ShowsCommonPage(kind, CommonPage::coCaptions, CommonOptions);
        return ShowsCommonPage(kind, CommonPage::coColons, CommonOptions); // header and footer
    });

    // Only with AutoChangeFileExt set, a non-empty name, and a kind that has an extension, the
    // name's extension is switched to that kind's.
    if (AutoChangeFileExt && !edFileName->text().isEmpty() && *info.extension)
        edFileName->setText(ChangeFileExt(edFileName->text(), QLatin1Char('.') + QLatin1String(info.extension)));
    // The clipboard has no file, so the name box and Select are disabled for it.
    edFileName->setEnabled(kind != aeClipboard);
    btSelectFile->setEnabled(kind != aeClipboard);
    updateStart();
    InitColons();
}

void ExportForm::showOnlyPages(const std::function<bool(QWidget*)>& wanted)
{
    // The current tab is remembered because removing and inserting tabs can move the selection.
    QWidget* const current = Pages->currentWidget();
    int position = 0;
    for (const NotebookPage& entry : notebook_) {
        // position counts the wanted pages already placed, so a page coming back is inserted after
        // them in notebook_ order. Example: with Export Type and Fields wanted, HTML Options goes
        // to index 2.
        const int index = Pages->indexOf(entry.page);
        if (!wanted(entry.page)) {
            if (index >= 0)
                Pages->removeTab(index); // the page stays a child of the notebook's stack, so it is still freed
            continue;
        }
        if (index < 0)
            Pages->insertTab(position, entry.page, entry.title);
        ++position;
    }
    // If the old current page was removed, the notebook keeps whichever tab it selected itself.
    if (Pages->indexOf(current) >= 0)
        Pages->setCurrentWidget(current);
}

void ExportForm::btSelectFileClick()
{
    if (const std::optional<QString> name =
            Prompter::instance().SaveFileName(QStringLiteral("Save As"), QString(), FileDialogFilter(saveFilter_))) {
        // The save dialog asked only about the name it returned. When an extension is added (out
        // becoming out.csv), chosenDestination_ is cleared, so Start will ask.
        const QString fileName = WithDefaultExtension(*name, defaultExt_);
        chosenDestination_ = fileName == *name ? fileName : QString();
        SetFileName(fileName);
    }
}

void ExportForm::edFileNameChange()
{
    updateStart();
    // Enabled for a non-empty name, or for the clipboard, which needs none.
    cbShowFile->setEnabled(!edFileName->text().isEmpty() || current_ == &ClipboardExp);
}

// Start only while idle: a second export must never start inside a running one.
void ExportForm::updateStart()
{
    // Only the clipboard starts without a name, and a name of spaces alone does not count.
    btStart->setEnabled(workState_ == RunState::wsNone &&
                        (!edFileName->text().trimmed().isEmpty() || GetExportType() == ExportKind::aeClipboard));
}

void ExportForm::prepareWriter(ExportKind kind)
{
    using enum ExportKind;
    // The four text-family kinds share ASCIIExp and differ only by the ExportType set here.
    switch (kind) {
    case aeExcel: tsExcelOptions->PrepareExcelExport(); break;
    case aeHTML: tsHTMLOptions->PrepareHTMLExport(); break;
    case aeXML: tsXMLOptions->PrepareXMLExport(); break;
    case aeSQL: tsSQLOptions->PrepareSQLExport(); break;
    case aeText: ASCIIExp.ExportType = AsciiFormat::etTxt; break;
    case aeCSV: ASCIIExp.ExportType = AsciiFormat::etCSV; break;
    case aeDIFF: ASCIIExp.ExportType = AsciiFormat::etDIF; break;
    case aeSylk: ASCIIExp.ExportType = AsciiFormat::etSYLK; break;
    // The RTF fonts are edited on their page directly; LaTeX, the clipboard and dBase keep their settings.
    case aeWord:
    case aeRTF:
    case aeLaTeX:
    case aeClipboard:
    case aeDBF: break;
    }
}

void ExportForm::btStartExportClick()
{
    ExportWriter& writer = *current_;
    // The clipboard has no file to open: its count is always reported.
    writer.SetShowFile(cbShowFile->isChecked() && &writer != &ClipboardExp);
    if (CommonOptions.contains(CommonPage::coCaptions))
        writer.SetCaptions(tsCaptions->CaptionLines());
    // SetWorkState blocks Start and the pages. BackToIdle restores idle on every way out,
    // including an exception from the checks or the writer.
    SetWorkState(RunState::wsRun);
    struct BackToIdle {
        ExportForm* form;
        ~BackToIdle() { form->SetWorkState(RunState::wsNone); }
    } backToIdle{this};
    prepareWriter(GetExportType());
    // Bound only when the program handles it: without a handler a writer can skip handing over every value.
    writer.OnGetExportText = nullptr;
    if (Events.OnGetExportText)
        writer.OnGetExportText = [this](ExportWriter& sender, const FieldDef& field, QString& text) {
            ExpGetExportText(sender, field, text);
        };
    writer.SetDataset(dataset_);
    writer.SetFileName(edFileName->text());
    // The files the export writes: an HTML export split into pages writes each page and its index.
    QStringList files;
    if (&writer == &HTMLExp)
        files = HTMLExp.PageFileNames(dataset_ && dataset_->Active() ? dataset_->RecordCount() : 0);
    else if (&writer != &ClipboardExp)
        files = {writer.FileName()};
    // Uses an empty table path when no table is set.
    const DestinationCheck check(dataset_ ? dataset_->FileName() : QString());
    if (!files.isEmpty()) {
        // A name typed, loaded or changed since the save dialog gave it is asked about here.
        const bool asked = edFileName->text() == chosenDestination_;
        chosenDestination_.clear();
        const bool styleSheetFile = &writer == &HTMLExp && HTMLExp.UsingCSS == CssPlacement::usExternal;
        // No file of the export is written over another of its files, whatever links lead from one to the other.
        const QString shared =
            check.SharedFileRefusal(styleSheetFile ? files + QStringList{HTMLExp.StyleSheetFileName()} : files);
        if (!shared.isEmpty()) {
            Prompter::instance().ShowError(shared);
            return;
        }
        // When asked is true, the main file is left out of the replace question because the save
        // dialog already asked about it.
        if (!check.Approve(files, asked ? writer.FileName() : QString()))
            return;
        if (styleSheetFile) {
            // The style sheet gets its own replace question, then joins files so the guard lets it
            // through.
            if (!check.Approve(HTMLExp.StyleSheetFileName(), true))
                return;
            files.append(HTMLExp.StyleSheetFileName());
        }
    }
    // Every file the writer creates is held to the same check, and replaces nothing the user was not asked about
    // (a table that grew since it was counted makes more pages).
    struct RestoreGuard {
        ExportStream::FileGuard previous;
        ~RestoreGuard() { ExportStream::SetFileGuard(std::move(previous)); }
    } restoreGuard{ExportStream::SetFileGuard([&check, &files](const QString& fileName) {
        if (const QString why = check.Refusal(fileName); !why.isEmpty())
            throw FileError(why);
        // A file outside the approved list is written only if nothing is there. Example: if six
        // pages come out where five were counted, the sixth is refused when a file by that name
        // exists.
        if (!files.contains(fileName) && destinationcheck::Replaces(fileName))
            throw FileError(QStringLiteral("Kestrum Export does not write to \"%1\": the file is there and "
                                           "replacing it was not asked. Export again to be asked.")
                                .arg(fileName));
    })};
    writer.Execute();
    // Said whenever the user would otherwise not know what the file holds: no file opened, a stop, or
    // values written with replacements.
    if (!writer.FileShown() || writer.WasStopped() || writer.ReplacedValues() > 0) {
        // recordsExported_ still holds the last reported count, because backToIdle resets it to 0
        // only when this scope ends.
        lbRecExported->setText(QString::number(recordsExported_));
        Prompter::instance().ShowMessage(ExportEndMessage(writer, recordsExported_));
    }
}

void ExportForm::btCancelClick()
{
    // While idle, the button reads Close and shuts the dialog.
    if (workState_ == RunState::wsNone) {
        QDialog::reject();
        return;
    }
    // With ConfirmAbort off, the stop is asked for without a question.
    if (ConfirmAbort &&
        Prompter::instance().Show(Prompter::Icon::Warning, QStringLiteral("Warning"), QStringLiteral("Abort export?"),
                                  Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return;
    // The export may have ended while the question was open.
    if (workState_ == RunState::wsRun)
        current_->Stop();
}

// Escape and other rejections take the same path as Cancel, so while an export runs they ask to
// stop it instead of closing the dialog.
void ExportForm::reject()
{
    // Escape is the second button.
    Guarded([this] { btCancelClick(); });
}

void ExportForm::closeEvent(QCloseEvent* event)
{
    if (workState_ == RunState::wsNone) {
        QDialog::closeEvent(event);
        return;
    }
    // Closing the window while an export runs asks to stop it; the window stays.
    event->ignore();
    Guarded([this] { btCancelClick(); });
}

void ExportForm::SetWorkState(RunState state)
{
    workState_ = state;
    const bool running = state == RunState::wsRun;
    // The title and Cancel caption switch between their idle and running texts.
    setWindowTitle(running ? ExportTitle : Title);
    btCancel->setText(running ? CancelCaption : CloseCaption);
    // The counter restarts at 0 on every change of state. Clearing eventsHandledAt_ makes the
    // first record of a run repaint at once.
    SetRecordsExported(0);
    if (running) {
        lbRecExported->setText(QStringLiteral("0"));
        eventsHandledAt_.reset();
    }
    lbRecExpCaption->setVisible(running);
    lbRecExported->setVisible(running);
    updateStart();
    // The kind and the pages are frozen while running, so the writer's settings cannot change
    // during an export.
    rgExpType->setEnabled(!running);
    Pages->setEnabled(!running);
}

bool ExportForm::eventsDue()
{
    const qint64 now = SystemClock::instance().monotonicMs();
    // Example: handled at 1000 ms, a call at 1030 ms is skipped and one at 1040 ms proceeds, since
    // 40 is not below kEventIntervalMs.
    if (eventsHandledAt_ && now - *eventsHandledAt_ < kEventIntervalMs)
        return false;
    eventsHandledAt_ = now;
    return true;
}

void ExportForm::showProgress(int n)
{
    if (!eventsDue())
        return;
    // A count of 0 leaves the label as it is.
    if (n > 0)
        lbRecExported->setText(QString::number(n));
    // Repaints, and lets a click on Cancel reach the writer before its next record.
    QCoreApplication::processEvents();
}

void ExportForm::SetRecordsExported(int n) { recordsExported_ = n; }

void ExportForm::ExpBeginExport(ExportWriter& sender)
{
    if (Events.OnBeginExport)
        Events.OnBeginExport(sender);
    // Fields, formats, header and footer are read from the pages when the writer begins, so they
    // are the settings shown at Start.
    sender.SetExportedFields(tsFields->ExportedFieldNames());
    // The SQL script writes values in its own plain forms.
    if (&sender != &SQLExp) {
        tsFormats->ApplyFormats(sender.Formats());
        sender.SetUserFormats(tsFormats->UserFormats());
    }
    sender.SetHeader(tsHeaderFooter->HeaderLines());
    sender.SetFooter(tsHeaderFooter->FooterLines());
}

void ExportForm::ExpEndExport(ExportWriter& sender)
{
    if (Events.OnEndExport)
        Events.OnEndExport(sender);
}

void ExportForm::ExpRecordExported(ExportWriter& sender, int recNo)
{
    if (Events.OnRecordExported)
        Events.OnRecordExported(sender, recNo);
    SetRecordsExported(recNo);
    showProgress(recNo);
}

void ExportForm::ExpRecordFetched(int recNo) { showProgress(recNo); }

void ExportForm::ExpGetExportText(ExportWriter& sender, const FieldDef& field, QString& text)
{
    if (Events.OnGetExportText)
        Events.OnGetExportText(sender, field, text);
}

// ---- Options file

namespace {

QStringList labelsOf(const QList<FieldDef>& fields)
{
    QStringList labels;
    for (const FieldDef& field : fields)
        labels.append(field.label());
    return labels;
}

} // namespace

void ExportForm::SaveExportOptions(const QString& fileName)
{
    ExportOptionsState state;
    state.exportType = static_cast<int>(GetExportType());
    state.fileName = edFileName->text();
    state.openFileAfterExport = cbShowFile->isChecked();
    state.integerFormat = tsFormats->eIntFormat->text();
    state.floatFormat = tsFormats->eFloatFormat->text();
    state.dateFormat = tsFormats->eDateFormat->text();
    state.timeFormat = tsFormats->eTimeFormat->text();
    state.dateTimeFormat = tsFormats->eDateTimeFormat->text();
    state.currencyFormat = tsFormats->eCurFormat->text();
    state.exportedFields = tsFields->ExportedLabels();
    // The labels of all the table's fields are passed here, whereas loading passes only the
    // offered ones.
    kestrum::SaveExportOptions(fileName, SaveOptions, state, dataset_ ? labelsOf(dataset_->Fields()) : QStringList());
}

void ExportForm::LoadExportOptions(const QString& fileName)
{
    ExportOptionsState state;
    // Preset with the current name. Below, each value is applied only when its StoredSetting is in
    // SaveOptions.
    state.fileName = edFileName->text();
    kestrum::LoadExportOptions(fileName, SaveOptions, state, defaultFormats_, labelsOf(offeredFields()));
    using enum StoredSetting;
    // A kind this dialog does not offer leaves the selection as it is.
    if (SaveOptions.contains(soExportType) && state.exportType >= 0 && state.exportType < AllowedExportCount)
        SelectExportType(static_cast<ExportKind>(state.exportType));
    if (SaveOptions.contains(soFileName))
        SetFileName(state.fileName);
    if (SaveOptions.contains(soOpenAfterExport))
        SetShowFile(state.openFileAfterExport);
    if (SaveOptions.contains(soFormats)) {
        tsFormats->eIntFormat->setText(state.integerFormat);
        tsFormats->eFloatFormat->setText(state.floatFormat);
        tsFormats->eDateFormat->setText(state.dateFormat);
        tsFormats->eTimeFormat->setText(state.timeFormat);
        tsFormats->eDateTimeFormat->setText(state.dateTimeFormat);
        tsFormats->eCurFormat->setText(state.currencyFormat);
    }
    if (SaveOptions.contains(soFields))
        tsFields->SetExportedLabels(state.exportedFields);
    // Run again because setChecked in SelectExportType emits no click; this may also switch the
    // name's extension.
    rgExpTypeClick();
}

bool ExportForm::ApproveWrite(const QString& fileName, bool askToReplace) const
{
    // A fresh check per call, built from the current table.
    return DestinationCheck(dataset_ ? dataset_->FileName() : QString()).Approve(fileName, askToReplace);
}

void ExportForm::btSaveOptionsClick()
{
    const std::optional<QString> name = Prompter::instance().SaveFileName(
        QStringLiteral("Save As"), SaveFileName, FileDialogFilter(QLatin1String(kOptionsFilter)));
    if (!name)
        return;
    // The dialog asked about the name it gave; the extension added here may name another file.
    const QString fileName = WithDefaultExtension(*name, QStringLiteral("cfg"));
    // Asks about replacing only when an extension was added, that is, when the name differs from
    // the one the dialog already asked about.
    if (ApproveWrite(fileName, fileName != *name))
        SaveExportOptions(fileName);
}

void ExportForm::btLoadOptionsClick()
{
    if (const std::optional<QString> name = Prompter::instance().OpenFileName(
            QStringLiteral("Open"), SaveFileName, FileDialogFilter(QLatin1String(kOptionsFilter))))
        LoadExportOptions(*name);
}

// ---- The component

bool ExportLauncher::Execute()
{
    // Without a table, nothing is shown and true is still returned.
    if (!Dataset)
        return true;
    ExportForm form;
    form_ = &form;
    // Forget clears form_ whenever Execute leaves, so LoadExportOptions and SaveExportOptions do
    // nothing once the local form is gone.
    struct Forget {
        ExportForm*& form;
        ~Forget() { form = nullptr; }
    } forget{form_};

    form.OnlyVisibleFields = OnlyVisibleFields;
    form.SetDataSet(Dataset);
    form.Title = Title;
    form.setWindowTitle(Title);
    form.StartExportCaption = StartExportCaption;
    form.btStart->setText(StartExportCaption);
    form.CloseCaption = CloseCaption;
    form.btCancel->setText(CloseCaption);
    form.CancelCaption = CancelCaption;
    form.ExportTitle = ExportTitle;
    form.CommonOptions = CommonOptions;
    form.SetAllowedExports(AllowedExports);
    form.AutoChangeFileExt = AutoChangeFileExt;
    form.SetFileName(FileName);
    form.SetShowFile(ShowFile);
    form.ConfirmAbort = ConfirmAbort;
    // The form keeps its own copy of the launcher's event handlers.
    form.Events = *this;
    form.SaveFileName = SaveFileName;
    form.SaveOptions = SaveOptions;
    form.SetDefaultFormats(DefaultFormats);
    form.SetSaveLoadButtons(SaveLoadButtons);
    form.SetAllowOpenFile(AllowOpenFile);
    form.SetFileNameEditable(FileNameEditable);
    form.InitFormats();
    form.InitColons();
    // The writers below receive DefaultFormats as reset here, after any options were loaded.
    DefaultFormats.ResetFormats();
    if (AutoLoadOptions)
        LoadExportOptions(SaveFileName);
    for (ExportWriter* writer : form.Writers())
        writer->Formats().Assign(DefaultFormats);
    for (ExportWriter* writer : form.Writers()) {
        // The program may fill each writer's header and footer before the dialog opens.
        if (OnGetExportHeader)
            OnGetExportHeader(*writer, writer->Header());
        if (OnGetExportFooter)
            OnGetExportFooter(*writer, writer->Footer());
    }
    form.exec();
    // Saved after the dialog closes, while the form and form_ are still valid.
    if (AutoSaveOptions)
        SaveExportOptions(SaveFileName);
    return true;
}

void ExportLauncher::LoadExportOptions(const QString& fileName)
{
    // Does nothing outside Execute or when given an empty name.
    if (form_ && !fileName.isEmpty())
        form_->LoadExportOptions(fileName);
}

void ExportLauncher::SaveExportOptions(const QString& fileName)
{
    if (form_ && !fileName.isEmpty())
        form_->SaveExportOptions(fileName);
}

} // namespace kestrum

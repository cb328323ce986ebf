#pragma once

#include "export/clipboardexport.h"
#include "export/exportkinds.h"
#include "export/htmlexport.h"
#include "export/latexexport.h"
#include "export/sqlexport.h"
#include "export/vasciiexport.h"
#include "export/vdbfexport.h"
#include "export/vexcelexport.h"
#include "export/vrtfexport.h"
#include "export/xmlexport.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kestrum {

class FieldsPage;
class FormatsPage;
class HeaderFooterPage;
class CaptionsPage;
class HtmlOptionsPage;
class ExcelOptionsPage;
class SqlOptionsPage;
class RtfOptionsPage;
class XmlOptionsPage;

enum class RunState { wsNone, wsRun };

// The events a program can handle for every export the dialog runs; each gets the running writer.
struct ExportDialogEvents {
    using ExportEvent = std::function<void(ExportWriter& sender)>;
    using RecordExportedEvent = std::function<void(ExportWriter& sender, int recNo)>;
    using ExportTextEvent = std::function<void(ExportWriter& sender, const FieldDef& field, QString& text)>;

    ExportEvent OnBeginExport;
    ExportEvent OnEndExport;
    RecordExportedEvent OnRecordExported;
    ExportTextEvent OnGetExportText;
    ExportEvent OnStopExport;
    HtmlWriter::HtmlCellParamsEvent OnGetHTMLCellParams;
    RtfWriter::RtfCellParamsEvent OnGetRTFCellParams;
};

// The export dialog form: the kind and the destination, the pages that shape the export, and Start with its
// record counter. It holds one writer of each class and runs the chosen one; it stays open after an export.
class ExportForm : public QDialog {
public:
    explicit ExportForm(QWidget* parent = nullptr);
    ~ExportForm() override;

    // Settings handed over by the dialog component.
    bool OnlyVisibleFields = false;
    QString Title;
    QString ExportTitle;
    QString StartExportCaption;
    QString CloseCaption;
    QString CancelCaption;
    CommonPages CommonOptions = AllCommonOptions;
    bool AutoChangeFileExt = true;
    bool ConfirmAbort = true;
    QString SaveFileName;
    StoredSettings SaveOptions;
    ExportDialogEvents Events;

    Table* Dataset() const { return dataset_; }
    void SetDataSet(Table* dataset);
    bool IsVisibleField(const FieldDef& field) const { return !OnlyVisibleFields || field.visible; }
    // Offers the kinds in this order; the selection stays on its kind when that is still offered.
    void SetAllowedExports(ExportKinds kinds);
    void SetFileName(const QString& fileName);
    void SetShowFile(bool value);
    void SetAllowOpenFile(bool value);
    // Off, the destination file and the style sheet are named only through their dialogs.
    void SetFileNameEditable(bool value);
    void SetSaveLoadButtons(bool value);
    void SetDefaultFormats(const ExportFormats& formats);
    const ExportFormats& DefaultFormats() const { return defaultFormats_; }
    void InitFormats();
    void InitColons();

    // Selects the kind's radio item when it is offered; false when it is not.
    bool SelectExportType(ExportKind kind);
    ExportKind GetExportType() const;
    ExportWriter& CurrentWriter() const { return *current_; }
    // Every writer, in component order.
    std::array<ExportWriter*, 9> Writers();

    void onShow();
    void rgExpTypeClick();
    void btSelectFileClick();
    void edFileNameChange();
    void btStartExportClick();
    void btCancelClick();
    void SetWorkState(RunState state);
    RunState WorkState() const { return workState_; }
    void SetRecordsExported(int n);
    int RecordsExported() const { return recordsExported_; }

    void ExpBeginExport(ExportWriter& sender);
    void ExpEndExport(ExportWriter& sender);
    void ExpRecordExported(ExportWriter& sender, int recNo);
    void ExpGetExportText(ExportWriter& sender, const FieldDef& field, QString& text);
    // A counting or measuring pass read a record: shown, and Cancel can be clicked.
    void ExpRecordFetched(int recNo);

    void SaveExportOptions(const QString& fileName);
    void LoadExportOptions(const QString& fileName);
    // Whether a file may be written now (DestinationCheck against the dataset's table), said to the user.
    bool ApproveWrite(const QString& fileName, bool askToReplace) const;
    void btSaveOptionsClick();
    void btLoadOptionsClick();

    ExcelWriter ExcelExp;
    RtfWriter RTFExp;
    HtmlWriter HTMLExp;
    AsciiWriter ASCIIExp;
    XmlWriter XMLExp;
    DbfWriter DBFExp;
    LatexWriter LaTeXExp;
    SqlWriter SQLExp;
    ClipboardWriter ClipboardExp;

    QLineEdit* edFileName;
    QPushButton* btSelectFile;
    QCheckBox* cbShowFile;
    QTabWidget* Pages;
    QWidget* tsExportType;
    QGroupBox* rgExpType;
    QButtonGroup* rgExpTypeItems;
    QPushButton* btSaveOptions;
    QPushButton* btLoadOptions;
    FieldsPage* tsFields;
    FormatsPage* tsFormats;
    HeaderFooterPage* tsHeaderFooter;
    CaptionsPage* tsCaptions;
    HtmlOptionsPage* tsHTMLOptions;
    ExcelOptionsPage* tsExcelOptions;
    SqlOptionsPage* tsSQLOptions;
    RtfOptionsPage* tsRTFOptions;
    XmlOptionsPage* tsXMLOptions;
    QLabel* lbRecExpCaption;
    QLabel* lbRecExported;
    QPushButton* btStart;
    QPushButton* btCancel;

    // The save dialog's filter and default extension for the selected kind.
    const QString& SaveFilter() const { return saveFilter_; }
    const QString& DefaultExt() const { return defaultExt_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QList<FieldDef> offeredFields() const;
    void prepareWriter(ExportKind kind);
    void updateStart();
    bool eventsDue();
    void showProgress(int n);
    // Puts exactly the wanted pages in the notebook, in their fixed order; the others are taken out, not hidden.
    void showOnlyPages(const std::function<bool(QWidget*)>& wanted);

    struct NotebookPage {
        QWidget* page;
        QString title;
    };
    std::vector<NotebookPage> notebook_; // every page the dialog has, in notebook order
    Table* dataset_ = nullptr;
    ExportFormats defaultFormats_;
    ExportWriter* current_ = &ExcelExp;
    RunState workState_ = RunState::wsNone;
    int recordsExported_ = 0;
    bool shown_ = false;
    QString chosenDestination_; // the name the save dialog gave, which it asked about replacing
    QString saveFilter_;
    QString defaultExt_;
    std::optional<qint64> eventsHandledAt_; // monotonic milliseconds
};

// The export dialog component: point it at an open table and execute it. Each Execute builds the form anew,
// hands it these settings, shows it modally and frees it when the user closes it.
class ExportLauncher : public ExportDialogEvents {
public:
    using ExportLinesEvent = std::function<void(ExportWriter& sender, QStringList& lines)>;

    ExportKinds AllowedExports = AllAllowedExports;
    Table* Dataset = nullptr;
    QString Title = QStringLiteral("Export data");
    CommonPages CommonOptions = AllCommonOptions;
    bool AutoChangeFileExt = true;
    QString FileName;
    bool ShowFile = true;
    bool ConfirmAbort = true;
    QString ExportTitle = QStringLiteral("Exporting data...");
    QString StartExportCaption = QStringLiteral("&Start Export");
    QString CloseCaption = QStringLiteral("Close");
    QString CancelCaption = QStringLiteral("Cancel");
    ExportFormats DefaultFormats;
    QString SaveFileName;
    StoredSettings SaveOptions;
    bool AutoSaveOptions = false;
    bool AutoLoadOptions = false;
    bool SaveLoadButtons = true;
    ExportLinesEvent OnGetExportHeader;
    ExportLinesEvent OnGetExportFooter;
    bool OnlyVisibleFields = false;
    bool AllowOpenFile = true;
    bool FileNameEditable = true;

    // Runs the dialog; true, also when there is no dataset and nothing is shown.
    bool Execute();
    // Act on the form while Execute runs and the name is not empty; otherwise they do nothing.
    void LoadExportOptions(const QString& fileName);
    void SaveExportOptions(const QString& fileName);
    // The form while Execute runs.
    ExportForm* Form() const { return form_; }

private:
    ExportForm* form_ = nullptr;
};

} // namespace kestrum

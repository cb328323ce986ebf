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

class TFieldsPage;
class TFormatsPage;
class THeaderFooterPage;
class TCaptionsPage;
class THTMLOptionsPage;
class TExcelOptionsPage;
class TSQLOptionsPage;
class TRTFOptionsPage;
class TXMLOptionsPage;

enum class TWorkState { wsNone, wsRun };

// The events a program can handle for every export the dialog runs; each gets the running writer.
struct ExportDialogEvents {
    using TVExportEvent = std::function<void(TVExport& sender)>;
    using TVRecordExportedEvent = std::function<void(TVExport& sender, int recNo)>;
    using TVGetExportTextEvent = std::function<void(TVExport& sender, const FieldDef& field, QString& text)>;

    TVExportEvent OnBeginExport;
    TVExportEvent OnEndExport;
    TVRecordExportedEvent OnRecordExported;
    TVGetExportTextEvent OnGetExportText;
    TVExportEvent OnStopExport;
    TVHTMLExport::TGetHTMLCellParams OnGetHTMLCellParams;
    TVRTFExport::TGetRTFCellParams OnGetRTFCellParams;
};

// The export dialog form: the kind and the destination, the pages that shape the export, and Start with its
// record counter. It holds one writer of each class and runs the chosen one; it stays open after an export.
class TfrmExport : public QDialog {
public:
    explicit TfrmExport(QWidget* parent = nullptr);
    ~TfrmExport() override;

    // Settings handed over by the dialog component.
    bool OnlyVisibleFields = false;
    QString Title;
    QString ExportTitle;
    QString StartExportCaption;
    QString CloseCaption;
    QString CancelCaption;
    TCommonOptions CommonOptions = AllCommonOptions;
    bool AutoChangeFileExt = true;
    bool ConfirmAbort = true;
    QString SaveFileName;
    TSaveOptions SaveOptions;
    ExportDialogEvents Events;

    Table* Dataset() const { return dataset_; }
    void SetDataSet(Table* dataset);
    bool IsVisibleField(const FieldDef& field) const { return !OnlyVisibleFields || field.visible; }
    // Offers the kinds in this order; the selection stays on its kind when that is still offered.
    void SetAllowedExports(TAllowedExports kinds);
    void SetFileName(const QString& fileName);
    void SetShowFile(bool value);
    void SetAllowOpenFile(bool value);
    void SetSaveLoadButtons(bool value);
    void SetDefaultFormats(const TVFormats& formats);
    const TVFormats& DefaultFormats() const { return defaultFormats_; }
    void InitFormats();
    void InitColons();

    // Selects the kind's radio item when it is offered; false when it is not.
    bool SelectExportType(TAllowedExport kind);
    TAllowedExport GetExportType() const;
    TVExport& CurrentWriter() const { return *current_; }
    // Every writer, in component order.
    std::array<TVExport*, 9> Writers();

    void FormShow();
    void rgExpTypeClick();
    void btSelectFileClick();
    void edFileNameChange();
    void btStartExportClick();
    void btCancelClick();
    void SetWorkState(TWorkState state);
    TWorkState WorkState() const { return workState_; }
    void SetRecordsExported(int n);
    int RecordsExported() const { return recordsExported_; }

    void ExpBeginExport(TVExport& sender);
    void ExpEndExport(TVExport& sender);
    void ExpRecordExported(TVExport& sender, int recNo);
    void ExpGetExportText(TVExport& sender, const FieldDef& field, QString& text);
    // A counting or measuring pass read a record: shown, and Cancel can be clicked.
    void ExpRecordFetched(int recNo);

    void SaveExportOptions(const QString& fileName);
    void LoadExportOptions(const QString& fileName);
    void btSaveOptionsClick();
    void btLoadOptionsClick();

    TVExcelExport ExcelExp;
    TVRTFExport RTFExp;
    TVHTMLExport HTMLExp;
    TVASCIIExport ASCIIExp;
    TVXMLExport XMLExp;
    TVDBFExport DBFExp;
    TVLaTeXExport LaTeXExp;
    TVSQLExport SQLExp;
    TVClipboardExport ClipboardExp;

    QLineEdit* edFileName;
    QPushButton* btSelectFile;
    QCheckBox* cbShowFile;
    QTabWidget* Pages;
    QWidget* tsExportType;
    QGroupBox* rgExpType;
    QButtonGroup* rgExpTypeItems;
    QPushButton* btSaveOptions;
    QPushButton* btLoadOptions;
    TFieldsPage* tsFields;
    TFormatsPage* tsFormats;
    THeaderFooterPage* tsHeaderFooter;
    TCaptionsPage* tsCaptions;
    THTMLOptionsPage* tsHTMLOptions;
    TExcelOptionsPage* tsExcelOptions;
    TSQLOptionsPage* tsSQLOptions;
    TRTFOptionsPage* tsRTFOptions;
    TXMLOptionsPage* tsXMLOptions;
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
    void prepareWriter(TAllowedExport kind);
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
    TVFormats defaultFormats_;
    TVExport* current_ = &ExcelExp;
    TWorkState workState_ = TWorkState::wsNone;
    int recordsExported_ = 0;
    bool shown_ = false;
    QString saveFilter_;
    QString defaultExt_;
    std::optional<qint64> eventsHandledAt_; // monotonic milliseconds
};

// The export dialog component: point it at an open table and execute it. Each Execute builds the form anew,
// hands it these settings, shows it modally and frees it when the user closes it.
class TVExportDialog : public ExportDialogEvents {
public:
    using TVGetExportColonEvent = std::function<void(TVExport& sender, QStringList& lines)>;

    TAllowedExports AllowedExports = AllAllowedExports;
    Table* Dataset = nullptr;
    QString Title = QStringLiteral("Export data");
    TCommonOptions CommonOptions = AllCommonOptions;
    bool AutoChangeFileExt = true;
    QString FileName;
    bool ShowFile = true;
    bool ConfirmAbort = true;
    QString ExportTitle = QStringLiteral("Exporting data...");
    QString StartExportCaption = QStringLiteral("&Start Export");
    QString CloseCaption = QStringLiteral("Close");
    QString CancelCaption = QStringLiteral("Cancel");
    TVFormats DefaultFormats;
    QString SaveFileName;
    TSaveOptions SaveOptions;
    bool AutoSaveOptions = false;
    bool AutoLoadOptions = false;
    bool SaveLoadButtons = true;
    TVGetExportColonEvent OnGetExportHeader;
    TVGetExportColonEvent OnGetExportFooter;
    bool OnlyVisibleFields = false;
    bool AllowOpenFile = true;

    // Runs the dialog; true, also when there is no dataset and nothing is shown.
    bool Execute();
    // Act on the form while Execute runs and the name is not empty; otherwise they do nothing.
    void LoadExportOptions(const QString& fileName);
    void SaveExportOptions(const QString& fileName);
    // The form while Execute runs.
    TfrmExport* Form() const { return form_; }

private:
    TfrmExport* form_ = nullptr;
};

} // namespace kestrum

#pragma once

#include "platform/fontspec.h"

#include <QFrame>
#include <QLabel>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kestrum {

class ExcelWriter;
class HtmlWriter;
class RtfWriter;
class SqlWriter;
class XmlWriter;

// The box's text as an integer of the class library's conversion (sign, decimal digits or "$" and hex
// digits); nothing when it holds none.
std::optional<int> IntegerIn(const QLineEdit* box);
// Throws ConvertError "<text> is not a valid integer value" when the text holds no integer.
void CheckText(const QLineEdit* box);
// Checks each box when the user leaves it; the error is shown and the box keeps its text.
void AddIntegerCheck(QLineEdit* box);

// A panel or label of the HTML preview that answers a click.
class ClickPanel : public QFrame {
public:
    explicit ClickPanel(QWidget* parent) : QFrame(parent) { setAutoFillBackground(true); }
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class ClickLabel : public QLabel {
public:
    ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
    std::function<void()> OnClick;
    int Tag = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The sample of a font: "AaBbCc XxYyZz" centred in a white box with a black outline, black unless the
// colour is kept. A double click does what the box's "Select..." button does.
class FontSample : public QWidget {
public:
    explicit FontSample(QWidget* parent);

    std::function<FontSpec()> Font;
    std::function<bool()> KeepColor;
    std::function<void()> OnDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Opens the font dialog on a copy of the font; on confirmation the font takes the choice and the sample
// is repainted. True when the user confirmed.
bool CheckFont(FontSpec& font, QWidget* sample);

// "&HTML Options": the colour preview with its templates, the basic and the advanced settings.
class HtmlOptionsPage : public QWidget {
public:
    HtmlOptionsPage(HtmlWriter& writer, QWidget* parent);

    // Fills the page from the writer when the dialog is shown.
    void Init();
    void PrepareHTMLExport();
    // Off, the style sheet is named only through its "..." dialog.
    void SetStyleSheetEditable(bool value);
    // Asked before a template is saved; without it any file may be written.
    std::function<bool(const QString& fileName, bool askToReplace)> ApproveWrite;

    void RefreshHTMLPreview();
    void SetCustomTemplate();
    void cbxTemplateChange();
    void onBackgroundColorClicked();
    void onHeaderRowColorClicked();
    void onHeaderTextColorClicked();
    void onOddRowColorClicked();
    void onTableColorClicked();
    void onTableTextColorClicked();
    void lbHTMLDefaultTextClick(const ClickLabel* sender);
    void btSaveTemplateClick();
    void btLoadTemplateClick();
    void rgHTMLCSSClick();
    void btHTMLCSSClick();
    void btHTMLBackGroundClick();
    void cbHTMLMaxRecordsClick();

    QTabWidget* pcHTML;
    QWidget* tsHTMLPreview;
    QWidget* tsHTMLBasic;
    QWidget* tsHTMLAdvanced;
    ClickPanel* BackPanel;
    ClickLabel* lbHTMLDefaultText;
    ClickLabel* lbHTMLLink;
    ClickLabel* lbHTMLVLink;
    ClickLabel* lbHTMLALink;
    ClickPanel* ColHead[3];
    ClickLabel* Head[3];
    ClickPanel* Row[6];    // rows 1 and 3
    ClickPanel* OddRow[6]; // rows 2 and 4
    ClickLabel* Data[12];  // by column, top to bottom
    QComboBox* cbxTemplate;
    QPushButton* btSaveTemplate;
    QPushButton* btLoadTemplate;
    QLineEdit* edHTMLTitle;
    QGroupBox* rgHTMLCSS;
    QRadioButton* rbCSSInternal;
    QRadioButton* rbCSSExternal;
    QLineEdit* edHTMLCSS;
    QPushButton* btHTMLCSS;
    QComboBox* HTMLDefaultFont;
    QLineEdit* edHTMLBackGround;
    QPushButton* btHTMLBackGround;
    QLineEdit* edHTMLBodyAdvanced;
    QLineEdit* seHTMLTableCellPadding;
    QLineEdit* seHTMLTableCellSpacing;
    QLineEdit* seHTMLTableBorder;
    QLineEdit* edHTMLTableAdvanced;
    QCheckBox* cbHTMLMaxRecords;
    QLineEdit* seHTMLMaxRecords;

private:
    QWidget* buildPreview();
    QWidget* buildBasic();
    QWidget* buildAdvanced();
    // Opens the colour dialog at the colour; on confirmation stores the choice and makes the template Custom.
    bool chooseColor(int& color);
    // The same, then refreshes the preview.
    void pickColor(int& color);

    HtmlWriter& writer_;
};

// "&Excel Options": page header and footer, the default and the row-header font.
class ExcelOptionsPage : public QWidget {
public:
    ExcelOptionsPage(ExcelWriter& writer, QWidget* parent);

    void PrepareExcelExport();
    void btExcelDFontSelectClick();
    void btExcelHFontSelectClick();

    QLineEdit* edExcelPageHeader;
    QLineEdit* edExcelPageFooter;
    FontSample* pbxExcelDefaultFont;
    QPushButton* btExcelDFontSelect;
    FontSample* pbxExcelHeaderFont;
    QPushButton* btExcelHFontSelect;

private:
    ExcelWriter& writer_;
};

// "&SQL Options": the CREATE TABLE statement, the commits and the other statement texts.
class SqlOptionsPage : public QWidget {
public:
    SqlOptionsPage(SqlWriter& writer, QWidget* parent);

    void Init();
    void PrepareSQLExport();
    void cbSQLCreateTableClick();
    void cbSQLUseCommitClick();
    void cbSQLCommitAfterClick();

    QCheckBox* cbSQLCreateTable;
    QLineEdit* edSQLTableName;
    QCheckBox* cbSQLUseCommit;
    QLineEdit* seSQLCommitRecCount;
    QLineEdit* edSQLCommitStatement;
    QCheckBox* cbSQLCommitAfter;
    QLineEdit* edSQLNullStr;
    QLineEdit* edSQLStatementTerm;

private:
    SqlWriter& writer_;
};

// "Word/RTFOptions": the default and the header font.
class RtfOptionsPage : public QWidget {
public:
    RtfOptionsPage(RtfWriter& writer, QWidget* parent);

    void btRTFDFontSelectClick();
    void btRTFHFontSelectClick();

    FontSample* pbxRTFDefaultFont;
    QPushButton* btRTFDFontSelect;
    FontSample* pbxRTFHeaderFont;
    QPushButton* btRTFHFontSelect;

private:
    RtfWriter& writer_;
};

// "XML Options": the encoding and the standalone declaration.
class XmlOptionsPage : public QWidget {
public:
    XmlOptionsPage(XmlWriter& writer, QWidget* parent);

    void Init();
    void PrepareXMLExport();

    QLineEdit* edXMLEncoding;
    QCheckBox* cbXMLStandAlone;

private:
    XmlWriter& writer_;
};

} // namespace kestrum

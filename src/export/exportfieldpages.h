#pragma once

#include "export/vformats.h"
#include "platform/fielddef.h"

#include <QListWidget>
#include <QStringList>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kestrum {

// The format suggestions offered for a user format of a field of this type, in order.
QStringList UserFormatSuggestions(FieldType type);

// NAME=value lines as the class library's name=value access treats them: names matched without regard to
// case, the first line with the name is the one read or rewritten, and an empty value removes that line.
QString ValueOfName(const QStringList& lines, const QString& name);
void SetValueOfName(QStringList& lines, const QString& name, const QString& value);

// The text of a memo as its lines: none for an empty memo, and no empty line after a final line break.
QStringList MemoLines(const QString& text);

// A field list of the Fields page. Each item shows a field's display label and carries its name. It takes
// drops only from its partner list; a drop calls OnDrop and moves nothing by itself.
class FieldList : public QListWidget {
public:
    explicit FieldList(QWidget* parent);

    FieldList* Partner = nullptr;
    std::function<void()> OnDrop;

    void AddField(const QString& label, const QString& name);
    QString FieldName(int row) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// "Fields": the offered fields on the left, the exported ones on the right.
class FieldsPage : public QWidget {
public:
    explicit FieldsPage(QWidget* parent);

    // Offers the fields: all on the left, none exported.
    void Fill(const QList<FieldDef>& offered);
    // The exported fields' names, in list order; empty exports every visible non-blob field.
    QStringList ExportedFieldNames() const;
    // The exported fields' display labels, in list order.
    QStringList ExportedLabels() const;
    // Puts the fields whose labels are listed on the right, the others on the left, each in offered order.
    void SetExportedLabels(const QStringList& labels);

    void btIncludeClick();
    void btIncludeAllClick();
    void btExcludeClick();
    void btExcludeAllClick();
    void SrcListDragDrop();
    void DstListDragDrop();
    // The page became the active one.
    void PagesChange();
    void SetButtons();
    static int GetFirstSelection(const QListWidget* list);
    // Moves the selected items to the end of the target, walking from the last item up.
    static void MoveSelected(QListWidget* list, QListWidget* target);
    void SetItem(QListWidget* list, int index);

    FieldList* SrcList;
    FieldList* DstList;
    QPushButton* btInclude;
    QPushButton* btIncludeAll;
    QPushButton* btExclude;
    QPushButton* btExcludeAll;

private:
    void moveFrom(FieldList* from, FieldList* to);
    void moveAll(FieldList* from, FieldList* to);

    QList<FieldDef> offered_;
};

// "Formats": the six common format strings and the per-field user formats.
class FormatsPage : public QWidget {
public:
    explicit FormatsPage(QWidget* parent);

    // Offers the fields whose values take a format; the User group is disabled when there are none.
    void Fill(const QList<FieldDef>& offered);
    void InitFormats(const ExportFormats& formats);
    // The six boxes into the formats, through their setters (an empty box gives the setter's fallback).
    void ApplyFormats(ExportFormats& formats) const;
    QStringList UserFormats() const;

    void cbxFieldNamesChange();
    void btAddUserFormatClick();
    void btEditUserFormatClick();
    void btDeleteUserFormatClick();
    void btClearUserFormatsClick();
    void SetUserFormatsButtons();

    QLineEdit* eIntFormat;
    QLineEdit* eFloatFormat;
    QLineEdit* eDateFormat;
    QLineEdit* eTimeFormat;
    QLineEdit* eDateTimeFormat;
    QLineEdit* eCurFormat;
    QGroupBox* gbUser;
    QComboBox* cbxFieldNames;
    QComboBox* cbxUserFormats;
    QListWidget* lbUserFormats;
    QPushButton* btAddUserFormat;
    QPushButton* btEditUserFormat;
    QPushButton* btDeleteUserFormat;
    QPushButton* btClearUserFormats;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<FieldDef> formatted_;
};

// "Header & Footer": the lines written before and after the table.
class HeaderFooterPage : public QWidget {
public:
    explicit HeaderFooterPage(QWidget* parent);

    void InitColons(const QStringList& header, const QStringList& footer);
    QStringList HeaderLines() const;
    QStringList FooterLines() const;

    QPlainTextEdit* mmHeader;
    QPlainTextEdit* mmFooter;
};

// "Captions": one row per offered field, its label and the caption its column gets.
class CaptionsPage : public QWidget {
public:
    explicit CaptionsPage(QWidget* parent);

    void InitCaptions(const QList<FieldDef>& offered);
    // One NAME=caption line per row.
    QStringList CaptionLines() const;

    QTableWidget* sgCaptions;
};

} // namespace kestrum

#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kestrum {

class TimeEditPage;

// The advanced editor of the Time Edit page: the whole time card as plain text ("TIME"), or the vacation/sick
// entries with deleting and their time given back to the balances ("VAC"), as the page's AdvancedMode says.
// It saves to the page's employee, found again by record, in one post.
class AdvancedEditor : public QDialog {
    Q_OBJECT
public:
    AdvancedEditor(TimeEditPage& page, QWidget* parent = nullptr);

    void onShow();
    void onCardTextChanged();
    void onEntryListRightClicked(const QPoint& position); // a right click
    void onDeleteEntryClicked();
    void onSaveClicked();   // "Save"
    void onCancelClicked(); // "Cancel"

    QPlainTextEdit* cardEdit; // the card, TIME only
    QListWidget* entryList;   // the entries, VAC only
    QWidget* VacPanel;        // entryList with its headings and hint
    QStringList vacSicLines;  // the VacSic lines; row i of the list is line i
    QMenu* entryMenu;
    QAction* deleteEntryAction;
    QPushButton* saveButton;
    QPushButton* cancelButton;

    // The time of the entries deleted since the form was shown, to be given back on saving.
    int VacationHours = 0;
    int VacationMinutes = 0;
    int SickHours = 0;
    int SickMinutes = 0;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveCard();
    void saveEntries();

    TimeEditPage& page_;
    QStringList openedCard_;   // the card as it was loaded into the editor
    QStringList openedVacSic_; // VacSic as it was loaded into vacSicLines
};

} // namespace kestrum

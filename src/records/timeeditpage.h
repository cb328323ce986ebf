#pragma once

#include "records/cardlines.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace kestrum {

struct MainFormState;
class DateBox;
class CalendarWidget;
class EntryEditor;
class AdvancedEditor;

namespace timeedit {
inline const QString NotFoundMessage = QStringLiteral("Error: Employee not found!");
// A change is refused when the card no longer holds what the form was showing; punches only add lines at the end.
inline const QString ChangedMessage =
    QStringLiteral("This employee's record changed while it was being edited, so nothing was changed. Please look "
                   "at it again and repeat the change.");
} // namespace timeedit

// The Time Edit page of the administrative options form: one employee's punches of a chosen day as pairs, with
// deleting a pair, the entry editor to add or change one and the advanced editor for the raw card and the
// vacation/sick entries.
//
// The page keeps the record id of the chosen employee and goes back to it before every read and every change:
// punches from the keypad, the network and the scanner run while the form is open and move the employee table
// to other records, and a change must still reach this employee's card and keep their punches.
class TimeEditPage : public QWidget {
    Q_OBJECT
public:
    explicit TimeEditPage(MainFormState& main, QWidget* parent = nullptr);
    ~TimeEditPage() override;

    // What the options form does for the page each time it is shown.
    void onShow();
    // Chooses the employee handed over by the employee editor, by its record; the date is picked next.
    void OpenEmployee(const QString& name, qint64 recordId);

    void onEmployeeChosen(); // an employee chosen from the list or typed and entered
    void onDateBoxClicked(); // the date box clicked or entered
    void ListDayPunches();
    cardlines::DayRange FindDayRange() const;
    void onInListClicked();
    void onOutListClicked();
    void onAddPairClicked();             // "+"
    void onDeletePairClicked();          // "-"
    void onEditPairClicked();            // "Edit"
    void onAdvancedTimeEditClicked();
    void onRefreshClicked();             // "Refresh"
    void onAdvancedVacSickEditClicked();

    // The chosen date as MMDDYYYY.
    QString ChosenDate() const;
    // The selected row of the lists, -1 for none, and its card lines.
    int SelectedIndex() const;
    std::optional<cardlines::Row> SelectedRow() const;
    // Moves the employee table to the chosen employee and loads loadedCard with the card as it is now. False, after
    // "Error: Employee not found!", when the record is gone; false at once when no employee is chosen.
    bool LocateEmployee();
    // Whether the card just loaded still holds every line the lists were made from, where they were: punches
    // only ever add lines at the end. Otherwise says so and lists the day again.
    bool CardStillListed();
    // Stores the card lines as the employee's Data in one post; the table must stand on the employee.
    void StoreCard(const QStringList& lines);
    MainFormState& Main() const { return main_; }

    // Hand-over members.
    QString EntryMode;    // "EDIT" or "ADD"
    QString AdvancedMode; // "TIME" or "VAC"
    int DayFirstLine = -1;
    int LastCardLine = -1;

    QComboBox* employeeBox;
    DateBox* dateBox;
    CalendarWidget* calendar;
    QListWidget* inList;
    QListWidget* outList;
    QPushButton* addPairButton;
    QPushButton* deletePairButton;
    QPushButton* editPairButton;
    QPushButton* advancedTimeEditButton;
    QPushButton* refreshButton;
    QPushButton* advancedVacSickEditButton;
    QStringList loadedCard; // the chosen employee's card as last loaded

    EntryEditor* entryEditor;
    AdvancedEditor* advancedEditor;

private:
    void clockedInCaution();

    MainFormState& main_;
    qint64 employee_ = -1;
    std::vector<cardlines::Row> rows_; // of the last listing
    QStringList listedCard_;           // the card the rows were made from
};

} // namespace kestrum

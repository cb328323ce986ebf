#pragma once

#include "records/cardlines.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrum {

class DateBox;
class CalendarWidget;
class TimeEditPage;
class UpDown;

// The entry editor: changes the pair selected on the Time Edit page ("EDIT") or adds a pair ("ADD"), as the
// page's EntryMode says. It goes back to the page's employee and reads the card afresh just before it writes,
// and writes in one post.
class EntryEditor : public QDialog {
    Q_OBJECT
public:
    EntryEditor(TimeEditPage& page, QWidget* parent = nullptr);

    void onShow();
    void onInDateBoxClicked(); // also when it takes the focus
    void onOutDateBoxClicked();
    void onInCalendarChanged();
    void onOutCalendarChanged();
    void onApplyClicked();  // "Apply" / "Add"
    void onCancelClicked(); // "Cancel"

    // Two hour digits, two minute digits and the AM/PM text as HHMM on the 24-hour clock.
    static QString To24HourClock(const QString& hhmmMarker) { return cardlines::To24HourClock(hhmmMarker); }

    QLabel* inAfterLabel;  // "after:"
    QLabel* inBeforeLabel; // "before:"
    QLabel* outAfterLabel;
    QLabel* outBeforeLabel;
    QLabel* inDateLabel; // the IN side's date
    QLabel* inTimeLabel; // the IN side's time
    QLabel* outDateLabel;
    QLabel* outTimeLabel;
    DateBox* inDateBox;
    DateBox* outDateBox;
    CalendarWidget* inCalendar;
    CalendarWidget* outCalendar;
    QLineEdit* inHourEdit;
    QLineEdit* inMinuteEdit;
    QLineEdit* outHourEdit;
    QLineEdit* outMinuteEdit;
    UpDown* inHourUpDown;
    UpDown* inMinuteUpDown;
    UpDown* outHourUpDown;
    UpDown* outMinuteUpDown;
    QComboBox* inMarkerBox;  // IN AM/PM
    QComboBox* outMarkerBox; // OUT AM/PM
    QPushButton* applyButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls of one panel, "Clock In" or "Clock Out".
    struct Side {
        QLabel* date;
        QLabel* time;
        DateBox* box;
        CalendarWidget* calendar;
        QLineEdit* hour;
        UpDown* hourUpDown;
        QLineEdit* minute;
        UpDown* minuteUpDown;
        QComboBox* marker;
    };
    void showRowSide(const Side& side, const QString& rowText);
    void dropDown(DateBox* box, CalendarWidget* calendar);
    bool checkBoxes();
    QString lineOf(QChar kind, const Side& side) const;
    void edit(const QString& newIn, const QString& newOut);
    void add(const QString& newIn, const QString& newOut);

    TimeEditPage& page_;
    std::array<Side, 2> sides_;
    cardlines::Row row_; // EDIT: the card lines of the page's row
};

} // namespace kestrum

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
class TDCCalendar;
class TimeEditPage;
class TUpDown;

// The entry editor: changes the pair selected on the Time Edit page ("EDIT") or adds a pair ("ADD"), as the
// page's EntryMode says. It goes back to the page's employee and reads the card afresh just before it writes,
// and writes in one post.
class TForm11 : public QDialog {
    Q_OBJECT
public:
    TForm11(TimeEditPage& page, QWidget* parent = nullptr);

    void FormShow();
    void ComboBox3Click(); // also when it takes the focus
    void ComboBox4Click();
    void DCCalendar1Change();
    void DCCalendar2Change();
    void Button1Click(); // "Apply" / "Add"
    void Button2Click(); // "Cancel"

    // Two hour digits, two minute digits and the AM/PM text as HHMM on the 24-hour clock.
    static QString To24HourClock(const QString& hhmmMarker) { return cardlines::To24HourClock(hhmmMarker); }

    QLabel* Label1; // "after:"
    QLabel* Label2; // "before:"
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5; // the IN side's date
    QLabel* Label8; // the IN side's time
    QLabel* Label11;
    QLabel* Label14;
    DateBox* ComboBox3;
    DateBox* ComboBox4;
    TDCCalendar* DCCalendar1;
    TDCCalendar* DCCalendar2;
    QLineEdit* Edit4;  // IN hour
    QLineEdit* Edit5;  // IN minute
    QLineEdit* Edit9;  // OUT hour
    QLineEdit* Edit10; // OUT minute
    TUpDown* UpDown1;
    TUpDown* UpDown2;
    TUpDown* UpDown3;
    TUpDown* UpDown4;
    QComboBox* ComboBox1; // IN AM/PM
    QComboBox* ComboBox2; // OUT AM/PM
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls of one panel, "Clock In" or "Clock Out".
    struct Side {
        QLabel* date;
        QLabel* time;
        DateBox* box;
        TDCCalendar* calendar;
        QLineEdit* hour;
        TUpDown* hourUpDown;
        QLineEdit* minute;
        TUpDown* minuteUpDown;
        QComboBox* marker;
    };
    void showRowSide(const Side& side, const QString& rowText);
    void dropDown(DateBox* box, TDCCalendar* calendar);
    bool checkBoxes();
    QString lineOf(QChar kind, const Side& side) const;
    void edit(const QString& newIn, const QString& newOut);
    void add(const QString& newIn, const QString& newOut);

    TimeEditPage& page_;
    std::array<Side, 2> sides_;
    cardlines::Row row_; // EDIT: the card lines of the page's row
};

} // namespace kestrum

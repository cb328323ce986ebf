#pragma once

#include "calendar/calendarmodel.h"

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QPainter;

namespace kestrum {

class MonthPopup;
class CalendarWidget;

using DateChangedHandler = std::function<void(CalendarWidget* sender, const QDateTime& newDate)>;

// A month calendar drawn entirely by itself: a title that opens the month selector, the weekday names
// and six weeks of days, optionally with week numbers. Forms keep it hidden and drop it down under a
// date box with DropDownAt.
class CalendarWidget : public QWidget {
    Q_OBJECT

public:
    explicit CalendarWidget(QWidget* parent = nullptr);
    ~CalendarWidget() override;

    QDateTime Date() const;
    void SetDate(const QDateTime& value);
    void SetDate(const QDate& day) { SetDate(QDateTime(day, QTime(0, 0))); }
    int GetDateElement(int index) const { return model_.GetDateElement(index); }
    void SetDateElement(int index, int value);
    int Year() const { return GetDateElement(1); }
    int Month() const { return GetDateElement(2); }
    int Day() const { return GetDateElement(3); }
    void SetYear(int value) { SetDateElement(1, value); }
    void SetMonth(int value) { SetDateElement(2, value); }
    void SetDay(int value) { SetDateElement(3, value); }

    // Colours by index: 1 SelFontColor, 2 SelBackColor, 3 TitleFontColor, 4 TitleBackColor,
    // 5 OtherMonthColor, 6 TodayColor.
    QColor GetColor(int index) const;
    void SetColor(int index, const QColor& color);
    QColor SelFontColor() const { return GetColor(1); }
    QColor SelBackColor() const { return GetColor(2); }
    QColor TitleFontColor() const { return GetColor(3); }
    QColor TitleBackColor() const { return GetColor(4); }
    QColor OtherMonthColor() const { return GetColor(5); }
    QColor TodayColor() const { return GetColor(6); }
    void SetSelFontColor(const QColor& c) { SetColor(1, c); }
    void SetSelBackColor(const QColor& c) { SetColor(2, c); }
    void SetTitleFontColor(const QColor& c) { SetColor(3, c); }
    void SetTitleBackColor(const QColor& c) { SetColor(4, c); }
    void SetOtherMonthColor(const QColor& c) { SetColor(5, c); }
    void SetTodayColor(const QColor& c) { SetColor(6, c); }
    // The background (the control's own colour) and the text colour of the font.
    QColor Color() const { return color_; }
    void SetBackgroundColor(const QColor& color);
    QColor FontColor() const { return palette().color(QPalette::WindowText); }

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    CalendarOptions Options() const { return model_.Options(); }
    void SetOptions(CalendarOptions options) { model_.SetOptions(options); }
    CalendarSelection SelectType() const { return model_.SelectType(); }
    void SetSelectType(CalendarSelection type) { model_.SetSelectType(type); }
    bool MultiSelect() const { return model_.MultiSelect(); }
    void SetMultiSelect(bool on) { model_.SetMultiSelect(on); }

    DateChangedHandler OnChange;

    // The month selector over the title.
    MonthPopup* Popup() const { return popup_; }
    bool PopupOpen() const { return model_.PopupOpen(); }
    void ShowPopupSelector();
    void ClosePopupSelector(bool accept);

    bool DropDownMode() const { return model_.DropDownMode(); }
    // The temporary form while dropped down, else null.
    QDialog* DropDownForm() const { return dropDownForm_; }
    // How the last drop-down was left with the keyboard: 1 Tab, -1 Shift+Tab, 0 otherwise.
    int LeftByTab() const { return leftByTab_; }

    const calendar::CalendarModel& Model() const { return model_; }
    calendar::CalendarGrid Grid() const { return model_.Grid(); }
    QRect TitleRect() const { return model_.Grid().titleRect(); }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend bool DropDownAt(CalendarWidget& calendar, int x, int y);

    void Change();
    void ApplyBounds();
    void EndDropDown(bool ok);
    void PaintCell(QPainter& painter, const calendar::CellLook& cell, const QColor& selText, const QColor& normalText);

    calendar::CalendarModel model_;
    MonthPopup* popup_ = nullptr;
    QPointer<QDialog> dropDownForm_;
    std::array<QColor, 6> colors_;
    QColor color_;
    bool autoSize_ = true;
    bool applyingBounds_ = false;
    int leftByTab_ = 0;
};

// Shows the calendar alone in a borderless modal window whose top-left corner is at the screen point
// (x, y), moved left or up as far as needed to keep it on the screen. True when the user chose a day
// (Enter or a click on a day); otherwise the date it had before is put back. Either way the calendar
// returns to its own parent, hidden.
bool DropDownAt(CalendarWidget& calendar, int x, int y);

} // namespace kestrum

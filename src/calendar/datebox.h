#pragma once

#include <QComboBox>
#include <functional>

namespace kestrum {

class CalendarWidget;

// A date box: shows a date and drops a calendar down instead of a list.
class DateBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnClick; // the drop-down button or a click
    std::function<void()> OnEnter; // the box took the focus from the keyboard
    void showPopup() override;
    // Shows the text as the box's only entry; an empty text empties the box.
    void SetText(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// Drops the calendar down under the box, 7 pixels to the left of it; true when a day was chosen. When Tab or
// Shift+Tab closed the calendar, the focus goes on from the box as that key does.
bool DropDownUnder(QWidget* box, CalendarWidget& calendar);

} // namespace kestrum

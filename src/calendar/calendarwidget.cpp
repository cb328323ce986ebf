/*
 * Paints a month calendar and forwards its keys and mouse presses to a CalendarModel, which
 * decides what they do; the model's hooks call back here to repaint, report a changed date, move
 * the pointer and refit the size. A MonthPopup picks another month and year: while it is open, an
 * application-wide event filter closes it on a left click outside both windows, and one calendar
 * at a time can have it open. DropDownAt lends the calendar to a borderless modal dialog and
 * afterwards puts it back where it was. Model calls that can throw the conversion error go through
 * Guarded.
 */
#include "calendar/calendarwidget.h"

#include "calendar/monthpopup.h"
#include "platform/application.h"
#include "platform/systemclock.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace kestrum {

namespace {

// Clicks outside the calendar and its selector close the selector. One selector is open at a time, so
// one filter serves the whole program.
class CalendarMouseHook : public QObject {
public:
    explicit CalendarMouseHook(CalendarWidget* calendar) : calendar_(calendar) {}

    // Watches left-button presses and releases only, and never consumes an event, so the click
    // still reaches its target after the selector closes.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease: break;
        default: return false;
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Every widget of a propagation chain sees the event; the first window-level delivery decides.
        if (mouse->button() != Qt::LeftButton || !watched->isWidgetType())
            return false;
        // calendar_ is a QPointer, so a destroyed calendar reads as null.
        CalendarWidget* calendar = calendar_;
        if (!calendar || !calendar->PopupOpen())
            return false;
        const QPoint point = mouse->globalPosition().toPoint();
        // Both rectangles are in global coordinates: the calendar's own area and the selector's
        // frame.
        const QRect calendarRect(calendar->mapToGlobal(QPoint(0, 0)), calendar->size());
        const QRect selectorRect = calendar->Popup()->frameGeometry();
        if (!calendarRect.contains(point) && !selectorRect.contains(point))
            calendar->ClosePopupSelector(false);
        return false;
    }

private:
    QPointer<CalendarWidget> calendar_;
};

// The one installed filter and the calendar whose selector is open; ShowPopupSelector closes any
// other calendar's selector first, so these describe a single calendar.
CalendarMouseHook* mouseHook = nullptr;
QPointer<CalendarWidget> openCalendar;

// Installed on the application, so it sees the mouse events of every window.
void InstallMouseHook(CalendarWidget* calendar)
{
    openCalendar = calendar;
    mouseHook = new CalendarMouseHook(calendar);
    qApp->installEventFilter(mouseHook);
}

// With no hook installed it only clears openCalendar.
void RemoveMouseHook()
{
    if (mouseHook) {
        qApp->removeEventFilter(mouseHook);
        delete mouseHook;
        mouseHook = nullptr;
    }
    openCalendar = nullptr;
}

// The drop-down window: the calendar alone inside a thin border.
class DropDownForm : public QDialog {
public:
    // The one-pixel margins leave room for the frame painted below, and the fixed-size constraint
    // makes the dialog take the calendar's size.
    DropDownForm() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        // Shrunk by one pixel so the right and bottom lines fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

CalendarWidget::CalendarWidget(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers every pixel itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    const QPalette pal = palette();
    color_ = pal.color(QPalette::Base);
    // GetColor and SetColor address these six as 1 to 6 in this order; SetColor shows where each
    // is used by what it repaints.
    colors_ = {pal.color(QPalette::HighlightedText), pal.color(QPalette::Highlight), pal.color(QPalette::WindowText),
               pal.color(QPalette::Button),          QColor(0x80, 0x80, 0x80),       QColor(0x80, 0x00, 0x00)};
    // The model repaints, reports changes, moves the pointer and refits bounds only through these
    // hooks.
    model_.hooks.invalidate = [this](const QRect& rect) { update(rect); };
    model_.hooks.invalidateAll = [this] { update(); };
    model_.hooks.change = [this] { Change(); };
    model_.hooks.movePointer = [this](const QPoint& point) { QCursor::setPos(mapToGlobal(point)); };
    model_.hooks.boundsChanged = [this] { ApplyBounds(); };
    // The selector's own closing goes through ClosePopupSelector, so the filter and the model's
    // popup flag are reset whichever side closes it.
    popup_ = new MonthPopup(this);
    popup_->OnCloseUp = [this](MonthPopup*, bool accept) { ClosePopupSelector(accept); };
    // An initial size; ApplyBounds then either fixes the size from the font or fits the cells to
    // it.
    resize(100, 100);
    ApplyBounds();
}

CalendarWidget::~CalendarWidget()
{
    // Only the calendar with the open selector owns the filter.
    if (openCalendar == this)
        RemoveMouseHook();
    // The selector is a child, deleted by QWidget's destructor after this body runs; clearing the
    // callback keeps it from calling back into this half-destroyed calendar.
    popup_->OnCloseUp = nullptr;
}

QDateTime CalendarWidget::Date() const { return QDateTime(model_.Date().date, model_.Date().time); }

// Goes through the model, so an out-of-range date throws and an equal one does nothing.
void CalendarWidget::SetDate(const QDateTime& value) { model_.SetDate({value.date(), value.time()}); }

void CalendarWidget::SetDateElement(int index, int value) { model_.SetDateElement(index, value); }

QColor CalendarWidget::GetColor(int index) const
{
    // Indexes outside 1-6 read as an invalid colour, and setting them is ignored.
    if (index < 1 || index > 6)
        return {};
    return colors_[std::size_t(index - 1)];
}

void CalendarWidget::SetColor(int index, const QColor& color)
{
    if (index < 1 || index > 6 || colors_[std::size_t(index - 1)] == color)
        return;
    colors_[std::size_t(index - 1)] = color;
    // Each colour repaints only where it is used: 1 and 2 the day area and the selector's items, 3
    // and 4 the title, 5 the leading and trailing cells and rows 2 to 7, 6 today's cell when today
    // is in the shown month.
    const calendar::CalendarGrid grid = model_.Grid();
    switch (index) {
    case 1:
    case 2:
        update(grid.dayArea());
        if (popup_->isVisible())
            popup_->InvalidateItems();
        break;
    case 3:
    case 4: update(grid.titleRect()); break;
    case 5:
        update(grid.leadingArea());
        update(grid.trailingArea());
        update(grid.rowsRect(2, 7));
        break;
    case 6: {
        const QDate today = SystemClock::Now().date();
        if (today.year() == Year() && today.month() == Month())
            update(grid.indexRect(today.day()));
        break;
    }
    default: break;
    }
}

void CalendarWidget::SetBackgroundColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void CalendarWidget::SetAutoSize(bool on)
{
    if (on == autoSize_)
        return;
    // ApplyBounds sets or lifts the fixed size; updateGeometry lets layouts read the new sizeHint.
    autoSize_ = on;
    ApplyBounds();
    updateGeometry();
}

void CalendarWidget::ShowPopupSelector()
{
    // An already open selector is left as it is.
    if (!popup_ || model_.PopupOpen())
        return;
    // The mouse filter is shared, so another calendar's selector is closed without taking its
    // month.
    if (openCalendar && openCalendar != this)
        openCalendar->ClosePopupSelector(false);
    // The calendar takes the focus so that losing it later, in focusOutEvent, closes the selector.
    if (focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus(Qt::OtherFocusReason);
    popup_->SetDate(model_.Date().date);
    popup_->PlacePopup();
    // The flag is set before the filter is installed, so the filter finds the selector open.
    model_.SetPopupOpen(true);
    InstallMouseHook(this);
}

void CalendarWidget::ClosePopupSelector(bool accept)
{
    if (!popup_ || !model_.PopupOpen())
        return;
    // The selector drops its mouse mode and the filter is removed before the window hides.
    popup_->CancelMode();
    RemoveMouseHook();
    popup_->HidePopup();
    // The focus returns to the calendar when it can take it.
    if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    if (accept) {
        const QDate current = model_.Date().date;
        // The day is limited to the chosen month: 31 January with April chosen gives 30 April.
        const int day = std::min(current.day(), calendar::CalendarDaysInMonth(popup_->Year(), popup_->Month()));
        Guarded([&] {
            model_.SetDate({calendar::EncodeDate(popup_->Year(), popup_->Month(), day), model_.Date().time});
        });
    }
    // Cleared whether or not the new date could be set.
    model_.SetPopupOpen(false);
}

QSize CalendarWidget::sizeHint() const
{
    const calendar::CalendarGrid grid = model_.Grid();
    // The grid's own size for its font-based cells.
    const QPoint size = grid.autoSize();
    return {size.x(), size.y()};
}

void CalendarWidget::Change()
{
    if (OnChange)
        OnChange(this, Date());
}

void CalendarWidget::ApplyBounds()
{
    // Guards against re-entry, since calls made from here, such as a resize, can lead back into
    // ApplyBounds.
    if (applyingBounds_)
        return;
    applyingBounds_ = true;
    // Inside the drop-down the dialog draws the frame, so the calendar has none.
    model_.SetBorder(model_.DropDownMode() ? 0 : 1);
    if (autoSize_) {
        const QFontMetrics metrics(font());
        // Each cell is as wide as the name of weekday 3 (Wednesday, counting Sunday as 0) plus 8
        // pixels and as tall as a text line plus 4; the control is then fixed to the size the grid
        // needs.
        model_.SetCellSize(metrics.horizontalAdvance(calendar::ShortDayName(3)) + 8, metrics.height() + 4);
        const QPoint size = model_.Grid().autoSize();
        setFixedSize(size.x(), size.y());
        model_.SetControlSize(size.x(), size.y());
    } else {
        // Without automatic sizing the limits are lifted and the cells share out whatever size the
        // control has.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        model_.FitCellsTo(width(), height());
    }
    applyingBounds_ = false;
    update();
}

void CalendarWidget::EndDropDown(bool ok)
{
    // Finishes the modal loop in DropDownAt; outside a drop-down there is no form and nothing
    // happens.
    if (dropDownForm_)
        dropDownForm_->done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void CalendarWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With automatic sizing the cell size is fixed, so a resize only records the control size;
    // otherwise the cells are refitted.
    if (autoSize_)
        model_.SetControlSize(width(), height());
    else
        ApplyBounds();
}

void CalendarWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font changes the cell size and with it the hint layouts read.
    if (event->type() == QEvent::FontChange) {
        ApplyBounds();
        updateGeometry();
    }
}

void CalendarWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    model_.SetFocused(true);
}

void CalendarWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    model_.SetFocused(false);
    // Losing focus closes the selector without taking its month.
    ClosePopupSelector(false);
}

bool CalendarWidget::event(QEvent* event)
{
    // Tab and Shift+Tab close a dropped-down calendar without a choice, so the focus can go on from its box.
    if (event->type() == QEvent::KeyPress && DropDownMode()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Caught here because QWidget::event moves the focus on Tab before keyPressEvent would
            // see it. leftByTab_ is -1 for Backtab or Shift+Tab and 1 for Tab.
            leftByTab_ = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier) ? -1 : 1;
            EndDropDown(false);
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CalendarWidget::keyPressEvent(QKeyEvent* event)
{
    // Consumed by default; outcome keeps this when KeyDown does not return, so the key is not
    // passed on.
    calendar::KeyOutcome outcome{true};
    Guarded([&] { outcome = model_.KeyDown(event->key(), event->modifiers()); });
    switch (outcome.action) {
    // Forwarded without modifiers; the model reports selector keys only for unmodified presses.
    case calendar::KeyAction::SelectorKey: Guarded([&] { popup_->KeyDown(event->key(), Qt::NoModifier); }); break;
    case calendar::KeyAction::SelectorAccept: ClosePopupSelector(true); break;
    case calendar::KeyAction::SelectorCancel: ClosePopupSelector(false); break;
    case calendar::KeyAction::OpenSelector: ShowPopupSelector(); break;
    // The model reports drop-down keys unconsumed; ending the dialog consumes them here.
    case calendar::KeyAction::DropDownOk:
        EndDropDown(true);
        outcome.consumed = true;
        break;
    case calendar::KeyAction::DropDownCancel:
        EndDropDown(false);
        outcome.consumed = true;
        break;
    case calendar::KeyAction::None: break;
    }
    if (outcome.consumed)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void CalendarWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press takes the focus first; a calendar that cannot get it, such as one with NoFocus
    // policy, ignores the click.
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (!hasFocus())
        return;
    calendar::PressAction action = calendar::PressAction::None;
    Guarded([&] { action = model_.MouseDown(event->position().toPoint()); });
    if (action == calendar::PressAction::CloseSelector)
        ClosePopupSelector(false);
    else if (action == calendar::PressAction::OpenSelector)
        ShowPopupSelector();
    event->accept();
}

void CalendarWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Qt sends moves only with a button held unless mouse tracking is on; the model ignores them
    // outside its own tracking.
    Guarded([&] { model_.MouseMove(event->position().toPoint()); });
    QWidget::mouseMoveEvent(event);
}

void CalendarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    bool dropDownOk = false;
    Guarded([&] { dropDownOk = model_.MouseUp(event->position().toPoint()); });
    // A day picked in drop-down mode closes the dialog with OK.
    if (dropDownOk)
        EndDropDown(true);
    event->accept();
}

void CalendarWidget::PaintCell(QPainter& painter, const calendar::CellLook& cell, const QColor& selText,
                               const QColor& normalText)
{
    const QRect r = cell.rect;
    // Fills the cell unless transparent, then draws its text centred and unclipped.
    auto centred = [&](const QColor& back, const QColor& text, bool transparent) {
        if (!transparent)
            painter.fillRect(r, back);
        painter.setPen(text);
        painter.drawText(r, Qt::AlignCenter | Qt::TextDontClip, cell.text);
    };
    if (!cell.selected) {
        centred(color_, normalText, false);
    } else if (!cell.capsule) {
        centred(SelBackColor(), selText, false);
    } else {
        // A capsule end: each half takes the selection colour only when the neighbour on that side
        // is selected, joining the run, and a filled ellipse rounds off the free side. A lone
        // selected day gets two background halves and a round mark.
        const int half = r.width() / 2;
        painter.fillRect(QRect(r.left(), r.top(), half, r.height()), cell.leftHalfSelected ? SelBackColor() : color_);
        painter.fillRect(QRect(r.left() + half, r.top(), r.width() - half, r.height()),
                         cell.rightHalfSelected ? SelBackColor() : color_);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(SelBackColor());
        painter.setBrush(SelBackColor());
        painter.drawEllipse(r.adjusted(0, 0, -1, -1));
        painter.restore();
        centred(SelBackColor(), selText, true);
    }
    // A background-coloured frame first, then a dotted one-on-one-off frame over it, so the gaps
    // show the background whatever lay beneath.
    if (cell.focus) {
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(color_);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        QPen dotted(FontColor());
        dotted.setDashPattern({1, 1});
        painter.setPen(dotted);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

void CalendarWidget::paintEvent(QPaintEvent* event)
{
    // Each part is painted only where it meets the exposed rectangle; uncovered areas are filled
    // explicitly because of WA_OpaquePaintEvent.
    const QRect area = event->rect();
    const calendar::CalendarGrid& grid = model_.Grid();
    const int b = grid.border;
    const int w = grid.cellWidth;
    const int h = grid.cellHeight;
    const QPalette pal = palette();
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor highlight = pal.color(QPalette::Light);
    QPainter painter(this);
    painter.setFont(font());

    // 1. A sunken frame.
    for (int i = 0; i < b; ++i) {
        // b one-pixel rings, dark top and left, light bottom and right; with b 0 in a drop-down
        // there is none.
        const QRect f = rect().adjusted(i, i, -i - 1, -i - 1);
        painter.setPen(shadow);
        painter.drawLine(f.topLeft(), f.topRight());
        painter.drawLine(f.topLeft(), f.bottomLeft());
        painter.setPen(highlight);
        painter.drawLine(f.bottomLeft(), f.bottomRight());
        painter.drawLine(f.topRight(), f.bottomRight());
    }

    // 2. The title with a raised edge.
    const QRect title = grid.titleRect();
    // Light top and left over dark bottom and right, the reverse of the outer frame, so the title
    // stands out.
    if (area.intersects(title)) {
        painter.fillRect(title, TitleBackColor());
        painter.setPen(TitleFontColor());
        painter.drawText(title, Qt::AlignCenter | Qt::TextDontClip, model_.Title());
        painter.setPen(highlight);
        painter.drawLine(title.topLeft(), title.topRight());
        painter.drawLine(title.topLeft(), title.bottomLeft());
        painter.setPen(shadow);
        painter.drawLine(title.bottomLeft(), title.bottomRight());
        painter.drawLine(title.topRight(), title.bottomRight());
    }

    // 3. The weekday names.
    const QRect weekdays = grid.weekdayRect();
    // k == 1 is taken below as week numbers shown; the separator under the names starts after k
    // columns and is inset 5 pixels at each end.
    const int k = grid.weekColumn();
    if (area.intersects(weekdays)) {
        painter.fillRect(weekdays, color_);
        painter.setPen(FontColor());
        // Row 1 holds the seven weekday names, Sunday first.
        for (int col = 0; col < 7; ++col)
            painter.drawText(grid.cellRect(col, 1), Qt::AlignCenter | Qt::TextDontClip, calendar::ShortDayName(col));
        painter.setPen(shadow);
        const int y = weekdays.bottom() - 1;
        painter.drawLine(k * w + b + 5, y, weekdays.right() - 5, y);
    }

    // 4. Week numbers.
    if (k == 1) {
        // Rows 2 to 7 are the six week rows; column -1 gives the week-number cell beside each.
        const QList<calendar::WeekLabel> labels = model_.WeekLabels();
        for (int row = 2; row <= 7; ++row) {
            const QRect cell = grid.cellRect(-1, row);
            if (!area.intersects(cell))
                continue;
            const calendar::WeekLabel& label = labels[row - 2];
            painter.fillRect(cell, color_);
            // Numbers counted into the next year's weeks use the other-month colour.
            painter.setPen(label.otherYear ? OtherMonthColor() : FontColor());
            painter.drawText(cell, Qt::AlignCenter | Qt::TextDontClip, QString::number(label.number));
        }
        painter.setPen(shadow);
        const int x = b + w - 2;
        // The vertical line between week numbers and days, inset at both ends.
        painter.drawLine(x, 2 * h + b + 5, x, 8 * h + b - 6);
    }

    // 5.-7. The cells of the previous month, the next month and the shown month.
    const CalendarOptions options = model_.Options();
    // Hidden leading or trailing cells come from Cells marked not drawn and are skipped below, so
    // their area is blanked here.
    if (!options.testFlag(caShowPrevMonth) && area.intersects(grid.leadingArea()))
        painter.fillRect(grid.leadingArea(), color_);
    if (!options.testFlag(caShowNextMonth) && area.intersects(grid.trailingArea()))
        painter.fillRect(grid.trailingArea(), color_);
    const QList<calendar::CellLook> cells = model_.Cells(SystemClock::Now().date());
    for (const calendar::CellLook& cell : cells) {
        // Other-month cells use the other-month colour for text, selected or not; shown-month
        // cells are painted after them.
        if (cell.part != calendar::CellLook::Part::Day && cell.drawn && area.intersects(cell.rect))
            PaintCell(painter, cell, OtherMonthColor(), OtherMonthColor());
    }
    for (const calendar::CellLook& cell : cells) {
        if (cell.part != calendar::CellLook::Part::Day || !area.intersects(cell.rect))
            continue;
        PaintCell(painter, cell, SelFontColor(), FontColor());
        if (cell.today) {
            painter.setPen(TodayColor());
            painter.setBrush(Qt::NoBrush);
            // Two nested one-pixel frames, inset 1 and 2, make the two-pixel today frame.
            painter.drawRect(cell.rect.adjusted(1, 1, -2, -2));
            painter.drawRect(cell.rect.adjusted(2, 2, -3, -3));
        }
    }

    // 8. What lies right of and below the grid.
    const int gridRight = grid.columns() * w + b;
    // Background right of the day columns and below the eighth row, which no cell covers.
    painter.fillRect(QRect(QPoint(gridRight, 2 * h + b), QPoint(width() - b - 1, 8 * h + b - 1)), color_);
    painter.fillRect(QRect(QPoint(b, 8 * h + b), QPoint(width() - b - 1, height() - b - 1)), color_);
}

bool DropDownAt(CalendarWidget& calendar, int x, int y)
{
    // A calendar already dropped down is not dropped again.
    if (calendar.DropDownMode())
        return false;
    // Set before ApplyBounds so the border becomes 0 and the model reports Return and Escape as
    // dialog actions.
    calendar.model_.SetDropDownMode(true);
    calendar.leftByTab_ = 0;
    // The date, parent and position are kept so a cancel restores the date and the calendar goes
    // back where it was.
    const QDateTime saved = calendar.Date();
    QWidget* const parent = calendar.parentWidget();
    const QPoint position = calendar.pos();

    bool ok = false;
    {
        // The form lives on the stack for the modal loop; dropDownForm_ lets EndDropDown finish
        // it.
        DropDownForm form;
        calendar.dropDownForm_ = &form;
        calendar.ApplyBounds();
        form.layout()->addWidget(&calendar);
        calendar.show();
        // With the fixed-size layout the form takes the calendar's size plus the one-pixel
        // margins.
        form.adjustSize();
        QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // The form is pushed left and up to fit the screen: with the right edge at 1919 and a
            // 200-pixel form, x 1800 becomes 1720.
            const QRect bounds = screen->geometry();
            if (x + form.width() > bounds.right() + 1)
                x = bounds.right() + 1 - form.width();
            if (y + form.height() > bounds.bottom() + 1)
                y = bounds.bottom() + 1 - form.height();
        }
        form.move(x, y);
        calendar.setFocus(Qt::PopupFocusReason);
        // exec blocks until EndDropDown calls done or the dialog is otherwise closed.
        ok = form.exec() == QDialog::Accepted;

        // The calendar is taken out before the form, which deletes its children, goes out of
        // scope.
        calendar.ClosePopupSelector(false);
        calendar.hide();
        form.layout()->removeWidget(&calendar);
        calendar.setParent(parent);
        calendar.move(position);
        calendar.dropDownForm_ = nullptr;
        // On cancel the saved date returns, firing the change notification if the date had moved.
        if (!ok)
            Guarded([&] { calendar.SetDate(saved); });
    }
    // Out of drop-down mode, ApplyBounds restores the border and size.
    calendar.model_.SetDropDownMode(false);
    calendar.ApplyBounds();
    return ok;
}

} // namespace kestrum

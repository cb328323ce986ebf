#pragma once

#include <QString>
#include <QWidget>

namespace kestrum {

// One page of the administrative options form. Each time the form is shown it calls FormShow on every page, in
// the notebook's order; a page fills its controls from the main form's members and the option files there and
// leaves its own Apply button disabled. Nothing is written before that page's Apply.
class OptionsPage : public QWidget {
public:
    using QWidget::QWidget;

    virtual void FormShow() {}
    // The employee editor's Time Edit button hands one employee to the Time Edit page; the other pages have no
    // use for it.
    virtual void OpenEmployee(const QString& /*name*/, qint64 /*recordId*/) {}
};

} // namespace kestrum

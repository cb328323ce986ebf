#pragma once

#include <QString>
#include <QWidget>

namespace kestrum {

// A page of the administrative options form. Each time the form is shown it calls every page's onShow; a page
// fills its controls from the main form's members and the option files there and leaves its own Apply button
// disabled. Nothing is written before that page's Apply. A page made below administration needs no base class:
// the form calls its onShow (and the Time Edit page's OpenEmployee) by its own type.
class OptionsPage : public QWidget {
public:
    using QWidget::QWidget;

    virtual void onShow() {}
};

} // namespace kestrum

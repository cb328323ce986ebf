#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace kestrum::testing {

// Another window of the application with the focus in its line edit, as a dialog someone types a file name into
// while the clock runs.
class WindowTypedIn {
public:
    WindowTypedIn() : edit(new QLineEdit(&window))
    {
        window.setObjectName(QStringLiteral("windowTypedIn"));
        window.show();
        window.activateWindow();
        edit->setFocus();
    }

    // True while it is the active window with the focus in its edit. A change of the active window that was asked
    // for before (it is delivered later) has been made by then.
    bool HasTheKeyboard() const
    {
        QCoreApplication::processEvents();
        return QApplication::activeWindow() == &window && QApplication::focusWidget() == edit;
    }

    QWidget window;
    QLineEdit* edit;
};

} // namespace kestrum::testing

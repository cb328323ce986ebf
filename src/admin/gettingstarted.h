#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace kestrum {

class ClockWindow;

// "Getting Started...": three shortcuts to the first set-up steps, shown without waiting at the end of the
// start-up, and whether to show it again. It stays on top until a shortcut is used.
class GettingStartedForm : public QWidget {
    Q_OBJECT
public:
    explicit GettingStartedForm(ClockWindow& form, QWidget* parent = nullptr);

    void onDoneClicked();
    void onOptionsStepClicked();
    void onEmployeeStepClicked();
    void onNetworkStepClicked();

    QLabel* picture;
    QFrame* stepsPanel;
    QLabel* headingLabel;
    QToolButton* optionsStepButton;
    QToolButton* employeeStepButton;
    QToolButton* networkStepButton;
    QLabel* closingTextLabel;
    QCheckBox* showAtStartupBox;
    QPushButton* doneButton;

private:
    void dropStayOnTop();

    ClockWindow& form_;
};

extern GettingStartedForm* gettingStartedForm;

} // namespace kestrum

/*
 * Builds the stay-on-top "Getting Started..." window of three picture shortcuts and stores whether
 * to show it again. The constructor places every child at a fixed position in a 420 by 320 window
 * and routes each click through Guarded. Each step shortcut first drops the stay-on-top flag, then
 * opens the same form as the matching menu item. Done writes the startup choice to the opt32 file
 * and closes the window.
 */
#include "admin/gettingstarted.h"

#include "admin/formparts.h"
#include "admin/menus.h"
#include "admin/passwordgate.h"
#include "admin/pictures.h"
#include "clock/clockwidgets.h"
#include "clock/mainform.h"
#include "clock/optionfiles.h"
#include "platform/application.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace kestrum {

// The shared instance; null until one is assigned.
GettingStartedForm* gettingStartedForm = nullptr;

namespace {

// The opt32 file line that holds the startup choice; only onDoneClicked writes it.
constexpr int showAtStartLine = 13;

} // namespace

GettingStartedForm::GettingStartedForm(ClockWindow& form, QWidget* parent) : QWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("gettingStartedForm"));
    setWindowTitle(QStringLiteral("Getting Started..."));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(420, 320);
    // Closing this window does not count toward quitting, so the application keeps running when
    // this is the last window closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    picture = named(new QLabel(this), "picture");
    picture->setGeometry(8, 8, 90, 270);
    picture->setPixmap(DrawPicture(Picture::QuickStart, picture->size()));

    stepsPanel = named(new QFrame(this), "stepsPanel");
    stepsPanel->setGeometry(106, 8, 306, 270);
    stepsPanel->setFrameShape(QFrame::Box);
    stepsPanel->setAutoFillBackground(true);
    QPalette white = stepsPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    stepsPanel->setPalette(white);

    headingLabel = named(new QLabel(QStringLiteral("Kestrum Quick Startup"), stepsPanel), "headingLabel");
    headingLabel->setGeometry(12, 8, 280, 22);
    QFont heading = headingLabel->font();
    heading.setBold(true);
    heading.setPixelSize(16);
    headingLabel->setFont(heading);
    SetTextColour(headingLabel, navy);

    // Parallel arrays give the picture and object name of step i. The buttons stack 50 pixels
    // apart, so the third one sits at y 140.
    const Picture steps[] = {Picture::StepOptions, Picture::StepEmployee, Picture::StepNetwork};
    const char* const stepNames[] = {"optionsStepButton", "employeeStepButton", "networkStepButton"};
    QToolButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(stepsPanel);
        button->setObjectName(QLatin1String(stepNames[i]));
        button->setGeometry(30, 40 + i * 50, 250, 42);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(246, 38));
        button->setIcon(QIcon(DrawPicture(steps[i], QSize(246, 38))));
        buttons[i] = button;
    }
    optionsStepButton = buttons[0];
    employeeStepButton = buttons[1];
    networkStepButton = buttons[2];
    // The bracket beside the steps.
    const QRect bevels[] = {{14, 44, 2, 134}, {14, 44, 10, 2}, {14, 176, 10, 2}, {4, 110, 10, 2}};
    // Four thin boxed frames: a vertical bar from y 44 to 178, a tick at each end pointing right,
    // and one pointing left near its middle at y 110.
    for (int i = 0; i < 4; ++i) {
        auto* bevel = new QFrame(stepsPanel);
        bevel->setObjectName(QStringLiteral("stepBracket%1").arg(i + 1));
        bevel->setGeometry(bevels[i]);
        bevel->setFrameShape(QFrame::Box);
    }

    closingTextLabel =
        named(new QLabel(QStringLiteral("After completing these steps, you are ready to track employee hours "
                                        "& generate quick reports."),
                         stepsPanel),
              "closingTextLabel");
    closingTextLabel->setGeometry(12, 196, 280, 64);
    closingTextLabel->setWordWrap(true);
    SetTextColour(closingTextLabel, Qt::red);

    showAtStartupBox = named(new QCheckBox(QStringLiteral("Show this screen at startup?"), this), "showAtStartupBox");
    showAtStartupBox->setGeometry(106, 288, 200, 22);
    showAtStartupBox->setLayoutDirection(Qt::RightToLeft); // the box right of its text
    // Ticked by default, so Done stores "0" unless the user unticks it.
    showAtStartupBox->setChecked(true);
    doneButton = named(new QPushButton(QStringLiteral("Done"), this), "doneButton");
    doneButton->setGeometry(337, 286, 75, 25);

    CentreOnScreen(this);

    connect(doneButton, &QPushButton::clicked, this, [this] { Guarded([&] { onDoneClicked(); }); });
    connect(optionsStepButton, &QToolButton::clicked, this, [this] { Guarded([&] { onOptionsStepClicked(); }); });
    connect(employeeStepButton, &QToolButton::clicked, this, [this] { Guarded([&] { onEmployeeStepClicked(); }); });
    connect(networkStepButton, &QToolButton::clicked, this, [this] { Guarded([&] { onNetworkStepClicked(); }); });
}

void GettingStartedForm::onDoneClicked()
{
    // A ticked box writes "0" and an unticked one writes "1". Closing by the title bar's close
    // button writes nothing, so the line keeps its old value.
    Opt32File::WriteLine(form_.Opt32Path, showAtStartLine,
                         showAtStartupBox->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    close();
}

void GettingStartedForm::dropStayOnTop()
{
    // If the flag is already off, there is nothing to do, and this skips a needless hide and show.
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    // Read before the change, since changing the flag hides the window.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (shown)
        show(); // a change of flags hides the window
}

// The shortcuts open what the menus open, behind the same passwords, each as one action as a menu item is.
void GettingStartedForm::onOptionsStepClicked()
{
    // Dropped before the password prompt so that this window covers neither the prompt nor the
    // form it leads to. The flag stays off afterwards, even if the password is refused.
    dropStayOnTop();
    AdminAction action;
    if (AskAdminPassword(form_))
        OpenAdministrativeOptions(form_, false);
}

void GettingStartedForm::onEmployeeStepClicked()
{
    dropStayOnTop();
    AdminAction action;
    // Asks only when adding employees is protected, as the Edit menu's Add does, and opens the
    // editor in add mode.
    if (AskAdminPasswordIf(form_, form_.ProtectAddEmployee))
        OpenEmployeeEditor(form_, false);
}

void GettingStartedForm::onNetworkStepClicked()
{
    dropStayOnTop();
    // No password here. The setup opens modally, whereas Help's Setup Network opens it modeless.
    OpenNetworkSetup(form_, true);
}

} // namespace kestrum

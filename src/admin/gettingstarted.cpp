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

TForm6* Form6 = nullptr;

namespace {

constexpr int showAtStartLine = 13;

} // namespace

TForm6::TForm6(ClockWindow& form, QWidget* parent) : QWidget(parent), form_(form)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Getting Started..."));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(420, 320);
    setAttribute(Qt::WA_QuitOnClose, false);

    Image1 = named(new QLabel(this), "Image1");
    Image1->setGeometry(8, 8, 90, 270);
    Image1->setPixmap(DrawPicture(Picture::QuickStart, Image1->size()));

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setGeometry(106, 8, 306, 270);
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);

    Label1 = named(new QLabel(QStringLiteral("Kestrum Quick Startup"), Panel1), "Label1");
    Label1->setGeometry(12, 8, 280, 22);
    QFont heading = Label1->font();
    heading.setBold(true);
    heading.setPixelSize(16);
    Label1->setFont(heading);
    SetTextColour(Label1, navy);

    const Picture steps[] = {Picture::StepOptions, Picture::StepEmployee, Picture::StepNetwork};
    QToolButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        button->setGeometry(30, 40 + i * 50, 250, 42);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(246, 38));
        button->setIcon(QIcon(DrawPicture(steps[i], QSize(246, 38))));
        buttons[i] = button;
    }
    SpeedButton1 = buttons[0];
    SpeedButton2 = buttons[1];
    SpeedButton3 = buttons[2];
    // The bracket beside the steps.
    const QRect bevels[] = {{14, 44, 2, 134}, {14, 44, 10, 2}, {14, 176, 10, 2}, {4, 110, 10, 2}};
    for (int i = 0; i < 4; ++i) {
        auto* bevel = new QFrame(Panel1);
        bevel->setObjectName(QStringLiteral("Bevel%1").arg(i + 1));
        bevel->setGeometry(bevels[i]);
        bevel->setFrameShape(QFrame::Box);
    }

    Label2 = named(new QLabel(QStringLiteral("After completing these steps, you are ready to track employee hours "
                                             "& generate quick reports."),
                              Panel1),
                   "Label2");
    Label2->setGeometry(12, 196, 280, 64);
    Label2->setWordWrap(true);
    SetTextColour(Label2, Qt::red);

    CheckBox1 = named(new QCheckBox(QStringLiteral("Show this screen at startup?"), this), "CheckBox1");
    CheckBox1->setGeometry(106, 288, 200, 22);
    CheckBox1->setLayoutDirection(Qt::RightToLeft); // the box right of its text
    CheckBox1->setChecked(true);
    Button1 = named(new QPushButton(QStringLiteral("Done"), this), "Button1");
    Button1->setGeometry(337, 286, 75, 25);

    CentreOnScreen(this);

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([&] { Button1Click(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { Guarded([&] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { Guarded([&] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { Guarded([&] { SpeedButton3Click(); }); });
}

void TForm6::Button1Click()
{
    Opt32File::WriteLine(form_.Opt32Path, showAtStartLine,
                         CheckBox1->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    close();
}

void TForm6::dropStayOnTop()
{
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (shown)
        show(); // a change of flags hides the window
}

// The shortcuts open what the menus open, behind the same passwords.
void TForm6::SpeedButton1Click()
{
    dropStayOnTop();
    if (AskAdminPassword(form_))
        OpenAdministrativeOptions(form_, false);
}

void TForm6::SpeedButton2Click()
{
    dropStayOnTop();
    if (AskAdminPasswordIf(form_, form_.ProtectAddEmployee))
        OpenEmployeeEditor(form_, false);
}

void TForm6::SpeedButton3Click()
{
    dropStayOnTop();
    OpenNetworkSetup(form_, true);
}

} // namespace kestrum

#include "admin/aboutbox.h"

#include "admin/formparts.h"
#include "admin/outsideprograms.h"
#include "admin/pictures.h"
#include "admin/siteaddresses.h"
#include "clock/clockwidgets.h"
#include "platform/prompter.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace kestrum {

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(300, 230);
    setAttribute(Qt::WA_QuitOnClose, false);

    Image1 = named(new QLabel(this), "Image1");
    Image1->setGeometry(8, 8, 284, 90);
    Image1->setPixmap(DrawPicture(Picture::Product, Image1->size()));
    Image1->installEventFilter(this);
    ProductName = named(new QLabel(QStringLiteral("Kestrum Desk 1.") + abouttexts::BuildTag, this), "ProductName");
    ProductName->setGeometry(8, 106, 284, 20);
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    Label3 = named(new QLabel(siteaddress::Site, this), "Label3");
    Label3->setGeometry(8, 134, 284, 18);
    Label5 = named(new QLabel(siteaddress::SupportMail, this), "Label5");
    Label5->setGeometry(8, 158, 284, 18);
    for (QLabel* label : {Label3, Label5}) {
        StyleAsLink(label, Qt::blue);
        label->installEventFilter(this);
    }
    OKButton = named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    OKButton->setGeometry(112, 194, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::Image1DblClick()
{
    Prompter::instance().ShowMessage(QStringLiteral("Kestrum Desk\nMake ") + abouttexts::BuildNumber);
}

void TAboutBox::Label3MouseDown() { SetTextColour(Label3, Qt::red); }

void TAboutBox::Label5MouseDown() { SetTextColour(Label5, Qt::red); }

void TAboutBox::Label3Click()
{
    OpenOutside(main_, siteaddress::Site);
    SetTextColour(Label3, Qt::blue);
}

void TAboutBox::Label5Click()
{
    OpenOutside(main_, QStringLiteral("mailto:") + siteaddress::SupportMail);
    SetTextColour(Label5, Qt::blue);
}

void TAboutBox::OKButtonClick() { accept(); }

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    const bool onLabel = watched == Label3 || watched == Label5;
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
    } else if (onLabel && event->type() == QEvent::MouseButtonPress) {
        watched == Label3 ? Label3MouseDown() : Label5MouseDown();
    } else if (onLabel && event->type() == QEvent::MouseButtonRelease) {
        // A click ends over the link; a release elsewhere leaves it red.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = static_cast<QLabel*>(watched);
        if (label->rect().contains(mouse->position().toPoint()))
            watched == Label3 ? Label3Click() : Label5Click();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrum

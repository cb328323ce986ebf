/*
 * Builds the About dialog at fixed pixel positions and runs its two text links by hand, through an
 * event filter on the labels and the picture. A press on a link turns it red. A release inside the
 * same label opens the address with OpenOutside and turns it blue again, so the red shows a click
 * in progress. A double click on the picture shows the build number, and OK accepts the dialog.
 */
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

AboutBox* aboutBox = nullptr;

AboutBox::AboutBox(MainFormState& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // With CustomizeWindowHint and only the title hint, the title bar has no close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(300, 230);
    // Closing this dialog when it is the last window left does not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);

    picture = named(new QLabel(this), "picture");
    picture->setGeometry(8, 8, 284, 90);
    picture->setPixmap(DrawPicture(Picture::Product, picture->size()));
    // QLabel has no click signals, so the picture's and links' mouse events are routed to
    // eventFilter below.
    picture->installEventFilter(this);
    productNameLabel =
        named(new QLabel(QStringLiteral("Kestrum Desk 1.") + abouttexts::BuildTag, this), "productNameLabel");
    productNameLabel->setGeometry(8, 106, 284, 20);
    QFont bold = productNameLabel->font();
    bold.setBold(true);
    productNameLabel->setFont(bold);
    siteLink = named(new QLabel(siteaddress::Site, this), "siteLink");
    siteLink->setGeometry(8, 134, 284, 18);
    supportMailLink = named(new QLabel(siteaddress::SupportMail, this), "supportMailLink");
    supportMailLink->setGeometry(8, 158, 284, 18);
    for (QLabel* label : {siteLink, supportMailLink}) {
        StyleAsLink(label, Qt::blue);
        label->installEventFilter(this);
    }
    okButton = named(new QPushButton(QStringLiteral("OK"), this), "okButton");
    okButton->setGeometry(112, 194, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &AboutBox::onOkClicked);
}

void AboutBox::onPictureDoubleClicked()
{
    Prompter::instance().ShowMessage(QStringLiteral("Kestrum Desk\nMake ") + abouttexts::BuildNumber);
}

void AboutBox::onSiteLinkPressed() { SetTextColour(siteLink, Qt::red); }

void AboutBox::onSupportMailLinkPressed() { SetTextColour(supportMailLink, Qt::red); }

void AboutBox::onSiteLinkClicked()
{
    OpenOutside(main_, siteaddress::Site);
    SetTextColour(siteLink, Qt::blue);
}

void AboutBox::onSupportMailLinkClicked()
{
    OpenOutside(main_, QStringLiteral("mailto:") + siteaddress::SupportMail);
    SetTextColour(supportMailLink, Qt::blue);
}

void AboutBox::onOkClicked() { accept(); }

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // Press and release are handled only for the two links, and the double click only for the
    // picture.
    const bool onLabel = watched == siteLink || watched == supportMailLink;
    if (watched == picture && event->type() == QEvent::MouseButtonDblClick) {
        onPictureDoubleClicked();
    } else if (onLabel && event->type() == QEvent::MouseButtonPress) {
        // A press only changes the colour; nothing opens until the release.
        watched == siteLink ? onSiteLinkPressed() : onSupportMailLinkPressed();
    } else if (onLabel && event->type() == QEvent::MouseButtonRelease) {
        // A click ends over the link; a release elsewhere leaves it red.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = static_cast<QLabel*>(watched);
        // position() is in the label's own coordinates, the same ones as rect(). For example, a
        // release at x = 300 on the 284-wide label lies outside, so nothing opens.
        if (label->rect().contains(mouse->position().toPoint()))
            watched == siteLink ? onSiteLinkClicked() : onSupportMailLinkClicked();
    }
    // Nothing is consumed here; the event goes on to the base filter as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrum

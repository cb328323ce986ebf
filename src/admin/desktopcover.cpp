#include "admin/desktopcover.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

namespace kestrum {

DesktopCover::DesktopCover(QObject* parent) : QObject(parent) {}

DesktopCover::~DesktopCover()
{
    for (const QPointer<QWidget>& cover : covers_)
        delete cover.data();
}

void DesktopCover::SetDesktopShown(bool shown)
{
    desktopShown_ = shown;
    update();
}

void DesktopCover::SetTaskBarShown(bool shown)
{
    taskBarShown_ = shown;
    update();
}

QList<QWidget*> DesktopCover::Covers() const
{
    QList<QWidget*> shown;
    for (const QPointer<QWidget>& cover : covers_)
        if (cover)
            shown << cover.data();
    return shown;
}

void DesktopCover::update()
{
    if (!Covering()) {
        qApp->removeEventFilter(this);
        for (const QPointer<QWidget>& cover : covers_)
            delete cover.data();
        covers_.clear();
        return;
    }
    if (!covers_.isEmpty())
        return;
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* cover = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        cover->setObjectName(QStringLiteral("DesktopCover"));
        cover->setAttribute(Qt::WA_QuitOnClose, false);
        cover->setAttribute(Qt::WA_ShowWithoutActivating);
        QPalette colours = cover->palette();
        colours.setColor(QPalette::Window, QColor(24, 28, 36));
        cover->setPalette(colours);
        cover->setAutoFillBackground(true);
        cover->setGeometry(screen->geometry());
        cover->setWindowState(Qt::WindowFullScreen);
        cover->show();
        covers_ << cover;
    }
    qApp->installEventFilter(this);
    raiseOwnWindows();
}

// The program's windows go back on top of the covers, in an order that keeps what the user must see first on top:
// ordinary windows, then the splash and stay-on-top windows, then modal forms with the active one last. A window
// left minimised would otherwise sit behind the cover with nothing to bring it back.
void DesktopCover::raiseOwnWindows(const QWidget* newest)
{
    const QList<QWidget*> covers = Covers();
    QWidget* const activeModal = QApplication::activeModalWidget();
    const auto tier = [activeModal, newest](const QWidget* window) {
        const int justShown = window == newest ? 1 : 0; // above the others of its kind
        if (window == activeModal)
            return 6 + justShown;
        if (window->isModal())
            return 4 + justShown;
        if (window->windowType() == Qt::SplashScreen || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return 2 + justShown;
        return justShown;
    };
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !covers.contains(window) && window->windowType() != Qt::Popup)
            windows << window;
    std::stable_sort(windows.begin(), windows.end(),
                     [&](const QWidget* a, const QWidget* b) { return tier(a) < tier(b); });
    for (QWidget* window : windows) {
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
    }
}

bool DesktopCover::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress && widget->objectName() == QLatin1String("DesktopCover"))
        raiseOwnWindows();
    // A window the program shows while the cover is up goes above it, under any modal form.
    else if (event->type() == QEvent::Show && widget->isWindow() && widget->windowType() != Qt::Popup &&
             widget->windowType() != Qt::ToolTip && !Covers().contains(widget) && Covering())
        QMetaObject::invokeMethod(
            this, [this, shown = QPointer<QWidget>(widget)] { raiseOwnWindows(shown); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void SetDesktopLock(DesktopCover& cover, bool lock)
{
    cover.SetDesktopShown(!lock);
    cover.SetTaskBarShown(!lock);
}

} // namespace kestrum

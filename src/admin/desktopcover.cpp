#include "admin/desktopcover.h"

#include "platform/x11session.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <algorithm>

namespace kestrum {

DesktopCover::DesktopCover(QObject* parent) : QObject(parent)
{
    hold_.SetSiblingPrograms({QByteArrayLiteral("KestrumExport")});
    hold_.SetRaiseShown([this](QWidget* shown) {
        if (!Covers().contains(shown))
            raiseOwnWindows(shown);
    });
    hold_.SetStackingChanged([this] { onStackingChanged(); });
}

DesktopCover::~DesktopCover()
{
    hold_.SetOn(false);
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

void DesktopCover::SetShortcutKeysHeld(bool held) { hold_.SetOn(held); }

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
        cover->setWindowTitle(QStringLiteral("Kestrum"));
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
    hold_.SetGrabWindow(covers_.first());
    qApp->installEventFilter(this);
    raiseOwnWindows();
}

void DesktopCover::BringBack() { raiseOwnWindows(nullptr, true); }

// The window manager restacks on its own too: a click on the cover raises it, a window menu puts a window at the
// bottom. Whatever it did, the program's windows go back above the covers and every other program's below them.
void DesktopCover::onStackingChanged()
{
    const QList<x11::Window> stacking = x11::Stacking();
    // An order that could not be mended last time (another program's window in a layer above) is left as it is.
    if (stacking == stackingLeft_)
        return;
    QSet<x11::Window> covers;
    QSet<x11::Window> own;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            (Covers().contains(window) ? covers : own).insert(static_cast<x11::Window>(window->internalWinId()));
    qsizetype lowestCover = -1;
    qsizetype highestCover = -1;
    for (qsizetype i = 0; i < stacking.size(); ++i)
        if (covers.contains(stacking[i])) {
            highestCover = i;
            if (lowestCover < 0)
                lowestCover = i;
        }
    if (lowestCover < 0)
        return;
    bool inOrder = true;
    for (qsizetype i = 0; i < stacking.size() && inOrder; ++i) {
        if (own.contains(stacking[i]))
            inOrder = i > highestCover;
        else if (!covers.contains(stacking[i]) && !hold_.IsSiblingWindow(stacking[i]))
            inOrder = i < lowestCover;
    }
    if (inOrder)
        return;
    stackingLeft_ = stacking;
    raiseOwnWindows();
}

// The program's windows go back on top of the covers, in an order that keeps what the user must see first on top:
// ordinary windows, then the splash and stay-on-top windows, then modal forms with the active one last. A window
// left minimised would otherwise sit behind the cover with nothing to bring it back.
void DesktopCover::raiseOwnWindows(const QWidget* newest, bool focusTop)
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
        if (window->isVisible() && !covers.contains(window) && window->windowType() != Qt::Popup &&
            window->windowType() != Qt::ToolTip)
            windows << window;
    std::stable_sort(windows.begin(), windows.end(),
                     [&](const QWidget* a, const QWidget* b) { return tier(a) < tier(b); });
    // The covers first, above every other program's windows, so that the program's windows land above them.
    for (QWidget* cover : covers) {
        hold_.KeepAbove(cover);
        hold_.Raise(cover);
    }
    for (QWidget* window : windows) {
        if (focusTop && window == windows.last()) {
            hold_.BringBack(window);
            continue;
        }
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        hold_.KeepAbove(window);
        hold_.Raise(window);
    }
}

bool DesktopCover::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        watched->objectName() == QLatin1String("DesktopCover"))
        BringBack();
    return QObject::eventFilter(watched, event);
}

// The hold comes first, so that the covers and the windows raised above them are kept above other programs'.
void SetDesktopLock(DesktopCover& cover, bool lock)
{
    cover.SetShortcutKeysHeld(lock);
    cover.SetDesktopShown(!lock);
    cover.SetTaskBarShown(!lock);
}

QString DesktopLockLimitation()
{
    if (DesktopHold::CurrentSupport() != DesktopHold::Support::Cannot)
        return {};
    return QStringLiteral("On this desktop the lock cannot disable the shortcut keys or keep Kestrum above other "
                          "windows. For a kiosk, give Kestrum a login of its own that runs only the clock.");
}

} // namespace kestrum

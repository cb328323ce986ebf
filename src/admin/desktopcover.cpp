#include "admin/desktopcover.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace kestrum {

DesktopCover::DesktopCover(QObject* parent) : QObject(parent) {}

DesktopCover::~DesktopCover()
{
    for (const QPointer<QWidget>& cover : covers_)
        delete cover.data();
}

void DesktopCover::SetShortcutKeysDisabled(bool disabled)
{
    // Nothing on Linux says "a screen saver is running"; the state is only remembered, as the system would.
    shortcutKeysWereDisabled_ = disabled;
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
        cover->installEventFilter(this);
        cover->setWindowState(Qt::WindowFullScreen);
        cover->show();
        covers_ << cover;
    }
    raiseOwnWindows();
}

// The program's windows go back on top of the covers.
void DesktopCover::raiseOwnWindows()
{
    const QList<QWidget*> covers = Covers();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !covers.contains(window))
            window->raise();
}

bool DesktopCover::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
        raiseOwnWindows();
    return QObject::eventFilter(watched, event);
}

void SetDesktopLock(DesktopCover& cover, bool lock)
{
    cover.SetShortcutKeysDisabled(lock);
    cover.SetDesktopShown(!lock);
    cover.SetTaskBarShown(!lock);
}

} // namespace kestrum

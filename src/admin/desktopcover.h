#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kestrum {

// Stands in for the desktop lock's system calls on the desktop window and the task bar: one full-screen cover
// window per screen, hiding the desktop and its panels while the program's own windows stay above it and usable.
// Linux has no counterpart of the lock's third call, the shortcut-key state, so nothing stands in for it. The
// covers belong to this process, so they can never outlive it.
class DesktopCover : public QObject {
    Q_OBJECT
public:
    explicit DesktopCover(QObject* parent = nullptr);
    ~DesktopCover() override;

    void SetDesktopShown(bool shown);
    void SetTaskBarShown(bool shown);

    bool Covering() const { return !desktopShown_ || !taskBarShown_; }
    QList<QWidget*> Covers() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void raiseOwnWindows(const QWidget* newest = nullptr);

    bool desktopShown_ = true;
    bool taskBarShown_ = true;
    QList<QPointer<QWidget>> covers_;
};

// Applies (true) or lifts (false) the desktop lock; changes no member, the caller keeps DesktopLocked.
void SetDesktopLock(DesktopCover& cover, bool lock);

} // namespace kestrum

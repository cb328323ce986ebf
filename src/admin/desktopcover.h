#pragma once

#include "platform/desktophold.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kestrum {

// Stands in for the desktop lock's system calls on the desktop window, the task bar and the shortcut keys: one
// full-screen cover window per screen hides the desktop and its panels, and on an X11 desktop the program holds
// the keyboard against the window manager and keeps the covers and its own windows on every desktop, the covers
// above other programs' windows and its own windows above the covers. The covers belong to this process, so
// they can never outlive it.
class DesktopCover : public QObject {
    Q_OBJECT
public:
    explicit DesktopCover(QObject* parent = nullptr);
    ~DesktopCover() override;

    void SetDesktopShown(bool shown);
    void SetTaskBarShown(bool shown);
    void SetShortcutKeysHeld(bool held);

    bool Covering() const { return !desktopShown_ || !taskBarShown_; }
    QList<QWidget*> Covers() const;
    const DesktopHold& Hold() const { return hold_; }

    // The program's main window, whose dialogs with no owner of their own become its dialogs while the covers are up.
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    // Brings every window of the program's back above the covers: shown, on this desktop, the one the user must
    // answer first on top and focused.
    void BringBack();
    // The administrator password let another program start: see DesktopHold::LetOtherProgramsIn.
    void LetOtherProgramsIn();
    // As BringBack, but the focus stays where it is and programs the password let in stay let in: for what nobody
    // at the clock did (a punch from the network or the serial device).
    void BringBackWithoutFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    enum class Order { Holds, Astray, EarlierWindowAbove, Unknown };
    Order orderOf(const QList<quint32>& stacking, const QWidget* newest = nullptr) const;
    void onStackingChanged();
    void mendWindows();
    void runSoon(bool& pending, void (DesktopCover::*job)());
    void restoreOrderSoon();
    void restoreOrder();
    void keepOnScreenSoon();
    void keepOnScreen();
    void putOtherWindowsUnder(const QList<quint32>& stacking);
    void letOtherWindowsAboveAgain();
    int tierOf(const QWidget* window, const QWidget* newest = nullptr) const;
    void raiseOwnWindows(const QWidget* newest = nullptr, bool focusTop = false);

    bool desktopShown_ = true;
    bool taskBarShown_ = true;
    QList<QPointer<QWidget>> covers_;
    QPointer<QWidget> mainWindow_;
    DesktopHold hold_;
    QList<quint32> stackingLeft_;
    QList<QWidget*> mendedLast_;   // the windows the last mending found astray
    int sameMends_ = 0;            // how many mendings in a row found the same windows astray
    QTimer mendAgain_;             // one more try, a moment after the mendings stopped
    bool fullScreenCovers_ = true; // as the window manager that ran when the covers were made wants them
    bool restorePending_ = false;
    bool onScreenPending_ = false;
    QList<quint32> keptUnder_; // other programs' windows whose wish to be kept above the lock set aside
};

// Applies (true) or lifts (false) the desktop lock; changes no member, the caller keeps DesktopLocked.
void SetDesktopLock(DesktopCover& cover, bool lock);

// What the lock cannot do on this desktop, for the administrator; empty where it holds everything.
QString DesktopLockLimitation();

} // namespace kestrum

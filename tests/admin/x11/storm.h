#pragma once

#include "xsession.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kestrum::testing {

// One thing a bored or hostile person at a kiosk does with the mouse or the keyboard. Drawn from a seed before the
// storm starts, so that the seed replays the same events; points are fractions of the stormed window's frame, or
// of the screen.
struct StormEvent {
    enum class Kind {
        Click,  // `button` pressed and let go `times` times in a row: double and triple clicks
        Drag,   // `button` held from the first point through the others to the last
        Keys,   // a key or a combination ("alt+F4"), pressed and let go
        Type,   // a text typed
        Hold,   // a modifier pressed and kept down for the events that follow
        LetGo,  // every key and button still down let go
        Select, // another program selects `text` (and copies it), or, with no text, nobody holds any
        Move,   // the pointer moved
    };
    Kind kind = Kind::Move;
    int button = 1;
    int times = 1;
    QList<QPointF> points;
    bool anywhere = false; // the points are on the whole screen, not on the window
    QString text;

    QString Describe() const;
};

// `count` events drawn from the seed: every mouse button, double and triple clicks, drags, the wheel, held
// modifiers, typed keys and the shortcuts of desktops and window managers, pastes, selections made and dropped.
QList<StormEvent> DrawStorm(quint64 seed, int count);

// The seed of this run: KESTRUM_STORM_SEED when set, so that a failure can be replayed, else a random one.
quint64 StormSeed();

// Drives a storm of events at one window through the real X server, from inside whatever event loop runs (a
// dialog's own included), each once the application has taken the one before. A window the events closed is
// opened again; another window that stays up over it a while (a menu, a message, a form) is closed, as the person
// would give up on it. When the events are spent, every other window and the stormed window (unless it is the
// main one) are closed. While it runs, a crash of the process says the seed and the event it came after.
class Storm : public QObject {
public:
    struct Target {
        QString name;
        std::function<QWidget*()> find; // the window while it is shown, else null
        std::function<void()> open;     // shows it, returning once it is closed; empty for the main window
    };

    // `mainWindow` is the program's main window, which stays up throughout.
    Storm(XSession& x, SelectionOwner& selection, QWidget& mainWindow, quint64 seed, Target target,
          QList<StormEvent> events);
    ~Storm() override;

    // Runs it to its end; false when it stalled (no event taken for a long time), after closing what it opened.
    bool Run();
    // Where the storm is: its seed, its window, the last event sent (index and description) and a few before it.
    QString Where() const;
    int Reopened() const { return reopened_; }

    // Windows of the program's that are none of the storm's business: the desktop lock's covers and the main
    // window are never closed by it.
    static bool Kept(const QWidget* window, const QWidget* mainWindow);

private:
    enum class Phase { Storming, Calming, Done };
    void tick();
    void send(const StormEvent& event, QRect frame);
    QList<QWidget*> others(const QWidget* target) const;
    void closeTop(const QList<QWidget*>& windows);
    void record();

    XSession& x_;
    SelectionOwner& selection_;
    quint64 seed_;
    Target target_;
    QList<StormEvent> events_;
    QPointer<QWidget> main_;
    QTimer pace_;
    Phase phase_ = Phase::Storming;
    qsizetype next_ = 0;
    quint32 mark_ = 0;
    bool opening_ = false;
    int reopened_ = 0;
    int lingering_ = 0; // events sent while other windows stood over the stormed one
    bool stalled_ = false;
    QDeadlineTimer progress_;
    QPointer<QWidget> closing_;
    int closeTries_ = 0;
};

} // namespace kestrum::testing

#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QtGlobal>
#include <initializer_list>
#include <optional>

struct xcb_connection_t;

// The few X11 requests a kiosk needs of the window manager and the X server: the keyboard grab and the window
// states of the window manager's conventions (EWMH). Each does nothing, or answers "none", when the program does
// not run on an X server.
namespace kestrum::x11 {

using Window = quint32;
inline constexpr quint32 AllDesktops = 0xFFFFFFFF;

// True when the program draws on an X server (Qt's xcb platform).
bool Connected();
// True while a window manager that follows the conventions runs: it announces itself on the root window with a
// window of its own that names itself.
bool WindowManagerRuns();
// On any connection to the program's X server: the atom of a name (looked up once per program), a request to the
// window manager as its conventions have clients send them (to the root window), and a window property of 32-bit
// values (empty when the window has none).
quint32 Atom(xcb_connection_t* connection, const QByteArray& name);
void SendToWindowManager(xcb_connection_t* connection, Window window, const char* type,
                         std::initializer_list<quint32> data);
QList<quint32> Cardinals(xcb_connection_t* connection, Window window, const char* name, quint32 type);
// True when that X server is a compatibility layer of a Wayland compositor, whose own shortcuts no X client can
// hold back.
bool UnderWayland();

// An active grab with the program's own windows still getting their keys: keys go to the program's window that
// has the focus, any other key to `window`, and none to the window manager's shortcuts. The grab ends by itself
// when `window` is unmapped. True when the grab is this program's now; false while another program holds one.
bool GrabKeyboard(Window window);
void UngrabKeyboard();

// The window manager may never give the window the focus, not even by a message asking it to take it (a window
// with the focus can be put in a layer above the others).
void NeverFocus(Window window);

// Asks the window manager to add or remove up to two _NET_WM_STATE_... states ("ABOVE", "BELOW", "HIDDEN").
void RequestStates(Window window, bool add, const char* first, const char* second = nullptr);
// The window's _NET_WM_STATE_... states that it lacks, of those named.
QList<const char*> MissingStates(Window window, std::initializer_list<const char*> names);
// Asks the window manager to keep the window above other programs' windows and their panels and docks, or no
// longer. Window managers with layers of the older GNOME convention (icewm) put ABOVE under their panels: there
// the window goes into the layer above the docks instead.
void RequestAbove(Window window, bool above);
// True while the window manager keeps the window so.
bool HeldAbove(Window window);
// Before the window is first shown: a window that covers its screen. Full-screen when asked (see
// CoversWithoutFullScreen), above, on every desktop, with no taskbar or pager entry, no frame, and nothing in the
// window manager's menus that could move, resize, minimise or close it.
void PrepareCover(Window window, bool fullScreen);
// True under a window manager whose full-screen state does not hold a window above: fluxbox puts a full-screen
// window that has not the focus in the layer of the one that has, and one made full-screen again at the bottom.
// There a cover is an ordinary window above the others, the size of its screen.
bool CoversWithoutFullScreen();
// True for a window of the program's that is shown (mapped), not minimised (the window manager's WM_STATE).
bool ShownNormally(Window window);
// True once a window manager has taken the window in (it gave it a WM_STATE); a window that Qt counts as shown
// while a dialog's own event loop keeps it from being mapped is not yet.
bool Managed(Window window);
// True when the X server stacks the frame of `upper` (or the window itself, with no frame) above that of `lower`.
// Some window managers' own list of the stacking order leaves their layers out (fluxbox).
bool StackedAbove(Window upper, Window lower);
// Where the window's frame (or the window itself, with no frame) is on the screen, as the X server has it now; an
// empty rectangle when it is not known.
QRect FrameGeometry(Window window);
// Moves the window so that the top left corner of its frame (or of the window itself, with no frame) is at
// `position`: asked of the window manager as a pager asks it, or done directly with no window manager.
void MoveFrame(Window window, QPoint position);
// Maps the window again: how a program asks the window manager to take it out of the minimised state.
void Map(Window window);
// Asks the window manager to put the window on a desktop, or on all of them with AllDesktops.
void RequestDesktop(Window window, quint32 desktop);
quint32 CurrentDesktop();
// The desktop the window is on, AllDesktops for every one.
quint32 DesktopOf(Window window);
// Asks the window manager to raise the window above the others of its layer, as a pager does and as the window
// itself does (some grant only the latter, to the window with the focus); with no window manager, stacks it above
// all the others itself.
void RequestRaise(Window window);
// Asks the window manager to show, raise and focus the window, as a pager does when the user picks it.
void RequestActive(Window window);
// With no window manager, gives the window the focus at the server's time: a time of the program's own may be
// older than the last grab and be ignored.
void Focus(Window window);
// The window the window manager has focused; 0 when none or unknown.
Window ActiveWindow();
// The windows the window manager manages, bottom first as the X server draws them; with no window manager, the
// shown windows of every program.
QList<Window> Stacking();
// The window's WM_CLASS: its instance and class names, each ended by a zero byte.
QByteArray WindowClass(Window window);
// The program also hears of the root window's property changes (the active window) and of every window or frame
// on it shown, hidden, moved or restacked.
void WatchRootWindow();
// A list of windows on the root window that every program on the display can see and hear change; none once
// removed.
void SetRootWindows(const char* name, const QList<Window>& windows);
void RemoveRootWindows(const char* name);
std::optional<QList<Window>> RootWindows(const char* name);
// True while the window is mapped and all its ancestors too.
bool Viewable(Window window);
// True for a window the window manager keeps in a layer above ordinary windows: one in the ABOVE state, or a dock
// or panel.
bool InUpperLayer(Window window);

// A focus event caused by a grab starting or ending, not by the focus moving.
bool IsGrabFocusEvent(const void* xcbEvent);
// A focus event that tells that the keyboard grab the program took last has ended: the grab window is no longer
// on screen, or something of the program's own let it go.
bool IsOwnGrabEndEvent(const void* xcbEvent);
// True when the event tells that the root window's property changed.
bool IsRootPropertyChange(const void* xcbEvent, const char* property);
// True when the event tells that the window manager's active window changed.
bool IsActiveWindowChange(const void* xcbEvent);
// True when the event tells that the window manager restacked its windows, or that a window or frame on the root
// window was shown, hidden, moved or restacked.
bool IsStackingChange(const void* xcbEvent);
// True when the event tells that the window manager changed a window's state, layer or minimised state, or that
// a window of the program's was unmapped.
bool IsWindowStateChange(const void* xcbEvent);
// True when the event tells that a window was put on another desktop, or another desktop was shown.
bool IsDesktopChange(const void* xcbEvent);

} // namespace kestrum::x11

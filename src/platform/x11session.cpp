/*
 * Talks to the X server through the XCB connection of Qt's xcb platform: it reads EWMH and ICCCM
 * properties, asks the window manager for changes by client messages to the root window, sets some
 * properties itself and sorts raw XCB events. Each public function first gets the connection and
 * gives an empty, zero or false result on any other platform. Atoms are interned once and cached
 * for the process, and GrabKeyboard records its request's sequence number for IsOwnGrabEndEvent.
 * The tests for root window changes see events only after WatchRootWindow has selected them.
 */
#include "platform/x11session.h"

#include <QGuiApplication>
#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace kestrum::x11 {

namespace {

xcb_connection_t* connection()
{
    auto* app = qGuiApp;
    // No QGuiApplication, or a platform other than xcb, leaves every public function without a
    // connection.
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* native = app->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

// The first screen's root window.
xcb_window_t rootWindow(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
// XCB hands out replies allocated with malloc for the caller to free; a failed request gives a
// null reply, which the callers test.
template <class T> Reply<T> reply(T* r) { return Reply<T>(r, &std::free); }

constexpr quint32 SourcePager = 2; // requests "from a pager" are obeyed without focus-stealing rules
// Layers of the GNOME convention: the layer above the docks (panels), and the ordinary one.
constexpr quint32 LayerAboveDocks = 10;
constexpr quint32 LayerNormal = 4;
constexpr quint32 IconicState = 3; // ICCCM WM_STATE

// The window manager has layers of the older GNOME convention and puts ABOVE under its panels (icewm).
bool layersAboveDocks(xcb_connection_t* c)
{
    return Cardinals(c, rootWindow(c), "_WIN_PROTOCOLS", XCB_ATOM_ATOM).contains(Atom(c, "_WIN_LAYER"));
}

quint32 stateAtom(xcb_connection_t* c, const char* name) { return Atom(c, QByteArray("_NET_WM_STATE_") + name); }

// The window an event of the structure or substructure kinds was sent to: the root window for a child's change.
xcb_window_t structureEventWindow(const xcb_generic_event_t* event)
{
    // The top bit of response_type marks an event another client sent with SendEvent; masking it
    // lets such events match too.
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY: return reinterpret_cast<const xcb_map_notify_event_t*>(event)->event;
    case XCB_UNMAP_NOTIFY: return reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->event;
    case XCB_CONFIGURE_NOTIFY: return reinterpret_cast<const xcb_configure_notify_event_t*>(event)->event;
    default: return XCB_WINDOW_NONE;
    }
}

// The root window's children, bottom first: the frames (or the windows themselves) as the X server stacks them.
QList<xcb_window_t> rootChildren(xcb_connection_t* c)
{
    QList<xcb_window_t> children;
    // A failed query gives an empty list.
    const auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow(c)), nullptr));
    if (tree)
        children = QList<xcb_window_t>(xcb_query_tree_children(tree.get()),
                                       xcb_query_tree_children(tree.get()) + xcb_query_tree_children_length(tree.get()));
    return children;
}

// The root window's child that holds the window: its frame, or the window itself when it has none.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_window_t root = rootWindow(c);
    // Climbs parents until one whose parent is the root; a window that is gone gives 0, and so
    // does the root itself, whose parent is none.
    while (window) {
        const auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == root)
            return window;
        window = tree->parent;
    }
    return 0;
}

unsigned int lastGrabRequest = 0; // the sequence number of the program's last keyboard grab request

} // namespace

quint32 Atom(xcb_connection_t* c, const QByteArray& name)
{
    // Keyed by name alone; only a real atom is stored, so a failed lookup is asked again next
    // time. only_if_exists is 0, so the server creates an atom not yet known.
    static QHash<QByteArray, xcb_atom_t> known;
    if (const auto it = known.constFind(name); it != known.constEnd())
        return *it;
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData());
    const auto r = reply(xcb_intern_atom_reply(c, cookie, nullptr));
    const xcb_atom_t value = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (value != XCB_ATOM_NONE)
        known.insert(name, value);
    return value;
}

void SendToWindowManager(xcb_connection_t* c, Window window, const char* type, std::initializer_list<quint32> data)
{
    // The EWMH client message form: format 32, up to five values in data32, sent to the root
    // window with the substructure masks so the window manager receives it; values not given stay
    // 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(c, type);
    int i = 0;
    for (quint32 value : data)
        message.data.data32[i++] = value;
    xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

QList<quint32> Cardinals(xcb_connection_t* c, Window window, const char* name, quint32 type)
{
    // At most 64 values of the given type; a missing property, or one of another type or format,
    // gives an empty list, and value(0) on it gives 0.
    const auto cookie = xcb_get_property(c, 0, window, Atom(c, name), type, 0, 64);
    const auto r = reply(xcb_get_property_reply(c, cookie, nullptr));
    QList<quint32> values;
    if (!r || r->format != 32)
        return values;
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(r.get()));
    // The value length is in bytes, four to a value.
    for (int i = 0; i < xcb_get_property_value_length(r.get()) / 4; ++i)
        values << data[i];
    return values;
}

bool Connected() { return connection() != nullptr; }

bool WindowManagerRuns()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // The window named on the root window must name itself in the same property.
    const Window check = Cardinals(c, rootWindow(c), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).value(0);
    // A window manager that ended may leave the root window's property behind, naming a window that is gone.
    return check && Cardinals(c, check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).value(0) == check;
}

bool UnderWayland()
{
    // An X connection in a Wayland session: the X server runs inside the Wayland compositor.
    return Connected() &&
           (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

bool GrabKeyboard(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return false;
    // owner_events 1 lets the program's own windows get their key events as usual; waiting for the
    // reply costs one round trip.
    const auto cookie =
        xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    lastGrabRequest = cookie.sequence;
    const auto r = reply(xcb_grab_keyboard_reply(c, cookie, nullptr));
    return r && r->status == XCB_GRAB_STATUS_SUCCESS;
}

void UngrabKeyboard()
{
    if (xcb_connection_t* c = connection()) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
}

void NeverFocus(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // Replaces the whole protocol list with WM_DELETE_WINDOW alone, so WM_TAKE_FOCUS is no longer
    // among them.
    const xcb_atom_t protocols[] = {Atom(c, "WM_DELETE_WINDOW")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, protocols);
    xcb_flush(c);
}

void RequestStates(Window window, bool add, const char* first, const char* second)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const auto state = [c](const char* name) {
        // A null name gives NONE, the empty second property; action 1 adds, 0 removes.
        return name ? Atom(c, QByteArray("_NET_WM_STATE_") + name) : xcb_atom_t(XCB_ATOM_NONE);
    };
    SendToWindowManager(c, window, "_NET_WM_STATE", {add ? 1u : 0u, state(first), state(second), SourcePager});
}

QList<const char*> MissingStates(Window window, std::initializer_list<const char*> names)
{
    xcb_connection_t* c = connection();
    QList<const char*> missing;
    if (!c || !window)
        return missing;
    const QList<quint32> states = Cardinals(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    for (const char* name : names)
        if (!states.contains(stateAtom(c, name)))
            missing << name;
    return missing;
}

void RequestAbove(Window window, bool above)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // Such a window manager is asked for a layer by _WIN_LAYER; any other gets the
    // _NET_WM_STATE_ABOVE request.
    if (layersAboveDocks(c))
        SendToWindowManager(c, window, "_WIN_LAYER", {above ? LayerAboveDocks : LayerNormal, XCB_CURRENT_TIME});
    else
        RequestStates(window, above, "ABOVE");
}

bool HeldAbove(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return false;
    if (layersAboveDocks(c))
        return Cardinals(c, window, "_WIN_LAYER", XCB_ATOM_CARDINAL).value(0) >= LayerAboveDocks;
    return MissingStates(window, {"ABOVE"}).isEmpty();
}

void PrepareCover(Window window, bool fullScreen)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // Writing _NET_WM_STATE directly is the EWMH way for a window not yet mapped; the states
    // already there are kept.
    QList<quint32> states = Cardinals(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    if (!fullScreen)
        states.removeAll(stateAtom(c, "FULLSCREEN"));
    // Each name is added once; without fullScreen, FULLSCREEN is removed above and not added back.
    for (const char* name : {"FULLSCREEN", "ABOVE", "STICKY", "SKIP_TASKBAR", "SKIP_PAGER"})
        if (!states.contains(stateAtom(c, name)) && (fullScreen || qstrcmp(name, "FULLSCREEN") != 0))
            states << stateAtom(c, name);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.constData());
    const quint32 everyDesktop = AllDesktops;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &everyDesktop);
    // Motif hints: the functions and decorations given are all there is, and there are none.
    constexpr quint32 FunctionsAndDecorations = 1 | 2;
    const quint32 motif[5] = {FunctionsAndDecorations, 0, 0, 0, 0};
    const xcb_atom_t motifAtom = Atom(c, "_MOTIF_WM_HINTS");
    // The Motif property's type is its own atom.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motifAtom, motifAtom, 32, 5, motif);
    if (layersAboveDocks(c)) {
        const quint32 layer = LayerAboveDocks;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_WIN_LAYER"), XCB_ATOM_CARDINAL, 32, 1,
                            &layer);
    }
    xcb_flush(c);
}

bool CoversWithoutFullScreen()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const Window check = Cardinals(c, rootWindow(c), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).value(0);
    if (!check)
        return false;
    // Up to 256 bytes of the check window's name, compared whole with one window manager's name;
    // no window manager or no name gives false.
    const auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, check, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), 0, 64), nullptr));
    return r && QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                           xcb_get_property_value_length(r.get())) == "Fluxbox";
}

bool ShownNormally(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return false;
    const auto r = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // A window without WM_STATE reads 0, not iconic, and counts as shown when viewable.
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE &&
           Cardinals(c, window, "WM_STATE", Atom(c, "WM_STATE")).value(0) != IconicState;
}

bool Managed(Window window)
{
    xcb_connection_t* c = connection();
    // ICCCM: a window manager puts WM_STATE on the windows it manages.
    return c && window && !Cardinals(c, window, "WM_STATE", Atom(c, "WM_STATE")).isEmpty();
}

bool StackedAbove(Window upper, Window lower)
{
    xcb_connection_t* c = connection();
    if (!c || !upper || !lower)
        return false;
    const xcb_window_t upperTop = topLevelOf(c, upper);
    const xcb_window_t lowerTop = topLevelOf(c, lower);
    const QList<xcb_window_t> children = rootChildren(c);
    const qsizetype upperAt = children.indexOf(upperTop);
    const qsizetype lowerAt = children.indexOf(lowerTop);
    // rootChildren is bottom first, so the higher index is higher in the stack; a top level not
    // found among them gives false.
    return upperTop && lowerTop && lowerAt >= 0 && upperAt > lowerAt;
}

QRect FrameGeometry(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return {};
    const xcb_window_t topLevel = topLevelOf(c, window);
    if (!topLevel)
        return {};
    const auto r = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, topLevel), nullptr));
    // The border is added on both sides: 100 by 50 with a border of 1 gives 102 by 52.
    return r ? QRect(r->x, r->y, r->width + 2 * r->border_width, r->height + 2 * r->border_width) : QRect();
}

void MoveFrame(Window window, QPoint position)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    if (WindowManagerRuns()) {
        // North-west gravity: the position is that of the frame's corner. Only x and y are given.
        constexpr quint32 NorthWest = 1;
        // In the first value, gravity takes the low byte, bits 8 and 9 say x and y are given, and
        // the source sits from bit 12; width and height stay 0, unused.
        constexpr quint32 XAndY = (1u << 8) | (1u << 9);
        SendToWindowManager(c, window, "_NET_MOVERESIZE_WINDOW",
                            {NorthWest | XAndY | (SourcePager << 12), static_cast<quint32>(position.x()),
                             static_cast<quint32>(position.y()), 0, 0});
        return;
    }
    // Without a window manager the window is its own top level and is moved directly.
    const quint32 values[] = {static_cast<quint32>(position.x()), static_cast<quint32>(position.y())};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c);
}

void Map(Window window)
{
    if (xcb_connection_t* c = connection(); c && window) {
        xcb_map_window(c, window);
        xcb_flush(c);
    }
}

void RequestDesktop(Window window, quint32 desktop)
{
    if (xcb_connection_t* c = connection(); c && window)
        SendToWindowManager(c, window, "_NET_WM_DESKTOP", {desktop, SourcePager});
}

quint32 CurrentDesktop()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    const QList<quint32> values = Cardinals(c, rootWindow(c), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    return values.value(0);
}

void RequestRaise(Window window)
{
    // Third value of _NET_RESTACK_WINDOW, with no sibling named in the second.
    constexpr quint32 Above = 0;
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // A window manager may turn the pager's request away (fluxbox, with no sibling named) and still grant the
    // window's own raise while it has the focus; with no window manager the window's own raise is all there is.
    if (WindowManagerRuns())
        SendToWindowManager(c, window, "_NET_RESTACK_WINDOW", {SourcePager, 0, Above});
    const quint32 mode = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    xcb_flush(c);
}

quint32 DesktopOf(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return 0;
    return Cardinals(c, window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL).value(0);
}

void RequestActive(Window window)
{
    if (xcb_connection_t* c = connection(); c && window)
        SendToWindowManager(c, window, "_NET_ACTIVE_WINDOW", {SourcePager, XCB_CURRENT_TIME, 0});
}

void Focus(Window window)
{
    if (xcb_connection_t* c = connection(); c && window) {
        // If the window stops being viewable, the focus goes back to its parent.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
}

Window ActiveWindow()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    return Cardinals(c, rootWindow(c), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW).value(0);
}

QList<Window> Stacking()
{
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    if (WindowManagerRuns()) {
        // The window manager's own list may leave its layers out (fluxbox): its windows are put in the order the
        // X server stacks their frames, which is what the user sees.
        QList<Window> managed = Cardinals(c, rootWindow(c), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
        const QList<xcb_window_t> children = rootChildren(c);
        QHash<Window, qsizetype> drawnAt;
        // A window whose frame is not a root child gets index -1 and sorts to the bottom;
        // stable_sort keeps the window manager's order among equal indexes.
        for (Window window : std::as_const(managed))
            drawnAt.insert(window, children.indexOf(topLevelOf(c, window)));
        std::stable_sort(managed.begin(), managed.end(),
                         [&](Window a, Window b) { return drawnAt.value(a) < drawnAt.value(b); });
        return managed;
    }
    // The root window's children are in stacking order, bottom first; menus and tooltips (override-redirect) are
    // left out, as a window manager leaves them out.
    QList<Window> stacking;
    const QList<xcb_window_t> children = rootChildren(c);
    // Every request goes out before any reply is awaited: one round trip, not one per child.
    QList<xcb_get_window_attributes_cookie_t> cookies;
    for (xcb_window_t child : children)
        cookies << xcb_get_window_attributes(c, child);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const auto r = reply(xcb_get_window_attributes_reply(c, cookies[i], nullptr));
        if (r && r->map_state == XCB_MAP_STATE_VIEWABLE && !r->override_redirect)
            stacking << children[i];
    }
    return stacking;
}

QByteArray WindowClass(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return {};
    // Up to 1024 bytes of WM_CLASS, returned as they stand, instance and class with their NUL
    // separators.
    const auto cookie = xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    const auto r = reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!r || r->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

void WatchRootWindow()
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    // The event mask is this client's own for the window: keep what Qt selected.
    const xcb_window_t root = rootWindow(c);
    const auto r = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
    // your_event_mask is this client's own selection; OR-ing adds property and substructure events
    // without dropping Qt's.
    const quint32 mask = (r ? r->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE |
                         XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

void SetRootWindows(const char* name, const QList<Window>& windows)
{
    if (xcb_connection_t* c = connection()) {
        // Replaces the property whole; an empty list leaves it present with no windows.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, rootWindow(c), Atom(c, name), XCB_ATOM_WINDOW, 32,
                            static_cast<quint32>(windows.size()), windows.constData());
        xcb_flush(c);
    }
}

void RemoveRootWindows(const char* name)
{
    if (xcb_connection_t* c = connection()) {
        xcb_delete_property(c, rootWindow(c), Atom(c, name));
        xcb_flush(c);
    }
}

std::optional<QList<Window>> RootWindows(const char* name)
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    // Up to 4096 windows; a missing property or one of another type or format gives nothing,
    // unlike an empty list.
    const auto cookie = xcb_get_property(c, 0, rootWindow(c), Atom(c, name), XCB_ATOM_WINDOW, 0, 4096);
    const auto r = reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!r || r->type != XCB_ATOM_WINDOW || r->format != 32)
        return std::nullopt;
    const auto* data = static_cast<const Window*>(xcb_get_property_value(r.get()));
    return QList<Window>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

bool Viewable(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return false;
    const auto r = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool InUpperLayer(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return false;
    // The ABOVE state or the dock window type.
    return Cardinals(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(Atom(c, "_NET_WM_STATE_ABOVE")) ||
           Cardinals(c, window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM).contains(Atom(c, "_NET_WM_WINDOW_TYPE_DOCK"));
}

bool IsGrabFocusEvent(const void* xcbEvent)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    const int type = event->response_type & 0x7f;
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
        return false;
    const auto mode = reinterpret_cast<const xcb_focus_in_event_t*>(event)->mode;
    // Focus moved by a keyboard grab starting or ending, not by a change of focus.
    return mode == XCB_NOTIFY_MODE_GRAB || mode == XCB_NOTIFY_MODE_UNGRAB;
}

bool IsOwnGrabEndEvent(const void* xcbEvent)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    const int type = event->response_type & 0x7f;
    if ((type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT) ||
        reinterpret_cast<const xcb_focus_in_event_t*>(event)->mode != XCB_NOTIFY_MODE_UNGRAB)
        return false;
    // An event carries the low 16 bits of the last request the server had done: one from before the grab request
    // tells of an earlier grab.
    return static_cast<qint16>(static_cast<quint16>(event->sequence - static_cast<quint16>(lastGrabRequest))) >= 0;
}

bool IsRootPropertyChange(const void* xcbEvent, const char* property)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    xcb_connection_t* c = connection();
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    // The same property on a client window does not count.
    return c && change->window == rootWindow(c) && change->atom == Atom(c, property);
}

bool IsActiveWindowChange(const void* xcbEvent) { return IsRootPropertyChange(xcbEvent, "_NET_ACTIVE_WINDOW"); }

bool IsStackingChange(const void* xcbEvent)
{
    if (IsRootPropertyChange(xcbEvent, "_NET_CLIENT_LIST_STACKING"))
        return true;
    // A frame restacked, shown or hidden: some window managers raise a window clicked without a word in their own
    // list (fluxbox).
    xcb_connection_t* c = connection();
    // Map, unmap or configure reported to the root by substructure notify: a top-level child
    // changed.
    return c && structureEventWindow(static_cast<const xcb_generic_event_t*>(xcbEvent)) == rootWindow(c);
}

bool IsWindowStateChange(const void* xcbEvent)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    if ((event->response_type & 0x7f) == XCB_UNMAP_NOTIFY) {
        const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        // An unmap reported to the window itself, not to its parent.
        return unmap->event == unmap->window;
    }
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    // Any window but the root.
    return change->window != rootWindow(c) &&
           (change->atom == Atom(c, "_NET_WM_STATE") || change->atom == Atom(c, "WM_STATE") ||
            change->atom == Atom(c, "_WIN_LAYER"));
}

bool IsDesktopChange(const void* xcbEvent)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    xcb_connection_t* c = connection();
    // _NET_WM_DESKTOP on any window, or the root's current desktop.
    return c && (reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == Atom(c, "_NET_WM_DESKTOP") ||
                 IsRootPropertyChange(xcbEvent, "_NET_CURRENT_DESKTOP"));
}

} // namespace kestrum::x11

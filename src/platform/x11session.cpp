#include "platform/x11session.h"

#include <QGuiApplication>
#include <QHash>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace kestrum::x11 {

namespace {

xcb_connection_t* connection()
{
    auto* app = qGuiApp;
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* native = app->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> reply(T* r) { return Reply<T>(r, &std::free); }

constexpr quint32 SourcePager = 2; // requests "from a pager" are obeyed without focus-stealing rules

unsigned int lastGrabRequest = 0; // the sequence number of the program's last keyboard grab request

} // namespace

quint32 Atom(xcb_connection_t* c, const QByteArray& name)
{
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
    const auto cookie = xcb_get_property(c, 0, window, Atom(c, name), type, 0, 64);
    const auto r = reply(xcb_get_property_reply(c, cookie, nullptr));
    QList<quint32> values;
    if (!r || r->format != 32)
        return values;
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(r.get()));
    for (int i = 0; i < xcb_get_property_value_length(r.get()) / 4; ++i)
        values << data[i];
    return values;
}

bool Connected() { return connection() != nullptr; }

bool UnderWayland()
{
    return Connected() &&
           (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

bool GrabKeyboard(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return false;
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
        return name ? Atom(c, QByteArray("_NET_WM_STATE_") + name) : xcb_atom_t(XCB_ATOM_NONE);
    };
    SendToWindowManager(c, window, "_NET_WM_STATE", {add ? 1u : 0u, state(first), state(second), SourcePager});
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
    constexpr quint32 Above = 0;
    if (xcb_connection_t* c = connection(); c && window)
        SendToWindowManager(c, window, "_NET_RESTACK_WINDOW", {SourcePager, 0, Above});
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
    return c ? Cardinals(c, rootWindow(c), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW) : QList<Window>();
}

QByteArray WindowClass(Window window)
{
    xcb_connection_t* c = connection();
    if (!c || !window)
        return {};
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
    const quint32 mask = (r ? r->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

void SetRootWindows(const char* name, const QList<Window>& windows)
{
    if (xcb_connection_t* c = connection()) {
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
    return c && change->window == rootWindow(c) && change->atom == Atom(c, property);
}

bool IsActiveWindowChange(const void* xcbEvent) { return IsRootPropertyChange(xcbEvent, "_NET_ACTIVE_WINDOW"); }

bool IsStackingChange(const void* xcbEvent) { return IsRootPropertyChange(xcbEvent, "_NET_CLIENT_LIST_STACKING"); }

bool IsDesktopChange(const void* xcbEvent)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    xcb_connection_t* c = connection();
    return c && (reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == Atom(c, "_NET_WM_DESKTOP") ||
                 IsRootPropertyChange(xcbEvent, "_NET_CURRENT_DESKTOP"));
}

} // namespace kestrum::x11

// The X11 backend (QEL_UI_BACKEND=x11): an override-redirect X window per visible top-level
// window showing the pixels of its surface, and X input fed into the same paths as injected
// input. The windows are placed exactly where the window system says (no window manager is
// asked), so what X shows equals the surfaces pixel for pixel. The screen's size and the work
// area the window manager publishes become the primary monitor's. Keys come with the character
// the X keyboard map gives them (xkbcommon), and the foreground window holds the X focus.
#include "WindowSystem.h"

#include "plat/Text.h"
#include "plat/UiDriver.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <xcb/xcb.h>
// xcb's XKB header names a field "explicit".
#define explicit xcb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

namespace plat::win {

namespace {

// The virtual key of a keysym: letters, digits, the named keys and the punctuation keys of a
// US layout; 0 for the rest.
int VirtualKeyOf(xkb_keysym_t sym)
{
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z)
        return static_cast<int>('A' + (sym - XKB_KEY_a));
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z)
        return static_cast<int>('A' + (sym - XKB_KEY_A));
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9)
        return static_cast<int>('0' + (sym - XKB_KEY_0));
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12)
        return static_cast<int>(VK_F1 + (sym - XKB_KEY_F1));
    static constexpr std::pair<xkb_keysym_t, int> kNamed[] = {
        { XKB_KEY_space, VK_SPACE },
        { XKB_KEY_Return, VK_RETURN },
        { XKB_KEY_KP_Enter, VK_RETURN },
        { XKB_KEY_BackSpace, VK_BACK },
        { XKB_KEY_Tab, VK_TAB },
        { XKB_KEY_ISO_Left_Tab, VK_TAB },
        { XKB_KEY_Escape, VK_ESCAPE },
        { XKB_KEY_Left, VK_LEFT },
        { XKB_KEY_Right, VK_RIGHT },
        { XKB_KEY_Up, VK_UP },
        { XKB_KEY_Down, VK_DOWN },
        { XKB_KEY_Home, VK_HOME },
        { XKB_KEY_End, VK_END },
        { XKB_KEY_Prior, VK_PRIOR },
        { XKB_KEY_Next, VK_NEXT },
        { XKB_KEY_Delete, VK_DELETE },
        { XKB_KEY_Shift_L, VK_SHIFT },
        { XKB_KEY_Shift_R, VK_SHIFT },
        { XKB_KEY_Control_L, VK_CONTROL },
        { XKB_KEY_Control_R, VK_CONTROL },
        { XKB_KEY_Alt_L, VK_MENU },
        { XKB_KEY_Alt_R, VK_MENU },
        { XKB_KEY_semicolon, VK_OEM_1 },
        { XKB_KEY_equal, VK_OEM_PLUS },
        { XKB_KEY_comma, VK_OEM_COMMA },
        { XKB_KEY_minus, VK_OEM_MINUS },
        { XKB_KEY_period, VK_OEM_PERIOD },
        { XKB_KEY_slash, VK_OEM_2 },
        { XKB_KEY_grave, VK_OEM_3 },
        { XKB_KEY_bracketleft, VK_OEM_4 },
        { XKB_KEY_backslash, VK_OEM_5 },
        { XKB_KEY_bracketright, VK_OEM_6 },
        { XKB_KEY_apostrophe, VK_OEM_7 },
        { XKB_KEY_less, VK_OEM_102 },
    };
    for (auto [s, vk] : kNamed)
        if (s == sym)
            return vk;
    return 0;
}

class X11Backend final : public Backend {
public:
    // Why Open failed, for the message.
    std::string Failure() const
    {
        const char* display = std::getenv("DISPLAY");
        return std::string("DISPLAY ") + (display ? display : "unset") + ", error " + std::to_string(m_error)
            + (m_errno ? std::string(": ") + std::strerror(m_errno) : std::string());
    }

    bool Open()
    {
        // A failed connection is an object in an error state all the same: freed here, so that
        // nothing else (the destructor's wake-up) takes it for a working one.
        m_connection = xcb_connect(nullptr, nullptr);
        if (m_connection && (m_error = xcb_connection_has_error(m_connection)) != 0) {
            m_errno = m_error == XCB_CONN_ERROR ? errno : 0; // a socket's error; stale otherwise
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
        if (!m_connection)
            return false;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // The screen's size and the work area the window manager publishes, now and whenever
        // either changes (RandR resizes the root; a panel appears or goes).
        m_workAreaAtom = InternAtom("_NET_WORKAREA");
        std::uint32_t rootEvents[] = { XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE };
        xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_EVENT_MASK, rootEvents);
        ReadScreen(m_screen->width_in_pixels, m_screen->height_in_pixels);
        m_gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, m_gc, m_screen->root, 0, nullptr);
        m_keyboard = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (m_keyboard && xkb_x11_setup_xkb_extension(m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                                      XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                                      nullptr, nullptr, &m_xkbEvent, nullptr)) {
            m_device = xkb_x11_get_core_keyboard_device_id(m_connection);
            // A changed keymap (another layout, or a key bound for a moment as xdotool does to
            // type a character the layout lacks) is loaded again before the next key event.
            std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
            std::uint16_t parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS
                | XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS
                | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
            xcb_xkb_select_events(m_connection, static_cast<xcb_xkb_device_spec_t>(m_device), events, 0, events,
                                  parts, parts, nullptr);
            LoadKeymap();
        }
        m_events = std::thread([this] { EventLoop(); });
        return true;
    }

    ~X11Backend() override
    {
        m_stop = true;
        if (m_connection) {
            // Wakes the event loop: a client message to ourselves.
            xcb_window_t w = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, w, m_screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_destroy_window(m_connection, w);
            xcb_flush(m_connection);
        }
        if (m_events.joinable())
            m_events.join();
        if (m_keyState)
            xkb_state_unref(m_keyState);
        if (m_keymap)
            xkb_keymap_unref(m_keymap);
        if (m_keyboard)
            xkb_context_unref(m_keyboard);
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    void Changed(HWND window, RECT r, bool visible, bool, const std::wstring& title) override
    {
        std::lock_guard lock(m_mutex);
        xcb_window_t x = 0;
        auto width = static_cast<std::uint16_t>(std::max<LONG>(1, r.right - r.left));
        auto height = static_cast<std::uint16_t>(std::max<LONG>(1, r.bottom - r.top));
        auto it = m_windows.find(window);
        if (it == m_windows.end()) {
            if (!visible)
                return;
            x = xcb_generate_id(m_connection);
            std::uint32_t values[] = { m_screen->black_pixel, 1,
                                       XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS
                                           | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION
                                           | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE };
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, x, m_screen->root, static_cast<std::int16_t>(r.left),
                              static_cast<std::int16_t>(r.top), width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              m_screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                              values);
            m_windows[window] = x;
            m_handles[x] = window;
        } else {
            x = it->second;
            std::uint32_t geometry[] = { static_cast<std::uint32_t>(r.left), static_cast<std::uint32_t>(r.top), width,
                                         height };
            xcb_configure_window(m_connection, x,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                     | XCB_CONFIG_WINDOW_HEIGHT,
                                 geometry);
        }
        std::string name = ToUtf8(title);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, x, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(name.size()), name.data());
        if (visible) {
            xcb_map_window(m_connection, x);
            std::uint32_t above[] = { XCB_STACK_MODE_ABOVE };
            xcb_configure_window(m_connection, x, XCB_CONFIG_WINDOW_STACK_MODE, above);
            if (window == m_focus)
                xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, x, XCB_CURRENT_TIME);
        } else {
            xcb_unmap_window(m_connection, x);
        }
        xcb_flush(m_connection);
    }

    void Destroyed(HWND window) override
    {
        std::lock_guard lock(m_mutex);
        auto it = m_windows.find(window);
        if (it == m_windows.end())
            return;
        xcb_destroy_window(m_connection, it->second);
        m_handles.erase(it->second);
        m_windows.erase(it);
        xcb_flush(m_connection);
    }

    void Present(HWND window, const gfx::Surface& surface) override
    {
        std::lock_guard lock(m_mutex);
        auto it = m_windows.find(window);
        if (it == m_windows.end())
            return;
        // 32-bit ZPixmap rows in bands that fit one request.
        std::uint32_t maxBytes = xcb_get_maximum_request_length(m_connection) * 4 - 64;
        int stride = surface.Stride();
        int rows = std::max(1, static_cast<int>(maxBytes / static_cast<std::uint32_t>(stride)));
        for (int y = 0; y < surface.Height(); y += rows) {
            int n = std::min(rows, surface.Height() - y);
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, it->second, m_gc,
                          static_cast<std::uint16_t>(surface.Width()), static_cast<std::uint16_t>(n), 0,
                          static_cast<std::int16_t>(y), 0, m_screen->root_depth,
                          static_cast<std::uint32_t>(n * stride),
                          reinterpret_cast<const std::uint8_t*>(surface.Pixels() + static_cast<std::size_t>(y) * surface.Width()));
        }
        xcb_flush(m_connection);
    }

    void Activated(HWND window) override
    {
        std::lock_guard lock(m_mutex);
        m_focus = window;
        FocusLocked();
    }

private:
    // The X input focus goes to the foreground window (also past a window manager, which
    // never manages these windows); a window not shown yet takes it when it is mapped.
    void FocusLocked()
    {
        auto it = m_windows.find(m_focus);
        if (it == m_windows.end())
            return;
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, it->second, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    xcb_atom_t InternAtom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // The primary monitor becomes the X screen: its size, and as work area the first desktop's
    // _NET_WORKAREA within the screen (the whole screen without a window manager that sets one).
    // The rest of the configuration (DPI, colours, settings) stays as it was.
    void ReadScreen(int width, int height)
    {
        m_width = width;
        m_height = height;
        RECT screen { 0, 0, width, height };
        RECT work = screen;
        if (m_workAreaAtom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection,
                xcb_get_property(m_connection, 0, m_screen->root, m_workAreaAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
            if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
                const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
                RECT published { static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[0] + v[2]),
                    static_cast<LONG>(v[1] + v[3]) };
                RECT inside;
                if (IntersectRect(&inside, &published, &screen))
                    work = inside;
            }
            std::free(reply);
        }
        ui::ScreenConfig config = ui::CurrentScreen();
        ui::Monitor& primary = config.monitors.front();
        if (EqualRect(&primary.rect, &screen) && EqualRect(&primary.work, &work) && config.monitors.size() == 1)
            return;
        primary.rect = screen;
        primary.work = work;
        config.monitors.resize(1); // one X screen, one monitor
        ui::ConfigureScreen(config);
    }

    // On the event thread (or in Open, before it starts).
    void LoadKeymap()
    {
        xkb_keymap* keymap = xkb_x11_keymap_new_from_device(m_keyboard, m_connection, m_device,
                                                            XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap)
            return; // keeps the one it has
        xkb_state* state = xkb_state_new(keymap);
        if (!state) {
            xkb_keymap_unref(keymap);
            return;
        }
        if (m_keyState)
            xkb_state_unref(m_keyState);
        if (m_keymap)
            xkb_keymap_unref(m_keymap);
        m_keymap = keymap;
        m_keyState = state;
    }

    // A key event into the injected-input path: the virtual key of the key's symbol (else of its
    // first level, so that "_" is the minus key as on Windows; a key of no known key that gives a
    // character is VK_PACKET), with the character the layout gives under the event's modifiers
    // and group.
    void Key(const xcb_key_press_event_t& k, bool down)
    {
        if (!m_keyState)
            return;
        xkb_keycode_t code = k.detail;
        xkb_state_update_mask(m_keyState, k.state & 0xFF, 0, 0, 0, 0, (k.state >> 13) & 3);
        xkb_keysym_t sym = xkb_state_key_get_one_sym(m_keyState, code);
        int vk = VirtualKeyOf(sym);
        if (!vk) {
            const xkb_keysym_t* base = nullptr;
            xkb_layout_index_t layout = xkb_state_key_get_layout(m_keyState, code);
            if (layout != XKB_LAYOUT_INVALID
                && xkb_keymap_key_get_syms_by_level(m_keymap, code, layout, 0, &base) > 0)
                vk = VirtualKeyOf(base[0]);
        }
        // Delete gives DEL (0x7F), which Windows does not type.
        char32_t character = sym == XKB_KEY_Delete || sym == XKB_KEY_KP_Delete ? 0 : xkb_state_key_get_utf32(m_keyState, code);
        if (!vk && character)
            vk = VK_PACKET;
        if (vk)
            ui::Key(vk, down, down ? character : 0);
    }

    HWND HandleOf(xcb_window_t x)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_handles.find(x);
        return it == m_handles.end() ? nullptr : it->second;
    }

    void EventLoop()
    {
        while (!m_stop) {
            xcb_generic_event_t* e = xcb_wait_for_event(m_connection);
            if (!e)
                return; // connection closed
            switch (e->response_type & 0x7F) {
            case XCB_EXPOSE:
                // The UI thread repaints and presents again.
                if (HWND h = HandleOf(reinterpret_cast<xcb_expose_event_t*>(e)->window))
                    InvalidateRect(h, nullptr, FALSE_);
                break;
            case XCB_MOTION_NOTIFY: {
                auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(e);
                ui::MouseMove(POINT { m->root_x, m->root_y });
                break;
            }
            case XCB_BUTTON_PRESS:
            case XCB_BUTTON_RELEASE: {
                auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
                bool down = (e->response_type & 0x7F) == XCB_BUTTON_PRESS;
                POINT p { b->root_x, b->root_y };
                if (b->detail == 1 || b->detail == 3)
                    ui::MouseButton(p, b->detail == 1 ? ui::Button::Left : ui::Button::Right, down);
                else if (down && (b->detail == 4 || b->detail == 5))
                    ui::Wheel(p, b->detail == 4 ? 120 : -120);
                break;
            }
            case XCB_KEY_PRESS:
            case XCB_KEY_RELEASE:
                Key(*reinterpret_cast<xcb_key_press_event_t*>(e), (e->response_type & 0x7F) == XCB_KEY_PRESS);
                break;
            case XCB_CONFIGURE_NOTIFY: {
                auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(e);
                if (c->window == m_screen->root)
                    ReadScreen(c->width, c->height);
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                if (p->window == m_screen->root && p->atom == m_workAreaAtom)
                    ReadScreen(m_width, m_height);
                break;
            }
            case XCB_MAPPING_NOTIFY:
                if (m_keyboard && reinterpret_cast<xcb_mapping_notify_event_t*>(e)->request == XCB_MAPPING_KEYBOARD)
                    LoadKeymap();
                break;
            default:
                if (m_keyboard && m_xkbEvent && (e->response_type & 0x7F) == m_xkbEvent) {
                    // Every XKB event shares the type; the kind is the second byte.
                    std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(e)[1];
                    if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
                        LoadKeymap();
                }
                break;
            }
            std::free(e);
        }
    }

    xcb_connection_t* m_connection { nullptr };
    xcb_screen_t* m_screen { nullptr };
    xcb_gcontext_t m_gc { 0 };
    xcb_atom_t m_workAreaAtom { XCB_ATOM_NONE };
    int m_width { 0 }, m_height { 0 }; // of the screen as last read
    xkb_context* m_keyboard { nullptr };
    xkb_keymap* m_keymap { nullptr };
    xkb_state* m_keyState { nullptr }; // modifiers and group set from each key event
    std::int32_t m_device { -1 };
    std::uint8_t m_xkbEvent { 0 };
    HWND m_focus { nullptr }; // the foreground window, under the mutex
    std::mutex m_mutex;
    std::map<HWND, xcb_window_t> m_windows;
    std::map<xcb_window_t, HWND> m_handles;
    std::atomic<bool> m_stop { false };
    std::thread m_events;
    int m_error { 0 }; // of a failed connection: xcb's code and the system's error
    int m_errno { 0 };
};

} // namespace

// Chooses the backend from QEL_UI_BACKEND ("x11"; anything else: headless). On the X display
// ShellExecuteW opens links for the person at it, unless QEL_UI_NO_LAUNCH is set (tests).
void InstallBackendFromEnvironment()
{
    const char* name = std::getenv("QEL_UI_BACKEND");
    if (!name || std::strcmp(name, "x11") != 0)
        return;
    static X11Backend* backend = nullptr;
    if (backend)
        return;
    auto* b = new X11Backend;
    if (!b->Open()) {
        std::fprintf(stderr, "QEL_UI_BACKEND=x11: cannot reach the X display; staying headless (%s)\n",
                     b->Failure().c_str());
        delete b;
        return;
    }
    backend = b;
    SetBackend(b);
    const char* noLaunch = std::getenv("QEL_UI_NO_LAUNCH");
    ui::SetShellLaunch(!noLaunch || !*noLaunch);
}

} // namespace plat::win

namespace plat::ui {

bool WindowsAreSeen(std::string* why)
{
    const char* name = std::getenv("QEL_UI_BACKEND");
    if (!name || std::strcmp(name, "x11") != 0) {
        if (why)
            *why = "headless";
        return false;
    }
    if (win::HasBackend())
        return true;
    // A connection made and closed again: the backend itself is installed by the first window.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = connection ? xcb_connection_has_error(connection) : XCB_CONN_ERROR;
    const int code = error == XCB_CONN_ERROR ? errno : 0;
    if (connection)
        xcb_disconnect(connection);
    if (error == 0)
        return true;
    if (why) {
        const char* display = std::getenv("DISPLAY");
        *why = std::string("cannot reach the X display (DISPLAY ") + (display ? display : "unset") + ", error "
            + std::to_string(error) + (code ? std::string(": ") + std::strerror(code) : std::string()) + ")";
    }
    return false;
}

} // namespace plat::ui

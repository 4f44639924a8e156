// Scripted input becomes the messages a user's mouse and keyboard would make.
#include "user/input.h"

#include "drivers/driver.h"
#include "core/handle.h"
#include "core/post_channel.h"
#include "core/session_end.h"
#include "queue.h"
#include "typed_keys.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace hostwin::user {

namespace {

// Key and button state as of the last event delivered, not as of the message a program is
// handling. Keys are indexed by virtual-key code.
bool keys_down[256] = {};
bool buttons_down[3] = {};

constexpr std::uint64_t kDoubleClickMs = 500;
// The full width and height of the area, centred on the first press: the second may lie at most 2
// pixels away on each axis.
constexpr int kDoubleClickWidth = 4;
constexpr int kDoubleClickHeight = 4;

// The press that a following one may complete to a double click. The default button of -1 matches
// no real button.
struct LastClick {
    std::uint32_t window = 0;
    int button = -1;
    std::uint64_t at = 0;
    POINT where{};
} last_click;

std::uint32_t capture = 0; // the window holding the mouse capture

// These tables and buttons_down share one index: 0 left, 1 right, 2 middle.
constexpr UINT kDownMessage[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT kUpMessage[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
constexpr UINT kDoubleMessage[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
constexpr WPARAM kButtonFlag[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};

// The right and bottom edges are outside, so windows that touch do not both claim a point.
bool Covers(const Window &window, POINT screen) {
    const POINT o = ScreenOrigin(window);
    return screen.x >= o.x && screen.x < o.x + window.Width() && screen.y >= o.y &&
           screen.y < o.y + window.Height();
}

// Searches the window's children from the top of the z-order down, then the window itself.
std::optional<Hit> HitWithin(const std::shared_ptr<Window> &window, POINT screen,
                             const ThreadQueue &thread) {
    // A disabled top-level window takes no input for itself or its children.
    if (!window->IsChild() && (window->style & WS_DISABLED))
        return Hit{window, HTERROR};
    // A copy, because the WM_NCHITTEST handlers called during the walk may change the list of
    // children.
    const auto children = window->children;
    for (auto handle : children) {
        auto child = LookupValue(handle);
        if (!child || !child->Visible() || (child->style & WS_DISABLED) || !Covers(*child, screen))
            continue;
        if (auto hit = HitWithin(child, screen, thread))
            return hit;
    }
    // A window of another thread is not asked: it takes the point as it is.
    if (window->queue != &thread)
        return Hit{window, HTCLIENT};
    // The procedure may destroy its own window, hence the check after the call. An empty result,
    // also given for HTTRANSPARENT, lets the caller go on to the next window beneath the point.
    const LRESULT code = CallProc(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (!window->Usable() || code == HTTRANSPARENT)
        return std::nullopt;
    return Hit{window, code};
}

// Windows' keyboard scan codes of set 1, for the lParam of key messages.
UINT ScanCode(UINT vk) {
    static const std::array<std::pair<UINT, UINT>, 12> codes = {{{VK_ESCAPE, 0x01},
                                                                 {VK_BACK, 0x0E},
                                                                 {VK_TAB, 0x0F},
                                                                 {VK_RETURN, 0x1C},
                                                                 {VK_CONTROL, 0x1D},
                                                                 {VK_SHIFT, 0x2A},
                                                                 {VK_MENU, 0x38},
                                                                 {VK_SPACE, 0x39},
                                                                 {VK_F1, 0x3B},
                                                                 {VK_F4, 0x3E},
                                                                 {VK_LEFT, 0x4B},
                                                                 {VK_RIGHT, 0x4D}}};
    for (const auto &[key, code] : codes)
        if (key == vk)
            return code;
    // The position in the string gives the code: Q at 0 is 0x10, A at 14 is 0x1E, Z at 28 is 0x2C.
    // The zero bytes fill the places of keys between the letter rows and are skipped.
    static const char kRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    for (UINT i = 0; i < sizeof kRows - 1; ++i)
        if (kRows[i] && static_cast<UINT>(kRows[i]) == vk)
            return 0x10 + i;
    // The digit row starts with 1 at 0x02 and ends with 0 after 9, so 0 needs its own case.
    if (vk >= '1' && vk <= '9')
        return 0x02 + (vk - '1');
    if (vk == '0')
        return 0x0B;
    return 0;
}

void DeliverKey(const driver::InputEvent &event) {
    const UINT vk = event.vk & 0xFF;
    const bool down = event.down, alt = event.alt;
    const UINT scan = event.scan;
    const bool was_down = keys_down[vk];
    keys_down[vk] = down;
    auto target = KeyboardTarget();
    if (!target)
        return;
    const bool system = alt || vk == VK_MENU || vk == VK_F10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // The scan code with the extended-key flag in its ninth bit, as lParam carries them.
    DWORD lparam = 1 | ((scan ? scan & 0x1FF : ScanCode(vk)) << 16);
    if (alt || vk == VK_MENU)
        lparam |= 1u << 29;
    if (down ? was_down : true)
        lparam |= 1u << 30;
    if (!down)
        lparam |= 1u << 31;
    Post(*target->queue, target->Hwnd(), message, vk, static_cast<LPARAM>(lparam));
    if (down && event.typed)
        RememberTyped(target->Hwnd(), vk, static_cast<LPARAM>(lparam), *event.typed);
}

// `at`: when the press happened, on the clock its driver stamps input with.
void DeliverButton(int button, bool down, std::uint64_t at) {
    if (button < 0 || button > 2)
        return;
    buttons_down[button] = down;
    const POINT where = CursorPosition();
    auto held = MouseCapture();
    const Hit hit = held ? Hit{held, HTCLIENT} : HitTest(where);
    auto target = hit.window;
    if (!target || hit.code == HTERROR)
        return;
    UINT message = down ? kDownMessage[button] : kUpMessage[button];
    if (down) {
        // Timed by when the presses happened, not by when a busy program got to them.
        const bool is_double = last_click.window == target->handle && last_click.button == button &&
                               at >= last_click.at && at - last_click.at <= kDoubleClickMs &&
                               std::abs(where.x - last_click.where.x) <= kDoubleClickWidth / 2 &&
                               std::abs(where.y - last_click.where.y) <= kDoubleClickHeight / 2 &&
                               target->cls && (target->cls->style & CS_DBLCLKS);
        if (is_double) {
            message = kDoubleMessage[button];
            last_click = {};
        } else {
            last_click = {target->handle, button, at, where};
        }
        // A click on a window of an inactive top-level window activates it, unless the window
        // never takes the activation (WS_EX_NOACTIVATE: a combo box's dropped list).
        std::shared_ptr<Window> top = target;
        while (top->IsChild() && !top->foreign_parent)
            if (auto p = LocalParent(*top))
                top = p;
            else
                break;
        if (!held && !top->IsChild() && !(top->exstyle & WS_EX_NOACTIVATE) &&
            CurrentQueue().active != top->Hwnd())
            Activate(top);
        if (!target->Usable())
            return;
    }
    PostMouseMessage(hit, message, where);
}

// The wheel goes to the focus window, as the platform sends it; a window that does not scroll
// passes it on to its parent.
void DeliverWheel(int delta) {
    auto target = KeyboardTarget();
    if (!target || delta == 0)
        return;
    const POINT where = CursorPosition();
    const WPARAM wparam =
        MAKEWPARAM(static_cast<WORD>(MouseKeyState()),
                   static_cast<WORD>(static_cast<short>(std::clamp(delta, -32768, 32767))));
    Post(*target->queue, target->Hwnd(), WM_MOUSEWHEEL, wparam, MAKELPARAM(where.x, where.y));
}

// The session ends as a logoff ends a program: its windows are destroyed, so that each
// procedure frees what it holds on WM_DESTROY, and the process ends successfully.
[[noreturn]] void EndSession() {
    // Works from a list taken beforehand and looks each handle up again, since destroying one
    // window may take others with it.
    const auto order = TopLevelOrder();
    for (auto handle : order)
        if (auto window = LookupValue(handle); window && window->Usable())
            Destroy(window, true);
    std::exit(0);
}

// The screen (a host's window) changed size: a top-level window that covered it covers it
// again, and every top-level window is told, as the platform tells them of a new display mode.
void ScreenChanged(const driver::InputEvent &event) {
    const RECT &before = event.rect;
    const RECT now{0, 0, event.x, event.y};
    const std::vector<std::uint32_t> order = TopLevelOrder();
    for (auto handle : order) {
        auto window = LookupValue(handle);
        if (!window || window->IsChild() || window->state != WindowState::Alive)
            continue;
        const RECT &r = window->rect;
        if (r.left <= before.left && r.top <= before.top && r.right >= before.right &&
            r.bottom >= before.bottom)
            MoveTo(window, now, SIZE_RESTORED);
    }
    const HDC screen = GetDC(nullptr);
    const WPARAM bits = static_cast<WPARAM>(GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);
    for (auto handle : order)
        if (auto window = LookupValue(handle);
            window && !window->IsChild() && window->state == WindowState::Alive)
            SendMessageA(window->Hwnd(), WM_DISPLAYCHANGE, bits, MAKELPARAM(event.x, event.y));
}

// What the windowing system says of one window.
void DeliverWindowEvent(const driver::InputEvent &event) {
    // An event can arrive after its window has gone; it is then dropped.
    auto window = LookupValue(event.window);
    if (!window || window->state != WindowState::Alive)
        return;
    switch (event.kind) {
    case driver::EventKind::Close:
        // The close box is the system menu's Close: DefWindowProcA turns it into WM_CLOSE.
        Post(*window->queue, window->Hwnd(), WM_SYSCOMMAND, SC_CLOSE,
             MAKELPARAM(CursorPosition().x, CursorPosition().y));
        break;
    case driver::EventKind::Focus:
        // A report about the window that is already active is ignored, so it causes no second
        // activation. Disabled windows are not activated either.
        if (!window->IsChild() && CurrentQueue().active != window->Hwnd() &&
            !(window->style & WS_DISABLED))
            Activate(window);
        break;
    case driver::EventKind::Placed:
        // Children are left alone. The size code follows the zoomed state held before the move.
        if (!window->IsChild())
            MoveTo(window, event.rect, window->Zoomed() ? SIZE_MAXIMIZED : SIZE_RESTORED);
        break;
    case driver::EventKind::Posted:
        Post(*window->queue, window->Hwnd(), event.message, event.wparam, event.lparam);
        break;
    case driver::EventKind::Gone:
        // Only a window placed inside another process's window is destroyed here; for others the
        // event has no effect.
        if (window->foreign_parent)
            Destroy(window, true);
        break;
    default:
        break;
    }
}

// Messages other processes posted to this one's windows: only to a window of its own that
// still lives.
bool DeliverPostedFromOthers() {
    bool any = false;
    for (const core::post::Posted &posted : core::post::Take()) {
        auto window = LookupValue(posted.handle);
        if (!window || window->state != WindowState::Alive)
            continue;
        Post(*window->queue, window->Hwnd(), posted.message, static_cast<WPARAM>(posted.wparam),
             static_cast<LPARAM>(posted.lparam));
        any = true;
    }
    return any;
}

} // namespace

std::shared_ptr<Window> MouseCapture() {
    auto window = LookupValue(capture);
    if (!window || !window->Usable()) {
        capture = 0;
        return nullptr;
    }
    return window;
}

void SetMouseCapture(HWND hwnd) {
    auto window = Lookup(hwnd);
    const auto before = MouseCapture();
    capture = window ? window->handle : 0;
    if (before && before->handle != capture)
        CallProc(before, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window ? hwnd : nullptr));
}

WPARAM MouseKeyState() {
    WPARAM state = 0;
    for (int b = 0; b < 3; ++b)
        if (buttons_down[b])
            state |= kButtonFlag[b];
    if (keys_down[VK_SHIFT])
        state |= MK_SHIFT;
    if (keys_down[VK_CONTROL])
        state |= MK_CONTROL;
    return state;
}

// Tries the visible top-level windows in TopLevelOrder. One that yields no hit lets the point
// through to the next, while a disabled one stops the search with HTERROR. With no hit at all the
// window in the result is null.
Hit HitTest(POINT screen) {
    const ThreadQueue &thread = CurrentQueue();
    const auto order = TopLevelOrder();
    for (auto handle : order) {
        auto top = LookupValue(handle);
        if (!top || !top->Visible() || !Covers(*top, screen))
            continue;
        if (auto hit = HitWithin(top, screen, thread))
            return *hit;
    }
    return {};
}

// The caller passes the client form of the message; the hit code decides whether it is sent as
// that or as its non-client twin. Client messages carry key state and coordinates relative to the
// window's origin, non-client ones the hit code and screen coordinates.
void PostMouseMessage(const Hit &hit, UINT client_message, POINT screen) {
    if (!hit.window || !hit.window->Usable() || hit.code == HTERROR)
        return;
    if (hit.code == HTCLIENT) {
        const POINT origin = ScreenOrigin(*hit.window);
        Post(*hit.window->queue, hit.window->Hwnd(), client_message, MouseKeyState(),
             MAKELPARAM(screen.x - origin.x, screen.y - origin.y));
        return;
    }
    // WM_NCMOUSEMOVE .. WM_NCMBUTTONDBLCLK lie as far below the client messages as one another.
    constexpr UINT kNonClientOffset = WM_MOUSEMOVE - WM_NCMOUSEMOVE;
    // For example WM_LBUTTONDOWN, 0x0201, less the offset 0x0160 is WM_NCLBUTTONDOWN, 0x00A1.
    Post(*hit.window->queue, hit.window->Hwnd(), client_message - kNonClientOffset,
         static_cast<WPARAM>(hit.code), MAKELPARAM(screen.x, screen.y));
}

bool KeyIsDown(UINT vk) {
    return keys_down[vk & 0xFF];
}

// Translates with the key state delivered so far, on a US layout. Gives -1 for a key that makes no
// character, so callers must test for it before using the result as one.
int CharacterFor(UINT vk) {
    const bool shift = keys_down[VK_SHIFT] || keys_down[VK_LSHIFT] || keys_down[VK_RSHIFT];
    const bool control = keys_down[VK_CONTROL];
    if (vk >= 'A' && vk <= 'Z') {
        // Control wins over Shift and gives the control codes: Ctrl+C is 'C' - 'A' + 1 = 3.
        if (control)
            return static_cast<int>(vk - 'A' + 1);
        return static_cast<int>(shift ? vk : vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by digit, so the string starts with the shifted 0: Shift+1 gives '!'.
        static const char kShifted[] = ")!@#$%^&*(";
        return shift ? kShifted[vk - '0'] : static_cast<int>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<int>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_ESCAPE:
        return 0x1B;
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return '\t';
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    case 0xBA:
        return shift ? ':' : ';';
    case 0xBB:
        return shift ? '+' : '=';
    case 0xBC:
        return shift ? '<' : ',';
    case 0xBD:
        return shift ? '_' : '-';
    case 0xBE:
        return shift ? '>' : '.';
    case 0xBF:
        return shift ? '?' : '/';
    case 0xC0:
        return shift ? '~' : '`';
    case 0xDB:
        return shift ? '{' : '[';
    case 0xDC:
        return shift ? '|' : '\\';
    case 0xDD:
        return shift ? '}' : ']';
    case 0xDE:
        return shift ? '"' : '\'';
    default:
        return -1;
    }
}

bool DeliverDueInput() {
    // A host's SIGTERM, a terminal's SIGINT: on every driver.
    if (core::TakeSessionEnd())
        EndSession();
    if (DeliverPostedFromOthers())
        return true;
    auto event = driver::Current().TakeDueEvent(driver::Current().Now());
    if (!event)
        return false;
    switch (event->kind) {
    case driver::EventKind::Move:
        MoveCursor(event->x, event->y, true);
        break;
    case driver::EventKind::Key:
        DeliverKey(*event);
        break;
    case driver::EventKind::Button:
        DeliverButton(event->button, event->down, event->at);
        break;
    case driver::EventKind::Wheel:
        DeliverWheel(event->wheel);
        break;
    case driver::EventKind::Ran:
        break;
    case driver::EventKind::End:
        EndSession();
        break;
    case driver::EventKind::Screen:
        ScreenChanged(*event);
        break;
    default:
        DeliverWindowEvent(*event);
        break;
    }
    return true;
}

} // namespace hostwin::user

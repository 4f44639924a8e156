// Reading and sending messages. The order in which GetMessageA finds work is Windows': posted
// messages, the quit request, input, painting, timers. With nothing to do it asks the driver
// to wait for the next timer or input (the headless driver moves its virtual clock there).
#include "drivers/driver.h"
#include "core/handle.h"
#include "core/journal.h"
#include "core/post_channel.h"
#include "core/runtime.h"
#include "user/input.h"
#include "queue.h"
#include "strings_ansi.h"
#include "typed_keys.h"
#include "user/window.h"
#include "window_table.h"

#include <algorithm>

namespace hostwin::user {

namespace {

// Gives each thread its own queue and moves messages through it. Post and PostQuitMessage put work
// in, and Retrieve takes it out for GetMessageA and PeekMessageA, building paint and quit messages
// on demand. TranslateMessage posts characters for key presses, and DispatchMessageA hands a
// message to a timer or window procedure. SendMessageA calls the procedure without using the
// queue. Both readers store the time and cursor position of what they return, for GetMessageTime
// and GetMessagePos.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// Time and cursor position are taken here, so a posted message reports the moment it was posted,
// not the moment it is read.
MSG Make(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wparam;
    m.lParam = lparam;
    m.time = static_cast<DWORD>(driver::Current().Now());
    m.pt = CursorPosition();
    return m;
}

bool Retrieve(ThreadQueue &queue, MSG &out, const Filter &filter, bool remove, bool wait) {
    bool first_wait = true;
    for (;;) {
        DestroyOrphans();
        SyncForeground();
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            if (WindowMatches(filter, it->hwnd) && filter.Accepts(it->message)) {
                // Copied before the erase destroys the element. The erase also invalidates the
                // iterator, so the function must return without advancing it.
                out = *it;
                if (remove)
                    queue.posted.erase(it);
                return true;
            }
        }
        // Quit is a flag, not a queue entry, so matching posted messages come out first. The
        // message range applies to it but the window filter does not, and a peek without removal
        // leaves it pending.
        if (queue.quit_pending && filter.Accepts(WM_QUIT)) {
            out = Make(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quit_code), 0);
            if (remove)
                queue.quit_pending = false;
            return true;
        }
        // Delivered input restarts the scan, so anything it queued is found before painting and
        // timers are considered.
        if (DeliverDueInput())
            continue;
        if (filter.Accepts(WM_PAINT)) {
            if (HWND hwnd = NextWindowToPaint(queue, filter)) {
                out = Make(hwnd, WM_PAINT, 0, 0);
                return true;
            }
        }
        if (TakeDueTimer(queue, filter, remove, out))
            return true;
        // PeekMessageA stops here and never reaches the driver's wait.
        if (!wait)
            return false;
        // Nothing to do: what was drawn goes to the screen, then the driver waits for the
        // next timer or input.
        driver::Current().Wait(NextTimerDue(queue, filter), first_wait);
        // Tells the driver that later waits continue the same call.
        first_wait = false;
    }
}

// A window belonging to another queue is refused, because messages posted to it never arrive in
// this one.
bool ValidFilterWindow(HWND hwnd) {
    if (!hwnd || hwnd == kThreadMessagesOnly)
        return true;
    auto window = Lookup(hwnd);
    return window && window->queue == &CurrentQueue();
}

void Remember(ThreadQueue &queue, const MSG &m) {
    queue.last_message_time = m.time;
    queue.last_message_pos = m.pt;
}

} // namespace

ThreadQueue &CurrentQueue() {
    // Never destroyed: windows may still be used by exit handlers.
    thread_local ThreadQueue *queue = new ThreadQueue();
    return *queue;
}

// A null filter takes everything, including messages without a window; a real window also takes
// its descendants' messages. Equal handles match before any lookup, so that case does not need the
// window to exist still.
bool WindowMatches(const Filter &filter, HWND hwnd) {
    if (!filter.hwnd)
        return true;
    if (filter.hwnd == kThreadMessagesOnly)
        return hwnd == nullptr;
    if (hwnd == filter.hwnd)
        return true;
    auto parent = Lookup(filter.hwnd);
    auto child = Lookup(hwnd);
    return parent && child && IsDescendant(*parent, *child);
}

bool Post(ThreadQueue &queue, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    queue.posted.push_back(Make(hwnd, message, wparam, lparam));
    return true;
}

// Messages are matched by handle value, so the window itself is not needed here.
void PurgeWindow(ThreadQueue &queue, std::uint32_t handle) {
    const HWND hwnd = core::MakeHandle<HWND>(handle);
    std::erase_if(queue.posted, [hwnd](const MSG &m) { return m.hwnd == hwnd; });
    KillWindowTimers(queue, handle);
}

} // namespace hostwin::user

using namespace hostwin;
using namespace hostwin::user;

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    core::Init();
    if (!msg) {
        SetError(ERROR_NOACCESS);
        return -1;
    }
    if (!ValidFilterWindow(hwnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    auto &queue = CurrentQueue();
    // The result can be ignored: with waiting on, Retrieve returns only once it has a message.
    Retrieve(queue, *msg, Filter{hwnd, first, last}, true, true);
    Remember(queue, *msg);
    // Goes by the message number alone, so a WM_QUIT posted with PostMessageA gives FALSE too. The
    // error value -1 is nonzero, so callers must test for it separately.
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
    core::Init();
    if (!msg) {
        SetError(ERROR_NOACCESS);
        return FALSE;
    }
    if (!ValidFilterWindow(hwnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto &queue = CurrentQueue();
    if (!Retrieve(queue, *msg, Filter{hwnd, first, last}, (flags & PM_REMOVE) != 0, false))
        return FALSE;
    Remember(queue, *msg);
    return TRUE;
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    core::Init();
    BOOL result = FALSE;
    if (!hwnd) {
        result = Post(CurrentQueue(), nullptr, message, wparam, lparam);
    } else if (hwnd == HWND_BROADCAST) {
        for (auto handle : TopLevelOrder())
            if (auto w = LookupValue(handle))
                Post(*w->queue, w->Hwnd(), message, wparam, lparam);
        result = TRUE;
    } else if (auto window = Lookup(hwnd)) {
        // Goes to the queue the window belongs to, which may not be the caller's.
        result = Post(*window->queue, hwnd, message, wparam, lparam);
    } else if (auto other = table::Get(core::HandleValue(hwnd))) {
        // A window of another process: the runtime's channel carries the message there when it
        // can; where it cannot, the window exists all the same.
        core::post::Send(other->pid, other->start,
                         {other->handle, message, static_cast<std::uint64_t>(wparam),
                          static_cast<std::uint64_t>(lparam)});
        result = TRUE;
    } else {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
    }
    core::Journal("PostMessageA",
                  {core::Arg(hwnd), core::Arg(message), core::Arg(wparam), core::Arg(lparam)},
                  core::Arg(result));
    return result;
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    core::Init();
    if (hwnd == HWND_BROADCAST) {
        // A copy of the order, because the procedures called below may create or destroy windows.
        // Handles that no longer resolve are skipped.
        const auto order = TopLevelOrder();
        for (auto handle : order)
            if (auto w = LookupValue(handle))
                CallProc(w, message, wparam, lparam);
        return 0;
    }
    auto window = Lookup(hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProc(window, message, wparam, lparam);
}

BOOL WINAPI TranslateMessage(const MSG *msg) {
    core::Init();
    if (!msg)
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const bool system = msg->message == WM_SYSKEYDOWN;
        auto window = Lookup(msg->hwnd);
        // Without a window for the key message, the characters go to the caller's own queue.
        ThreadQueue &queue = window ? *window->queue : CurrentQueue();
        const auto post = [&](UINT message, WPARAM ch) {
            Post(queue, msg->hwnd, message, ch, msg->lParam);
        };
        const UINT vk = static_cast<UINT>(msg->wParam);
        // Keys without a character, for which CharacterFor gives -1, post nothing.
        const auto derived = [&] {
            if (const int ch = CharacterFor(vk); ch >= 0)
                post(system ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch));
        };
        // Asked before Ctrl is tested, so it runs for each key press, even when its result is then
        // unused.
        const auto typed = TakeTyped(*msg);
        // Ctrl's control characters and the keys that type one (Backspace, Tab, Enter, Esc)
        // are the runtime's own, whatever the layout.
        if (!typed || KeyIsDown(VK_CONTROL)) {
            derived();
            return TRUE;
        }
        if (typed->dead) {
            post(system ? WM_SYSDEADCHAR : WM_DEADCHAR,
                 static_cast<unsigned char>(AnsiFromUnicode(typed->characters[0])));
            return TRUE;
        }
        // One key may type several characters, posted in order. Zeros are skipped, and control
        // codes such as 0x0D are replaced by the derived character. The unsigned char cast keeps
        // 0xE9 at 233, where a signed char would widen to a huge WPARAM.
        for (const char32_t c : typed->characters) {
            if (c && (c < 0x20 || c == 0x7F))
                derived();
            else if (c)
                post(system ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(AnsiFromUnicode(c)));
        }
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT WINAPI DispatchMessageA(const MSG *msg) {
    core::Init();
    if (!msg) {
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Tested before the window handle, since a timer with a procedure may have no window. The
    // window procedure is not tried, even if the timer is gone.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a procedure of a live timer is called, never an arbitrary address.
        if (IsTimerProc(CurrentQueue(), msg->lParam)) {
            reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, msg->message, msg->wParam,
                                                     GetTickCount());
        }
        return 0;
    }
    // Thread messages have no procedure to call; this is not an error.
    if (!msg->hwnd)
        return 0;
    auto window = Lookup(msg->hwnd);
    if (!window) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProc(window, msg->message, msg->wParam, msg->lParam);
}

VOID WINAPI PostQuitMessage(int code) {
    core::Init();
    auto &queue = CurrentQueue();
    // A second call before the quit is read replaces the code, so only one WM_QUIT results.
    queue.quit_pending = true;
    queue.quit_code = code;
}

DWORD WINAPI GetMessageTime(void) {
    return CurrentQueue().last_message_time;
}

DWORD WINAPI GetMessagePos(void) {
    const POINT p = CurrentQueue().last_message_pos;
    // x fills the low word and y the high word: (100, 50) gives 0x00320064. Negative coordinates
    // keep only 16 bits, so readers must sign-extend each half.
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

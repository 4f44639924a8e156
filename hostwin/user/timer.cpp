// Window and thread timers. A timer is due every `period` ms from the moment it was set; like
// Windows, a timer has at most one WM_TIMER waiting however many periods have passed.
#include "drivers/driver.h"
#include "core/handle.h"
#include "core/journal.h"
#include "core/runtime.h"
#include "user/input.h"
#include "queue.h"
#include "user/window.h"

#include <algorithm>

namespace hostwin::user {

namespace {

// Keeps timers as entries in their thread's queue and makes a WM_TIMER message from one only when
// the queue is asked for it. SetTimer adds or replaces an entry, TakeDueTimer turns the earliest
// due one into a message and moves its due time on, and NextTimerDue tells when the next one falls
// due under the same filter. An entry is identified by window handle and id together, with window
// 0 for a thread timer.
constexpr UINT kMinimumPeriod = 10;         // USER_TIMER_MINIMUM
constexpr UINT kMaximumPeriod = 0x7FFFFFFF; // USER_TIMER_MAXIMUM
constexpr UINT_PTR kFirstThreadTimerId = 0x7FFF0001;

// A period of 0 becomes 10. The lower bound also keeps TakeDueTimer from dividing by zero.
UINT ClampPeriod(UINT ms) {
    return std::clamp(ms, kMinimumPeriod, kMaximumPeriod);
}

bool Matches(const Timer &t, const Filter &filter) {
    return filter.Accepts(WM_TIMER) && WindowMatches(filter, core::MakeHandle<HWND>(t.window));
}

} // namespace

// Of timers due at the same time, the one earlier in the list wins, since a later one must be
// strictly earlier in time to replace it.
bool TakeDueTimer(ThreadQueue &queue, const Filter &filter, bool remove, MSG &out) {
    const auto now = driver::Current().Now();
    // The earliest due timer first, so that two timers keep their relative order.
    Timer *best = nullptr;
    for (auto &t : queue.timers)
        if (t.due <= now && Matches(t, filter) && (!best || t.due < best->due))
            best = &t;
    if (!best)
        return false;
    out = MSG{};
    out.hwnd = core::MakeHandle<HWND>(best->window);
    out.message = WM_TIMER;
    out.wParam = best->id;
    out.lParam = reinterpret_cast<LPARAM>(best->proc);
    out.time = static_cast<DWORD>(now);
    out.pt = CursorPosition();
    // Without remove the timer stays due, and the next call finds it again. With it, due moves to
    // the first tick after now on the timer's own grid: due 100, period 50 and now 230 give behind
    // = 130 / 50 + 1 = 3, so the next is due at 250.
    if (remove) {
        // Ticks that passed while the message waited are merged into this one.
        const std::uint64_t behind = (now - best->due) / best->period + 1;
        best->due += behind * best->period;
    }
    return true;
}

// The time may already have passed; there is none when no timer matches the filter.
std::optional<std::uint64_t> NextTimerDue(ThreadQueue &queue, const Filter &filter) {
    std::optional<std::uint64_t> next;
    for (const auto &t : queue.timers)
        if (Matches(t, filter) && (!next || t.due < *next))
            next = t.due;
    return next;
}

void KillWindowTimers(ThreadQueue &queue, std::uint32_t window) {
    std::erase_if(queue.timers, [window](const Timer &t) { return t.window == window; });
}

// Timers without a procedure are skipped, so an lParam of 0 is never taken for one.
bool IsTimerProc(ThreadQueue &queue, LPARAM proc) {
    return std::any_of(queue.timers.begin(), queue.timers.end(), [proc](const Timer &t) {
        return t.proc && reinterpret_cast<LPARAM>(t.proc) == proc;
    });
}

} // namespace hostwin::user

using namespace hostwin;
using namespace hostwin::user;

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    core::Init();
    auto &queue = CurrentQueue();
    std::uint32_t window = 0;
    if (hwnd) {
        auto w = Lookup(hwnd);
        // A window being destroyed gets no new timers, though KillTimer still accepts it.
        if (!w || w->state == WindowState::Destroying) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // The entry goes into the calling thread's queue, so a window served by another queue is
        // refused.
        if (w->queue != &queue) {
            SetError(ERROR_ACCESS_DENIED);
            return 0;
        }
        window = w->handle;
    } else {
        // A thread timer gets a fresh identifier unless it names one of the thread's own.
        const bool known =
            id != 0 && std::any_of(queue.timers.begin(), queue.timers.end(),
                                   [id](const Timer &t) { return t.window == 0 && t.id == id; });
        if (!known) {
            // The caller's id is dropped and the counter's value returned in its place: the first
            // call with a null window and an unknown id 5 returns 0x7FFF0001, and KillTimer needs
            // that value.
            static UINT_PTR next_id = kFirstThreadTimerId;
            id = next_id++;
        }
    }
    const UINT period = ClampPeriod(elapse);
    const Timer timer{window, id, period, driver::Current().Now() + period, proc};
    // Setting an existing timer again overwrites it in place: the period restarts from now and the
    // new procedure applies.
    auto it = std::find_if(queue.timers.begin(), queue.timers.end(),
                           [&](const Timer &t) { return t.window == window && t.id == id; });
    if (it != queue.timers.end())
        *it = timer;
    else
        queue.timers.push_back(timer);
    // A window timer may have id 0, but returning 0 would mean failure, so the call returns 1. The
    // stored id stays 0, and that is what KillTimer must be given.
    return (hwnd && id == 0) ? 1 : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    core::Init();
    std::uint32_t window = 0;
    if (hwnd) {
        auto w = Lookup(hwnd);
        if (!w) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        window = w->handle;
    }
    // Only the calling thread's timers are searched; one set by another thread is reported as an
    // invalid parameter.
    auto &queue = CurrentQueue();
    const auto before = queue.timers.size();
    std::erase_if(queue.timers, [&](const Timer &t) { return t.window == window && t.id == id; });
    const BOOL result = queue.timers.size() != before;
    if (!result)
        SetError(ERROR_INVALID_PARAMETER);
    core::Journal("KillTimer", {core::Arg(hwnd), id}, static_cast<std::uint64_t>(result));
    return result;
}

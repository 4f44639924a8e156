// One message queue per thread: posted messages, the quit request and the thread's timers.
// Painting and timer messages are not stored: they are made when the queue is read, as
// Windows makes them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace hostwin::user {

struct Timer {
    std::uint32_t window = 0; // 0: a thread timer
    UINT_PTR id = 0;
    UINT period = 0;
    std::uint64_t due = 0;
    TIMERPROC proc = nullptr;
};

struct ThreadQueue {
    std::deque<MSG> posted;
    bool quit_pending = false;
    int quit_code = 0;
    std::vector<Timer> timers;
    HWND active = nullptr;
    HWND focus = nullptr;
    DWORD last_message_time = 0;
    POINT last_message_pos{};
};

ThreadQueue &CurrentQueue();

// Posts without journaling (the runtime's own posts: input, characters).
bool Post(ThreadQueue &queue, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Drops everything queued for a window that is gone.
void PurgeWindow(ThreadQueue &queue, std::uint32_t handle);

struct Filter {
    HWND hwnd = nullptr;
    UINT first = 0;
    UINT last = 0;
    bool Accepts(UINT message) const {
        return (first == 0 && last == 0) || (message >= first && message <= last);
    }
};
bool WindowMatches(const Filter &filter, HWND hwnd);

// Timers (user/timer.cpp).
bool TakeDueTimer(ThreadQueue &queue, const Filter &filter, bool remove, MSG &out);
std::optional<std::uint64_t> NextTimerDue(ThreadQueue &queue, const Filter &filter);
void KillWindowTimers(ThreadQueue &queue, std::uint32_t window);
bool IsTimerProc(ThreadQueue &queue, LPARAM proc);

// Scripted input (user/input.cpp): turns one due event into messages.
bool DeliverDueInput();

// Painting (user/paint.cpp): the next window of the thread that needs painting.
HWND NextWindowToPaint(ThreadQueue &queue, const Filter &filter);

} // namespace hostwin::user

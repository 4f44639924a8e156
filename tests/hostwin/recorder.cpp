/*
 * Keeps one process-wide log of what the windows of registered classes receive, in order of
 * arrival. Proc logs a message before it offers it to the reactions, so messages sent from inside
 * a handler come after the one that caused them. The log and the reactions outlive each window;
 * nothing here empties them, so a caller clears the log to look at one phase alone.
 */
#include "recorder.h"

namespace recorder {

namespace {
std::vector<Reaction> &Reactions() {
    static std::vector<Reaction> reactions;
    return reactions;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Log().push_back({hwnd, message, wparam, lparam});
    // Reactions are asked in the order they were added, and the first to return true ends the
    // search. If one returns false, its result is dropped.
    for (auto &reaction : Reactions()) {
        LRESULT result = 0;
        if (reaction(hwnd, message, wparam, lparam, result))
            return result;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}
} // namespace

std::vector<Entry> &Log() {
    static std::vector<Entry> log;
    return log;
}

std::vector<Entry> Only(UINT message) {
    std::vector<Entry> out;
    for (const auto &e : Log())
        if (e.message == message)
            out.push_back(e);
    return out;
}

std::vector<UINT> MessagesOf(HWND hwnd) {
    std::vector<UINT> out;
    for (const auto &e : Log())
        if (e.hwnd == hwnd)
            out.push_back(e.message);
    return out;
}

void React(Reaction reaction) {
    Reactions().push_back(std::move(reaction));
}

ATOM Register(const char *name, UINT style, HBRUSH background, HCURSOR cursor) {
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = background;
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

HWND Create(const char *cls, const char *title, DWORD style, int x, int y, int w, int h,
            HWND parent, DWORD exstyle) {
    return CreateWindowExA(exstyle, cls, title, style, x, y, w, h, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

WPARAM Loop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return msg.wParam;
}

} // namespace recorder

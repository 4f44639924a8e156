// Helpers shared by the shell's behaviour tests: run SaverMain with a tail, script the user.
#pragma once

#include <windows.h>

#include <hostwin/testing.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include "shell.h"
}

#include "scenario.h"

namespace saver_test {

namespace ht = hostwin::testing;

inline long long RunTail(const std::string &tail) {
    std::vector<char> text(tail.begin(), tail.end());
    text.push_back('\0');
    return SaverMain(GetModuleHandleA(nullptr), nullptr, text.data(), SW_SHOWDEFAULT);
}

// Runs `action` once the clock is `delay` ms past now.
template <typename F> void After(std::uint64_t delay, F action) {
    ht::ScheduleCall(ht::Now() + delay, action);
}

// Ends a full-screen run the way a user does, in case the scenario did not close it.
inline void PressKeyAfter(std::uint64_t delay) {
    ht::ScheduleKey(ht::Now() + delay, 'A', true);
    ht::ScheduleKey(ht::Now() + delay + 10, 'A', false);
}

inline int CountCalls(const std::string &name) {
    return static_cast<int>(ht::CallsNamed(name).size());
}

// Whether DefWindowProcA saw this message with this wParam.
inline bool DefaultSaw(UINT message, WPARAM wParam) {
    for (const auto &call : ht::CallsNamed("DefWindowProcA"))
        if (call.args.size() >= 3 && call.args[1] == message && call.args[2] == wParam)
            return true;
    return false;
}

inline bool ClosePosted(HWND window) {
    for (const auto &call : ht::CallsNamed("PostMessageA"))
        if (call.args.size() >= 2 && call.args[0] == reinterpret_cast<std::uintptr_t>(window) &&
            call.args[1] == WM_CLOSE)
            return true;
    return false;
}

inline std::string Handle(HWND window) {
    return std::to_string(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
}

} // namespace saver_test

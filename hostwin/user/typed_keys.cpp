#include "typed_keys.h"

#include <algorithm>
#include <cstddef>
#include <deque>

namespace hostwin::user {

namespace {

struct Pending {
    HWND hwnd;
    WPARAM vk;
    LPARAM lparam;
    driver::Typed typed;
};

// A program that never translates its keys must not make the list grow without end.
constexpr std::size_t kMostPending = 64;
std::deque<Pending> pending;

} // namespace

void RememberTyped(HWND hwnd, WPARAM vk, LPARAM lparam, const driver::Typed &typed) {
    if (pending.size() == kMostPending)
        pending.pop_front();
    pending.push_back({hwnd, vk, lparam, typed});
}

std::optional<driver::Typed> TakeTyped(const MSG &msg) {
    const auto it = std::find_if(pending.begin(), pending.end(), [&](const Pending &p) {
        return p.hwnd == msg.hwnd && p.vk == msg.wParam && p.lparam == msg.lParam;
    });
    if (it == pending.end())
        return std::nullopt;
    const driver::Typed typed = it->typed;
    // Messages are read in the order they were posted: the presses before this one were read
    // and never translated.
    pending.erase(pending.begin(), it + 1);
    return typed;
}

} // namespace hostwin::user

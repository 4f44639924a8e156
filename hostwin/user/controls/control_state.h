// Where a control keeps what it knows about one of its windows: as on Windows, a pointer in the
// window's extra bytes, made on first use and freed with the window at WM_NCDESTROY.
//
// A program can read and overwrite those bytes with SetWindowLongPtrA, so the runtime never
// follows a pointer it finds there: the window also owns the state in a slot of its own that
// no program call reaches, and the bytes only count when they still match that slot.
#pragma once

#include "user/window.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace hostwin::user::controls {

// Room each control class asks for in cbWndExtra.
constexpr int kStateExtra = static_cast<int>(sizeof(LONG_PTR));

struct ControlState {
    ControlState();
    ControlState(const ControlState &) = delete;
    ControlState &operator=(const ControlState &) = delete;
    virtual ~ControlState();
};

namespace detail {
// Puts `state` in the window's own slot and its pointer in the window's first extra bytes
// (when the class left room for it), freeing what was there before.
void Adopt(Window &window, std::unique_ptr<ControlState> state);
} // namespace detail

// The control's state for `window`, made fresh when it has none, when the program overwrote
// the pointer, or when the window belongs to another control.
template <typename T> T &StateOf(Window &window) {
    struct Holder final : ControlState {
        T value;
    };
    if (window.extra.size() >= sizeof(LONG_PTR)) {
        ControlState *seen = nullptr;
        std::memcpy(&seen, window.extra.data(), sizeof seen);
        if (seen == window.control_state.get())
            if (auto *h = dynamic_cast<Holder *>(seen))
                return h->value;
    } else if (auto *h = dynamic_cast<Holder *>(window.control_state.get())) {
        return h->value;
    }
    auto holder = std::make_unique<Holder>();
    T &value = holder->value;
    detail::Adopt(window, std::move(holder));
    return value;
}

// At WM_NCDESTROY: the state goes with the window, and the bytes no longer point at it.
void FreeState(Window &window);

} // namespace hostwin::user::controls

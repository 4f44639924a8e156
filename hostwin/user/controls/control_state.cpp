/*
 * Ties a control's state to its window, setting the owning slot and the pointer in the extra bytes
 * together, and counts live states for tests.
 */
#include "controls/control_state.h"

#include <hostwin/testing.h>

#include <atomic>

namespace hostwin::user::controls {

namespace {

std::atomic<std::size_t> live = 0;

void Point(Window &window, ControlState *state) {
    if (window.extra.size() >= sizeof(LONG_PTR))
        std::memcpy(window.extra.data(), &state, sizeof state);
}

} // namespace

ControlState::ControlState() {
    ++live;
}

ControlState::~ControlState() {
    --live;
}

void detail::Adopt(Window &window, std::unique_ptr<ControlState> state) {
    Point(window, state.get());
    // Frees any earlier state, so references StateOf gave to it no longer hold.
    window.control_state.reset(state.release());
}

void FreeState(Window &window) {
    // Cleared first, so the bytes never point at freed memory.
    Point(window, nullptr);
    window.control_state.reset();
}

} // namespace hostwin::user::controls

void hostwin::user::ControlStateDeleter::operator()(controls::ControlState *state) const {
    delete state;
}

std::size_t hostwin::testing::LiveControlStates() {
    return hostwin::user::controls::live;
}

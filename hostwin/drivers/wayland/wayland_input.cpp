// The seat: keys through xkbcommon with the compositor's keymap and repeat, the pointer over
// the runtime's surfaces, and the cursor hidden where the runtime hides it.
#include "wayland/wayland_private.h"

#include "core/unique_fd.h"
#include "keysyms/keysyms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

namespace hostwin::wayland {

namespace {

WaylandDriver &Of(void *data) {
    return *static_cast<WaylandDriver *>(data);
}

const wl_keyboard_listener kKeyboard = {
    [](void *data, wl_keyboard *, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
        Of(data).Keymap(format, fd, size);
    },
    [](void *data, wl_keyboard *, std::uint32_t serial, wl_surface *surface, wl_array *) {
        Of(data).InputSerial(serial);
        Of(data).KeyboardEnter(surface);
    },
    [](void *data, wl_keyboard *, std::uint32_t, wl_surface *surface) {
        Of(data).KeyboardLeave(surface);
    },
    [](void *data, wl_keyboard *, std::uint32_t serial, std::uint32_t, std::uint32_t key,
       std::uint32_t state) {
        Of(data).InputSerial(serial);
        Of(data).Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    },
    [](void *data, wl_keyboard *, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
       std::uint32_t locked,
       std::uint32_t group) { Of(data).Modifiers(depressed, latched, locked, group); },
    [](void *data, wl_keyboard *, std::int32_t rate, std::int32_t delay) {
        Of(data).RepeatInfo(rate, delay);
    },
};

const wl_pointer_listener kPointer = {
    [](void *data, wl_pointer *, std::uint32_t serial, wl_surface *surface, wl_fixed_t x,
       wl_fixed_t y) {
        Of(data).PointerEnter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void *data, wl_pointer *, std::uint32_t, wl_surface *surface) {
        Of(data).PointerLeave(surface);
    },
    [](void *data, wl_pointer *, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        Of(data).PointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void *data, wl_pointer *, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
       std::uint32_t state) {
        Of(data).PointerButton(serial, time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    },
    [](void *data, wl_pointer *, std::uint32_t time, std::uint32_t axis, wl_fixed_t value) {
        Of(data).PointerAxis(time, axis, wl_fixed_to_double(value));
    },
    [](void *data, wl_pointer *) { Of(data).PointerFrame(); },
    [](void *, wl_pointer *, std::uint32_t) {},                // axis_source
    [](void *, wl_pointer *, std::uint32_t, std::uint32_t) {}, // axis_stop
    [](void *data, wl_pointer *, std::uint32_t axis, std::int32_t discrete) {
        Of(data).PointerAxisDiscrete(axis, discrete);
    },
    nullptr, // axis_value120: version 8, not bound
};

int ButtonIndex(std::uint32_t button) {
    switch (button) {
    case BTN_LEFT:
        return 0;
    case BTN_RIGHT:
        return 1;
    case BTN_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

} // namespace

void WaylandDriver::SeatCapabilities(std::uint32_t capabilities) {
    // Taken again each time: virtual and hot-plugged devices come and go, and a device the
    // seat had may not be the one it has now.
    if (keyboard_) {
        wl_keyboard_release(keyboard_);
        keyboard_ = nullptr;
    }
    if (pointer_) {
        wl_pointer_release(pointer_);
        pointer_ = nullptr;
        pointer_surface_ = nullptr;
    }
    repeating_.reset();
    if (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboard, this);
    }
    if (capabilities & WL_SEAT_CAPABILITY_POINTER) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointer, this);
    }
}

void WaylandDriver::Keymap(std::uint32_t format, int fd, std::uint32_t size) {
    // Each sender of keys may bring its own keymap: the latest one is the one in force.
    core::UniqueFd keymap_fd(fd);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0)
        return;
    void *text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, keymap_fd.Get(), 0);
    keymap_fd.Reset();
    if (text == MAP_FAILED)
        return;
    xkb_keymap *keymap = xkb_keymap_new_from_buffer(
        xkb_, static_cast<const char *>(text), strnlen(static_cast<const char *>(text), size),
        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap)
        return;
    xkb_state *state = xkb_state_new(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    if (xkb_state_)
        xkb_state_unref(xkb_state_);
    if (keymap_)
        xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    xkb_state_ = state;
    repeating_.reset();
    composer_.Reset();
}

void WaylandDriver::KeyboardEnter(wl_surface *surface) {
    Surface *s = FindSurface(surface);
    if (!s)
        return;
    driver::InputEvent focus;
    focus.kind = driver::EventKind::Focus;
    focus.window = s->window->state.handle;
    Push(std::move(focus));
}

void WaylandDriver::KeyboardLeave(wl_surface *) {
    repeating_.reset();
    composer_.Reset();
}

void WaylandDriver::Key(std::uint32_t key, bool down) {
    if (!keymap_)
        return;
    const xkb_keycode_t code = key + 8; // evdev codes are the keymap's moved up by 8
    xkb_layout_index_t layout = xkb_state_ ? xkb_state_key_get_layout(xkb_state_, code) : 0;
    if (layout == XKB_LAYOUT_INVALID)
        layout = 0;
    const auto level = [&](xkb_level_index_t index) {
        const xkb_keysym_t *syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, layout, index, &syms);
        return count > 0 ? syms[0] : XKB_KEY_NoSymbol;
    };
    keysyms::KeySymbols symbols;
    symbols.unshifted = level(0);
    symbols.shifted = level(1);
    symbols.now = xkb_state_ ? xkb_state_key_get_one_sym(xkb_state_, code) : symbols.unshifted;
    symbols.code = key;
    const unsigned vk = keysyms::VirtualKeyOfKey(symbols);
    if (repeating_ && (*repeating_ == key || down))
        repeating_.reset();
    if (!vk)
        return;
    driver::InputEvent event;
    event.kind = driver::EventKind::Key;
    event.vk = vk;
    event.down = down;
    event.alt =
        xkb_state_ &&
        xkb_state_mod_name_is_active(xkb_state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0 &&
        vk != VK_MENU;
    if (key < 0x80)
        event.scan = key | (keysyms::IsExtendedKey(symbols.unshifted) ? 0x100u : 0u);
    // The state the compositor keeps (Modifiers) makes the character, Shift and AltGr as the
    // layout has them.
    if (down)
        event.typed = composer_.Press(symbols.now,
                                      xkb_state_ ? xkb_state_key_get_utf32(xkb_state_, code) : 0);
    Push(event);
    if (down && repeat_rate_ > 0 && xkb_keymap_key_repeats(keymap_, code)) {
        repeating_ = key;
        next_repeat_ = events_.back().at + static_cast<std::uint64_t>(repeat_delay_);
    }
}

void WaylandDriver::RepeatDue(std::uint64_t now) {
    // The compositor sends a key once: its repeat is the client's, at the pace it gives.
    while (repeating_ && keymap_ && now >= next_repeat_) {
        const std::uint32_t key = *repeating_;
        Key(key, true);
        if (events_.empty() || events_.back().kind != driver::EventKind::Key)
            break;
        events_.back().repeat = true;
        events_.back().at = next_repeat_;
        repeating_ = key;
        next_repeat_ +=
            std::max<std::uint64_t>(1, 1000u / static_cast<std::uint64_t>(repeat_rate_));
    }
}

void WaylandDriver::Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                              std::uint32_t group) {
    if (xkb_state_)
        xkb_state_update_mask(xkb_state_, depressed, latched, locked, 0, 0, group);
}

void WaylandDriver::RepeatInfo(std::int32_t rate, std::int32_t delay) {
    repeat_rate_ = std::clamp(rate, 0, 1000);
    repeat_delay_ = std::clamp(delay, 0, 10000);
    if (repeat_rate_ == 0)
        repeating_.reset();
}

POINT WaylandDriver::ScreenPoint(const Surface &surface, double x, double y) const {
    const RECT &origin = surface.window->state.screen;
    POINT p{static_cast<LONG>(origin.left + surface.part.left + std::floor(x * surface.scale)),
            static_cast<LONG>(origin.top + surface.part.top + std::floor(y * surface.scale))};
    if (surface.window->full_screen && full_screen_offset_) {
        p.x += full_screen_offset_->x;
        p.y += full_screen_offset_->y;
    }
    return p;
}

void WaylandDriver::PointerEnter(std::uint32_t serial, wl_surface *surface, double x, double y) {
    pointer_surface_ = FindSurface(surface);
    pointer_serial_ = serial;
    if (!pointer_surface_)
        return;
    if (pointer_surface_->window->full_screen && !full_screen_offset_) {
        // The runtime measures the saver's moves from where it believes the pointer is.
        full_screen_offset_ = POINT{0, 0};
        const POINT seen = ScreenPoint(*pointer_surface_, x, y);
        const POINT believed =
            pointer_at_ ? *pointer_at_ : POINT{ScreenWidth() / 2, ScreenHeight() / 2};
        full_screen_offset_ = POINT{believed.x - seen.x, believed.y - seen.y};
    }
    if (!pointer_visible_ || pointer_surface_->window->full_screen)
        HideCursor();
    PointerMotion(x, y);
}

void WaylandDriver::PointerLeave(wl_surface *surface) {
    if (pointer_surface_ && pointer_surface_->surface == surface)
        pointer_surface_ = nullptr;
}

void WaylandDriver::PointerMotion(double x, double y) {
    if (!pointer_surface_)
        return;
    const POINT at = ScreenPoint(*pointer_surface_, x, y);
    if (pointer_at_ && pointer_at_->x == at.x && pointer_at_->y == at.y)
        return;
    pointer_at_ = at;
    driver::InputEvent move;
    move.kind = driver::EventKind::Move;
    move.x = at.x;
    move.y = at.y;
    Push(std::move(move));
}

void WaylandDriver::PointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button,
                                  bool down) {
    last_serial_ = serial;
    const int index = ButtonIndex(button);
    if (index < 0 || !pointer_surface_)
        return;
    driver::InputEvent press;
    // The compositor's time of the press, so that a double click is one however late it is read.
    press.at = time ? time : Now();
    press.kind = driver::EventKind::Button;
    press.button = index;
    press.down = down;
    Push(std::move(press));
}

void WaylandDriver::PointerAxis(std::uint32_t time, std::uint32_t axis, double value) {
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL)
        return;
    wheel_.value += value;
    wheel_.time = time;
}

void WaylandDriver::PointerAxisDiscrete(std::uint32_t axis, std::int32_t discrete) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL)
        wheel_.notches += discrete;
}

// A frame ends one turn of the wheel: a mouse's wheel tells its notches, a touchpad only its
// distance, of which kAxisPerNotch make a notch. Positive is towards the user here and away
// from the user on the platform.
void WaylandDriver::PointerFrame() {
    constexpr double kAxisPerNotch = 15; // what libinput gives a wheel's notch
    const double notches = wheel_.notches ? wheel_.notches : wheel_.value / kAxisPerNotch;
    const std::uint32_t time = wheel_.time;
    wheel_ = {};
    const int delta = static_cast<int>(std::lround(-notches * WHEEL_DELTA));
    if (delta == 0 || !pointer_surface_)
        return;
    driver::InputEvent wheel;
    wheel.at = time ? time : Now();
    wheel.kind = driver::EventKind::Wheel;
    wheel.wheel = std::clamp(delta, -32768, 32767);
    Push(std::move(wheel));
}

void WaylandDriver::HideCursor() {
    if (pointer_)
        wl_pointer_set_cursor(pointer_, pointer_serial_, nullptr, 0, 0);
}

std::optional<POINT> WaylandDriver::PointerPosition() {
    return pointer_at_;
}

void WaylandDriver::WarpPointer(POINT) {
    // Wayland lets no client move the pointer: as where the platform refuses, it stays.
}

void WaylandDriver::ShowPointer(bool visible) {
    if (visible == pointer_visible_)
        return;
    pointer_visible_ = visible;
    // A shown cursor is the compositor's own again at the next entry; a hidden one goes now.
    if (!visible && pointer_surface_)
        HideCursor();
}

} // namespace hostwin::wayland

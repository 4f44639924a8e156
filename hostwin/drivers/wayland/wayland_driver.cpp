// The Wayland driver's connection, globals, outputs, clock and waiting.
#include "wayland/wayland_driver.h"

#include "wayland/wayland_private.h"
#include "core/session_end.h"
#include "core/wake.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace hostwin::wayland {

namespace {

// libwayland explains a failed connection on stderr in a line of its own; the runtime says a
// display it cannot use in one line, so the explanation is kept for that line instead.
std::string &ConnectSaid() {
    static std::string said;
    return said;
}

void WL_PRINTF(1, 0) KeepWhatLibwaylandSays(const char *format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    ConnectSaid() += text;
}

// libwayland's own way, for what it has to say once connected.
void WL_PRINTF(1, 0) SayWhatLibwaylandSays(const char *format, va_list args) {
    std::vfprintf(stderr, format, args);
}

// "error: XDG_RUNTIME_DIR is invalid ...\n" as a clause of the runtime's line.
std::string Reason(std::string said) {
    if (said.starts_with("error: "))
        said.erase(0, 7);
    std::replace(said.begin(), said.end(), '\n', ' ');
    while (!said.empty() && (said.back() == ' ' || said.back() == '.'))
        said.pop_back();
    return said;
}

WaylandDriver &Of(void *data) {
    return *static_cast<WaylandDriver *>(data);
}

const wl_registry_listener kRegistry = {
    [](void *data, wl_registry *registry, std::uint32_t name, const char *interface,
       std::uint32_t version) { Of(data).Global(registry, name, interface, version); },
    [](void *data, wl_registry *, std::uint32_t name) { Of(data).GlobalRemoved(name); },
};

const xdg_wm_base_listener kWmBase = {
    [](void *, xdg_wm_base *base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

struct OutputListenerData {
    WaylandDriver *driver;
    Output *output;
};

const wl_output_listener kOutput = {
    [](void *data, wl_output *, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
       std::int32_t, const char *, const char *, std::int32_t) {
        auto *d = static_cast<OutputListenerData *>(data);
        d->output->x = x;
        d->output->y = y;
    },
    [](void *data, wl_output *, std::uint32_t flags, std::int32_t width, std::int32_t height,
       std::int32_t) {
        auto *d = static_cast<OutputListenerData *>(data);
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            d->output->width = width;
            d->output->height = height;
        }
    },
    [](void *data, wl_output *) {
        static_cast<OutputListenerData *>(data)->driver->OutputsChanged();
    },
    [](void *data, wl_output *, std::int32_t factor) {
        static_cast<OutputListenerData *>(data)->output->scale = std::clamp(factor, 1, 8);
    },
    nullptr, // name and description: version 4, not bound
    nullptr,
};

// The layout's place of an output: wl_output's own geometry leaves it at 0, 0 on some
// compositors.
const zxdg_output_v1_listener kLogical = {
    [](void *data, zxdg_output_v1 *, std::int32_t x, std::int32_t y) {
        auto *d = static_cast<OutputListenerData *>(data);
        d->output->x = x;
        d->output->y = y;
    },
    [](void *, zxdg_output_v1 *, std::int32_t, std::int32_t) {},
    [](void *data, zxdg_output_v1 *) {
        static_cast<OutputListenerData *>(data)->driver->OutputsChanged();
    },
    [](void *, zxdg_output_v1 *, const char *) {},
    [](void *, zxdg_output_v1 *, const char *) {},
};

} // namespace

void WaylandDriver::WatchLayout(Output &output) {
    if (!output_manager_ || output.logical)
        return;
    output.logical = zxdg_output_manager_v1_get_xdg_output(output_manager_, output.proxy);
    zxdg_output_v1_add_listener(output.logical, &kLogical, new OutputListenerData{this, &output});
}

WaylandDriver::WaylandDriver(wl_display *display) : display_(display) {
    const char *no_layer = std::getenv("HOSTWIN_WAYLAND_NO_LAYER_SHELL");
    no_layer_shell_ = no_layer && *no_layer == '1';
}

WaylandDriver::~WaylandDriver() {
    // The process is ending: the compositor frees everything with the connection.
}

bool WaylandDriver::Start(std::string &why) {
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistry, this);
    // The globals, then what the outputs and the seat tell of themselves.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        why = "the Wayland compositor closed the connection at once";
        return false;
    }
    if (!compositor_ || !shm_ || !wm_base_) {
        why = "the Wayland compositor offers no wl_compositor, wl_shm or xdg_wm_base";
        return false;
    }
    if (!xkb_) {
        why = "xkbcommon has no context";
        return false;
    }
    return true;
}

void WaylandDriver::Global(wl_registry *registry, std::uint32_t name, const char *interface,
                           std::uint32_t version) {
    const auto bind = [&](const wl_interface *what, std::uint32_t most) {
        return wl_registry_bind(registry, name, what, std::min(version, most));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor_ = static_cast<wl_compositor *>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shm_ = static_cast<wl_shm *>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wm_base_ = static_cast<xdg_wm_base *>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(wm_base_, &kWmBase, this);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 &&
               !no_layer_shell_) {
        layer_shell_ = static_cast<zwlr_layer_shell_v1 *>(bind(&zwlr_layer_shell_v1_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        output_manager_ =
            static_cast<zxdg_output_manager_v1 *>(bind(&zxdg_output_manager_v1_interface, 2));
        for (auto &[output_name, output] : outputs_)
            WatchLayout(*output);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat_) {
        seat_ = static_cast<wl_seat *>(bind(&wl_seat_interface, 5));
        static const wl_seat_listener listener = {
            [](void *data, wl_seat *, std::uint32_t caps) { Of(data).SeatCapabilities(caps); },
            [](void *, wl_seat *, const char *) {},
        };
        wl_seat_add_listener(seat_, &listener, this);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        auto output = std::make_unique<Output>();
        output->name = name;
        output->proxy = static_cast<wl_output *>(bind(&wl_output_interface, 2));
        // Kept as long as the output: the listener's data.
        auto *data = new OutputListenerData{this, output.get()};
        wl_output_add_listener(output->proxy, &kOutput, data);
        WatchLayout(*output);
        outputs_[name] = std::move(output);
    }
}

void WaylandDriver::GlobalRemoved(std::uint32_t name) {
    auto it = outputs_.find(name);
    if (it == outputs_.end())
        return;
    // The parts of a full-screen window on that output go with it.
    for (auto &[id, entry] : windows_)
        std::erase_if(entry->surfaces, [&](const std::unique_ptr<Surface> &s) {
            if (s->output != it->second.get())
                return false;
            if (pointer_surface_ == s.get())
                pointer_surface_ = nullptr;
            if (s->layer)
                zwlr_layer_surface_v1_destroy(s->layer);
            if (s->toplevel)
                xdg_toplevel_destroy(s->toplevel);
            if (s->xdg)
                xdg_surface_destroy(s->xdg);
            wl_surface_destroy(s->surface);
            return true;
        });
    if (it->second->logical)
        zxdg_output_v1_destroy(it->second->logical);
    wl_output_destroy(it->second->proxy);
    outputs_.erase(it);
    OutputsChanged();
}

void WaylandDriver::OutputsChanged() {
    // The runtime's screen is in device pixels: each output is as many pixels wide as its
    // mode, standing where the layout puts it. Outputs side by side (or one above another)
    // in the layout touch on the screen too, whatever their scales.
    std::vector<Output *> sorted;
    for (auto &[name, output] : outputs_)
        sorted.push_back(output.get());
    std::sort(sorted.begin(), sorted.end(), [](const Output *a, const Output *b) {
        return a->x != b->x ? a->x < b->x : a->y < b->y;
    });
    screen_ = {};
    for (Output *o : sorted) {
        LONG left = 0, top = 0;
        for (const Output *p : sorted) {
            if (p == o)
                continue;
            if (p->x + p->width / p->scale <= o->x)
                left = std::max(left, p->device.right);
            if (p->y + p->height / p->scale <= o->y)
                top = std::max(top, p->device.bottom);
        }
        o->device = {left, top, left + o->width, top + o->height};
        screen_.right = std::max(screen_.right, o->device.right);
        screen_.bottom = std::max(screen_.bottom, o->device.bottom);
    }
}

int WaylandDriver::ScreenWidth() {
    return screen_.right > 0 ? static_cast<int>(screen_.right) : 640;
}

int WaylandDriver::ScreenHeight() {
    return screen_.bottom > 0 ? static_cast<int>(screen_.bottom) : 480;
}

void WaylandDriver::Lost() {
    const int error = wl_display_get_error(display_);
    if (error == EPROTO) {
        const wl_interface *interface = nullptr;
        std::uint32_t id = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        std::fprintf(stderr,
                     "hostwin: the Wayland compositor ended the connection: error %u of %s\n", code,
                     interface ? interface->name : "?");
    } else {
        std::fprintf(stderr, "hostwin: the connection to the Wayland compositor was lost (%s)\n",
                     std::strerror(error ? error : EPIPE));
    }
    std::fflush(stderr);
    std::_Exit(1);
}

void WaylandDriver::Pump(int timeout_ms) {
    last_read_ = Now();
    // The queue is read before sleeping on the socket: what a send brought back is handled,
    // and the poll below sees only what has not been read.
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0)
            Lost();
    while (wl_display_flush(display_) < 0) {
        if (errno == EAGAIN) {
            pollfd out{wl_display_get_fd(display_), POLLOUT, 0};
            poll(&out, 1, 100);
            continue;
        }
        wl_display_cancel_read(display_);
        Lost();
    }
    // With the runtime's own wake-ups: the session's end, a post from another process.
    pollfd display{wl_display_get_fd(display_), POLLIN, 0};
    core::WaitForInput({&display, 1}, timeout_ms);
    if (display.revents & (POLLIN | POLLERR | POLLHUP)) {
        if (wl_display_read_events(display_) < 0)
            Lost();
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0)
        Lost();
    RepeatDue(Now());
}

void WaylandDriver::Push(driver::InputEvent event) {
    if (!event.at)
        event.at = Now();
    events_.push_back(std::move(event));
}

void WaylandDriver::Wait(std::optional<std::uint64_t> deadline, bool) {
    Pump(0);
    Flush();
    // What the sends brought back first.
    Pump(0);
    if (!events_.empty())
        return;
    int timeout = -1;
    std::optional<std::uint64_t> until = deadline;
    if (repeating_)
        until = until ? std::min(*until, next_repeat_) : next_repeat_;
    if (until) {
        const std::uint64_t now = Now();
        if (*until <= now)
            return;
        timeout = core::PollTimeout(*until - now);
    }
    Pump(timeout);
}

void WaylandDriver::Sleep(std::uint64_t ms) {
    Flush();
    Pump(0);
    driver::Driver::Sleep(ms);
}

std::optional<driver::InputEvent> WaylandDriver::TakeDueEvent(std::uint64_t) {
    // A loop that looks for messages without waiting reads the connection once a millisecond
    // at most; a wait always reads it.
    if (events_.empty() && Now() != last_read_)
        Pump(0);
    if (events_.empty())
        return std::nullopt;
    driver::InputEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

bool WaylandDriver::NativeExists(driver::NativeWindow window) {
    return Find(window) != nullptr;
}

std::unique_ptr<driver::Driver> OpenDriver(std::string &why) {
    const char *name = std::getenv("WAYLAND_DISPLAY");
    ConnectSaid().clear();
    wl_log_set_handler_client(KeepWhatLibwaylandSays);
    wl_display *display = wl_display_connect(nullptr);
    wl_log_set_handler_client(SayWhatLibwaylandSays);
    if (!display) {
        why = std::string("cannot connect to the Wayland display \"") + (name ? name : "") + "\"";
        if (const std::string reason = Reason(ConnectSaid()); !reason.empty())
            why += " (" + reason + ")";
        return nullptr;
    }
    auto driver = std::make_unique<WaylandDriver>(display);
    if (!driver->Start(why)) {
        wl_display_disconnect(display);
        return nullptr;
    }
    return driver;
}

} // namespace hostwin::wayland

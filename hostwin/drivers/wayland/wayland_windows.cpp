// The runtime's top-level windows as surfaces: the saver a layer-shell overlay on every output
// (or, without the layer shell, a fullscreen toplevel on each), what the saver owns overlays
// above it, other windows xdg toplevels, a dropped list an xdg popup of its owner; and their
// changed pixels copied into a buffer the compositor does not hold, with the damage.
#include "wayland/wayland_private.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace hostwin::wayland {

namespace {

bool CoversScreen(const RECT &r, int width, int height) {
    return r.left <= 0 && r.top <= 0 && r.right >= width && r.bottom >= height;
}

RECT Intersect(const RECT &a, const RECT &b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT &r) {
    return r.right <= r.left || r.bottom <= r.top;
}

int Width(const RECT &r) {
    return static_cast<int>(r.right - r.left);
}

int Height(const RECT &r) {
    return static_cast<int>(r.bottom - r.top);
}

// The program's name, as desktops know programs by it.
std::string ProgramName() {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const char *name = n > 0 ? std::strrchr(path, '/') : nullptr;
    return name ? name + 1 : "hostwin";
}

Surface &Of(void *data) {
    return *static_cast<Surface *>(data);
}

// The listeners reach the driver through the surface's window's driver.
WaylandDriver *driver_of_surfaces = nullptr;

const zwlr_layer_surface_v1_listener kLayer = {
    [](void *data, zwlr_layer_surface_v1 *, std::uint32_t serial, std::uint32_t w,
       std::uint32_t h) {
        driver_of_surfaces->Configured(Of(data), serial, static_cast<int>(w), static_cast<int>(h));
    },
    [](void *data, zwlr_layer_surface_v1 *) { driver_of_surfaces->Closed(Of(data)); },
};

const xdg_surface_listener kXdgSurface = {
    [](void *data, xdg_surface *, std::uint32_t serial) {
        driver_of_surfaces->Configured(Of(data), serial, -1, -1);
    },
};

const xdg_toplevel_listener kToplevel = {
    [](void *data, xdg_toplevel *, std::int32_t w, std::int32_t h, wl_array *) {
        // The size comes with the xdg_surface's configure that follows.
        Surface &s = Of(data);
        if (s.output) {
            s.width = w;
            s.height = h;
        }
    },
    [](void *data, xdg_toplevel *) { driver_of_surfaces->Closed(Of(data)); },
    nullptr, // configure_bounds and wm_capabilities: versions 4 and 5, not bound
    nullptr,
};

const xdg_popup_listener kPopup = {
    [](void *, xdg_popup *, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {},
    [](void *data, xdg_popup *) { driver_of_surfaces->Closed(Of(data)); },
    nullptr, // repositioned: version 3, not bound
};

} // namespace

NativeEntry *WaylandDriver::Find(driver::NativeWindow window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.get();
}

Surface *WaylandDriver::FindSurface(wl_surface *surface) {
    if (!surface)
        return nullptr;
    for (auto &[id, entry] : windows_)
        for (auto &s : entry->surfaces)
            if (s->surface == surface)
                return s.get();
    return nullptr;
}

driver::NativeWindow WaylandDriver::CreateWindow(const driver::WindowState &state,
                                                 driver::Framebuffer *pixels) {
    if (state.parent) {
        // A window inside another program's window: Wayland has no such thing. The platform's
        // answer when the parent cannot hold the window is that the window's life ends with
        // it, as when the parent goes.
        driver::InputEvent gone;
        gone.kind = driver::EventKind::Gone;
        gone.window = state.handle;
        Push(std::move(gone));
        return 0;
    }
    driver_of_surfaces = this;
    auto entry = std::make_unique<NativeEntry>();
    entry->id = next_id_++;
    entry->state = state;
    entry->pixels = pixels;
    entry->full_screen = (state.style & WS_POPUP) && (state.exstyle & WS_EX_TOPMOST) &&
                         CoversScreen(state.screen, ScreenWidth(), ScreenHeight());
    const NativeEntry *owner = state.owner ? Find(state.owner) : nullptr;
    entry->over_full_screen = owner && (owner->full_screen || owner->over_full_screen);
    NativeEntry &kept = *entry;
    windows_[kept.id] = std::move(entry);
    if (state.visible)
        Show(kept);
    return kept.id;
}

std::unique_ptr<Surface> WaylandDriver::NewSurface(NativeEntry &entry) {
    auto s = std::make_unique<Surface>();
    s->window = &entry;
    s->surface = wl_compositor_create_surface(compositor_);
    s->part = {0, 0, Width(entry.state.screen), Height(entry.state.screen)};
    return s;
}

void WaylandDriver::MakeFullScreenPart(NativeEntry &entry, Output &output) {
    auto s = NewSurface(entry);
    s->output = &output;
    s->scale = output.scale;
    // The window's pixels that lie on this output.
    const RECT &screen = entry.state.screen;
    s->part = Intersect({output.device.left - screen.left, output.device.top - screen.top,
                         output.device.right - screen.left, output.device.bottom - screen.top},
                        {0, 0, Width(screen), Height(screen)});
    if (Empty(s->part))
        return;
    wl_surface_set_buffer_scale(s->surface, s->scale);
    if (layer_shell_) {
        s->layer =
            zwlr_layer_shell_v1_get_layer_surface(layer_shell_, s->surface, output.proxy,
                                                  ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "screensaver");
        zwlr_layer_surface_v1_add_listener(s->layer, &kLayer, s.get());
        zwlr_layer_surface_v1_set_anchor(
            s->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(s->layer, 0, 0);
        // Over panels too: no other surface's exclusive zone moves it.
        zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(s->layer, 1);
    } else {
        s->xdg = xdg_wm_base_get_xdg_surface(wm_base_, s->surface);
        xdg_surface_add_listener(s->xdg, &kXdgSurface, s.get());
        s->toplevel = xdg_surface_get_toplevel(s->xdg);
        xdg_toplevel_add_listener(s->toplevel, &kToplevel, s.get());
        xdg_toplevel_set_fullscreen(s->toplevel, output.proxy);
    }
    wl_surface_commit(s->surface);
    entry.surfaces.push_back(std::move(s));
}

void WaylandDriver::MakeOverlay(NativeEntry &entry) {
    // Above the saver: an overlay of its own on the output where the window's corner lies,
    // placed by its margins, and given the keyboard as the later overlay.
    const RECT &screen = entry.state.screen;
    Output *on = nullptr;
    for (auto &[name, output] : outputs_) {
        const RECT &d = output->device;
        if (!on || (screen.left >= d.left && screen.left < d.right && screen.top >= d.top &&
                    screen.top < d.bottom))
            on = output.get();
    }
    if (!on || !layer_shell_) {
        // Without the layer shell the saver is a fullscreen toplevel: this one is its child.
        MakeToplevel(entry);
        return;
    }
    auto s = NewSurface(entry);
    s->scale = on->scale;
    wl_surface_set_buffer_scale(s->surface, s->scale);
    s->layer = zwlr_layer_shell_v1_get_layer_surface(layer_shell_, s->surface, on->proxy,
                                                     ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "dialog");
    zwlr_layer_surface_v1_add_listener(s->layer, &kLayer, s.get());
    zwlr_layer_surface_v1_set_anchor(s->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_size(s->layer, static_cast<std::uint32_t>(Width(screen) / s->scale),
                                   static_cast<std::uint32_t>(Height(screen) / s->scale));
    zwlr_layer_surface_v1_set_margin(
        s->layer, static_cast<std::int32_t>((screen.top - on->device.top) / s->scale), 0, 0,
        static_cast<std::int32_t>((screen.left - on->device.left) / s->scale));
    zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(s->layer, 1);
    wl_surface_commit(s->surface);
    entry.surfaces.push_back(std::move(s));
}

void WaylandDriver::MakeToplevel(NativeEntry &entry) {
    auto s = NewSurface(entry);
    const int w = std::max(1, Width(entry.state.screen)),
              h = std::max(1, Height(entry.state.screen));
    s->xdg = xdg_wm_base_get_xdg_surface(wm_base_, s->surface);
    xdg_surface_add_listener(s->xdg, &kXdgSurface, s.get());
    s->toplevel = xdg_surface_get_toplevel(s->xdg);
    xdg_toplevel_add_listener(s->toplevel, &kToplevel, s.get());
    xdg_surface_set_window_geometry(s->xdg, 0, 0, w, h);
    // The runtime's windows keep the size they are given: a compositor that tiles lets such a
    // window float, as a dialog does.
    if (!(entry.state.style & WS_THICKFRAME)) {
        xdg_toplevel_set_min_size(s->toplevel, w, h);
        xdg_toplevel_set_max_size(s->toplevel, w, h);
    }
    if (NativeEntry *owner = entry.state.owner ? Find(entry.state.owner) : nullptr) {
        for (auto &os : owner->surfaces)
            if (os->toplevel) {
                xdg_toplevel_set_parent(s->toplevel, os->toplevel);
                break;
            }
    }
    xdg_toplevel_set_app_id(s->toplevel, ProgramName().c_str());
    xdg_toplevel_set_title(s->toplevel, entry.state.title.c_str());
    wl_surface_commit(s->surface);
    entry.surfaces.push_back(std::move(s));
}

void WaylandDriver::MakePopup(NativeEntry &entry, Surface &parent) {
    auto s = NewSurface(entry);
    const RECT &screen = entry.state.screen, &at = parent.window->state.screen;
    const int w = std::max(1, Width(screen)), h = std::max(1, Height(screen));
    xdg_positioner *place = xdg_wm_base_create_positioner(wm_base_);
    xdg_positioner_set_size(place, w, h);
    // Where the runtime put it, against its owner's corner.
    xdg_positioner_set_anchor_rect(place, static_cast<int>(screen.left - at.left),
                                   static_cast<int>(screen.top - at.top), 1, 1);
    xdg_positioner_set_anchor(place, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(place, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    s->xdg = xdg_wm_base_get_xdg_surface(wm_base_, s->surface);
    xdg_surface_add_listener(s->xdg, &kXdgSurface, s.get());
    s->popup = xdg_surface_get_popup(s->xdg, parent.xdg, place);
    xdg_positioner_destroy(place);
    xdg_popup_add_listener(s->popup, &kPopup, s.get());
    xdg_surface_set_window_geometry(s->xdg, 0, 0, w, h);
    wl_surface_commit(s->surface);
    entry.surfaces.push_back(std::move(s));
}

void WaylandDriver::Show(NativeEntry &entry) {
    if (!entry.surfaces.empty())
        return;
    if (entry.full_screen) {
        for (auto &[name, output] : outputs_)
            MakeFullScreenPart(entry, *output);
        return;
    }
    if (entry.over_full_screen) {
        MakeOverlay(entry);
        return;
    }
    // A pop-up without a caption owned by a shown window is a list dropped from it.
    NativeEntry *owner = entry.state.owner ? Find(entry.state.owner) : nullptr;
    const bool caption = (entry.state.style & WS_CAPTION) == WS_CAPTION;
    if (owner && (entry.state.style & WS_POPUP) && !caption && !owner->surfaces.empty() &&
        owner->surfaces.front()->xdg) {
        MakePopup(entry, *owner->surfaces.front());
        return;
    }
    MakeToplevel(entry);
}

void WaylandDriver::Hide(NativeEntry &entry) {
    // Children first: a popup goes before the surface it hangs from.
    for (auto &[id, other] : windows_)
        if (other.get() != &entry && other->state.owner == entry.id && !other->surfaces.empty() &&
            other->surfaces.front()->popup)
            Hide(*other);
    for (auto &s : entry.surfaces) {
        if (pointer_surface_ == s.get())
            pointer_surface_ = nullptr;
        if (s->popup)
            xdg_popup_destroy(s->popup);
        if (s->toplevel)
            xdg_toplevel_destroy(s->toplevel);
        if (s->xdg)
            xdg_surface_destroy(s->xdg);
        if (s->layer)
            zwlr_layer_surface_v1_destroy(s->layer);
        wl_surface_destroy(s->surface);
    }
    entry.surfaces.clear();
}

void WaylandDriver::Configured(Surface &s, std::uint32_t serial, int width, int height) {
    if (s.layer) {
        zwlr_layer_surface_v1_ack_configure(s.layer, serial);
        if (width > 0 && height > 0) {
            s.width = width;
            s.height = height;
        }
    } else {
        xdg_surface_ack_configure(s.xdg, serial);
    }
    s.configured = true;
    // The whole part again: a first configure maps the surface, a later one may resize it.
    s.unsent.Add({0, 0, Width(s.part), Height(s.part)});
    for (auto &b : s.buffers)
        if (b)
            b->Stale().Add({0, 0, b->Width(), b->Height()});
}

void WaylandDriver::Closed(Surface &s) {
    NativeEntry &entry = *s.window;
    if (s.popup) {
        // The compositor took the list away; the runtime closes it as it closes the list
        // when a click falls outside.
        Hide(entry);
        return;
    }
    driver::InputEvent close;
    close.kind = driver::EventKind::Close;
    close.window = entry.state.handle;
    Push(std::move(close));
}

void WaylandDriver::DestroyWindow(driver::NativeWindow window) {
    auto it = windows_.find(window);
    if (it == windows_.end())
        return;
    Hide(*it->second);
    windows_.erase(it);
    wl_display_flush(display_);
}

void WaylandDriver::UpdateWindow(driver::NativeWindow window, const driver::WindowState &state) {
    NativeEntry *entry = Find(window);
    if (!entry)
        return;
    const driver::WindowState before = entry->state;
    entry->state = state;
    if (!state.visible) {
        Hide(*entry);
        return;
    }
    const bool resized = Width(before.screen) != Width(state.screen) ||
                         Height(before.screen) != Height(state.screen);
    const bool moved =
        before.screen.left != state.screen.left || before.screen.top != state.screen.top;
    const bool toplevel =
        !entry->full_screen && !entry->surfaces.empty() && entry->surfaces.front()->toplevel;
    if (toplevel && resized) {
        // The compositor places a toplevel; its size is the client's.
        Surface &s = *entry->surfaces.front();
        const int w = std::max(1, Width(state.screen)), h = std::max(1, Height(state.screen));
        s.part = {0, 0, w, h};
        xdg_surface_set_window_geometry(s.xdg, 0, 0, w, h);
        if (!(state.style & WS_THICKFRAME)) {
            xdg_toplevel_set_max_size(s.toplevel, w, h);
            xdg_toplevel_set_min_size(s.toplevel, w, h);
        }
    } else if (!toplevel && (resized || moved)) {
        // Overlays, popups and the saver's parts are placed when made: made again.
        Hide(*entry);
    }
    Show(*entry);
}

void WaylandDriver::SetTitle(driver::NativeWindow window, const std::string &title) {
    NativeEntry *entry = Find(window);
    if (!entry)
        return;
    entry->state.title = title;
    for (auto &s : entry->surfaces)
        if (s->toplevel && !entry->full_screen)
            xdg_toplevel_set_title(s->toplevel, title.c_str());
}

void WaylandDriver::Activate(driver::NativeWindow) {
    // A client cannot take the keyboard on Wayland: the compositor gives it to new windows,
    // and the saver's overlays ask for it exclusively.
}

void WaylandDriver::Present(Surface &s) {
    const driver::Framebuffer &pixels = *s.window->pixels;
    const int w = s.width > 0 && s.output ? s.width * s.scale : Width(s.part);
    const int h = s.height > 0 && s.output ? s.height * s.scale : Height(s.part);
    if (w <= 0 || h <= 0)
        return;
    ShmBuffer *free_buffer = nullptr;
    for (auto &b : s.buffers) {
        if (b && (b->Width() != w || b->Height() != h) && !b->Busy())
            b.reset();
        if (!b)
            b = ShmBuffer::Make(shm_, w, h);
        if (b && !b->Busy() && b->Width() == w && b->Height() == h && !free_buffer)
            free_buffer = b.get();
    }
    // Both still shown by the compositor: the change waits for a release.
    if (!free_buffer)
        return;
    // Bring the buffer up to date where it is behind the window, from the window's pixels.
    const int fw = pixels.Width(), fh = pixels.Height();
    for (const RECT &r : free_buffer->Stale().Take()) {
        const RECT c =
            Intersect(r, {0, 0, std::min(w, Width(s.part)), std::min(h, Height(s.part))});
        for (LONG y = c.top; y < c.bottom; ++y) {
            const LONG fy = y + s.part.top;
            std::uint32_t *to = free_buffer->Pixels() + static_cast<std::size_t>(y) * w;
            if (fy < 0 || fy >= fh)
                continue;
            const std::uint32_t *from = pixels.Pixels() + static_cast<std::size_t>(fy) * fw;
            for (LONG x = c.left; x < c.right; ++x) {
                const LONG fx = x + s.part.left;
                to[x] = fx >= 0 && fx < fw ? from[fx] : 0;
            }
        }
    }
    free_buffer->FollowSweeps(pixels.Sweeps());
    wl_surface_attach(s.surface, free_buffer->Buffer(), 0, 0);
    for (const RECT &r : s.unsent.Take())
        wl_surface_damage_buffer(s.surface, r.left, r.top, Width(r), Height(r));
    wl_surface_commit(s.surface);
    free_buffer->MarkBusy();
}

void WaylandDriver::Flush() {
    for (auto &[id, entry] : windows_) {
        if (!entry->pixels)
            continue;
        std::vector<RECT> changed;
        if (!entry->pixels->Damage().Empty())
            changed = entry->pixels->Damage().Take();
        for (auto &s : entry->surfaces) {
            // What changed, in the surface's own pixels.
            for (const RECT &r : changed) {
                RECT c = Intersect(r, s->part);
                if (Empty(c))
                    continue;
                c = {c.left - s->part.left, c.top - s->part.top, c.right - s->part.left,
                     c.bottom - s->part.top};
                s->unsent.Add(c);
                for (auto &b : s->buffers)
                    if (b)
                        b->Stale().Add(c);
            }
            if (s->configured && !s->unsent.Empty())
                Present(*s);
        }
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN)
        Lost();
}

} // namespace hostwin::wayland

// The runtime's top-level windows as X windows: names, styles, stacking, grabs, and their
// changed pixels sent through shared memory where the server offers it.
#include "x11/x11_private.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

namespace hostwin::x11 {

namespace {

constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | ExposureMask | StructureNotifyMask |
                            FocusChangeMask;

bool CoversScreen(const RECT &r, int width, int height) {
    return r.left <= 0 && r.top <= 0 && r.right >= width && r.bottom >= height;
}

int Clamp(LONG v, int lo, int hi) {
    return static_cast<int>(std::clamp<LONG>(v, lo, hi));
}

} // namespace

driver::NativeWindow X11Driver::CreateWindow(const driver::WindowState &state,
                                             driver::Framebuffer *pixels) {
    auto entry = std::make_unique<NativeEntry>();
    entry->state = state;
    entry->pixels = pixels;
    // A topmost pop-up over the whole screen is the screen saver: above every window, with
    // or without a window manager, so the manager is kept out of it.
    entry->full_screen = !host_ && !state.parent && (state.style & WS_POPUP) &&
                         (state.exstyle & WS_EX_TOPMOST) &&
                         CoversScreen(state.screen, ScreenWidth(), ScreenHeight());
    // What the saver owns (a password dialog, its message boxes) must show over it. A manager
    // stacks its frames under the windows it does not manage, so these are kept out of its
    // hands too.
    const NativeEntry *owner =
        state.owner && !host_ && !state.parent ? Find(static_cast<::Window>(state.owner)) : nullptr;
    entry->over_full_screen = owner && (owner->full_screen || owner->over_full_screen);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display_, screen_);
    // Inside a host's window the input is the host's.
    attributes.event_mask = host_ ? ExposureMask | StructureNotifyMask : kEventMask;
    // A pop-up that never takes the activation (a dropped list) is a menu to the windowing
    // system: a manager would give it the keyboard, which closes it, and a place of its own.
    const bool menu =
        !host_ && !state.parent && (state.style & WS_POPUP) && (state.exstyle & WS_EX_NOACTIVATE);
    // Drawn straight on the root for a host, a window is kept out of the window manager's hands.
    attributes.override_redirect =
        entry->full_screen || entry->over_full_screen || menu || host_ == root_ ? True : False;
    attributes.cursor = pointer_visible_ ? None : invisible_cursor_;
    // The window is of the screen's default visual whatever its parent's: a host's window may
    // be of another (a settings program's preview pane often is), and a child of another visual
    // than its parent's must name its own colormap and border pixel, or it is never made.
    attributes.colormap = DefaultColormap(display_, screen_);
    attributes.border_pixel = BlackPixel(display_, screen_);
    const ::Window parent = state.parent ? static_cast<::Window>(state.parent) : Screen();
    const int x = state.parent ? state.in_parent.x : state.screen.left;
    const int y = state.parent ? state.in_parent.y : state.screen.top;
    const int w = std::max(1, static_cast<int>(state.screen.right - state.screen.left));
    const int h = std::max(1, static_cast<int>(state.screen.bottom - state.screen.top));
    const unsigned long errors = ErrorCount();
    const ::Window xid = XCreateWindow(display_, parent, x, y, static_cast<unsigned>(w),
                                       static_cast<unsigned>(h), 0, depth_, InputOutput, visual_,
                                       CWBackPixel | CWBorderPixel | CWColormap | CWEventMask |
                                           CWOverrideRedirect | CWCursor,
                                       &attributes);
    XSync(display_, False);
    if (!xid || ErrorCount() != errors)
        return 0;
    entry->xid = xid;
    if (state.parent) {
        // The parent belongs to another client: its end is the end of this window.
        XSelectInput(display_, parent, StructureNotifyMask);
        foreign_parents_[parent] = state.handle;
    }
    SetNames(*entry);
    if (shm_available_ && pixels) {
        entry->shared = std::make_shared<SharedPixels>(display_, visual_, depth_);
        pixels->UseStore(entry->shared);
        if (!pixels->InStore()) {
            entry->shared.reset();
            shm_available_ = false; // the server cannot share memory with us: plain sends
        }
    }
    NativeEntry &kept = *entry;
    windows_[xid] = std::move(entry);
    ApplyState(kept, true);
    return xid;
}

void X11Driver::SetNames(NativeEntry &entry) {
    const std::string &title = entry.state.title;
    XStoreName(display_, entry.xid, title.c_str());
    XChangeProperty(display_, entry.xid, net_wm_name_, utf8_string_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title.data()),
                    static_cast<int>(title.size()));
    std::string name = entry.state.class_name;
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(display_, entry.xid, &hint);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display_, entry.xid, net_wm_pid_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    XSetWMProtocols(display_, entry.xid, &wm_delete_, 1);
}

void X11Driver::ApplyState(NativeEntry &entry, bool first) {
    const driver::WindowState &s = entry.state;
    const int w = std::max(1, static_cast<int>(s.screen.right - s.screen.left));
    const int h = std::max(1, static_cast<int>(s.screen.bottom - s.screen.top));
    if (!s.parent && !host_) {
        const bool caption = (s.style & WS_CAPTION) == WS_CAPTION;
        if (!caption && !entry.full_screen) {
            // A pop-up has no frame: the manager is asked for none.
            const long hints[5] = {2 /* decorations */, 0, 0, 0, 0};
            XChangeProperty(display_, entry.xid, motif_hints_, motif_hints_, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(hints), 5);
        }
        if (!entry.full_screen) {
            std::vector<Atom> wm_state;
            if (CoversScreen(s.screen, ScreenWidth(), ScreenHeight()) && !caption)
                wm_state.push_back(net_wm_state_fullscreen_);
            if (s.exstyle & WS_EX_TOPMOST)
                wm_state.push_back(net_wm_state_above_);
            if (first)
                XChangeProperty(display_, entry.xid, net_wm_state_, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(wm_state.data()),
                                static_cast<int>(wm_state.size()));
            XSizeHints size{};
            size.flags = USPosition | USSize | PPosition | PSize;
            size.x = s.screen.left;
            size.y = s.screen.top;
            size.width = w;
            size.height = h;
            if (caption && !(s.style & WS_THICKFRAME)) {
                size.flags |= PMinSize | PMaxSize;
                size.min_width = size.max_width = w;
                size.min_height = size.max_height = h;
            }
            XSetWMNormalHints(display_, entry.xid, &size);
            if (s.owner)
                XSetTransientForHint(display_, entry.xid, static_cast<::Window>(s.owner));
        }
    }
    if (!first) {
        const int x = s.parent ? s.in_parent.x : s.screen.left;
        const int y = s.parent ? s.in_parent.y : s.screen.top;
        XMoveResizeWindow(display_, entry.xid, x, y, static_cast<unsigned>(w),
                          static_cast<unsigned>(h));
    }
    if (s.visible && !entry.mapped) {
        entry.mapped = true;
        XMapRaised(display_, entry.xid);
    } else if (!s.visible && entry.mapped) {
        entry.mapped = false;
        entry.viewable = false;
        Ungrab(entry);
        XUnmapWindow(display_, entry.xid);
    }
    XFlush(display_);
}

void X11Driver::UpdateWindow(driver::NativeWindow window, const driver::WindowState &state) {
    NativeEntry *entry = Find(static_cast<::Window>(window));
    if (!entry)
        return;
    const driver::WindowState before = entry->state;
    entry->state = state;
    const bool placed = std::memcmp(&before.screen, &state.screen, sizeof(RECT)) != 0 ||
                        before.in_parent.x != state.in_parent.x ||
                        before.in_parent.y != state.in_parent.y;
    if (placed || before.visible != state.visible || before.style != state.style ||
        before.exstyle != state.exstyle)
        ApplyState(*entry, false);
}

void X11Driver::SetTitle(driver::NativeWindow window, const std::string &title) {
    if (NativeEntry *entry = Find(static_cast<::Window>(window))) {
        entry->state.title = title;
        SetNames(*entry);
        XFlush(display_);
    }
}

void X11Driver::Activate(driver::NativeWindow window) {
    NativeEntry *entry = Find(static_cast<::Window>(window));
    if (!entry)
        return;
    XRaiseWindow(display_, entry->xid);
    if (entry->state.parent || host_) {
        // A window inside another client's window has the keyboard only as that client allows.
        XFlush(display_);
        return;
    }
    if (entry->viewable)
        XSetInputFocus(display_, entry->xid, RevertToParent, CurrentTime);
    else
        entry->focus_wanted = true;
    XFlush(display_);
}

void X11Driver::Grab(NativeEntry &entry) {
    // Other windows of this process still take input while the saver holds the grabs, so a
    // dialog over the saver can be answered.
    const unsigned long errors = ErrorCount();
    const int keyboard =
        XGrabKeyboard(display_, entry.xid, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer =
        XGrabPointer(display_, entry.xid, True,
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, pointer_visible_ ? None : invisible_cursor_, CurrentTime);
    entry.grabbed = keyboard == GrabSuccess && pointer == GrabSuccess && ErrorCount() == errors;
    if (!entry.grabbed) {
        if (keyboard == GrabSuccess)
            XUngrabKeyboard(display_, CurrentTime);
        if (pointer == GrabSuccess)
            XUngrabPointer(display_, CurrentTime);
    }
    XSetInputFocus(display_, entry.xid, RevertToParent, CurrentTime);
    XFlush(display_);
}

void X11Driver::Ungrab(NativeEntry &entry) {
    if (!entry.grabbed)
        return;
    entry.grabbed = false;
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
    XFlush(display_);
}

void X11Driver::DestroyWindow(driver::NativeWindow window) {
    auto it = windows_.find(static_cast<::Window>(window));
    if (it == windows_.end())
        return;
    NativeEntry &entry = *it->second;
    Ungrab(entry);
    FreeImage(entry.image);
    if (entry.pixels && entry.shared)
        entry.pixels->DropStore(); // the window is going: its pixels are not read again
    entry.shared.reset();
    if (entry.state.parent)
        foreign_parents_.erase(static_cast<::Window>(entry.state.parent));
    XDestroyWindow(display_, entry.xid);
    XSync(display_, False);
    windows_.erase(it);
}

SharedPixels::~SharedPixels() {
    Release();
}

void SharedPixels::Release() {
    if (!image_)
        return;
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
}

// The segment is shared: its pages are punched out for the server too, which reads them as 0,
// as they were.
bool SharedPixels::Discard(void *start, std::size_t bytes) {
    return image_ && madvise(start, bytes, MADV_REMOVE) == 0;
}

std::uint32_t *SharedPixels::Allocate(int width, int height) {
    Release();
    if (width <= 0 || height <= 0)
        return nullptr;
    XImage *image =
        XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm_,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The framebuffer's rows are 32-bit pixels without padding: the image's must be the same.
    if (!image || image->bits_per_pixel != 32 || image->bytes_per_line != width * 4) {
        if (image)
            XDestroyImage(image);
        return nullptr;
    }
    const std::size_t size =
        static_cast<std::size_t>(width) * 4u * static_cast<std::size_t>(height);
    shm_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shm_.shmid < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    shm_.shmaddr = static_cast<char *>(shmat(shm_.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes when both sides have let go of it.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (shm_.shmaddr == reinterpret_cast<char *>(-1)) {
        XDestroyImage(image);
        return nullptr;
    }
    shm_.readOnly = False;
    const unsigned long errors = ErrorCount();
    XShmAttach(display_, &shm_);
    XSync(display_, False);
    if (ErrorCount() != errors) {
        // A server that cannot reach this memory (a remote display).
        shmdt(shm_.shmaddr);
        XDestroyImage(image);
        return nullptr;
    }
    image->data = shm_.shmaddr;
    image_ = image;
    // A new segment is all zero, as the pixels of a new framebuffer are.
    return reinterpret_cast<std::uint32_t *>(shm_.shmaddr);
}

void X11Driver::FreeImage(WindowImage &image) {
    if (!image.image)
        return;
    // The pixels are the framebuffer's own: not Xlib's to free.
    image.image->data = nullptr;
    XDestroyImage(image.image);
    image = WindowImage{};
}

bool X11Driver::MakeImage(NativeEntry &entry) {
    const int w = entry.pixels->Width(), h = entry.pixels->Height();
    WindowImage &image = entry.image;
    if (image.image && image.width == w && image.height == h &&
        image.image->data == reinterpret_cast<char *>(entry.pixels->Pixels()))
        return true;
    FreeImage(image);
    if (w <= 0 || h <= 0)
        return false;
    image.image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                               reinterpret_cast<char *>(entry.pixels->Pixels()),
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32, w * 4);
    if (!image.image)
        return false;
    image.image->byte_order = LSBFirst;
    image.width = w;
    image.height = h;
    return true;
}

void X11Driver::Present(NativeEntry &entry, const RECT &rect) {
    const int w = entry.pixels->Width(), h = entry.pixels->Height();
    const int x0 = Clamp(rect.left, 0, w), x1 = Clamp(rect.right, 0, w);
    const int y0 = Clamp(rect.top, 0, h), y1 = Clamp(rect.bottom, 0, h);
    if (x1 <= x0 || y1 <= y0)
        return;
    const auto cw = static_cast<unsigned>(x1 - x0), ch = static_cast<unsigned>(y1 - y0);
    if (entry.shared && entry.pixels->InStore() && entry.shared->Image()) {
        XShmPutImage(display_, entry.xid, gc_, entry.shared->Image(), x0, y0, x0, y0, cw, ch,
                     False);
    } else if (MakeImage(entry)) {
        XPutImage(display_, entry.xid, gc_, entry.image.image, x0, y0, x0, y0, cw, ch);
    } else {
        return;
    }
    pixels_sent_ += static_cast<std::uint64_t>(cw) * ch;
}

void X11Driver::Flush() {
    constexpr std::size_t kKeptFlushes = 100000;
    const std::uint64_t sent_before = pixels_sent_;
    for (auto &[xid, entry] : windows_) {
        if (!entry->pixels || entry->pixels->Damage().Empty())
            continue;
        // Pixels of a window not shown yet are sent by the Expose that follows its mapping.
        if (!entry->viewable)
            continue;
        for (const RECT &rect : entry->pixels->Damage().Take())
            Present(*entry, rect);
    }
    if (pixels_sent_ != sent_before && sent_per_flush_.size() < kKeptFlushes)
        sent_per_flush_.push_back(pixels_sent_ - sent_before);
    // No round trip for shared pixels: the server reads them as it takes the request, long
    // before the next step draws; drawing sooner can at worst show a frame's newer pixels
    // early, and those are sent again with the next send.
    XFlush(display_);
}

} // namespace hostwin::x11

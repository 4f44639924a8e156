// The X11 driver's connection, clock, waiting and input.
#include "x11/x11_driver.h"

#include "core/session_end.h"
#include "core/wake.h"
#include "keysyms/keysyms.h"
#include "x11/x11_private.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include <poll.h>
#include <unistd.h>

namespace hostwin::x11 {

namespace {

unsigned long error_count = 0;

int CountError(Display *, XErrorEvent *) {
    ++error_count;
    return 0;
}

int ConnectionLost(Display *) {
    std::fprintf(stderr, "hostwin: the connection to the X display was lost\n");
    std::fflush(stderr);
    std::_Exit(1);
}

int ButtonIndex(unsigned x_button) {
    switch (x_button) {
    case Button1:
        return 0;
    case Button2:
        return 2;
    case Button3:
        return 1;
    default:
        return -1; // the wheel and extra buttons
    }
}

} // namespace

void InstallErrorHandlers() {
    XSetErrorHandler(CountError);
    XSetIOErrorHandler(ConnectionLost);
}

unsigned long ErrorCount() {
    return error_count;
}

X11Driver::X11Driver(Display *display, ::Window host, bool own_host)
    : display_(display), host_(host), own_host_(own_host), screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)), visual_(DefaultVisual(display, screen_)),
      depth_(DefaultDepth(display, screen_)) {
    // One round trip for all the names.
    char *names[] = {
        const_cast<char *>("WM_PROTOCOLS"),          const_cast<char *>("WM_DELETE_WINDOW"),
        const_cast<char *>("_NET_WM_NAME"),          const_cast<char *>("UTF8_STRING"),
        const_cast<char *>("_NET_WM_STATE"),         const_cast<char *>("_NET_WM_STATE_FULLSCREEN"),
        const_cast<char *>("_NET_WM_STATE_ABOVE"),   const_cast<char *>("_MOTIF_WM_HINTS"),
        const_cast<char *>("_HOSTWIN_POST_MESSAGE"), const_cast<char *>("_NET_WM_PID")};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(display_, names, static_cast<int>(std::size(names)), False, atoms);
    Atom *const slots[] = {&wm_protocols_,       &wm_delete_,    &net_wm_name_,
                           &utf8_string_,        &net_wm_state_, &net_wm_state_fullscreen_,
                           &net_wm_state_above_, &motif_hints_,  &post_atom_,
                           &net_wm_pid_};
    for (std::size_t i = 0; i < std::size(names); ++i)
        *slots[i] = atoms[i];
    gc_ = XCreateGC(display_, root_, 0, nullptr);
    // Auto-repeat then sends presses alone, as the platform's keyboard does.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    const char *no_shm = std::getenv("HOSTWIN_X11_NO_SHM");
    shm_available_ =
        !(no_shm && *no_shm == '1') && XShmQueryVersion(display_, &major, &minor, &pixmaps) == True;
    static char empty[8] = {};
    const Pixmap blank = XCreateBitmapFromData(display_, root_, empty, 1, 1);
    XColor black{};
    invisible_cursor_ = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display_, blank);
    if (host_) {
        // The host's window going away ends the run too.
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, host_, &attributes);
        XSelectInput(display_, host_, attributes.your_event_mask | StructureNotifyMask);
        // Kept from here on by its ConfigureNotify: the screen's size is asked for often.
        host_size_ = {attributes.width, attributes.height};
    }
}

X11Driver::~X11Driver() {
    // The process is ending: the server frees the windows and grabs with the connection.
}

void X11Driver::PushEnd() {
    if (ended_)
        return;
    ended_ = true;
    driver::InputEvent end;
    end.kind = driver::EventKind::End;
    Push(std::move(end));
}

void X11Driver::Sleep(std::uint64_t ms) {
    Flush();
    XFlush(display_);
    driver::Driver::Sleep(ms);
}

void X11Driver::Wait(std::optional<std::uint64_t> deadline, bool) {
    // Events first: an Expose or a map read now is answered by this send, not after the wait.
    ReadEvents();
    Flush();
    // Sending can read what the server sent meanwhile into Xlib's queue, where poll would not
    // see it: take it before sleeping on the connection.
    if (XEventsQueued(display_, QueuedAlready) > 0)
        ReadEvents();
    if (!events_.empty())
        return;
    int timeout = -1;
    if (deadline) {
        const std::uint64_t now = Now();
        if (*deadline <= now)
            return;
        // Rounded up, so that the wait never ends just before the deadline and spins.
        timeout = core::PollTimeout(*deadline - now);
    }
    pollfd display{ConnectionNumber(display_), POLLIN, 0};
    core::WaitForInput({&display, 1}, timeout);
    ReadEvents();
}

std::optional<driver::InputEvent> X11Driver::TakeDueEvent(std::uint64_t) {
    // A loop that looks for messages without waiting reads the connection once a millisecond
    // at most; a wait always reads it.
    if (events_.empty() && Now() != last_read_)
        ReadEvents();
    if (events_.empty())
        return std::nullopt;
    driver::InputEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

void X11Driver::Push(driver::InputEvent event) {
    if (!event.at)
        event.at = Now();
    events_.push_back(std::move(event));
}

void X11Driver::ReadEvents() {
    last_read_ = Now();
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Translate(event);
    }
}

NativeEntry *X11Driver::Find(::Window xid) {
    auto it = windows_.find(xid);
    return it == windows_.end() ? nullptr : it->second.get();
}

POINT X11Driver::ScreenSize() {
    // A host's window is the screen, at whatever size the host gives it now.
    if (host_)
        return host_size_;
    return {DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
}

int X11Driver::ScreenWidth() {
    return ScreenSize().x;
}

int X11Driver::ScreenHeight() {
    return ScreenSize().y;
}

void X11Driver::TranslateKey(XKeyEvent &key, bool down) {
    // The runtime gives keys to its focus window, which a disabled window never is.
    const Keyboard::Key looked = keyboard_.Look(key);
    const unsigned vk = keysyms::VirtualKeyOfKey(looked.symbols);
    if (!vk)
        return;
    driver::InputEvent event;
    event.kind = driver::EventKind::Key;
    event.vk = vk;
    event.down = down;
    event.alt = (key.state & Mod1Mask) != 0 && vk != VK_MENU;
    // Evdev key codes are the PC keyboard's scan codes moved up by 8.
    if (key.keycode >= 8 && key.keycode < 8 + 0x80)
        event.scan =
            (key.keycode - 8) | (keysyms::IsExtendedKey(looked.symbols.unshifted) ? 0x100u : 0u);
    if (down)
        event.typed = composer_.Press(looked.symbols.now, looked.character);
    Push(std::move(event));
}

void X11Driver::Translate(XEvent &event) {
    if (keyboard_.TakeLayoutChange(event)) {
        composer_.Reset();
        return;
    }
    switch (event.type) {
    case KeyPress:
        TranslateKey(event.xkey, true);
        break;
    case KeyRelease:
        TranslateKey(event.xkey, false);
        break;
    case MotionNotify: {
        driver::InputEvent move;
        move.kind = driver::EventKind::Move;
        move.x = event.xmotion.x_root;
        move.y = event.xmotion.y_root;
        last_pointer_ = POINT{move.x, move.y};
        Push(std::move(move));
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        // A disabled window's clicks are dropped by the runtime's hit test.
        const int button = ButtonIndex(event.xbutton.button);
        // Buttons 4 and 5 are the wheel's notches away from and towards the user: a press
        // is a notch, the release nothing.
        if (button < 0 && event.type == ButtonPress &&
            (event.xbutton.button == Button4 || event.xbutton.button == Button5)) {
            driver::InputEvent wheel;
            wheel.at = event.xbutton.time ? event.xbutton.time : Now();
            wheel.kind = driver::EventKind::Wheel;
            wheel.wheel = event.xbutton.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
            Push(std::move(wheel));
            break;
        }
        if (button < 0)
            break;
        // The press is where the pointer is: a move first when it got there unseen.
        if (!last_pointer_ || last_pointer_->x != event.xbutton.x_root ||
            last_pointer_->y != event.xbutton.y_root) {
            driver::InputEvent move;
            move.kind = driver::EventKind::Move;
            move.x = event.xbutton.x_root;
            move.y = event.xbutton.y_root;
            last_pointer_ = POINT{move.x, move.y};
            Push(std::move(move));
        }
        driver::InputEvent press;
        // The server's time of the press, so that a double click is one however late it is read.
        press.at = event.xbutton.time ? event.xbutton.time : Now();
        press.kind = driver::EventKind::Button;
        press.button = button;
        press.down = event.type == ButtonPress;
        Push(std::move(press));
        break;
    }
    case FocusIn:
        if (NativeEntry *entry = Find(event.xfocus.window);
            entry && event.xfocus.mode != NotifyUngrab && event.xfocus.detail != NotifyPointer) {
            driver::InputEvent focus;
            focus.kind = driver::EventKind::Focus;
            focus.window = entry->state.handle;
            Push(std::move(focus));
        }
        break;
    case Expose:
        if (NativeEntry *entry = Find(event.xexpose.window); entry && entry->pixels) {
            entry->pixels->Resend({event.xexpose.x, event.xexpose.y,
                                   event.xexpose.x + event.xexpose.width,
                                   event.xexpose.y + event.xexpose.height});
        }
        break;
    case MapNotify:
        if (NativeEntry *entry = Find(event.xmap.window)) {
            entry->viewable = true;
            if (entry->full_screen && !entry->grabbed)
                Grab(*entry);
            if (entry->focus_wanted) {
                entry->focus_wanted = false;
                XSetInputFocus(display_, entry->xid, RevertToParent, CurrentTime);
            }
        }
        break;
    case UnmapNotify:
        if (NativeEntry *entry = Find(event.xunmap.window))
            entry->viewable = false;
        break;
    case ConfigureNotify:
        if (host_ && event.xconfigure.window == host_) {
            const POINT before = host_size_;
            host_size_ = {event.xconfigure.width, event.xconfigure.height};
            if (before.x != host_size_.x || before.y != host_size_.y) {
                driver::InputEvent sized;
                sized.kind = driver::EventKind::Screen;
                sized.x = host_size_.x;
                sized.y = host_size_.y;
                sized.rect = {0, 0, before.x, before.y};
                Push(sized);
            }
            break;
        }
        if (NativeEntry *entry = Find(event.xconfigure.window);
            entry && !entry->state.parent && !entry->full_screen && !host_) {
            // A window manager's frame puts the window elsewhere on the screen than its
            // parent-relative place says: ask the server where it is.
            int x = 0, y = 0;
            ::Window child = 0;
            XTranslateCoordinates(display_, entry->xid, root_, 0, 0, &x, &y, &child);
            const RECT placed{x, y, x + event.xconfigure.width, y + event.xconfigure.height};
            const RECT &known = entry->state.screen;
            if (placed.left != known.left || placed.top != known.top ||
                placed.right != known.right || placed.bottom != known.bottom) {
                entry->state.screen = placed;
                driver::InputEvent moved;
                moved.kind = driver::EventKind::Placed;
                moved.window = entry->state.handle;
                moved.rect = placed;
                Push(std::move(moved));
            }
        }
        break;
    case DestroyNotify:
        if (host_ && event.xdestroywindow.window == host_) {
            PushEnd();
            break;
        }
        if (auto it = foreign_parents_.find(event.xdestroywindow.window);
            it != foreign_parents_.end() && event.xdestroywindow.event == it->first) {
            driver::InputEvent gone;
            gone.kind = driver::EventKind::Gone;
            gone.window = it->second;
            foreign_parents_.erase(it);
            Push(std::move(gone));
        }
        break;
    case ClientMessage: {
        NativeEntry *entry = Find(event.xclient.window);
        const bool to_own_host = own_host_ && event.xclient.window == host_;
        if ((!entry && !to_own_host) || event.xclient.format != 32)
            break;
        const auto &l = event.xclient.data.l;
        const bool close_box =
            event.xclient.message_type == wm_protocols_ && static_cast<Atom>(l[0]) == wm_delete_;
        if (to_own_host) {
            if (close_box)
                PushEnd();
        } else if (close_box) {
            driver::InputEvent close;
            close.kind = driver::EventKind::Close;
            close.window = entry->state.handle;
            Push(std::move(close));
        } else if (entry && event.xclient.message_type == post_atom_) {
            // A message posted by an X client that is not of the runtime (the runtime's own
            // processes post through its channel, core/post_channel.h). Each long carries 32
            // bits on the wire: the two halves of each parameter.
            const auto half = [](long v) { return static_cast<std::uint64_t>(v) & 0xFFFFFFFFu; };
            driver::InputEvent posted;
            posted.kind = driver::EventKind::Posted;
            posted.window = entry->state.handle;
            posted.message = static_cast<UINT>(half(l[0]));
            posted.wparam = static_cast<WPARAM>(half(l[1]) | (half(l[2]) << 32));
            posted.lparam = static_cast<LPARAM>(half(l[3]) | (half(l[4]) << 32));
            Push(std::move(posted));
        }
        break;
    }
    default:
        break;
    }
}

std::optional<POINT> X11Driver::PointerPosition() {
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display_, Screen(), &root, &child, &rx, &ry, &wx, &wy, &mask))
        return std::nullopt;
    return POINT{wx, wy};
}

void X11Driver::WarpPointer(POINT screen) {
    // The pointer belongs to the host.
    if (host_)
        return;
    XWarpPointer(display_, None, root_, 0, 0, 0, 0, screen.x, screen.y);
    XFlush(display_);
}

void X11Driver::ShowPointer(bool visible) {
    if (visible == pointer_visible_)
        return;
    pointer_visible_ = visible;
    for (auto &[xid, entry] : windows_) {
        XDefineCursor(display_, xid, visible ? None : invisible_cursor_);
        if (entry->grabbed)
            XChangeActivePointerGrab(display_,
                                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                     visible ? None : invisible_cursor_, CurrentTime);
    }
    XFlush(display_);
}

bool X11Driver::NativeExists(driver::NativeWindow window) {
    if (!window)
        return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, static_cast<::Window>(window), &attributes) != 0;
}

namespace {

// A host that covers the screen with a window of its own marks it as the virtual root.
::Window VirtualRoot(Display *display, ::Window root) {
    const Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
    ::Window parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = root;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == root; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(display, children[i], vroot, 0, 1, False, XA_WINDOW, &type,
                                   &format, &items, &after, &data) == Success &&
                data && items == 1 && format == 32)
                found = *reinterpret_cast<::Window *>(data);
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
    }
    return found;
}

// A window to try a saver in: managed, three quarters of the screen, named after the program.
::Window MakeOwnHost(Display *display) {
    const int screen = DefaultScreen(display);
    const int w = DisplayWidth(display, screen) * 3 / 4, h = DisplayHeight(display, screen) * 3 / 4;
    const ::Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), 0, 0, BlackPixel(display, screen));
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const char *name = n > 0 ? std::strrchr(path, '/') : nullptr;
    XStoreName(display, window, name ? name + 1 : "hostwin");
    Atom close_box = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &close_box, 1);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    // Its size is the screen's size for the program: wait until the server has shown it.
    for (XEvent event;;) {
        XWindowEvent(display, window, StructureNotifyMask, &event);
        if (event.type == MapNotify)
            break;
    }
    return window;
}

} // namespace

std::unique_ptr<driver::Driver> OpenDriver(const char *display_name, const core::HostWindow &host,
                                           std::string &why) {
    InstallErrorHandlers();
    Display *display = XOpenDisplay(display_name);
    if (!display) {
        const char *name = display_name ? display_name : std::getenv("DISPLAY");
        why = std::string("cannot open the X display \"") + (name ? name : "") + "\"";
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, screen));
    int count = 0;
    XVisualInfo *info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    const bool true_colour = info && count > 0 && info->c_class == TrueColor &&
                             info->red_mask == 0xFF0000 && info->green_mask == 0x00FF00 &&
                             info->blue_mask == 0x0000FF;
    if (info)
        XFree(info);
    if (!true_colour || DefaultDepth(display, screen) < 24) {
        why = "the X display's default visual is not 24-bit true colour";
        XCloseDisplay(display);
        return nullptr;
    }
    // Xlib's None hides the kind of that name: the kinds asked for are named instead.
    using Kind = core::HostWindow::Kind;
    ::Window host_window = 0;
    if (host.kind == Kind::Window) {
        XWindowAttributes attributes{};
        const unsigned long errors = ErrorCount();
        const auto id = static_cast<::Window>(host.id);
        if (!id || !XGetWindowAttributes(display, id, &attributes) || ErrorCount() != errors) {
            char text[64];
            std::snprintf(text, sizeof text, "the host's window 0x%lx does not exist", id);
            why = text;
            XCloseDisplay(display);
            return nullptr;
        }
        host_window = id;
    } else if (host.kind == Kind::Root) {
        host_window = VirtualRoot(display, RootWindow(display, screen));
    } else if (host.kind == Kind::OwnWindow) {
        host_window = MakeOwnHost(display);
    }
    return std::make_unique<X11Driver>(display, host_window, host.kind == Kind::OwnWindow);
}

} // namespace hostwin::x11

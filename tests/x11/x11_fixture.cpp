/*
 * Lets the tests start programs on a private X server, act on them as a user would and read back
 * what they show. XServer opens the connection that the other helpers take as their Display, so it
 * has to be up before anything else is called. Input goes in through the XTest extension, while
 * results come back as pixels of the root window, window properties, the window tree and trial
 * grabs. Programs under test run as separate processes and may be caught halfway through a step,
 * so a failed look gives an empty or false result that a caller can poll with WaitUntil. Picture
 * checks rest on a test image without black pixels, which can be located exactly on a black
 * screen.
 */
#include "x11_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <cstdlib>
#include <cstring>

namespace x11_test {

namespace {

// Windows come and go while the test looks at them: a request about one that is gone fails
// harmlessly.
int IgnoreErrors(Display *, XErrorEvent *) {
    // Xlib ignores the value; what counts is returning at all, because its default handler ends
    // the process. The failed call then reports the failure through its own result.
    return 0;
}

// Gives the text of an 8-bit property, or an empty string when it is absent or of another type.
// The length of 1024 counts 32-bit units, so text beyond 4096 bytes is cut off.
std::string TextProperty(Display *display, ::Window window, Atom property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (actual == type && format == 8)
            text.assign(reinterpret_cast<char *>(data), count);
        // Freed whether or not the type matched, as Xlib can hand back a buffer even when it holds
        // no items.
        XFree(data);
    }
    return text;
}

// Depth first, each level bottom of the stack first; stops at the first match when `all` is
// false.
void Search(Display *display, ::Window under, const std::string &res_class, const char *name,
            pid_t pid, bool all, std::vector<::Window> &found) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Fails when the window has gone since its parent was listed; that branch is then skipped and
    // the search goes on with its siblings.
    if (!XQueryTree(display, under, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count && (all || found.empty()); ++i) {
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint)) {
            const bool match = hint.res_class && res_class == hint.res_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
            if (match) {
                // Describe costs several round trips to the server, so it is asked about windows
                // of the right class only. A null name or a pid of 0 leaves that condition out.
                const WindowInfo info = Describe(display, children[i]);
                if ((!name || info.name == name) && (!pid || info.pid == pid))
                    found.push_back(children[i]);
            }
        }
        // Goes below the root's own children because a window manager puts a managed window inside
        // its frame. A matching window is searched too, and stands in the list before its
        // descendants.
        if (all || found.empty())
            Search(display, children[i], res_class, name, pid, all, found);
    }
    if (children)
        XFree(children);
}

} // namespace

// --- the X server --------------------------------------------------------------------------

XServer::XServer(int width, int height) : server_(width, height) {
    // Without a server there is nothing to connect to; the destructor checks for a display that
    // was not opened.
    if (!server_.Ok())
        return;
    // The handler belongs to the whole process, not to one display, and covers protocol errors
    // only: losing the connection to the server is still fatal in Xlib.
    XSetErrorHandler(IgnoreErrors);
    display_ = XOpenDisplay(server_.Name().c_str());
}

XServer::~XServer() {
    if (display_)
        XCloseDisplay(display_);
}

::Window XServer::Root() const {
    // Needs an open display, since DefaultRootWindow reads through the pointer.
    return DefaultRootWindow(display_);
}

WindowManager::WindowManager(const XServer &server, const std::string &config_home)
    : server_(server) {
    // HOME and the XDG directories all point into config_home, which keeps the settings of the
    // user who runs the tests out of the window manager's behaviour.
    process_ = std::make_unique<Process>(
        "openbox", std::vector<std::string>{"--sm-disable"},
        std::map<std::string, std::string>{{"DISPLAY", server.Name()},
                                           {"XDG_CONFIG_HOME", config_home + "/config"},
                                           {"XDG_CACHE_HOME", config_home + "/cache"},
                                           {"HOME", config_home}},
        config_home + "/openbox.log");
}

bool WindowManager::Running() {
    return process_->Running();
}

// A running process may not manage windows yet, so this maps a small probe window and waits for it
// to be put into a frame. It gives up at the deadline, or sooner if the manager exits.
bool WindowManager::WaitUntilManaging() {
    Display *d = server_.X();
    XSetWindowAttributes attributes{};
    const ::Window probe = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, CopyFromParent,
                                         InputOutput, CopyFromParent, 0, &attributes);
    // A map request that comes while the manager is still starting may be lost: ask again.
    bool managed = false;
    const std::uint64_t until = NowMs() + 10000;
    while (!managed && NowMs() < until && Running()) {
        // Mapping a window that is already mapped does nothing, so each try has to unmap the probe
        // first to cause a new map request.
        XUnmapWindow(d, probe);
        XMapWindow(d, probe);
        XSync(d, False);
        managed = WaitUntil([&] { return Reparented(d, probe); }, 300);
    }
    // The probe goes on failure as well as on success, so that it is not left on the screen for
    // later captures.
    XDestroyWindow(d, probe);
    XSync(d, False);
    return managed;
}

// Compares the parent with the root, so it tells about a frame only for windows created as
// top-level ones; a child window made inside another also gives true. A window that is gone gives
// false.
bool Reparented(Display *display, ::Window window) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return parent != root;
}

// --- the screen ----------------------------------------------------------------------------

Capture CaptureScreen(Display *display, const Area &area) {
    Capture capture;
    capture.area = area;
    // Reading the root window includes the windows visible over it, which makes this the screen as
    // the user sees it. An area that reaches outside the screen is refused by the server and gives
    // no image.
    XImage *image = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                              AllPlanes, ZPixmap);
    // Empty pixels mark a failed reading; callers have to test for that before they index into
    // them.
    if (!image)
        return capture;
    capture.pixels.resize(static_cast<std::size_t>(area.width) * area.height);
    // Quick reads are taken while the picture moves: 32-bit little-endian rows are copied as
    // they are, any other layout goes through Xlib pixel by pixel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < area.height; ++y) {
        std::uint32_t *row = capture.pixels.data() + static_cast<std::size_t>(y) * area.width;
        if (direct) {
            // Copied row by row because bytes_per_line may include padding after the last pixel.
            std::memcpy(row, image->data + static_cast<std::size_t>(y) * image->bytes_per_line,
                        static_cast<std::size_t>(area.width) * 4);
            // The top byte of a 32-bit pixel carries no colour and may hold anything. Clearing it
            // lets black compare equal to 0 and white to 0xFFFFFF.
            for (int x = 0; x < area.width; ++x)
                row[x] &= 0xFFFFFFu;
        } else {
            for (int x = 0; x < area.width; ++x)
                row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        }
    }
    XDestroyImage(image);
    return capture;
}

Capture CaptureScreen(Display *display) {
    const int s = DefaultScreen(display);
    return CaptureScreen(display, {0, 0, DisplayWidth(display, s), DisplayHeight(display, s)});
}

// --- windows -------------------------------------------------------------------------------

WindowInfo Describe(Display *display, ::Window window) {
    // The parts are read by separate requests, so a window that disappears in between leaves a
    // partly filled description rather than an error.
    WindowInfo info;
    info.id = window;
    char *name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        info.name = name;
        XFree(name);
    }
    info.net_name = TextProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                 XInternAtom(display, "UTF8_STRING", False));
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &actual, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib delivers format 32 items as an array of long, even where long has 64 bits, hence
        // the cast to long and not to a 32-bit type.
        if (format == 32 && count == 1)
            info.pid = static_cast<pid_t>(*reinterpret_cast<long *>(data));
        XFree(data);
    }
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint)) {
        info.res_name = hint.res_name ? hint.res_name : "";
        info.res_class = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes)) {
        info.viewable = attributes.map_state == IsViewable;
        info.override_redirect = attributes.override_redirect;
        int x = 0, y = 0;
        ::Window child = 0;
        // The attributes give a position relative to the parent, which is a frame for a managed
        // window. Translating the window's own (0, 0) gives its place on the screen in either
        // case.
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        info.on_screen = {x, y, attributes.width, attributes.height};
    }
    return info;
}

::Window FindWindow(Display *display, const std::string &res_class, const char *name, pid_t pid) {
    std::vector<::Window> found;
    Search(display, DefaultRootWindow(display), res_class, name, pid, false, found);
    return found.empty() ? 0 : found.front();
}

std::vector<::Window> FindWindows(Display *display, const std::string &res_class, const char *name,
                                  pid_t pid) {
    std::vector<::Window> found;
    Search(display, DefaultRootWindow(display), res_class, name, pid, true, found);
    return found;
}

// Compares places in the root's list of children. With the children {frame, saver, dialog's
// frame}, the dialog counts as 2 and the saver as 1, so the dialog is above. Two windows under the
// same top-level window have equal places and give false.
bool StackedAbove(Display *display, ::Window upper, ::Window lower) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    // The children of the root, bottom of the stack first; a window in a frame of a window
    // manager stands where its frame stands.
    const auto top_level = [&](::Window w) {
        // Climbs from parent to parent until the parent is the root. A window that is gone ends
        // the climb with 0, which matches no child.
        for (;;) {
            ::Window r = 0, p = 0, *c = nullptr;
            unsigned n = 0;
            if (!XQueryTree(display, w, &r, &p, &c, &n))
                return ::Window{0};
            if (c)
                XFree(c);
            if (p == r)
                return w;
            w = p;
        }
    };
    const ::Window a = top_level(upper), b = top_level(lower);
    int at_a = -1, at_b = -1;
    for (unsigned i = 0; i < count; ++i) {
        at_a = children[i] == a ? static_cast<int>(i) : at_a;
        at_b = children[i] == b ? static_cast<int>(i) : at_b;
    }
    if (children)
        XFree(children);
    // An index still at -1 means that the window was not in the list, perhaps because it came or
    // went between the requests; that counts as not above.
    return at_a >= 0 && at_b >= 0 && at_a > at_b;
}

::Window WaitForWindow(Display *display, const std::string &res_class, const char *name,
                       pid_t pid) {
    ::Window found = 0;
    // The outcome of the wait is dropped on purpose of the return value: after a timeout the
    // caller gets the last match, which may not be viewable, or 0 if there was none.
    WaitUntil([&] {
        found = FindWindow(display, res_class, name, pid);
        return found && Describe(display, found).viewable;
    });
    return found;
}

// Sends the WM_DELETE_WINDOW message that a window manager sends for its close button, so it works
// without a manager too. It is a request: the program decides whether to close.
void SendCloseBox(Display *display, ::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

// --- input ---------------------------------------------------------------------------------

void KeyDown(Display *display, unsigned long keysym) {
    // XTest events pass through the server like those of a real keyboard, so focus and grabs
    // decide who receives them. XSync waits until the server has handled the event, not until the
    // program has reacted.
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), True, CurrentTime);
    XSync(display, False);
}

void KeyUp(Display *display, unsigned long keysym) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), False, CurrentTime);
    XSync(display, False);
}

void PressKey(Display *display, unsigned long keysym) {
    KeyDown(display, keysym);
    KeyUp(display, keysym);
}

// Each character is looked up as a keysym name, which fits letters and digits. A blank does not
// work, as its keysym is named "space", and no Shift is held, so capitals would arrive as small
// letters.
void TypeText(Display *display, const std::string &text) {
    for (char c : text) {
        const char one[2] = {c, 0};
        PressKey(display, XStringToKeysym(one));
    }
}

void Click(Display *display, unsigned button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

void ButtonDown(Display *display, unsigned button) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
}

void ButtonUp(Display *display, unsigned button) {
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

// The position is absolute on the screen, not a step from where the pointer is.
void MovePointer(Display *display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

// --- grabs and the cursor ------------------------------------------------------------------

int TryGrabKeyboard(Display *display) {
    // Tries the grab from the test's own connection: AlreadyGrabbed means that another client
    // holds the keyboard, GrabSuccess that it was free.
    const int result = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    // A grab that succeeded is given back at once, or the probe itself would keep the keyboard
    // from the program under test. The XSync makes sure the release has reached the server before
    // returning.
    if (result == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return result;
}

int TryGrabPointer(Display *display) {
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return result;
}

bool CursorInvisible(Display *display) {
    XFixesCursorImage *image = XFixesGetCursorImage(display);
    // A cursor that can't be read counts as visible, so a failure does not pass for a hidden one.
    if (!image)
        return false;
    // Each pixel is ARGB in the low 32 bits of a long. The cursor is invisible when the alpha,
    // bits 24 to 31, is 0 in the whole image.
    bool invisible = true;
    for (int i = 0; i < image->width * image->height; ++i)
        invisible = invisible && ((image->pixels[i] >> 24) & 0xFF) == 0;
    XFree(image);
    return invisible;
}

// --- the runtime's files -------------------------------------------------------------------

std::unique_ptr<Process> Start(const XServer &server, const Home &home, const std::string &binary,
                               const std::vector<std::string> &args, const std::string &log_name,
                               const std::map<std::string, std::string> &extra) {
    // The test run's own settings (a headless driver, a screen size) must not reach the child.
    std::map<std::string, std::string> env{
        {"HOSTWIN_DRIVER", "x11"},  {"DISPLAY", server.Name()}, {"HOSTWIN_HOME", home.Path()},
        {"HOSTWIN_SCREEN", ""},     {"HOSTWIN_INPUT", ""},      {"HOSTWIN_RUN_MS", ""},
        {"HOSTWIN_FRAMES_DIR", ""},
    };
    // Applied last, so a test can replace the defaults above as well as add variables.
    for (const auto &[key, value] : extra)
        env[key] = value;
    return std::make_unique<Process>(binary, args, env, home.Path() + "/" + log_name + ".log");
}

// --- velmora's test picture ----------------------------------------------------------------

std::uint32_t PictureColour(int x, int y) {
    // No channel reaches 0, so the picture has no black pixel and stands out from a black screen:
    // red is at least 40, green at least 30 and blue at least 29. For example, (3, 2) gives red 40
    // + 150 = 190, green 30 + 120 = 150 and blue 200 - 54 = 146.
    const int red = 40 + (50 * x) % 200, green = 30 + (60 * y) % 220,
              blue = 200 - (9 * x * y) % 180;
    return static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}

std::vector<std::uint8_t> PictureBmp() {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes (15 + 3)
    // / 4 * 4 = 16.
    const int stride = (kPictureWidth * 3 + 3) / 4 * 4;
    // The file header of 14 bytes and the info header of 40; 24-bit pixels need no palette between
    // them and the data.
    const std::uint32_t offset = 14 + 40;
    const std::uint32_t size = offset + static_cast<std::uint32_t>(stride * kPictureHeight);
    std::vector<std::uint8_t> b(size, 0);
    // Writes the low byte first whatever the host's byte order. With 3 bytes, a colour of 0xRRGGBB
    // comes out as blue, green, red, which is the order BMP wants.
    const auto put = [&b](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, size, 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, kPictureWidth, 4);
    put(22, kPictureHeight, 4);
    put(26, 1, 2);
    // The header fields not written stay 0 from the vector's fill, which includes the compression
    // field, where 0 means plain pixels.
    put(28, 24, 2);
    for (int row = 0; row < kPictureHeight; ++row) {
        // A positive height means that rows are stored bottom up, so the first row in the file is
        // the picture's last line.
        const int y = kPictureHeight - 1 - row;
        for (int x = 0; x < kPictureWidth; ++x)
            put(offset + static_cast<std::size_t>(row * stride + 3 * x), PictureColour(x, y), 3);
    }
    return b;
}

void InstallPicture(const Home &home, int speed) {
    InstallPicture(home, speed, PictureBmp());
}

void InstallPicture(const Home &home, int speed, const std::vector<std::uint8_t> &bmp) {
    home.Write("pictures/test.bmp", bmp);
    home.Write("windows/velmora.ini", "[Velmora Screen Saver]\r\nSpeed=" + std::to_string(speed) +
                                          "\r\nSound=0\r\nBitFile=c:\\pictures\\test.bmp\r\n");
}

// Derives the one possible position from the first pixel that is not black, then checks the whole
// capture against it. The result is in screen coordinates even for a partial capture, so a caller
// who wants a place within the area subtracts its origin.
std::optional<Point> FindImage(const Capture &capture, const Image &image) {
    const Area &a = capture.area;
    if (capture.pixels.empty() || image.pixels.empty())
        return std::nullopt;
    // With black all around, the first pixel that is not black, row by row, is the image's
    // first one.
    std::optional<Point> first_in_image, first_on_screen;
    for (int y = 0; y < image.height && !first_in_image; ++y)
        for (int x = 0; x < image.width && !first_in_image; ++x)
            if (image.At(x, y) != 0)
                first_in_image = Point{x, y};
    for (int y = a.y; y < a.y + a.height && !first_on_screen; ++y)
        for (int x = a.x; x < a.x + a.width && !first_on_screen; ++x)
            if (capture.At(x, y) != 0)
                first_on_screen = Point{x, y};
    if (!first_in_image || !first_on_screen)
        return std::nullopt;
    // If the image's first coloured pixel is at (1, 0) and the screen's at (61, 51), the image's
    // corner must be at (60, 51).
    const Point at{first_on_screen->x - first_in_image->x, first_on_screen->y - first_in_image->y};
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) {
            const bool inside =
                x >= at.x && x < at.x + image.width && y >= at.y && y < at.y + image.height;
            // One differing pixel is enough to refuse, inside the image or in the black around it,
            // so a half-drawn step or another window showing through is not taken for a match.
            if (capture.At(x, y) != (inside ? image.At(x - at.x, y - at.y) : 0u))
                return std::nullopt;
        }
    // Black rows or columns of the image may have been cut off by the screen's edge.
    if (at.x < a.x || at.y < a.y || at.x + image.width > a.x + a.width ||
        at.y + image.height > a.y + a.height)
        return std::nullopt;
    return at;
}

std::optional<Point> FindPicture(const Capture &capture) {
    // Built row by row like the file's picture but top down, as on the screen. Since its corner
    // pixel is coloured, the first coloured pixel on the screen is directly the position found.
    Image picture{kPictureWidth, kPictureHeight, {}};
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            picture.pixels.push_back(PictureColour(x, y));
    return FindImage(capture, picture);
}

} // namespace x11_test

// The X client side of the host checks, standing in for a screen-saver host's own window and
// for the eye that looks at the screen.
//
//   host_probe window WIDTH HEIGHT [other]
//       Makes and maps a top-level window, black and of the screen's default visual, or red and
//       of another TrueColor visual; prints its id and its visual's (0x... 0x...) and keeps it
//       until its standard input closes, resizing it at each line "size W H"; then destroys it
//       and exits.
//   host_probe post TITLE MESSAGE WPARAM
//       Posts a window message to the runtime's top-level window of that title, as another
//       runtime process would (lParam 0).
//   host_probe wake
//       Presses a Shift on its own through XTest: it wakes a lock's prompt and types nothing.
//   host_probe type
//       Types a line read from standard input on the keyboard, through XTest: its letters and
//       digits, then Return. The line is never shown.
//   host_probe find root|ID PICTURE.bmp SECONDS
//       Reads the window's pixels back until the picture, at its own size and pixel for pixel,
//       lies somewhere in it with every other pixel black; exits 0 when it does, 1 when SECONDS
//       pass without it (telling what was last seen).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct DisplayCloser {
    void operator()(Display *display) const {
        XCloseDisplay(display);
    }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

DisplayHandle Open() {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display)
        std::fprintf(stderr, "host_probe: cannot open display '%s'\n", std::getenv("DISPLAY"));
    return display;
}

// A TrueColor visual of the screen other than its default one, as a settings program's
// preview pane may choose for itself (none: the default).
Visual *OtherVisual(Display *d, int screen, int &depth) {
    XVisualInfo wanted{};
    wanted.screen = screen;
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo *found = XGetVisualInfo(d, VisualScreenMask | VisualClassMask, &wanted, &count);
    Visual *visual = DefaultVisual(d, screen);
    depth = DefaultDepth(d, screen);
    for (int i = 0; i < count; ++i)
        if (found[i].visual != DefaultVisual(d, screen) && found[i].depth >= 24) {
            visual = found[i].visual;
            depth = found[i].depth;
            break;
        }
    if (found)
        XFree(found);
    return visual;
}

// The window of `host_probe window`: of the default visual and black, or ("other") of another
// visual and red, so that any part a saver leaves uncovered shows.
int MakeWindow(int width, int height, bool other) {
    const DisplayHandle display = Open();
    if (!display)
        return 2;
    Display *d = display.get();
    const int screen = DefaultScreen(d);
    int depth = DefaultDepth(d, screen);
    Visual *visual = other ? OtherVisual(d, screen, depth) : DefaultVisual(d, screen);
    if (other && visual == DefaultVisual(d, screen)) {
        std::fprintf(stderr, "host_probe: the screen has no second TrueColor visual\n");
        return 2;
    }
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(d, RootWindow(d, screen), visual, AllocNone);
    XColor red{};
    red.red = 0xFFFF;
    XAllocColor(d, attributes.colormap, &red);
    attributes.background_pixel = other ? red.pixel : BlackPixel(d, screen);
    attributes.border_pixel = 0;
    const Window window =
        XCreateWindow(d, RootWindow(d, screen), 0, 0, unsigned(width), unsigned(height), 0, depth,
                      InputOutput, visual, CWColormap | CWBackPixel | CWBorderPixel, &attributes);
    XSelectInput(d, window, StructureNotifyMask);
    XMapWindow(d, window);
    for (XEvent event;;) {
        XNextEvent(d, &event);
        if (event.type == MapNotify && event.xmap.window == window)
            break;
    }
    std::printf("0x%lx 0x%lx\n", window, XVisualIDFromVisual(visual));
    std::fflush(stdout);
    // Lines "size W H" resize the window; the caller ends it by closing our input.
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        int w = 0, h = 0;
        if (std::sscanf(line, "size %d %d", &w, &h) == 2 && w > 0 && h > 0) {
            XResizeWindow(d, window, unsigned(w), unsigned(h));
            XSync(d, False);
        }
    }
    XDestroyWindow(d, window);
    XSync(d, False);
    return 0;
}

struct Rgb {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB
    std::uint32_t At(int x, int y) const {
        return pixels[std::size_t(y) * width + x];
    }
};

bool LoadPicture(const char *path, Rgb &picture) {
    int channels = 0;
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> data(
        stbi_load(path, &picture.width, &picture.height, &channels, 3), stbi_image_free);
    if (!data) {
        std::fprintf(stderr, "host_probe: cannot read %s: %s\n", path, stbi_failure_reason());
        return false;
    }
    picture.pixels.resize(std::size_t(picture.width) * picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const stbi_uc *p = data.get() + 3 * i;
        picture.pixels[i] = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}

// The window's pixels as the server holds them, children included; false when it is gone.
bool ReadBack(Display *d, Window window, Rgb &screen) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage *image =
        XGetImage(d, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        const unsigned long value = (pixel >> shift) & mask;
        return std::uint32_t(mask ? value * 255 / mask : 0);
    };
    screen.width = image->width;
    screen.height = image->height;
    screen.pixels.resize(std::size_t(screen.width) * screen.height);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            screen.pixels[std::size_t(y) * screen.width + x] =
                channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                channel(pixel, image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

// Whether the picture lies somewhere on an otherwise black screen; says where, or what is wrong.
bool Locate(const Rgb &screen, const Rgb &picture, std::string &finding) {
    int left = screen.width, top = screen.height, right = -1, bottom = -1;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (screen.At(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) {
        finding = "the window is all black";
        return false;
    }
    char seen[96];
    std::snprintf(seen, sizeof seen, "non-black pixels in x %d..%d, y %d..%d", left, right, top,
                  bottom);
    if (right - left >= picture.width || bottom - top >= picture.height) {
        finding = std::string(seen) + ": more than one picture's size";
        return false;
    }
    // Every place where the picture would cover all the non-black pixels; the rest is black.
    for (int y0 = std::max(0, bottom - picture.height + 1); y0 <= top; ++y0)
        for (int x0 = std::max(0, right - picture.width + 1); x0 <= left; ++x0) {
            if (x0 + picture.width > screen.width || y0 + picture.height > screen.height)
                continue;
            bool same = true;
            for (int y = 0; same && y < picture.height; ++y)
                for (int x = 0; same && x < picture.width; ++x)
                    same = screen.At(x0 + x, y0 + y) == picture.At(x, y);
            if (same) {
                finding = "at " + std::to_string(x0) + "," + std::to_string(y0);
                return true;
            }
        }
    finding = std::string(seen) + ": not the picture's pixels";
    return false;
}

int Find(const char *target, const char *path, double seconds) {
    Rgb picture;
    if (!LoadPicture(path, picture))
        return 2;
    const DisplayHandle display = Open();
    if (!display)
        return 2;
    Display *d = display.get();
    const Window window = std::strcmp(target, "root") == 0
                              ? DefaultRootWindow(d)
                              : Window(std::strtoul(target, nullptr, 0));
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string last = "the window is not viewable";
    do {
        Rgb screen;
        if (ReadBack(d, window, screen)) {
            if (Locate(screen, picture, last)) {
                std::printf("%s %s\n", path, last.c_str());
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    std::fprintf(stderr, "host_probe: %s not found in %s: %s\n", path, target, last.c_str());
    return 1;
}

// The first window of that name under the root, depth first.
Window Named(Display *d, Window parent, const char *title) {
    Window root_return = 0, parent_return = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root_return, &parent_return, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char *name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = Named(d, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

int Post(const char *title, unsigned long message, unsigned long wparam) {
    const DisplayHandle display = Open();
    if (!display)
        return 2;
    Display *d = display.get();
    Window window = 0;
    for (int tries = 0; tries < 100 && !(window = Named(d, DefaultRootWindow(d), title)); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!window) {
        std::fprintf(stderr, "host_probe: no window named '%s'\n", title);
        return 1;
    }
    // The runtime's own cross-process post: the message and both halves of each parameter.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "_HOSTWIN_POST_MESSAGE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(message);
    event.xclient.data.l[1] = long(wparam & 0xFFFFFFFFu);
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
    return 0;
}

void Press(Display *d, KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(d, keysym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

int Wake() {
    const DisplayHandle display = Open();
    if (!display)
        return 2;
    Press(display.get(), XK_Shift_L);
    return 0;
}

int Type() {
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line += char(c);
    const DisplayHandle display = Open();
    if (!display)
        return 2;
    Display *d = display.get();
    for (char c : line)
        if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9')) {
            std::fprintf(stderr, "host_probe: only lower-case letters and digits are typed\n");
            return 2;
        }
    for (char c : line)
        Press(d, XStringToKeysym(std::string(1, c).c_str()));
    Press(d, XK_Return);
    std::fill(line.begin(), line.end(), '\0');
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "window") == 0)
        return MakeWindow(std::atoi(argv[2]), std::atoi(argv[3]),
                          argc == 5 && std::strcmp(argv[4], "other") == 0);
    if (argc == 5 && std::strcmp(argv[1], "post") == 0)
        return Post(argv[2], std::strtoul(argv[3], nullptr, 0), std::strtoul(argv[4], nullptr, 0));
    if (argc == 2 && std::strcmp(argv[1], "wake") == 0)
        return Wake();
    if (argc == 2 && std::strcmp(argv[1], "type") == 0)
        return Type();
    if (argc == 5 && std::strcmp(argv[1], "find") == 0)
        return Find(argv[2], argv[3], std::atof(argv[4]));
    std::fprintf(stderr,
                 "usage: host_probe window W H [other] | post TITLE MESSAGE WPARAM | wake | type "
                 "| find root|ID PICTURE "
                 "SECONDS\n");
    return 2;
}

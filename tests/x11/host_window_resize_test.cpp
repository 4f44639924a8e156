// A host's window that changes size under a program: the program's full-screen pop-up covers
// the new size, and the program is told of the new screen as the platform tells of a new display
// mode, with the screen's metrics already changed.
#include "x11_fixture.h"

#include <string>

using namespace x11_test;

namespace {

struct Size {
    int width, height;
};

// The size of the one X window the runtime made inside the host's; none while there is not
// exactly one, viewable.
std::optional<Size> OnlyChildSize(Display *d, ::Window host) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, host, &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Size> size;
    XWindowAttributes attributes{};
    if (count == 1 && XGetWindowAttributes(d, children[0], &attributes) &&
        attributes.map_state == IsViewable)
        size = Size{attributes.width, attributes.height};
    if (children)
        XFree(children);
    return size;
}

bool ChildIs(Display *d, ::Window host, Size wanted) {
    const auto size = OnlyChildSize(d, host);
    return size && size->width == wanted.width && size->height == wanted.height;
}

// What the program says of one change: 32 bits a pixel, as the platform reports a screen of
// 24-bit depth; the new size in lParam and in the metrics; its pop-up over all of it.
std::string Told(Size s) {
    const std::string w = std::to_string(s.width), h = std::to_string(s.height);
    return "displaychange bpp=32 lparam=" + w + "x" + h + " screen=" + w + "x" + h +
           " window=0,0," + w + "," + h + "\n";
}

std::size_t Count(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(HostWindowResize, PopUpCoversTheNewSizeAndIsToldOfIt) {
    XServer server(640, 480);
    ASSERT_TRUE(server.Ok());
    Display *d = server.X();
    const Size start{200, 150};
    const ::Window host =
        XCreateSimpleWindow(d, server.Root(), 20, 20, start.width, start.height, 0, 0, 0);
    XMapWindow(d, host);
    XSync(d, False);
    Home home;
    auto logger = Start(server, home, DISPLAY_CHANGE_LOGGER_BINARY,
                        {"-window-id", std::to_string(host)}, "logger");
    ASSERT_TRUE(WaitUntil([&] {
        return logger->Log().find("ready 200x150\n") != std::string::npos;
    })) << logger->Log();
    ASSERT_TRUE(WaitUntil([&] { return ChildIs(d, host, start); }))
        << "the pop-up does not cover the host's window";

    // Grown, then shrunk below where it began: a window that covered the old screen covers the
    // new one either way.
    std::string told;
    int changes = 0;
    for (const Size size : {Size{320, 240}, Size{120, 90}}) {
        XResizeWindow(d, host, static_cast<unsigned>(size.width),
                      static_cast<unsigned>(size.height));
        XSync(d, False);
        told += Told(size);
        ++changes;
        EXPECT_TRUE(WaitUntil([&] { return logger->Log().find(told) != std::string::npos; }))
            << "wanted:\n"
            << told << "got:\n"
            << logger->Log();
        EXPECT_EQ(Count(logger->Log(), "displaychange"), static_cast<std::size_t>(changes))
            << logger->Log();
        EXPECT_TRUE(WaitUntil([&] { return ChildIs(d, host, size); }))
            << "the pop-up does not cover the host's window of " << size.width << "x"
            << size.height;
    }

    XDestroyWindow(d, host);
    XSync(d, False);
    EXPECT_EQ(logger->WaitExit(), 0) << logger->Log();
}

} // namespace

// velmora /p inside a window of another process: the preview's pixels show inside that window
// as a real X child, and a WM_CLOSE posted from that process ends it.
#include "x11_fixture.h"

#include <cstdlib>

using namespace x11_test;

namespace {

constexpr Area kHostPlace{50, 40, 160, 120}; // where the host program puts its window
const char *const kHostClass = "X11PreviewHost";

// The X children of a window whose WM_CLASS class is `res_class`.
std::vector<WindowInfo> ChildrenOfClass(Display *d, ::Window parent, const char *res_class) {
    std::vector<WindowInfo> found;
    ::Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        WindowInfo info = Describe(d, children[i]);
        if (info.res_class == res_class)
            found.push_back(info);
    }
    if (children)
        XFree(children);
    return found;
}

bool AllWhite(const Capture &capture) {
    for (std::uint32_t pixel : capture.pixels)
        if (pixel != 0xFFFFFF)
            return false;
    return !capture.pixels.empty();
}

TEST(Preview, ShowsInsideAnotherProcesssWindowAndEndsOnItsPostedClose) {
    XServer server(400, 300);
    ASSERT_TRUE(server.Ok());
    Display *d = server.X();
    Home home;
    InstallPicture(home, 50);

    auto host = Start(server, home, PREVIEW_HOST_BINARY, {}, "host");
    std::string handle;
    ASSERT_TRUE(WaitUntil([&] {
        const std::string log = host->Log();
        handle = log.substr(0, log.find('\n'));
        return log.find('\n') != std::string::npos;
    })) << host->Log();
    const ::Window host_window = WaitForWindow(d, kHostClass, "Preview Host");
    ASSERT_NE(host_window, 0u);
    const WindowInfo host_info = Describe(d, host_window);
    EXPECT_EQ(host_info.on_screen.x, kHostPlace.x);
    EXPECT_EQ(host_info.on_screen.y, kHostPlace.y);
    ASSERT_TRUE(WaitUntil([&] { return AllWhite(CaptureScreen(d, host_info.on_screen)); }))
        << "the host does not show its white background";

    auto preview = Start(server, home, VELMORA_BINARY, {"/p", handle}, "preview");
    // The preview fills the host's client area: black with the picture walking from (1, 1).
    std::optional<Point> at;
    ASSERT_TRUE(WaitUntil([&] {
        return (at = FindPicture(CaptureScreen(d, host_info.on_screen))).has_value();
    })) << preview->Log();
    EXPECT_EQ(at->x - kHostPlace.x, at->y - kHostPlace.y);
    EXPECT_GE(at->x - kHostPlace.x, 1);
    const auto children = ChildrenOfClass(d, host_window, "WindowsScreenSaverClass");
    ASSERT_EQ(children.size(), 1u) << "the preview is not an X child of the host's window";
    EXPECT_EQ(children[0].name, "Preview");
    EXPECT_TRUE(children[0].viewable);
    EXPECT_EQ(children[0].on_screen.x, kHostPlace.x);
    EXPECT_EQ(children[0].on_screen.y, kHostPlace.y);
    EXPECT_EQ(children[0].on_screen.width, kHostPlace.width);
    EXPECT_EQ(children[0].on_screen.height, kHostPlace.height);
    EXPECT_TRUE(WaitUntil([&] {
        const auto later = FindPicture(CaptureScreen(d, host_info.on_screen));
        return later && later->x > at->x;
    })) << "the preview does not move";

    home.Write("windows/host.ini", "[Host]\r\nClosePreview=1\r\n");
    EXPECT_EQ(preview->WaitExit(), 0) << preview->Log();
    // The host says so once its post has come back, which may be after the preview has gone.
    EXPECT_TRUE(WaitUntil([&] { return host->Log().find("posted=1 to ") != std::string::npos; }))
        << host->Log();
    // What the preview covered is the host's own again.
    EXPECT_TRUE(WaitUntil([&] { return AllWhite(CaptureScreen(d, host_info.on_screen)); }));
    EXPECT_TRUE(host->Running()) << host->Log();

    SendCloseBox(d, host_window);
    EXPECT_EQ(host->WaitExit(), 0) << host->Log();
}

} // namespace

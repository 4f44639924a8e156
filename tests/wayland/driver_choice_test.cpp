// Which display a program takes in a Wayland session that has an X server beside it (XWayland's
// DISPLAY next to WAYLAND_DISPLAY), nothing forced: a host's convention names an X window, which
// only X can show in, so it runs on X; without one it is a client of the compositor.
#include "sway_fixture.h"

#include <string>

using namespace wayland_test;
using x11_test::CaptureScreen;
using x11_test::FindPicture;
using x11_test::InstallPicture;
using x11_test::XServer;

namespace {

constexpr Area kHostWindow{40, 30, 320, 240}; // the test's X window that a host hands over

enum class HandedOver { Nothing, Root, WindowId, XScreenSaverWindow };

struct BothDisplaysCase {
    const char *name;
    HandedOver how;
    bool on_x; // where the saver's picture must appear: the X server, or the compositor
};

class BothDisplays : public ::testing::TestWithParam<BothDisplaysCase> {};

TEST_P(BothDisplays, TheSaverShowsWhereItsHostLives) {
    const BothDisplaysCase &c = GetParam();
    Sway sway({{640, 480}});
    ASSERT_TRUE(sway.Ok()) << "no private sway";
    XServer x(640, 480);
    ASSERT_TRUE(x.Ok()) << "no private Xvfb";
    Display *d = x.X();
    const ::Window host = XCreateSimpleWindow(
        d, x.Root(), kHostWindow.x, kHostWindow.y, static_cast<unsigned>(kHostWindow.width),
        static_cast<unsigned>(kHostWindow.height), 0, BlackPixel(d, 0), BlackPixel(d, 0));
    XMapWindow(d, host);
    XSync(d, False);
    Home home;
    InstallPicture(home, 50);

    std::vector<std::string> args{"/s"};
    std::map<std::string, std::string> environment{{"HOSTWIN_DRIVER", ""}, {"DISPLAY", x.Name()}};
    switch (c.how) {
    case HandedOver::Nothing:
        break;
    case HandedOver::Root:
        args = {"-root"};
        break;
    case HandedOver::WindowId:
        args = {"-window-id", std::to_string(host)};
        break;
    case HandedOver::XScreenSaverWindow:
        args = {};
        environment["XSCREENSAVER_WINDOW"] = std::to_string(host);
        break;
    }
    auto saver = Start(sway, home, VELMORA_BINARY, args, "saver", environment);

    const Area on_x = c.how == HandedOver::Root ? Area{0, 0, 640, 480} : kHostWindow;
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (!saver->Running())
                return true;
            if (c.on_x)
                return FindPicture(CaptureScreen(d, {on_x.x, on_x.y, on_x.width, on_x.height}))
                    .has_value();
            const auto screen = sway.Screen();
            return screen && FindPicture(*screen).has_value();
        },
        15000))
        << "the picture did not appear on " << (c.on_x ? "the X server" : "the compositor");
    EXPECT_TRUE(saver->Running()) << saver->Log();
    EXPECT_EQ(saver->Log().find("hostwin:"), std::string::npos) << saver->Log();
}

INSTANTIATE_TEST_SUITE_P(
    Session, BothDisplays,
    ::testing::Values(BothDisplaysCase{"NoHostRunsOnTheCompositor", HandedOver::Nothing, false},
                      BothDisplaysCase{"RootRunsOnX", HandedOver::Root, true},
                      BothDisplaysCase{"WindowIdRunsOnX", HandedOver::WindowId, true},
                      BothDisplaysCase{"XScreenSaverWindowRunsOnX", HandedOver::XScreenSaverWindow,
                                       true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

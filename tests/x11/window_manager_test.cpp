// The full-screen saver and the settings dialog with a real window manager running: the saver
// stays above the managed windows and keeps the input, the dialog is managed and closed by the
// manager's close request.
#include "settings_dialog.h"

#include <X11/keysym.h>

using namespace x11_test;

namespace {

class WithWindowManager : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Ok());
        ASSERT_TRUE(manager_.WaitUntilManaging()) << "openbox did not start";
    }

    XServer server_{400, 300};
    Home wm_home_;
    WindowManager manager_{server_, wm_home_.Path()};
    Home home_;
};

TEST_F(WithWindowManager, TheSaverCoversManagedWindowsAndHoldsTheInput) {
    Display *d = server_.X();
    // A managed window with a caption under it, as a desktop has.
    auto other = Start(server_, home_, PREVIEW_HOST_BINARY, {}, "other");
    const ::Window other_window = WaitForWindow(d, "X11PreviewHost", "Preview Host");
    ASSERT_NE(other_window, 0u) << other->Log();
    EXPECT_TRUE(WaitUntil([&] { return Reparented(d, other_window); }));

    InstallPicture(home_, 50);
    MovePointer(d, 200, 150);
    auto saver = Start(server_, home_, VELMORA_BINARY, {"/s"}, "saver");
    // Only black and the picture over the whole screen: nothing of the other window or its
    // frame shows through.
    std::optional<Point> at;
    ASSERT_TRUE(WaitUntil([&] { return (at = FindPicture(CaptureScreen(d))).has_value(); }))
        << saver->Log();
    EXPECT_EQ(at->x, at->y);
    const ::Window window = FindWindow(d, "WindowsScreenSaverClass", "Screen Saver");
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(Reparented(d, window)) << "the window manager took the saver into a frame";
    EXPECT_TRUE(CursorInvisible(d));
    EXPECT_EQ(TryGrabKeyboard(d), AlreadyGrabbed);
    EXPECT_EQ(TryGrabPointer(d), AlreadyGrabbed);
    // Still above after a while, and still walking.
    EXPECT_TRUE(WaitUntil([&] {
        const auto later = FindPicture(CaptureScreen(d));
        return later && later->x >= at->x + 10;
    }));

    PressKey(d, XK_a);
    EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
    EXPECT_EQ(TryGrabKeyboard(d), GrabSuccess);
    EXPECT_EQ(TryGrabPointer(d), GrabSuccess);
    EXPECT_TRUE(other->Running());
}

TEST_F(WithWindowManager, TheDialogIsManagedAndTypedInto) {
    Dialog dialog = OpenDialog(server_, home_, "dialog-managed");
    ASSERT_NE(dialog.window, 0u) << dialog.process->Log();
    EXPECT_TRUE(WaitUntil([&] { return Reparented(server_.X(), dialog.window); }))
        << "the window manager does not manage the dialog";
    PressKey(server_.X(), XK_Escape);
    EXPECT_EQ(dialog.process->WaitExit(), 0) << dialog.process->Log();

    Home typed;
    ExpectTypingTabAndEnterWrite(server_, typed);
}

TEST_F(WithWindowManager, EscAndTheCloseBoxWriteNothing) {
    for (const auto &way : kCancelWays) {
        SCOPED_TRACE(way.what);
        Home home;
        ExpectCancelWritesNothing(server_, home, way);
    }
}

} // namespace

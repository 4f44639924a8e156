// velmora /c on a display without a window manager.
#include "settings_dialog.h"

using namespace x11_test;

namespace {

TEST(SettingsDialog, TabTypingAndEnterWriteTheSettings) {
    XServer server(640, 480);
    ASSERT_TRUE(server.Ok());
    Home home;
    ExpectTypingTabAndEnterWrite(server, home);
}

TEST(SettingsDialog, EscAndTheCloseBoxWriteNothing) {
    XServer server(640, 480);
    ASSERT_TRUE(server.Ok());
    for (const auto &way : kCancelWays) {
        SCOPED_TRACE(way.what);
        // Each way gets a home of its own, so a file changed by one way cannot reach the next; the
        // X server is shared by both.
        Home home;
        ExpectCancelWritesNothing(server, home, way);
    }
}

} // namespace

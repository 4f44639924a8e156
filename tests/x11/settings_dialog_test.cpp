// velmora /c on a display without a window manager.
#include "dialog_geometry.h"
#include "settings_dialog.h"

#include <algorithm>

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

// A double click in an edit box takes the word under it with the blanks after it, as the
// platform's edit box takes it; what is typed then stands for that word alone. (Taking the
// whole text would leave 9, taking the word without its blank "9 23", which is no number.)
TEST(SettingsDialog, ADoubleClickInTheIntervalBoxSelectsTheWord) {
    XServer server(640, 480);
    ASSERT_TRUE(server.Ok());
    Home home;
    Display *d = server.X();
    Dialog dialog = OpenDialog(server, home, "word");
    ASSERT_NE(dialog.window, 0u);
    TypeAny(d, "1 23"); // over the selected interval
    const Point origin = Origin(d, dialog.window);
    const Area box = ToPixels(kTemplateUnits, 55, 4, 22, 12);
    // On the "1": the box's edge and margin, then a pixel into the digit.
    ClickAt(d, origin.x + box.x + 5, origin.y + box.y + box.height / 2, 2);
    TypeText(d, "9");
    PressKey(d, XK_Return);
    EXPECT_EQ(dialog.process->WaitExit(), 1) << dialog.process->Log();
    const auto ini = home.Read(kIniFile);
    ASSERT_TRUE(ini);
    const auto lines = Lines(*ini);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Speed=923"), lines.end()) << *ini;
}

} // namespace

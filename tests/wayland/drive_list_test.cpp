// The Open dialog's drive list on a Wayland desktop: dropped by a click on its field, Alt+Down or
// F4, the list is a popup of the dialog that shows its rows right below the field, reaching over
// the desktop below the dialog; a drive taken there opens it, and Esc closes the list alone.
#include "dialog_geometry.h"
#include "sway_fixture.h"

using namespace wayland_test;
using x11_test::kTemplateUnits;
using x11_test::ToPixels;

namespace {

// The desktop's own colour, which the list covers where it reaches below the dialog.
constexpr std::uint32_t kDesktop = 0x204060;
const char *const kDesktopConfig = "output * background #204060 solid_color\n";

bool SameArea(const std::optional<Area> &a, const Area &b) {
    return a && a->x == b.x && a->y == b.y && a->width == b.width && a->height == b.height;
}

// The screen with the pointer up on the desktop above the dialogs: the compositor draws the cursor
// into the screen it gives, where it would hide what lies below it. Moved there before each
// reading: a move made once, right after a click that closed the popup, was seen to leave the
// cursor where it was.
std::optional<Capture> ScreenClearOfThePointer(const Sway &sway) {
    const Area all = sway.Layout();
    if (!sway.MoveTo(all.x + all.width / 2, all.y + 10))
        return std::nullopt;
    return sway.Screen();
}

// The Open dialog of velmora's settings on the compositor, with the places of its drive list's
// field and its current folder's label on the screen.
struct OpenDialog {
    std::unique_ptr<Process> settings;
    Area window, drives, folder;
};

Area OnScreen(const Area &window, int x, int y, int cx, int cy) {
    Area r = ToPixels(kTemplateUnits, x, y, cx, cy);
    r.x += window.x;
    r.y += window.y;
    return r;
}

bool OpenTheOpenDialog(const Sway &sway, const Home &home, OpenDialog &o) {
    o.settings = Start(sway, home, VELMORA_BINARY, {"/c"}, "settings");
    std::optional<Area> dialog, open;
    if (!WaitUntil([&] {
            return (dialog = FocusedWindow(sway, o.settings->Pid(), WindowPart::Client))
                .has_value();
        }))
        return false;
    // From the interval box, Tab goes through OK, Cancel and Wave File to Bitmap File, whose
    // button opens the Open dialog.
    if (!sway.PressKeys({"Tab", "Tab", "Tab", "Tab", "space"}) || !WaitUntil([&] {
            open = FocusedWindow(sway, o.settings->Pid(), WindowPart::Client);
            return open && (open->width != dialog->width || open->height != dialog->height);
        }))
        return false;
    o.window = *open;
    o.drives = OnScreen(o.window, 110, 114, 92, 12);
    o.folder = OnScreen(o.window, 110, 18, 92, 9);
    return true;
}

// The rows the list shows below the dialog, a few pixels down from its edge.
int BelowTheDialog(const OpenDialog &o) {
    return o.window.y + o.window.height + 3;
}

// The list shows below the dialog, as wide as the field and right below it.
bool Dropped(const Sway &sway, const OpenDialog &o) {
    const auto screen = ScreenClearOfThePointer(sway);
    if (!screen)
        return false;
    const int y = BelowTheDialog(o), left = o.drives.x, right = o.drives.x + o.drives.width;
    for (int x = left; x < right; ++x)
        if (screen->At(x, y) == kDesktop)
            return false;
    return screen->At(left - 1, y) == kDesktop && screen->At(right, y) == kDesktop;
}

bool ClosedUp(const Sway &sway, const OpenDialog &o) {
    const auto screen = ScreenClearOfThePointer(sway);
    if (!screen)
        return false;
    const int y = BelowTheDialog(o);
    for (int x = o.drives.x - 1; x <= o.drives.x + o.drives.width; ++x)
        if (screen->At(x, y) != kDesktop)
            return false;
    return true;
}

// The Open dialog is on the screen: no corner of its place shows the desktop (the compositor
// may list a window a frame before it shows it).
bool Drawn(const Sway &sway, const OpenDialog &o) {
    const auto screen = ScreenClearOfThePointer(sway);
    if (!screen)
        return false;
    const Area &w = o.window;
    const int right = w.x + w.width - 1, bottom = w.y + w.height - 1;
    return screen->At(w.x, w.y) != kDesktop && screen->At(right, w.y) != kDesktop &&
           screen->At(w.x, bottom) != kDesktop && screen->At(right, bottom) != kDesktop;
}

// How wide the folder label's text is: the columns with a pixel other than the dialog's face.
int InkWidth(const Sway &sway, const OpenDialog &o) {
    const auto screen = ScreenClearOfThePointer(sway);
    if (!screen)
        return -1;
    const std::uint32_t face = screen->At(o.window.x + 1, o.window.y + 1);
    int first = -1, last = -1;
    for (int x = o.folder.x; x < o.folder.x + o.folder.width; ++x)
        for (int y = o.folder.y; y < o.folder.y + o.folder.height; ++y)
            if (screen->At(x, y) != face) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// wtype's own keymap gives its Alt key no modifier: the modifier is set as such around the key.
bool WithAlt(const Sway &sway, const char *key) {
    return sway.Run("wtype", {"-s", "400", "-M", "alt", "-k", key, "-m", "alt"}) == 0;
}

enum class Opener { FaceClick, AltDown, F4 };
enum class Closer { ClickOnC, UpAndEnter, Esc };

struct DriveWay {
    const char *what;
    Opener open;
    Closer close;
    bool picks_c; // else the drive stays z:, the working directory's
};

class WaylandDriveList : public ::testing::TestWithParam<DriveWay> {};

TEST_P(WaylandDriveList, DropsAsAPopupBelowItsFieldAndClosesAsThePlatformsDoes) {
    const DriveWay &way = GetParam();
    Sway sway({{800, 600}}, kDesktopConfig);
    ASSERT_TRUE(sway.Ok()) << "no private sway";
    Home home;
    OpenDialog o;
    ASSERT_TRUE(OpenTheOpenDialog(sway, home, o)) << (o.settings ? o.settings->Log() : "");
    ASSERT_TRUE(WaitUntil([&] { return Drawn(sway, o); })) << "the Open dialog does not show";
    // The working directory on z:, a long name (the test's home holds no picture to start
    // from), once two readings agree: the dialog may still be painting.
    int before = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const int last = before;
        before = InkWidth(sway, o);
        return before > 40 && before == last;
    })) << before;
    ASSERT_TRUE(ClosedUp(sway, o)) << "the desktop does not show below the dialog";

    if (way.open != Opener::FaceClick) { // name box, files, folders, types, drives
        ASSERT_TRUE(sway.PressKeys({"Tab", "Tab", "Tab", "Tab"}));
    }
    switch (way.open) {
    case Opener::FaceClick:
        ASSERT_TRUE(sway.Click(o.drives.x + 10, o.drives.y + o.drives.height / 2));
        break;
    case Opener::AltDown:
        ASSERT_TRUE(WithAlt(sway, "Down"));
        break;
    case Opener::F4:
        ASSERT_TRUE(sway.PressKeys({"F4"}));
        break;
    }
    ASSERT_TRUE(WaitUntil([&] { return Dropped(sway, o); }))
        << "no list as wide as the field below it";

    switch (way.close) {
    case Closer::ClickOnC: // the first row, right below the field
        ASSERT_TRUE(
            sway.Click(o.drives.x + 12, o.drives.y + o.drives.height + 1 + kTemplateUnits.y / 2));
        break;
    case Closer::UpAndEnter:
        ASSERT_TRUE(sway.PressKeys({"Up", "Return"}));
        break;
    case Closer::Esc:
        ASSERT_TRUE(sway.PressKeys({"Escape"}));
        break;
    }
    ASSERT_TRUE(WaitUntil([&] { return ClosedUp(sway, o); })) << "the list stays down";
    if (way.picks_c) {
        EXPECT_TRUE(WaitUntil([&] {
            const int now = InkWidth(sway, o);
            return now > 0 && now < 20;
        })) << "the folder is not c:\\";
    } else {
        // Nothing changed, and the Open dialog (which Esc would close when no list shows) is
        // still there with the keyboard on the drive list: Alt+Down drops it again.
        EXPECT_EQ(InkWidth(sway, o), before);
        EXPECT_TRUE(SameArea(FocusedWindow(sway, o.settings->Pid(), WindowPart::Client), o.window))
            << "the Open dialog ended";
        ASSERT_TRUE(WithAlt(sway, "Down"));
        EXPECT_TRUE(WaitUntil([&] { return Dropped(sway, o); })) << "the drive list lost the focus";
        ASSERT_TRUE(sway.PressKeys({"Escape"}));
        EXPECT_TRUE(WaitUntil([&] { return ClosedUp(sway, o); }));
    }

    // Esc cancels the Open dialog, then the settings.
    ASSERT_TRUE(sway.PressKeys({"Escape"}));
    ASSERT_TRUE(WaitUntil([&] {
        const auto now = FocusedWindow(sway, o.settings->Pid(), WindowPart::Client);
        return now && !SameArea(now, o.window);
    }));
    ASSERT_TRUE(sway.PressKeys({"Escape"}));
    EXPECT_EQ(o.settings->WaitExit(), 0) << o.settings->Log();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WaylandDriveList,
    ::testing::Values(DriveWay{"ClickOnItsFaceThenOnC", Opener::FaceClick, Closer::ClickOnC, true},
                      DriveWay{"AltDownThenUpAndEnter", Opener::AltDown, Closer::UpAndEnter, true},
                      DriveWay{"F4ThenEsc", Opener::F4, Closer::Esc, false}),
    [](const auto &info) { return std::string(info.param.what); });

} // namespace

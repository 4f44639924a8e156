// velmora's Open dialog on a Wayland desktop, turned by a mouse's wheel: a folder of 200
// pictures scrolls a notch away and back under the wheel, as a user of a list expects.
#include "picture_folder.h"
#include "settings_dialog.h"
#include "sway_fixture.h"

#include <algorithm>

#include <unistd.h>

using namespace wayland_test;

namespace {

// The window's pixels, once two readings in a row agree (the program may be painting).
std::optional<std::vector<std::uint32_t>> Settled(const Sway &sway, const Area &window) {
    std::optional<std::vector<std::uint32_t>> last, now;
    WaitUntil([&] {
        last = std::move(now);
        now.reset();
        if (auto screen = sway.Screen()) {
            std::vector<std::uint32_t> pixels;
            for (int y = window.y; y < window.y + window.height; ++y)
                for (int x = window.x; x < window.x + window.width; ++x)
                    pixels.push_back(screen->At(x, y));
            now = std::move(pixels);
        }
        return now && last && *now == *last;
    });
    return now;
}

// Presses a key with Shift held down.
bool Shifted(const Sway &sway, const char *key) {
    return sway.Run("wtype", {"-s", "400", "-P", "Shift_L", "-k", key, "-p", "Shift_L"}) == 0;
}

enum class Dialog { Settings, Open };

// Waits until the settings' focused window is that dialog, the Open dialog told from the
// settings dialog by its size; gives its place.
std::optional<Area> WaitForFocused(const Sway &sway, pid_t pid, const Area &settings_dialog,
                                   Dialog which) {
    std::optional<Area> now;
    const bool found = WaitUntil([&] {
        now = FocusedWindow(sway, pid, WindowPart::Frame);
        const bool other_size =
            now && (now->width != settings_dialog.width || now->height != settings_dialog.height);
        return now && other_size == (which == Dialog::Open);
    });
    return found ? now : std::nullopt;
}

// velmora's settings with the Open dialog of Bitmap File up, and both dialogs' places; a place
// is missing where its dialog did not come.
struct OpenDialogUp {
    std::unique_ptr<Process> settings;
    std::optional<Area> settings_dialog, open_dialog;
};

OpenDialogUp OpenTheOpenDialog(const Sway &sway, const Home &home) {
    OpenDialogUp up{Start(sway, home, VELMORA_BINARY, {"/c"}, "settings"), {}, {}};
    const pid_t pid = up.settings->Pid();
    WaitUntil([&] {
        return (up.settings_dialog = FocusedWindow(sway, pid, WindowPart::Frame)).has_value();
    });
    // From the interval box, Tab goes through OK, Cancel and Wave File to Bitmap File, whose
    // button opens the Open dialog.
    if (up.settings_dialog && sway.PressKeys({"Tab", "Tab", "Tab", "Tab", "space"}))
        up.open_dialog = WaitForFocused(sway, pid, *up.settings_dialog, Dialog::Open);
    return up;
}

TEST(WaylandOpenDialog, TheWheelScrollsAFolderOf200FilesANotchAwayAndBack) {
    const picture_folder::Folder pictures(picture_folder::NumberedPictures(200));
    Sway sway({{800, 600}});
    ASSERT_TRUE(sway.Ok()) << "no private sway";
    Home home;
    const auto [settings, dialog, open] = OpenTheOpenDialog(sway, home);
    ASSERT_TRUE(dialog && open) << settings->Log();
    // The name box has the keyboard: the folder typed over its text, then Tab to the list of
    // files, which takes the wheel as the keyboard's window.
    ASSERT_TRUE(sway.PressKeys({"Home"}) && Shifted(sway, "End"));
    ASSERT_TRUE(sway.Type(pictures.Dos()) && sway.PressKeys({"Return"}));
    ASSERT_TRUE(sway.PressKeys({"Tab"}));
    ASSERT_TRUE(sway.MoveTo(open->x + open->width / 2, open->y + open->height / 2));

    const auto first = Settled(sway, *open);
    ASSERT_TRUE(first);
    ASSERT_TRUE(sway.Pointer({"wheel 1"}));
    std::optional<std::vector<std::uint32_t>> down;
    EXPECT_TRUE(WaitUntil([&] { return (down = Settled(sway, *open)) && *down != *first; }))
        << "a notch towards the user scrolls nothing";
    ASSERT_TRUE(sway.Pointer({"wheel -1"}));
    EXPECT_TRUE(WaitUntil([&] {
        const auto back = Settled(sway, *open);
        return back && *back == *first;
    })) << "a notch away does not scroll back";

    ASSERT_TRUE(sway.PressKeys({"Escape"}));
    ASSERT_TRUE(WaitForFocused(sway, settings->Pid(), *dialog, Dialog::Settings));
    ASSERT_TRUE(sway.PressKeys({"Escape"}));
    EXPECT_EQ(settings->WaitExit(), 0) << settings->Log();
}

// wtype's keyboard has each character it types on a key of its own, the colon and the accented
// letter on their keys' first level: typed whole, the path is picked, and OK writes it.
TEST(WaylandOpenDialog, APathTypedWholeWithItsColonAndAccentIsPicked) {
    Sway sway({{800, 600}});
    ASSERT_TRUE(sway.Ok()) << "no private sway";
    Home home;
    home.Write("\xe9t\xe9.bmp", "BM");
    const auto [settings, dialog, open] = OpenTheOpenDialog(sway, home);
    ASSERT_TRUE(dialog && open) << settings->Log();
    ASSERT_TRUE(sway.PressKeys({"Home"}) && Shifted(sway, "End"));
    ASSERT_TRUE(sway.Type("c:\\\u00e9t\u00e9.bmp") && sway.PressKeys({"Return"}));
    ASSERT_TRUE(WaitForFocused(sway, settings->Pid(), *dialog, Dialog::Settings))
        << settings->Log();
    // Back from Bitmap File through Wave File and Cancel to OK.
    ASSERT_TRUE(sway.Run("wtype", {"-s", "400", "-P", "Shift_L", "-k", "Tab", "-k", "Tab", "-k",
                                   "Tab", "-p", "Shift_L"}) == 0);
    ASSERT_TRUE(sway.PressKeys({"Return"}));
    EXPECT_EQ(settings->WaitExit(), 1) << settings->Log();
    const auto ini = home.Read(x11_test::kIniFile);
    ASSERT_TRUE(ini) << "nothing written";
    const auto lines = x11_test::Lines(*ini);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BitFile=c:\\\xe9t\xe9.bmp"), lines.end())
        << *ini;
}

} // namespace

// The Open dialog of velmora's settings, driven by real keys and clicks: a folder of the Linux
// file system reached through drive z:, the file types changing the file list, a folder
// opened by double click, Cancel, and the chosen file taken into the settings; the drive list
// dropped down each way the platform drops it and closed each way; a long file list scrolled
// by the wheel, its scroll box and its track. The lists are read from the screen: one run of
// ink rows for each item shown.
#include "dialog_geometry.h"
#include "picture_folder.h"
#include "settings_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

using namespace x11_test;

namespace {

using picture_folder::Folder;

// Two bitmaps (one named in capitals), a text file and a sub-folder holding one more picture.
const std::vector<std::string> kMixedFiles = {"photo.BMP", "other.bmp", "notes.txt",
                                              "album/inner.bmp"};

// The pixels of `area` that are not its commonest colour, cut to where they lie.
struct Ink {
    int width = 0, height = 0;
    std::vector<bool> mask;
    bool operator==(const Ink &) const = default;
};

std::uint32_t Ground(const Capture &c, const Area &a) {
    std::map<std::uint32_t, int> colours;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x)
            ++colours[c.At(x, y)];
    return std::max_element(colours.begin(), colours.end(),
                            [](const auto &l, const auto &r) { return l.second < r.second; })
        ->first;
}

Ink InkOf(const Capture &c, const Area &a) {
    const std::uint32_t ground = Ground(c, a);
    int left = a.x + a.width, right = a.x - 1, top = a.y + a.height, bottom = a.y - 1;
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x)
            if (c.At(x, y) != ground) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    Ink ink;
    if (right < left)
        return ink;
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            ink.mask.push_back(c.At(x, y) != ground);
    return ink;
}

// The rows of `area` holding ink, in runs: one run for each line of text.
std::vector<Area> TextLines(const Capture &c, const Area &a) {
    const std::uint32_t ground = Ground(c, a);
    std::vector<Area> lines;
    bool in_line = false;
    for (int y = a.y; y < a.y + a.height; ++y) {
        bool ink = false;
        for (int x = a.x; x < a.x + a.width && !ink; ++x)
            ink = c.At(x, y) != ground;
        if (ink && !in_line)
            lines.push_back({a.x, y, a.width, 0});
        if (ink)
            ++lines.back().height;
        in_line = ink;
    }
    return lines;
}

// The place of a control of a dialog on the screen, from the template's dialog units.
Area Place(Display *d, ::Window dialog, const BaseUnits &u, int x, int y, int cx, int cy) {
    Area r = ToPixels(u, x, y, cx, cy);
    const Point origin = Origin(d, dialog);
    r.x += origin.x;
    r.y += origin.y;
    return r;
}

Area Inside(const Area &r, int edge) {
    return {r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge};
}

void ClickMiddle(Display *d, const Area &r, int times = 1) {
    ClickAt(d, r.x + r.width / 2, r.y + r.height / 2, times);
}

// The Open dialog's lists, their frames and scroll bars left out.
struct OpenBox {
    Display *d;
    ::Window window;
    BaseUnits u;
    Area Files() const {
        const Area r = Place(d, window, u, 6, 32, 90, 68);
        return {r.x + 3, r.y + 3, r.width - 24, r.height - 6};
    }
    Area Folders() const {
        const Area r = Place(d, window, u, 110, 32, 92, 68);
        return {r.x + 3, r.y + 3, r.width - 24, r.height - 6};
    }
    Area Types() const {
        return Place(d, window, u, 6, 114, 90, 12);
    }
    Area Ok() const {
        return Place(d, window, u, 212, 6, 50, 14);
    }
    Area Cancel() const {
        return Place(d, window, u, 212, 24, 50, 14);
    }
    // Waits until the list shows `count` lines of text and gives them.
    std::vector<Area> WaitForLines(const Area &list, std::size_t count) const {
        std::vector<Area> lines;
        WaitUntil([&] {
            lines = TextLines(CaptureScreen(d, list), list);
            return lines.size() == count;
        });
        return lines;
    }
};

::Window WaitForOpen(Display *d, pid_t pid) {
    const ::Window open = WaitForWindow(d, kDialogClass, "Open", pid);
    WaitUntil([&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus == open;
    });
    return open;
}

bool Gone(Display *d, pid_t pid) {
    return WaitUntil([&] {
        const ::Window open = FindWindow(d, kDialogClass, "Open", pid);
        return open == 0 || !Describe(d, open).viewable;
    });
}

TEST(OpenDialog, PicksAFileThroughDriveZByKeysAndClicks) {
    const BaseUnits units = kTemplateUnits;
    Folder folder(kMixedFiles);
    XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    Home home;
    Display *d = server.X();
    Dialog settings = OpenDialog(server, home, "open-dialog");
    ASSERT_NE(settings.window, 0u);
    const pid_t pid = settings.process->Pid();
    const Area browse = Place(d, settings.window, units, 6, 22, 45, 14);
    const Area name_box = Inside(Place(d, settings.window, units, 5, 39, 85, 13), 3);
    Ink stored_name;
    WaitUntil([&] {
        stored_name = InkOf(CaptureScreen(d, name_box), name_box);
        return stored_name.width > 0;
    });
    ASSERT_GT(stored_name.width, 0) << "the stored file's name is shown";

    // Cancel leaves the name as it was.
    ClickMiddle(d, browse);
    ::Window window = WaitForOpen(d, pid);
    ASSERT_NE(window, 0u) << settings.process->Log();
    EXPECT_TRUE(StackedAbove(d, window, settings.window));
    ClickMiddle(d, OpenBox{d, window, units}.Cancel());
    ASSERT_TRUE(Gone(d, pid));
    // Drawn again where the Open dialog was, with the same name.
    EXPECT_TRUE(
        WaitUntil([&] { return InkOf(CaptureScreen(d, name_box), name_box) == stored_name; }));

    ClickMiddle(d, browse);
    window = WaitForOpen(d, pid);
    ASSERT_NE(window, 0u);
    const OpenBox open{d, window, units};
    // The folder typed into the name box over its text; Enter opens it. The first file type
    // shows the two bitmaps, whatever the case of their names.
    PressKey(d, XK_Home);
    KeyDown(d, XK_Shift_L);
    PressKey(d, XK_End);
    KeyUp(d, XK_Shift_L);
    TypeAny(d, folder.Dos());
    PressKey(d, XK_Return);
    EXPECT_EQ(open.WaitForLines(open.Files(), 2).size(), 2u) << "other.bmp, photo.BMP";
    EXPECT_EQ(open.WaitForLines(open.Folders(), 2).size(), 2u) << "\"..\" and album";

    // All Files, picked from the dropped list of types: the text file shows too.
    ClickMiddle(d, open.Types());
    ::Window dropped = WaitForWindow(d, "ComboLBox", nullptr, pid);
    ASSERT_NE(dropped, 0u);
    // Right below the field.
    Area list;
    EXPECT_TRUE(WaitUntil([&] {
        const auto described = Describe(d, dropped);
        list = described.on_screen;
        return described.viewable && list.x == open.Types().x && list.y > open.Types().y;
    })) << list.x
        << "," << list.y;
    ClickAt(d, list.x + 10, list.y + 1 + units.y + units.y / 2);
    EXPECT_TRUE(WaitUntil([&] { return !Describe(d, dropped).viewable; }));
    EXPECT_TRUE(WaitUntil([&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus == window;
    })) << "the dialog has the keyboard again";
    EXPECT_EQ(open.WaitForLines(open.Files(), 3).size(), 3u) << "notes.txt too";

    // A double click on the second folder opens album: one file, and only "..".
    const auto folders = open.WaitForLines(open.Folders(), 2);
    ASSERT_EQ(folders.size(), 2u);
    ClickAt(d, folders[1].x + 20, folders[1].y + folders[1].height / 2, 2);
    const auto files = open.WaitForLines(open.Files(), 1);
    ASSERT_EQ(files.size(), 1u) << "inner.bmp";
    EXPECT_EQ(open.WaitForLines(open.Folders(), 1).size(), 1u);
    const Area row{open.Files().x, files[0].y, open.Files().width, files[0].height};
    const Ink picked = InkOf(CaptureScreen(d, row), row);

    // A click on the file names it; OK takes it.
    ClickAt(d, files[0].x + 20, files[0].y + files[0].height / 2);
    ClickMiddle(d, open.Ok());
    ASSERT_TRUE(Gone(d, pid)) << settings.process->Log();
    // The settings show the chosen name as the list showed it.
    EXPECT_TRUE(WaitUntil([&] { return InkOf(CaptureScreen(d, name_box), name_box) == picked; }));

    ClickMiddle(d, Place(d, settings.window, units, 110, 30, 44, 16));
    EXPECT_EQ(settings.process->WaitExit(), 1) << settings.process->Log();
    const auto ini = home.Read(kIniFile);
    ASSERT_TRUE(ini);
    const auto lines = Lines(*ini);
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "BitFile=" + folder.Dos() + "\\album\\inner.bmp"),
        lines.end())
        << *ini;
}

// --- the drive list -------------------------------------------------------------------------

// The Open dialog of velmora's settings, started from the Bitmap File button.
struct Opened {
    Dialog settings;
    ::Window window = 0;
    Area drives, folder; // the drive list's field, the current folder's label
};

Opened OpenTheOpenDialog(const XServer &server, const Home &home, const std::string &log) {
    Display *d = server.X();
    Opened o;
    o.settings = OpenDialog(server, home, log);
    if (!o.settings.window)
        return o;
    const BaseUnits u = kTemplateUnits;
    ClickMiddle(d, Place(d, o.settings.window, u, 6, 22, 45, 14));
    o.window = WaitForOpen(d, o.settings.process->Pid());
    if (!o.window)
        return o;
    o.drives = Place(d, o.window, u, 110, 114, 92, 12);
    o.folder = Place(d, o.window, u, 110, 18, 92, 9);
    return o;
}

// The dropped list of this process, once it shows; 0 when none comes.
::Window Dropped(Display *d, pid_t pid) {
    ::Window list = 0;
    WaitUntil([&] {
        list = FindWindow(d, "ComboLBox", nullptr, pid);
        return list != 0 && Describe(d, list).viewable;
    });
    return list != 0 && Describe(d, list).viewable ? list : 0;
}

bool ClosedUp(Display *d, pid_t pid) {
    return WaitUntil([&] {
        const ::Window list = FindWindow(d, "ComboLBox", nullptr, pid);
        return list == 0 || !Describe(d, list).viewable;
    });
}

void WithAlt(Display *d, unsigned long keysym) {
    KeyDown(d, XK_Alt_L);
    PressKey(d, keysym);
    KeyUp(d, XK_Alt_L);
}

// Where drive c:, the first item, lies in the dropped list.
Point FirstItem(Display *d, ::Window list) {
    const Area a = Describe(d, list).on_screen;
    return {a.x + 12, a.y + 1 + kTemplateUnits.y / 2};
}

enum class Opener { FaceClick, ArrowClick, FacePressHeld, AltDown, AltUp, F4 };
enum class Closer { ClickOnC, ClickBeside, LetGoOverC, UpAndEnter, Esc, F4 };

struct DriveWay {
    const char *what;
    Opener open;
    Closer close;
    bool picks_c;         // else the drive stays z:, the working directory's
    bool managed = false; // with a window manager, which must not take the dropped list
};

class DriveList : public ::testing::TestWithParam<DriveWay> {};

TEST_P(DriveList, DropsDownAndClosesAsThePlatformsDoes) {
    const DriveWay &way = GetParam();
    XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    Home home, manager_home;
    std::optional<WindowManager> manager;
    if (way.managed) {
        manager.emplace(server, manager_home.Path());
        ASSERT_TRUE(manager->WaitUntilManaging()) << "openbox did not start";
    }
    Display *d = server.X();
    Opened open = OpenTheOpenDialog(server, home, "drive-list");
    ASSERT_NE(open.window, 0u) << (open.settings.process ? open.settings.process->Log() : "");
    const pid_t pid = open.settings.process->Pid();
    // The working directory on z:, a long name (the test's home holds no picture to start
    // from).
    Ink before;
    WaitUntil([&] {
        before = InkOf(CaptureScreen(d, open.folder), open.folder);
        return before.width > 40;
    });
    ASSERT_GT(before.width, 40);

    const Area &f = open.drives;
    const bool by_keys =
        way.open == Opener::AltDown || way.open == Opener::AltUp || way.open == Opener::F4;
    if (by_keys)
        for (int i = 0; i < 4; ++i) // name box, files, folders, types, drives
            PressKey(d, XK_Tab);
    switch (way.open) {
    case Opener::FaceClick:
        ClickAt(d, f.x + 10, f.y + f.height / 2);
        break;
    case Opener::ArrowClick:
        ClickAt(d, f.x + f.width - 8, f.y + f.height / 2);
        break;
    case Opener::FacePressHeld:
        MovePointer(d, f.x + 10, f.y + f.height / 2);
        ButtonDown(d, Button1);
        break;
    case Opener::AltDown:
        WithAlt(d, XK_Down);
        break;
    case Opener::AltUp:
        WithAlt(d, XK_Up);
        break;
    case Opener::F4:
        PressKey(d, XK_F4);
        break;
    }
    const ::Window list = Dropped(d, pid);
    ASSERT_NE(list, 0u) << "the list did not drop down";
    const Area shown = Describe(d, list).on_screen;
    EXPECT_EQ(shown.x, f.x) << "right below the field";
    EXPECT_GE(shown.y, f.y + f.height - 2);

    const Point c = FirstItem(d, list);
    switch (way.close) {
    case Closer::ClickOnC:
        ClickAt(d, c.x, c.y);
        break;
    case Closer::ClickBeside:
        // The dialog's face between the two lists: no control there, the focus stays put.
        ClickMiddle(d, Place(d, open.window, kTemplateUnits, 98, 60, 10, 10));
        break;
    case Closer::LetGoOverC:
        MovePointer(d, c.x, c.y);
        ButtonUp(d, Button1);
        break;
    case Closer::UpAndEnter:
        PressKey(d, XK_Up);
        PressKey(d, XK_Return);
        break;
    case Closer::Esc:
        PressKey(d, XK_Escape);
        break;
    case Closer::F4:
        PressKey(d, XK_F4);
        break;
    }
    ASSERT_TRUE(ClosedUp(d, pid)) << "the list stays down";
    if (way.picks_c) {
        EXPECT_TRUE(WaitUntil([&] {
            const Ink now = InkOf(CaptureScreen(d, open.folder), open.folder);
            return now.width > 0 && now.width < 20;
        })) << "the folder is not c:\\";
    } else {
        // Nothing changed, and the Open dialog (which Esc would close when no list shows)
        // is still there with the keyboard on the drive list: Alt+Down drops it again.
        EXPECT_EQ(InkOf(CaptureScreen(d, open.folder), open.folder), before);
        WithAlt(d, XK_Down);
        EXPECT_NE(Dropped(d, pid), 0u) << "the drive list lost the focus";
        PressKey(d, XK_Escape);
        EXPECT_TRUE(ClosedUp(d, pid));
    }
    EXPECT_TRUE(Describe(d, open.window).viewable) << "the Open dialog ended";
    ClickMiddle(d, OpenBox{d, open.window, kTemplateUnits}.Cancel());
    EXPECT_TRUE(Gone(d, pid));
    PressKey(d, XK_Escape);
    EXPECT_EQ(open.settings.process->WaitExit(), 0) << open.settings.process->Log();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DriveList,
    ::testing::Values(
        DriveWay{"ClickOnItsFaceThenOnC", Opener::FaceClick, Closer::ClickOnC, true},
        DriveWay{"ClickOnItsArrowThenBesideIt", Opener::ArrowClick, Closer::ClickBeside, false},
        DriveWay{"PressHeldOnItsFaceLetGoOverC", Opener::FacePressHeld, Closer::LetGoOverC, true},
        DriveWay{"AltDownThenUpAndEnter", Opener::AltDown, Closer::UpAndEnter, true},
        DriveWay{"AltUpThenEsc", Opener::AltUp, Closer::Esc, false},
        DriveWay{"F4ThenF4Again", Opener::F4, Closer::F4, false},
        DriveWay{"UnderAWindowManagerClickOnItsFaceThenOnC", Opener::FaceClick, Closer::ClickOnC,
                 true, true}),
    [](const auto &info) { return std::string(info.param.what); });

// --- a long file list ----------------------------------------------------------------------

TEST(OpenDialog, TheWheelTheScrollBoxAndTheTrackScrollAFolderOf200Files) {
    Folder folder(picture_folder::NumberedPictures(200));
    XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    Home home;
    Display *d = server.X();
    Opened open = OpenTheOpenDialog(server, home, "long-list");
    ASSERT_NE(open.window, 0u);
    const OpenBox box{d, open.window, kTemplateUnits};
    PressKey(d, XK_Home);
    KeyDown(d, XK_Shift_L);
    PressKey(d, XK_End);
    KeyUp(d, XK_Shift_L);
    TypeAny(d, folder.Dos());
    PressKey(d, XK_Return);
    const Area files = box.Files();
    const auto lines = box.WaitForLines(files, 8);
    ASSERT_EQ(lines.size(), 8u) << "eight of the 200 show";
    // The rows' ink, each as a user reads it: an item scrolled to another row looks the same
    // there.
    auto rows = [&] {
        std::vector<Ink> out;
        const Area all{files.x, files.y - 1, files.width, 8 * kTemplateUnits.y};
        const Capture c = CaptureScreen(d, all);
        for (int i = 0; i < 8; ++i)
            out.push_back(
                InkOf(c, {all.x, all.y + i * kTemplateUnits.y, all.width, kTemplateUnits.y}));
        return out;
    };
    const auto first = rows();
    ASSERT_NE(first[0], first[1]);
    // A click on the first file gives the list the keyboard, and with it the wheel.
    ClickAt(d, lines[0].x + 20, lines[0].y + lines[0].height / 2);
    EXPECT_TRUE(WaitUntil([&] { return rows()[0] != first[0]; })) << "the selection shows";
    const auto selected = rows();

    // One notch towards the user: three items up and out; one back: as before.
    Click(d, Button5);
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = rows();
        return now[0] == first[3] && now[4] == first[7];
    })) << "three lines a notch";
    Click(d, Button4);
    EXPECT_TRUE(WaitUntil([&] { return rows() == selected; }));

    // The track below the box: a page of eight; a notch back shows the last three of the
    // first page at the top.
    const Area list = Place(d, open.window, kTemplateUnits, 6, 32, 90, 68);
    // The scroll bar inside the list's edge, as wide as the platform's, its arrows square.
    constexpr int kBar = 16;
    const int bar_x = list.x + list.width - 2 - kBar / 2;
    const int track_top = list.y + 2 + kBar, track_bottom = list.y + list.height - 2 - kBar;
    ClickAt(d, bar_x, list.y + list.height * 3 / 4);
    Click(d, Button4);
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = rows();
        return now[0] == first[5] && now[2] == first[7] && now[3] != first[0];
    })) << "a page, then three back";

    // The box dragged to the bottom of its track, the pointer going on past the list, shows
    // the last eight; dragged back to the top, the first.
    auto thumb_top = [&] {
        // The raised box in the face-coloured track: the first row of its light edge.
        const Capture c = CaptureScreen(d, list);
        for (int y = track_top; y < track_bottom; ++y)
            if (c.At(bar_x, y) == 0xDFDFDF)
                return y;
        return -1;
    };
    const int grip = thumb_top();
    ASSERT_GT(grip, 0);
    MovePointer(d, bar_x, grip + 2);
    ButtonDown(d, Button1);
    MovePointer(d, bar_x, list.y + list.height + 80);
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = rows();
        return thumb_top() > (track_top + track_bottom) / 2 && now[0] != first[0] &&
               now[0] != first[5] && now[7].width > 0;
    })) << "the box did not follow the pointer down";
    MovePointer(d, bar_x, list.y - 60);
    ButtonUp(d, Button1);
    EXPECT_TRUE(WaitUntil([&] { return rows() == selected; })) << "back at the top";

    ClickMiddle(d, box.Cancel());
    EXPECT_TRUE(Gone(d, open.settings.process->Pid()));
    PressKey(d, XK_Escape);
    EXPECT_EQ(open.settings.process->WaitExit(), 0) << open.settings.process->Log();
}

} // namespace

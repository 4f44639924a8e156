// The Open dialog of velmora's settings, driven by real keys and clicks: a folder of the Linux
// file system reached through drive z:, the file types changing the file list, a folder
// opened by double click, Cancel, and the chosen file taken into the settings. The lists are
// read from the screen: one run of ink rows for each item shown.
#include "dialog_geometry.h"
#include "settings_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using namespace x11_test;
namespace fs = std::filesystem;

namespace {

// A temporary folder: two bitmaps (one named in capitals), a text file and a sub-folder
// holding one more picture.
class Folder {
  public:
    Folder() : path_(fs::temp_directory_path() / ("x11open" + std::to_string(getpid()))) {
        for (const char *name : {"photo.BMP", "other.bmp", "notes.txt", "album/inner.bmp"}) {
            fs::create_directories((path_ / name).parent_path());
            std::ofstream(path_ / name) << "BM";
        }
    }
    ~Folder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    std::string Dos() const {
        std::string dos = "z:" + path_.string();
        std::replace(dos.begin(), dos.end(), '/', '\\');
        return dos;
    }

  private:
    fs::path path_;
};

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
    Folder folder;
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

} // namespace

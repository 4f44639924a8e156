// The Open dialog as a user drives it, with nothing scripted: pointer moves, clicks, double
// clicks and keys at virtual times, and the dialog's pixels and lists read back. The files
// lie in a temporary Linux folder, reached through drive z:.
#include "isolated_run.h"
#include "picture_folder.h"

#include "comdlg/resources/comdlg_ids.h"

#include <commdlg.h>
#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace dialog_test;
namespace ht = hostwin::testing;

namespace {

const char kFilter[] = "Bitmaps (*.bmp;*.dib)\0*.bmp;*.dib\0All Files (*.*)\0*.*\0";

using picture_folder::Folder;

// A few files and a sub-folder. A name with a backslash or a question mark has no DOS form: the
// dialog leaves it out.
const std::vector<std::string> kFiles = {"photo.BMP",       "other.bmp",       "notes.txt",
                                         "album/inner.dib", "back\\slash.bmp", "what?.bmp"};

struct Record {
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn{};
    explicit Record(const std::string &folder) : initial(folder) {
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = initial.c_str();
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    }
    std::string initial;
};

HWND Open() {
    return ht::FindDialog("Open");
}

std::vector<std::string> Items(int id, bool combo = false) {
    HWND list = GetDlgItem(Open(), id);
    std::vector<std::string> out;
    const LRESULT n = SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[MAX_PATH] = {};
        SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

std::string Text(int id) {
    char text[MAX_PATH] = {};
    GetDlgItemTextA(Open(), id, text, sizeof text);
    return text;
}

int LineHeight(HWND control) {
    HDC dc = GetDC(control);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    ReleaseDC(control, dc);
    return tm.tmHeight;
}

// Where an item of a list box lies on its control: the middle of its row.
POINT ItemPoint(HWND list, int index) {
    const int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    const int line = LineHeight(list);
    return {12, 2 + (index - top) * line + line / 2};
}

// A user's session, one step every 50 ms.
class User {
  public:
    User() : at_(ht::Now() + 50) {}
    User &Do(std::function<void()> action) {
        ht::ScheduleCall(at_, std::move(action));
        return Next();
    }
    User &Key(UINT vk, bool shift = false) {
        if (shift)
            ht::ScheduleKey(at_, VK_SHIFT, true);
        ht::ScheduleKey(at_ + 1, vk, true);
        ht::ScheduleKey(at_ + 2, vk, false);
        if (shift)
            ht::ScheduleKey(at_ + 3, VK_SHIFT, false);
        return Next();
    }
    User &Type(const std::string &text) {
        ht::ScheduleTyping(at_, text);
        return Next();
    }
    // Replaces the name box's text as a user does: Home, Shift+End, typing.
    User &Retype(const std::string &text) {
        return Key(VK_HOME).Key(VK_END, true).Type(text);
    }
    User &Click(int id) {
        ht::ScheduleDialogClick(at_, id);
        return Next();
    }
    // Presses on the item of a list box whose text is `item`, twice for a double click.
    User &ClickItem(int id, std::string item, bool twice) {
        return Do([id, item, twice] {
            HWND list = GetDlgItem(Open(), id);
            const int index =
                static_cast<int>(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(item.c_str())));
            ASSERT_GE(index, 0) << item;
            POINT p = ItemPoint(list, index);
            ClientToScreen(list, &p);
            const auto now = ht::Now();
            ht::ScheduleMouseMove(now, p.x, p.y);
            for (int i = 0; i < (twice ? 2 : 1); ++i) {
                ht::ScheduleButton(now + 2 * i, ht::Button::Left, true);
                ht::ScheduleButton(now + 2 * i + 1, ht::Button::Left, false);
            }
        });
    }

  private:
    User &Next() {
        at_ += 50;
        return *this;
    }
    std::uint64_t at_;
};

TEST(OpenDialog, PicksAFileThroughDriveZByPointerAndFilter) {
    Folder folder(kFiles);
    RunIsolated([&] {
        Record r(folder.Dos());
        User u;
        u.Do([&] {
            ASSERT_NE(Open(), nullptr) << "no script: the dialog itself shows";
            EXPECT_EQ(Text(IDC_FOLDER), folder.Dos());
            // The first pattern list, matched without regard to case, sorted as Windows sorts.
            EXPECT_EQ(Items(IDC_FILES), (std::vector<std::string>{"other.bmp", "photo.BMP"}));
            EXPECT_EQ(Items(IDC_FOLDERS), (std::vector<std::string>{"..", "album"}));
            EXPECT_EQ(Items(IDC_FILE_TYPES, true),
                      (std::vector<std::string>{"Bitmaps (*.bmp;*.dib)", "All Files (*.*)"}));
            EXPECT_EQ(Text(IDC_FILE_TYPES), "Bitmaps (*.bmp;*.dib)");
            EXPECT_EQ(Text(IDC_DRIVES), "z:");
            EXPECT_EQ(Text(IDC_FILE_NAME), "*.bmp;*.dib");
        });
        // The second file type, picked from the dropped list: every file shows.
        u.Click(IDC_FILE_TYPES).Do([] {
            HWND types = GetDlgItem(Open(), IDC_FILE_TYPES);
            EXPECT_TRUE(SendMessageA(types, CB_GETDROPPEDSTATE, 0, 0));
            HWND list = FindWindowA("ComboLBox", nullptr);
            ASSERT_NE(list, nullptr);
            RECT field, dropped;
            GetWindowRect(types, &field);
            GetWindowRect(list, &dropped);
            EXPECT_EQ(dropped.top, field.bottom) << "right below the field";
            EXPECT_EQ(dropped.left, field.left);
            const int line = LineHeight(types);
            EXPECT_EQ(dropped.bottom - dropped.top, 2 * line + 2) << "both types";
            // The second row, where the pointer goes and clicks.
            const auto now = ht::Now();
            ht::ScheduleMouseMove(now, dropped.left + 10, dropped.top + 1 + line + line / 2);
            ht::ScheduleButton(now + 1, ht::Button::Left, true);
            ht::ScheduleButton(now + 2, ht::Button::Left, false);
        });
        u.Do([] {
            EXPECT_FALSE(
                SendMessageA(GetDlgItem(Open(), IDC_FILE_TYPES), CB_GETDROPPEDSTATE, 0, 0));
            EXPECT_EQ(FindWindowA("ComboLBox", nullptr), nullptr);
            EXPECT_EQ(GetActiveWindow(), Open()) << "the list never took the activation";
            EXPECT_EQ(Text(IDC_FILE_TYPES), "All Files (*.*)");
            EXPECT_EQ(Items(IDC_FILES),
                      (std::vector<std::string>{"notes.txt", "other.bmp", "photo.BMP"}));
            EXPECT_EQ(Text(IDC_FILE_NAME), "*.*");
        });
        // A double click opens a folder; ".." climbs back out of it.
        u.ClickItem(IDC_FOLDERS, "album", true).Do([&] {
            EXPECT_EQ(Text(IDC_FOLDER), folder.Dos() + "\\album");
            EXPECT_EQ(Items(IDC_FILES), (std::vector<std::string>{"inner.dib"}));
            EXPECT_EQ(Items(IDC_FOLDERS), (std::vector<std::string>{".."}));
        });
        u.ClickItem(IDC_FOLDERS, "..", true).Do([&] { EXPECT_EQ(Text(IDC_FOLDER), folder.Dos()); });
        u.ClickItem(IDC_FOLDERS, "album", true);
        // A click on a file names it in the box and shows it selected.
        u.ClickItem(IDC_FILES, "inner.dib", false).Do([] {
            EXPECT_EQ(Text(IDC_FILE_NAME), "inner.dib");
            HWND list = GetDlgItem(Open(), IDC_FILES);
            const POINT p = ItemPoint(list, 0);
            EXPECT_EQ(ht::PixelAt(list, 4, p.y), 0x000080u) << "the selection's colour";
            bool ink = false;
            for (int x = 4; x < 60; ++x)
                ink = ink || ht::PixelAt(list, x, p.y) == 0xFFFFFFu;
            EXPECT_TRUE(ink) << "the name drawn in the selection's text colour";
        });
        u.Click(IDOK);
        ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
        const std::string chosen = folder.Dos() + "\\album\\inner.dib";
        EXPECT_EQ(std::string(r.file), chosen);
        EXPECT_EQ(r.ofn.nFilterIndex, 2u);
        EXPECT_EQ(std::string(r.file + r.ofn.nFileOffset), "inner.dib");
        EXPECT_EQ(std::string(r.file + r.ofn.nFileExtension), "dib");
        // The DOS path leads back to the Linux file.
        EXPECT_NE(GetFileAttributesA(r.file), INVALID_FILE_ATTRIBUTES);
        const HFILE h = _lopen(r.file, OF_READ);
        ASSERT_NE(h, HFILE_ERROR);
        char bytes[2] = {};
        EXPECT_EQ(_lread(h, bytes, 2), 2u);
        EXPECT_EQ(std::string(bytes, 2), "BM");
        _lclose(h);
    });
}

TEST(OpenDialog, TheNameBoxTakesPatternsFoldersAndNamesFromTheKeyboard) {
    Folder folder(kFiles);
    RunIsolated([&] {
        Record r(folder.Dos());
        User u;
        u.Retype("*.TXT").Key(VK_RETURN).Do(
            [] { EXPECT_EQ(Items(IDC_FILES), (std::vector<std::string>{"notes.txt"})); });
        u.Retype("album").Key(VK_RETURN).Do([&] {
            EXPECT_EQ(Text(IDC_FOLDER), folder.Dos() + "\\album");
            EXPECT_TRUE(Items(IDC_FILES).empty()) << "the typed pattern still applies";
        });
        // A name that does not exist is refused with a message box; Enter closes the box and
        // the dialog stays.
        u.Retype("missing.bmp").Key(VK_RETURN).Do([] {
            ASSERT_EQ(ht::MessageBoxes().size(), 1u);
            EXPECT_EQ(ht::MessageBoxes()[0].caption, "Open");
            EXPECT_EQ(GetDlgItem(ht::FindDialog(), IDC_FILES), nullptr) << "the box is on top";
        });
        u.Key(VK_RETURN).Do([] {
            EXPECT_EQ(ht::MessageBoxes()[0].answer, IDOK);
            EXPECT_NE(GetDlgItem(ht::FindDialog(), IDC_FILES), nullptr) << "the dialog stays";
        });
        // Tab moves through the controls in template order, as in every dialog; on the file
        // types, F4 drops the list, the arrows move the selection, as the platform moves it,
        // while the files stay as they are until Enter takes it.
        u.Key(VK_TAB).Do([] { EXPECT_EQ(GetFocus(), GetDlgItem(Open(), IDC_FILES)); });
        u.Key(VK_TAB).Key(VK_TAB).Key(VK_F4).Key(VK_DOWN).Do([] {
            EXPECT_EQ(GetFocus(), GetDlgItem(Open(), IDC_FILE_TYPES));
            EXPECT_EQ(Text(IDC_FILE_TYPES), "All Files (*.*)");
            EXPECT_NE(Text(IDC_FILE_NAME), "*.*") << "taken only when the list closes";
        });
        u.Key(VK_RETURN).Do([] {
            EXPECT_EQ(Text(IDC_FILE_TYPES), "All Files (*.*)");
            EXPECT_EQ(Text(IDC_FILE_NAME), "*.*");
            EXPECT_NE(Open(), nullptr) << "Enter went to the list, not to OK";
        });
        u.Key(VK_ESCAPE);
        strcpy(r.file, "before");
        const std::string dos = folder.Dos();
        EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_STREQ(r.file, "before");

        // The Cancel button, and a full path typed into the box.
        User again;
        again.Click(IDCANCEL);
        EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
        User typed;
        typed.Retype(dos + "\\photo.bmp").Key(VK_RETURN);
        r.file[0] = '\0';
        ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
        EXPECT_EQ(std::string(r.file), dos + "\\photo.bmp");
        EXPECT_NE(GetFileAttributesA(r.file), INVALID_FILE_ATTRIBUTES) << "any case finds it";
    });
}

TEST(OpenDialog, TheInitialNameWithAFolderOpensThatFolder) {
    Folder folder(kFiles);
    RunIsolated([&] {
        Record r("");
        r.ofn.lpstrInitialDir = nullptr;
        const std::string initial = folder.Dos() + "\\album\\inner.dib";
        strcpy(r.file, initial.c_str());
        User u;
        u.Do([&] {
            EXPECT_EQ(Text(IDC_FOLDER), folder.Dos() + "\\album");
            EXPECT_EQ(Text(IDC_FILE_NAME), "inner.dib");
        });
        u.Key(VK_RETURN);
        ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
        EXPECT_EQ(std::string(r.file), initial);
    });
}

} // namespace

// DOS paths as the program writes them find the files on the Linux side: drives, the current
// drive, both separators, any letter case, "." and "..".
#include "fresh.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A std::string cannot be built from a null pointer, so call this only where HOSTWIN_HOME is set,
// which here means inside a scenario body.
std::string Home() {
    return std::getenv("HOSTWIN_HOME");
}

// The files every case of the table looks for.
void Lay() {
    const std::string c = Home() + "/drive_c";
    fresh::WriteFile(c + "/Program Files/Velmora/Velmora.bmp", "bmp");
    fresh::WriteFile(Home() + "/drive_d/Data/x.txt", "d");
    // Two spellings of one name and no exact one: the first in byte order is taken.
    fresh::WriteFile(c + "/Dup/abc.TXT", "lower");
    // Upper case sorts before lower case in bytes ('A' is 0x41, 'a' is 0x61), so c:\dup\abc.txt
    // gives ABC.txt, although abc.TXT was written first.
    fresh::WriteFile(c + "/Dup/ABC.txt", "upper");
    fresh::WriteFile(c + "/Exact/abc.TXT", "lower");
    fresh::WriteFile(c + "/Exact/Abc.txt", "exact");
    // The scenario starts in <home>/work, so this is the file that the names without a drive or a
    // leading separator reach.
    fresh::WriteFile(Home() + "/work/Sub/F.txt", "relative");
}

// One name and the place it must lead to. With `exists` false the path still matters: it is where
// a file of that name would be created.
struct PathCase {
    const char *dos;
    const char *linux_below_home; // what the path names
    bool exists;
};

// Checks each name twice: the Linux path it translates to, and whether GetFileAttributesA finds
// something there. The two are separate because a name that finds nothing must still translate.
TEST(DosPath, NamesFindTheseFiles) {
    // Among the less obvious rows, ".." at the root of a drive stays at the root, dots and spaces
    // at the end of a name are dropped, and doubled or mixed separators count as one. In names
    // that lead nowhere, the parts that exist take their spelling from the disk and the rest keep
    // the caller's, as in New.bmp.
    const std::vector<PathCase> cases = {
        {"c:\\Program Files\\Velmora\\Velmora.bmp", "drive_c/Program Files/Velmora/Velmora.bmp",
         true},
        {"C:\\PROGRAM FILES\\velmora\\velmora.bmp", "drive_c/Program Files/Velmora/Velmora.bmp",
         true},
        {"c:/program files/Velmora/VELMORA.BMP", "drive_c/Program Files/Velmora/Velmora.bmp", true},
        {"c:\\\\Program Files//Velmora\\/velmora.bmp", "drive_c/Program Files/Velmora/Velmora.bmp",
         true},
        {"\\Program Files\\Velmora\\velmora.bmp", "drive_c/Program Files/Velmora/Velmora.bmp",
         true},
        {"/Program Files/Velmora/velmora.bmp", "drive_c/Program Files/Velmora/Velmora.bmp", true},
        {"c:\\Program Files\\.\\Velmora\\..\\Velmora\\velmora.bmp",
         "drive_c/Program Files/Velmora/Velmora.bmp", true},
        {"c:\\..\\..\\Program Files\\Velmora\\velmora.bmp",
         "drive_c/Program Files/Velmora/Velmora.bmp", true},
        {"c:\\Program Files\\Velmora\\velmora.bmp. .", "drive_c/Program Files/Velmora/Velmora.bmp",
         true},
        {"D:\\DATA\\X.TXT", "drive_d/Data/x.txt", true},
        {"c:\\dup\\abc.txt", "drive_c/Dup/ABC.txt", true},
        {"c:\\exact\\Abc.txt", "drive_c/Exact/Abc.txt", true},
        {"c:\\Program Files\\Velmora\\New.bmp", "drive_c/Program Files/Velmora/New.bmp", false},
        {"c:\\nothere\\Deeper\\x.bmp", "drive_c/nothere/Deeper/x.bmp", false},
        {"e:\\x.bmp", "drive_e/x.bmp", false},
        {"sub\\f.txt", "work/Sub/F.txt", true},
        {"SUB/./F.TXT", "work/Sub/F.txt", true},
        {"..\\work\\sub\\f.txt", "work/Sub/F.txt", true},
    };
    EXPECT_FRESH([&] {
        Lay();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.dos);
            const std::string linux_path = hostwin::testing::LinuxPathOf(c.dos);
            ASSERT_FALSE(linux_path.empty());
            // weakly_canonical resolves the part that exists and tidies the rest as text, so
            // missing files can be compared too and leftover "." or ".." steps make no difference.
            EXPECT_EQ(fs::weakly_canonical(linux_path),
                      fs::weakly_canonical(Home() + "/" + c.linux_below_home));
            EXPECT_EQ(GetFileAttributesA(c.dos) != INVALID_FILE_ATTRIBUTES, c.exists);
        }
    });
}

// Moves the Linux working directory to drive_c/Program Files and expects DOS names to follow: a
// plain relative name, one relative to drive c:, one from the root of the current drive, and one
// with more ".." than there are folders. In the last, the first ".." reaches the root and the
// other two stay there.
TEST(DosPath, TheWorkingDirectoryOnADriveIsItsCurrentDirectory) {
    EXPECT_FRESH([] {
        Lay();
        fresh::WriteFile(Home() + "/drive_d/Top.txt", "top of d");
        ASSERT_EQ(chdir((Home() + "/drive_c/Program Files").c_str()), 0);
        const std::vector<std::string> found = {"velmora\\velmora.bmp", "c:velmora\\velmora.bmp",
                                                "\\program files\\velmora\\velmora.bmp",
                                                "..\\..\\..\\Program Files\\Velmora\\Velmora.bmp"};
        for (const auto &dos : found)
            EXPECT_NE(GetFileAttributesA(dos.c_str()), INVALID_FILE_ATTRIBUTES) << dos;
        // Another drive's own current directory is its root.
        EXPECT_NE(GetFileAttributesA("d:top.txt"), INVALID_FILE_ATTRIBUTES);
    });
}

// A folder read for a name in another letter case is read again once anything in it came,
// went or was renamed, however long it had lain unchanged before.
struct FolderChange {
    // Each case has a folder to itself, so that a change made for one cannot cause another's
    // folder to be read again.
    const char *folder;
    std::function<void(const std::string &dir)> change;
    const char *then_found; // empty when nothing answers to the name any more
};

// Every folder starts with Mixed.txt and is asked for MIXED.TXT. A new exact spelling wins over
// the old file; a new MIXED.txt wins by byte order, since 'I' comes before 'i'; after a rename the
// new spelling is the only match; after a removal nothing is left to find.
TEST(DosPath, AFolderReadBeforeIsReadAgainOnceItChanged) {
    const std::vector<FolderChange> cases = {
        {"Exact", [](const std::string &dir) { fresh::WriteFile(dir + "/MIXED.TXT", "x"); },
         "MIXED.TXT"},
        {"Earlier", [](const std::string &dir) { fresh::WriteFile(dir + "/MIXED.txt", "x"); },
         "MIXED.txt"},
        {"Removed", [](const std::string &dir) { fs::remove(dir + "/Mixed.txt"); }, ""},
        {"Renamed",
         [](const std::string &dir) { fs::rename(dir + "/Mixed.txt", dir + "/mIxed.txt"); },
         "mIxed.txt"},
    };
    EXPECT_FRESH([&] {
        const std::string c = Home() + "/drive_c";
        // All the folders are laid before the single wait, so that one pause ages them together.
        for (const auto &k : cases)
            fresh::WriteFile(c + "/" + k.folder + "/Mixed.txt", "kept");
        // Folders that changed a moment ago are always read again; these have to be older.
        usleep(3500 * 1000);
        for (const auto &k : cases) {
            SCOPED_TRACE(k.folder);
            const std::string dos = std::string("c:\\") + k.folder + "\\MIXED.TXT";
            const std::string dir = c + "/" + k.folder;
            // The second look may be answered from what the first one read, so the change below
            // meets a folder that is already known.
            for (int look = 0; look < 2; ++look)
                EXPECT_EQ(hostwin::testing::LinuxPathOf(dos.c_str()), dir + "/Mixed.txt");
            k.change(dir);
            if (*k.then_found) {
                EXPECT_EQ(hostwin::testing::LinuxPathOf(dos.c_str()), dir + "/" + k.then_found);
            } else {
                SetLastError(0);
                EXPECT_EQ(GetFileAttributesA(dos.c_str()), INVALID_FILE_ATTRIBUTES);
                // The folder itself is still there, so the error is about the file and not about
                // the path.
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
            }
        }
    });
}

// The name is a std::string because one row is put together at run time.
struct Refusal {
    std::string dos;
    DWORD error;
};

// A missing last part gives ERROR_FILE_NOT_FOUND, while a missing folder, or a file used as one,
// gives ERROR_PATH_NOT_FOUND. In the "tab" row the second escape is a real tab character, which no
// name may hold. The row of 300 x's makes 303 characters, beyond Windows' MAX_PATH of 260.
TEST(DosPath, NamesThatCannotBeAreRefused) {
    const std::vector<Refusal> cases = {
        {"", ERROR_PATH_NOT_FOUND},
        {"c:\\a|b.txt", ERROR_INVALID_NAME},
        {"c:\\what?.txt", ERROR_INVALID_NAME},
        {"c:\\a:b", ERROR_INVALID_NAME},
        {"c:\\tab\there", ERROR_INVALID_NAME},
        {"\\\\server\\share\\x.bmp", ERROR_BAD_NETPATH},
        {"c:\\" + std::string(300, 'x'), ERROR_FILENAME_EXCED_RANGE},
        {"c:\\Program Files\\Velmora\\velmora.bmp\\inside", ERROR_PATH_NOT_FOUND},
        {"c:\\nothere\\x.bmp", ERROR_PATH_NOT_FOUND},
        {"c:\\Program Files\\x.bmp", ERROR_FILE_NOT_FOUND},
    };
    EXPECT_FRESH([&] {
        Lay();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.dos);
            // Cleared so that a code left by the previous row cannot pass for this row's.
            SetLastError(0);
            EXPECT_EQ(GetFileAttributesA(c.dos.c_str()), INVALID_FILE_ATTRIBUTES);
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_EQ(_lopen(c.dos.c_str(), OF_READ), HFILE_ERROR);
            EXPECT_EQ(GetLastError(), c.error);
        }
    });
}

// C:\WINDOWS has 10 characters. A buffer of 10 has no room for the terminator, so the call returns
// 11 and writes nothing; on success it returns 10, without the terminator.
TEST(DosPath, TheWindowsDirectoryIsCWindows) {
    EXPECT_FRESH([] {
        char text[32] = "untouched";
        EXPECT_EQ(GetWindowsDirectoryA(text, 10), 11u); // too small: the size it needs
        EXPECT_STREQ(text, "untouched");
        EXPECT_EQ(GetWindowsDirectoryA(text, sizeof text), 10u);
        EXPECT_STREQ(text, "C:\\WINDOWS");
        EXPECT_EQ(hostwin::testing::WindowsDirectoryPath(), Home() + "/drive_c/windows");
        // This test lays no files, so the folder has to be there without the scenario's help.
        EXPECT_EQ(GetFileAttributesA("c:\\windows"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    });
}

} // namespace

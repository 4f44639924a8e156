// The runtime's home is private: whatever the umask, every folder it makes is 0700 and every
// file 0600, so that no other local user can read the settings or replace the registry; a home
// that someone else could change is not used at all.
#include "fresh.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What the runtime writes on its own behalf: the settings file with its folders, a registry
// value, a named mutex's lock file, the window table and the socket messages from other
// processes arrive on.
void UseEveryRuntimeFile() {
    ASSERT_TRUE(WritePrivateProfileStringA("Saver", "Speed", "5", "velmora.ini"));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Saver", &key), ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(
        RegSetValueExA(key, "On", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), sizeof one),
        ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_NE(CreateMutexA(nullptr, FALSE, "Saver is running"), nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "PrivateFilesTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    ASSERT_NE(CreateWindowExA(0, "PrivateFilesTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                              nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

mode_t ModeOf(const fs::path &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class NewHome : public ::testing::TestWithParam<mode_t> {};

TEST_P(NewHome, HoldsOnlyPrivateFoldersAndFiles) {
    const mode_t mask = GetParam();
    EXPECT_FRESH([mask] {
        // A home two levels below an existing folder: both levels are the runtime's to make.
        const fs::path made = fs::path(std::getenv("HOSTWIN_HOME")) / "data";
        const fs::path home = made / "hostwin";
        setenv("HOSTWIN_HOME", home.c_str(), 1);
        umask(mask);
        UseEveryRuntimeFile();
        EXPECT_EQ(ModeOf(made) & 07777, 0700u);
        EXPECT_EQ(ModeOf(home) & 07777, 0700u);
        int folders = 0, files = 0;
        for (const auto &entry : fs::recursive_directory_iterator(home)) {
            const mode_t mode = ModeOf(entry.path());
            if (S_ISDIR(mode)) {
                ++folders;
                EXPECT_EQ(mode & 07777, 0700u) << entry.path();
            } else {
                ++files;
                EXPECT_TRUE(S_ISREG(mode) || S_ISSOCK(mode)) << entry.path();
                EXPECT_EQ(mode & 07777, 0600u) << entry.path();
            }
        }
        // drive_c, drive_c/windows, mutexes; the INI file, the registry and its lock, the
        // mutex's file, the window table.
        EXPECT_GE(folders, 3);
        EXPECT_GE(files, 5);
    });
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewHome, ::testing::Values(0000, 0022, 0077),
                         [](const auto &info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Umask%03o", info.param);
                             return std::string(name);
                         });

// A file the user gave its own mode keeps it through a write; a new one is private.
TEST(PrivateFiles, AProfileWriteKeepsTheModeOfTheFileItReplaces) {
    struct Case {
        const char *name;
        mode_t before; // 0: no file
        mode_t mask;
        mode_t after;
        bool read_first = false; // the write follows a read, as the dialog's OK does
    };
    const Case cases[] = {
        {"a new file, umask 000", 0, 0000, 0600},
        {"a new file, umask 022", 0, 0022, 0600},
        {"a file readable by the group", 0640, 0077, 0640},
        {"a file readable by everyone", 0644, 0077, 0644},
        {"a private file", 0600, 0000, 0600},
        {"a file readable by everyone, read first", 0644, 0077, 0644, true},
        {"a file readable by the group, read first", 0640, 0000, 0640, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FRESH([&c] {
            const std::string ini = hostwin::testing::WindowsDirectoryPath() + "/mine.ini";
            if (c.before) {
                fresh::WriteFile(ini, "[S]\r\nK=1\r\n");
                ASSERT_EQ(chmod(ini.c_str(), c.before), 0);
            }
            umask(c.mask);
            if (c.read_first) {
                ASSERT_EQ(GetPrivateProfileIntA("S", "K", 0, "mine.ini"), 1u);
            }
            ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "2", "mine.ini"));
            EXPECT_EQ(ModeOf(ini) & 07777, c.after);
            // A second write starts from the text the first one left.
            ASSERT_TRUE(WritePrivateProfileStringA("S", "L", "3", "mine.ini"));
            EXPECT_EQ(ModeOf(ini) & 07777, c.after);
        });
    }
}

// A home that another user could change is not used: nothing is read from it or written to
// it, the process is told why on stderr, and it runs on as without a home.
TEST(PrivateFiles, AHomeOthersCouldChangeIsRefused) {
    struct Case {
        const char *name;
        mode_t mode;
        uid_t owner; // 0: this process's user
        const char *why;
    };
    const Case cases[] = {
        {"writable by the group", 0770, 0, "others can write to it"},
        {"writable by everyone", 0757, 0, "others can write to it"},
        {"writable by everyone, sticky", 01777, 0, "others can write to it"},
        {"owned by another user", 0700, 65534, "another user owns it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FRESH([&c] {
            const fs::path home = fs::path(std::getenv("HOSTWIN_HOME")) / "theirs";
            fs::create_directories(home / "drive_c" / "windows");
            const std::string old_settings = "[Saver]\r\nSpeed=7\r\n";
            fresh::WriteFile((home / "drive_c" / "windows" / "velmora.ini").string(), old_settings);
            ASSERT_EQ(chmod(home.c_str(), c.mode), 0);
            if (c.owner != 0 && (geteuid() != 0 || chown(home.c_str(), c.owner, c.owner) != 0))
                scenario::Skip("cannot give a folder to another user here");
            setenv("HOSTWIN_HOME", home.c_str(), 1);
            const std::string told =
                fs::path(std::getenv("HOSTWIN_HOME")).parent_path() / "stderr.txt";
            ASSERT_NE(std::freopen(told.c_str(), "w", stderr), nullptr);

            EXPECT_EQ(GetPrivateProfileIntA("Saver", "Speed", 3, "velmora.ini"), 3u);
            EXPECT_FALSE(WritePrivateProfileStringA("Saver", "Speed", "9", "velmora.ini"));
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Saver", &key), ERROR_SUCCESS);
            const DWORD two = 2;
            EXPECT_EQ(RegSetValueExA(key, "New", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&two),
                                     sizeof two),
                      ERROR_SUCCESS);
            RegCloseKey(key);
            EXPECT_NE(CreateMutexA(nullptr, FALSE, "Saver is running"), nullptr);
            std::fflush(stderr);

            EXPECT_EQ(fresh::ReadFile((home / "drive_c" / "windows" / "velmora.ini").string()),
                      old_settings);
            EXPECT_FALSE(fs::exists(home / "registry.txt"));
            EXPECT_FALSE(fs::exists(home / "mutexes"));
            const std::string said = fresh::ReadFile(told);
            EXPECT_NE(said.find(home.string()), std::string::npos) << said;
            EXPECT_NE(said.find(c.why), std::string::npos) << said;
            // Told once, however many calls met the home.
            EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        });
    }
}

} // namespace

// What WritePrivateProfileStringA leaves in the file, and that a write which cannot be done
// leaves the old file whole.
#include "fresh.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Section names match without regard to case: a case below deletes a key under "[velmora screen
// saver]" through this spelling. A newly made section gets its header exactly as spelled here.
const char kSection[] = "Velmora Screen Saver";
// The name carries no folder, so the API looks for it in the Windows directory, which is where
// IniPath() points. A name with a path, such as "c:\\v.ini" further down, goes where it says.
const char kIni[] = "velmora.ini";

// The Linux side of the same file, for planting and reading raw bytes without going through the
// API under test.
std::string IniPath() {
    return hostwin::testing::WindowsDirectoryPath() + "/" + kIni;
}

// Leftover temporary files in the Windows directory, besides the INI file itself.
std::vector<std::string> Strays() {
    // The directory must exist by now: this form of directory_iterator throws when it cannot open
    // it. Callers therefore write or plant the INI file first.
    std::vector<std::string> out;
    for (const auto &entry :
         std::filesystem::directory_iterator(hostwin::testing::WindowsDirectoryPath()))
        if (entry.path().filename() != kIni)
            out.push_back(entry.path().filename().string());
    return out;
}

// One call and the exact bytes expected after it. The strings are built from C literals, so a case
// cannot hold a NUL byte; those are covered by the test with binary bytes.
struct WriteCase {
    const char *what;
    // Since empty stands for no file, a file of zero length cannot be expressed here.
    std::string before; // empty: no file
    const char *key;    // null: the section goes
    const char *value;  // null: the key goes
    std::string after;
};

TEST(ProfileWrite, WritesLeaveTheseFiles) {
    // Holds the features a careless rewrite would lose: a comment before the first section, blanks
    // around "=", a comment between keys, a blank line that ends the section, and a last line
    // without a line end. A new key has to land after BitFile but before that blank line, while
    // deleting the section takes the blank line along.
    const std::string kept =
        "; mine\r\n[Other]\r\nA=1\r\n\r\n[Velmora Screen Saver]\r\n"
        "Speed = 500\r\nSound=1\r\n; note\r\nBitFile=c:\\old.bmp\r\n\r\n[Last]\r\nZ=9";
    // Replacing and deleting differ on duplicates: a new value goes to the first "Speed" and
    // leaves the second, whereas a null value also removes "speed=7" from the repeated section and
    // leaves that section's header standing. Line ends follow the file: "[A]\nx=1" first gets its
    // missing "\n", then a blank line, then the new section, with no "\r" added.
    const std::vector<WriteCase> cases = {
        {"a new file holds the section and the key", "", "Speed", "500",
         "[Velmora Screen Saver]\r\nSpeed=500\r\n"},
        {"a value is replaced in place, every other byte kept", kept, "SPEED", "250",
         "; mine\r\n[Other]\r\nA=1\r\n\r\n[Velmora Screen Saver]\r\n"
         "Speed=250\r\nSound=1\r\n; note\r\nBitFile=c:\\old.bmp\r\n\r\n[Last]\r\nZ=9"},
        {"a new key goes after the section's last key", kept, "WavFile", "c:\\w.wav",
         "; mine\r\n[Other]\r\nA=1\r\n\r\n[Velmora Screen Saver]\r\n"
         "Speed = 500\r\nSound=1\r\n; note\r\nBitFile=c:\\old.bmp\r\nWavFile=c:\\w.wav\r\n\r\n"
         "[Last]\r\nZ=9"},
        {"a new section goes at the end, after a blank line, in the file's line ends", "[A]\nx=1",
         "Speed", "5", "[A]\nx=1\n\n[Velmora Screen Saver]\nSpeed=5\n"},
        {"an empty value is written as such", "[Velmora Screen Saver]\r\nWavFile=c:\\w.wav\r\n",
         "WavFile", "", "[Velmora Screen Saver]\r\nWavFile=\r\n"},
        {"the first of repeated keys is the one replaced",
         "[Velmora Screen Saver]\r\nSpeed=1\r\nSpeed=2\r\n", "Speed", "3",
         "[Velmora Screen Saver]\r\nSpeed=3\r\nSpeed=2\r\n"},
        {"a null value deletes the key, every copy of it",
         kept + "\r\n[velmora screen saver]\r\nspeed=7\r\n", "Speed", nullptr,
         "; mine\r\n[Other]\r\nA=1\r\n\r\n[Velmora Screen Saver]\r\n"
         "Sound=1\r\n; note\r\nBitFile=c:\\old.bmp\r\n\r\n[Last]\r\nZ=9\r\n[velmora screen "
         "saver]\r\n"},
        {"a null key deletes the section with its comments", kept, nullptr, nullptr,
         "; mine\r\n[Other]\r\nA=1\r\n\r\n[Last]\r\nZ=9"},
        {"a value is one line", "", "BitFile", "c:\\a.bmp\r\nSpeed=1",
         "[Velmora Screen Saver]\r\nBitFile=c:\\a.bmp\r\n"},
        {"a section header without line end", "[Velmora Screen Saver]", "Speed", "5",
         "[Velmora Screen Saver]\r\nSpeed=5\r\n"},
        // Only the first of sections of one name is read back.
        {"a key of a repeated section goes into the first of them",
         "[Velmora Screen Saver]\r\nSpeed=1\r\n[velmora screen saver]\r\nSound=2\r\n", "Sound", "3",
         "[Velmora Screen Saver]\r\nSpeed=1\r\nSound=3\r\n[velmora screen saver]\r\nSound=2\r\n"},
        {"lines ended by a carriage return alone get one more of them",
         "[Velmora Screen Saver]\rSpeed=1\r", "Sound", "1",
         "[Velmora Screen Saver]\rSpeed=1\rSound=1\r"},
        {"a byte order mark stays in front of a replaced value",
         "\xEF\xBB\xBF[Velmora Screen Saver]\r\nSpeed=1\r\n", "Speed", "2",
         "\xEF\xBB\xBF[Velmora Screen Saver]\r\nSpeed=2\r\n"},
        {"a byte order mark stays when the first section goes",
         "\xEF\xBB\xBF[Velmora Screen Saver]\r\nSpeed=1\r\n[Last]\r\nZ=9\r\n", nullptr, nullptr,
         "\xEF\xBB\xBF[Last]\r\nZ=9\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A case with an empty before relies on the body starting without an INI file, so cases
        // must not see what an earlier one wrote.
        EXPECT_FRESH([&] {
            if (!c.before.empty())
                fresh::WriteFile(IniPath(), c.before);
            EXPECT_TRUE(WritePrivateProfileStringA(kSection, c.key, c.value, kIni));
            // Compares the whole file, so a changed byte outside the addressed key fails the case
            // as well.
            EXPECT_EQ(fresh::ReadFile(IniPath()), c.after);
            EXPECT_TRUE(Strays().empty());
        });
    }
}

// The first write makes the file with the header and Speed, and the next three append one line
// apiece in call order: one header plus four keys gives the five lines.
TEST(ProfileWrite, TheDialogsFourKeysMakeFiveLinesAndReadBack) {
    EXPECT_FRESH([] {
        const char *wav = "c:\\Program Files\\Velmora\\Velmply.wav";
        const char *bmp = "c:\\Program Files\\Velmora\\Velmora.bmp";
        char text[40];
        wsprintfA(text, "%u", 500u);
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, "Speed", text, kIni));
        wsprintfA(text, "%u", 1u);
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, "Sound", text, kIni));
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, "WavFile", wav, kIni));
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, "BitFile", bmp, kIni));
        EXPECT_EQ(fresh::ReadFile(IniPath()), std::string("[Velmora Screen Saver]\r\nSpeed=500\r\n"
                                                          "Sound=1\r\nWavFile=") +
                                                  wav + "\r\nBitFile=" + bmp + "\r\n");
        // Written again, the keys keep their order and their lines.
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, "Speed", "4294967295", kIni));
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, "BitFile", "c:\\b.bmp", kIni));
        EXPECT_EQ(fresh::ReadFile(IniPath()),
                  std::string("[Velmora Screen Saver]\r\nSpeed=4294967295\r\nSound=1\r\nWavFile=") +
                      wav + "\r\nBitFile=c:\\b.bmp\r\n");
        // 4294967295 is the largest 32-bit unsigned value, so this fails if the number is clamped
        // to the signed range. The default of 500 would come back if the key were not found.
        EXPECT_EQ(GetPrivateProfileIntA(kSection, "Speed", 500, kIni), 4294967295u);
        char path[80];
        GetPrivateProfileStringA(kSection, "BitFile", "", path, sizeof path, kIni);
        EXPECT_STREQ(path, "c:\\b.bmp");
    });
}

// A settings file that is a link (a user who keeps it with the rest of their files) stays a
// link: the file it points to is the one rewritten, also where that lies in another folder.
TEST(ProfileWrite, ALinkStaysALinkAndItsFileIsWritten) {
    EXPECT_FRESH([] {
        const std::string elsewhere = std::string(std::getenv("HOSTWIN_HOME")) + "/kept/mine.ini";
        fresh::WriteFile(elsewhere, "[Velmora Screen Saver]\r\nSpeed=5\r\n");
        // No runtime call has run yet in this body, so the directory that is to hold the link is
        // made by hand.
        std::filesystem::create_directories(hostwin::testing::WindowsDirectoryPath());
        std::filesystem::create_symlink(elsewhere, IniPath());
        ASSERT_TRUE(WritePrivateProfileStringA(kSection, "Sound", "0", kIni));
        // Renaming a new file over the INI path itself would put a plain file in the link's place;
        // the link has to be resolved before the replacement.
        EXPECT_TRUE(std::filesystem::is_symlink(IniPath()));
        EXPECT_EQ(fresh::ReadFile(elsewhere), "[Velmora Screen Saver]\r\nSpeed=5\r\nSound=0\r\n");
        // The default of 1 differs from the 0 written, so a 0 can only have been read through the
        // link.
        EXPECT_EQ(GetPrivateProfileIntA(kSection, "Sound", 1, kIni), 0u);
        EXPECT_TRUE(Strays().empty());
    });
}

// Covers a missing section by key and as a whole, then a missing key in a section that exists. All
// three count as success, because the state asked for already holds.
TEST(ProfileWrite, DeletingWhatIsNotThereLeavesTheFileAlone) {
    EXPECT_FRESH([] {
        const std::string before = "[A]\r\nx=1\r\n";
        fresh::WriteFile(IniPath(), before);
        struct stat old_st;
        ASSERT_EQ(stat(IniPath().c_str(), &old_st), 0);
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, "Speed", nullptr, kIni));
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, nullptr, nullptr, kIni));
        EXPECT_TRUE(WritePrivateProfileStringA("A", "y", nullptr, kIni));
        struct stat new_st;
        ASSERT_EQ(stat(IniPath().c_str(), &new_st), 0);
        // Equal contents would not reveal a needless rewrite. A new file renamed over the old one
        // has another inode number, as both exist at the moment of the rename.
        EXPECT_EQ(new_st.st_ino, old_st.st_ino) << "the file was rewritten";
        EXPECT_EQ(fresh::ReadFile(IniPath()), before);
        // Nor is a file made for a deletion.
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, "Speed", nullptr, "other.ini"));
        EXPECT_FALSE(
            std::filesystem::exists(hostwin::testing::WindowsDirectoryPath() + "/other.ini"));
    });
}

TEST(ProfileWrite, LongLinesAndBinaryBytesSurviveAWriteUnchanged) {
    EXPECT_FRESH([] {
        std::string before = "[Velmora Screen Saver]\n";
        // 3 << 20 is 3145728 bytes, so a reader with a fixed line buffer would split or cut this
        // line.
        before += "Junk=" + std::string(3 << 20, 'j') + "\n";
        // The length of 10 is needed because the first byte is NUL, at which a plain C string
        // would end. The "[x]" is not at the start of its line, so it must not count as a header;
        // otherwise Speed below would no longer belong to the section.
        before += std::string("\0\xff\x80 [x]\r\r\n", 10);
        before += "Speed=1\n" + std::string(200000, 'k'); // no line end
        fresh::WriteFile(IniPath(), before);
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, "Speed", "2", kIni));
        std::string expected = before;
        // The old and new text are both 7 characters long, so the expected file differs from the
        // old one in a single byte.
        expected.replace(expected.find("Speed=1"), 7, "Speed=2");
        // Compared inside EXPECT_TRUE so that a failure does not print two strings of over 3 MB.
        EXPECT_TRUE(fresh::ReadFile(IniPath()) == expected);
    });
}

// Root writes into any directory; without these capabilities, it obeys the permission bits
// as every other user does.
void GiveUpPermissionOverrides() {
    // Process id 0 means the caller itself. Version 3 of the interface passes 64 capability bits
    // as two 32-bit halves, hence the array of two below.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // The index picks the half and the remainder the bit: CAP_DAC_OVERRIDE is 1, so it clears
        // bit 1 of data[0]. Only the effective set changes, which is the one the kernel consults
        // for permission checks.
        data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    // The result is not looked at; the caller finds out by trying to create a file.
    syscall(SYS_capset, &header, data);
}

TEST(ProfileWrite, AReadOnlyDirectoryLeavesTheOldFileWhole) {
    EXPECT_FRESH([] {
        const std::string before = "[Velmora Screen Saver]\r\nSpeed=500\r\n";
        fresh::WriteFile(IniPath(), before);
        const std::string dir = hostwin::testing::WindowsDirectoryPath();
        // Mode 0555 stops files from being created or renamed in the directory but does not stop
        // writing into the existing INI file. The failure expected below therefore also rules out
        // falling back to overwriting it in place.
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        GiveUpPermissionOverrides();
        const std::string probe = dir + "/probe";
        // If this succeeds, the permission bits are not being enforced, and the expectations below
        // would say nothing about the runtime.
        if (FILE *f = std::fopen(probe.c_str(), "w")) {
            std::fclose(f);
            scenario::Skip("a read-only directory is writable here");
        }
        // Cleared so that the code read afterwards must come from the failed write.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(kSection, "Speed", "250", kIni));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_FALSE(WritePrivateProfileStringA(kSection, "BitFile", "c:\\x.bmp", kIni));
        EXPECT_EQ(fresh::ReadFile(IniPath()), before);
        EXPECT_TRUE(Strays().empty());
    });
}

TEST(ProfileWrite, AReadOnlyFileIsNotReplaced) {
    EXPECT_FRESH([] {
        const std::string before = "[Velmora Screen Saver]\r\nSpeed=500\r\n";
        fresh::WriteFile(IniPath(), before);
        // The directory stays writable, so renaming a new file over this one would work; the
        // refusal has to come from the file's own mode. Capabilities are not given up here, so it
        // is expected for root too, whom opening the file for writing would not stop.
        ASSERT_EQ(chmod(IniPath().c_str(), 0444), 0);
        EXPECT_FALSE(WritePrivateProfileStringA(kSection, "Speed", "250", kIni));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(fresh::ReadFile(IniPath()), before);
    });
}

TEST(ProfileWrite, AFullDiskLeavesTheOldFileWhole) {
    EXPECT_FRESH([] {
        std::string before = "[Velmora Screen Saver]\r\nSpeed=500\r\n";
        // The old file is 24 + 11 + 8006 = 8041 bytes, just below the limit of 8192. The BitFile
        // line adds 8 + 500 + 2 = 510, giving 8551, so the new file fails near its end, after most
        // of it could be written.
        before += "Pad=" + std::string(8000, 'p') + "\r\n";
        fresh::WriteFile(IniPath(), before);
        // No file of this process may grow past 8 KiB: the new file cannot be written whole.
        std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of killing
        // the process, which lets the runtime report it and remove its temporary file.
        const rlimit limit{8192, 8192};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_FALSE(
            WritePrivateProfileStringA(kSection, "BitFile", std::string(500, 'b').c_str(), kIni));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
        EXPECT_EQ(fresh::ReadFile(IniPath()), before);
        EXPECT_TRUE(Strays().empty());
    });
}

TEST(ProfileWrite, AMissingDirectoryFailsAndMakesNothing) {
    EXPECT_FRESH([] {
        EXPECT_FALSE(WritePrivateProfileStringA(kSection, "Speed", "1", "c:\\nowhere\\v.ini"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
        EXPECT_FALSE(std::filesystem::exists(hostwin::testing::LinuxPathOf("c:\\nowhere")));
        // The same call on the same drive succeeds where the folder exists, so the failure above
        // is due to the missing folder. The file is then read back under an upper-case name, which
        // must lead to the same Linux file.
        EXPECT_TRUE(WritePrivateProfileStringA(kSection, "Speed", "1", "c:\\v.ini"));
        EXPECT_EQ(fresh::ReadFile(hostwin::testing::LinuxPathOf("c:\\V.INI")),
                  "[Velmora Screen Saver]\r\nSpeed=1\r\n");
    });
}

// A write reads the file, changes it and puts back the whole, so two processes that overlap could
// each drop the other's latest key. Eighty interleaved writes to one file check that these steps
// exclude each other across processes.
TEST(ProfileWrite, WritersOfTwoProcessesLoseNoKey) {
    EXPECT_FRESH([] {
        constexpr int kKeys = 40;
        // Empties the stdio buffers before the fork, so the child has no copy of pending output to
        // print a second time.
        std::fflush(nullptr);
        const pid_t other = fork();
        if (other == 0) {
            for (int i = 0; i < kKeys; ++i)
                WritePrivateProfileStringA("Theirs", ("k" + std::to_string(i)).c_str(), "t", kIni);
            // Leaves without running exit handlers or returning into the test framework, which
            // belong to the parent. Failed writes in the child show up as missing "Theirs" keys
            // below.
            _exit(0);
        }
        for (int i = 0; i < kKeys; ++i)
            EXPECT_TRUE(
                WritePrivateProfileStringA("Ours", ("k" + std::to_string(i)).c_str(), "o", kIni));
        int status = 0;
        // Must come before the reads: until the child has ended, some of its keys may not be
        // written yet.
        waitpid(other, &status, 0);
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = "k" + std::to_string(i);
            char value[8];
            // The empty default makes a lost key read as "", which differs from the one letter
            // expected.
            GetPrivateProfileStringA("Ours", key.c_str(), "", value, sizeof value, kIni);
            EXPECT_STREQ(value, "o") << key;
            GetPrivateProfileStringA("Theirs", key.c_str(), "", value, sizeof value, kIni);
            EXPECT_STREQ(value, "t") << key;
        }
    });
}

} // namespace

// The simple file calls with Windows' results, the reads a test makes fail or come up short,
// and a file's status by name.
#include "fresh.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kWave[] = "c:\\Program Files\\Velmora\\Velmply.wav";
// HFILE_ERROR is -1, but _lread and _lwrite return an unsigned count, so their failure shows as
// the largest UINT.
constexpr UINT kError = static_cast<UINT>(HFILE_ERROR);

// Gives 3, 10, 17 and so on, modulo 256. As 7 is odd, the pattern repeats only after 256 bytes, so
// data read from a slightly wrong offset does not match.
std::string Bytes(std::size_t n) {
    std::string out(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(i * 7 + 3);
    return out;
}

// Follows one handle through its life, each step relying on the position the last one left.
// Seeking 100 back from the end of 100000 bytes gives 99900, so a read of 32768 returns only 100,
// and the next returns 0, which is the end of the file and not an error.
TEST(Files, ReadSeekWriteAndCloseGiveWindowsResults) {
    EXPECT_FRESH([] {
        const std::string content = Bytes(100000);
        fresh::WriteFile(hostwin::testing::LinuxPathOf(kWave), content);
        const HFILE file = _lopen("C:\\program files\\VELMORA\\velmply.WAV", OF_READ);
        ASSERT_NE(file, HFILE_ERROR);
        std::string got(40000, '\0');
        EXPECT_EQ(_lread(file, got.data(), 32768), 32768u);
        // A move of 0 from the current position changes nothing and reports where the read ended.
        EXPECT_EQ(_llseek(file, 0, FILE_CURRENT), 32768);
        EXPECT_EQ(_llseek(file, -100, FILE_END), 99900);
        EXPECT_EQ(_lread(file, got.data(), 32768), 100u); // fewer at the end of the file
        EXPECT_EQ(got.substr(0, 100), content.substr(99900));
        EXPECT_EQ(_lread(file, got.data(), 10), 0u);
        EXPECT_EQ(_llseek(file, 10, FILE_BEGIN), 10);
        EXPECT_EQ(_lread(file, got.data(), 5), 5u);
        EXPECT_EQ(got.substr(0, 5), content.substr(10, 5));
        EXPECT_EQ(_llseek(file, 200000, FILE_BEGIN), 200000); // past the end is allowed
        EXPECT_EQ(_lread(file, got.data(), 5), 0u);
        EXPECT_EQ(_llseek(file, -1, FILE_BEGIN), HFILE_ERROR);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
        // The origins are 0, 1 and 2, so 3 names none.
        EXPECT_EQ(_llseek(file, 0, 3), HFILE_ERROR);
        EXPECT_EQ(_lwrite(file, "x", 1), kError); // opened for reading only
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(_lclose(file), 0);
        // A closed handle must be forgotten: a second close and a later read both fail.
        EXPECT_EQ(_lclose(file), HFILE_ERROR);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(_lread(file, got.data(), 1), kError);
        // None of these was handed out by an open, and -1 is HFILE_ERROR itself, as a caller that
        // ignored a failed open would pass it.
        for (const HFILE bogus : {0, -1, 12345, 0x7FFFFFFF})
            EXPECT_EQ(_lread(bogus, got.data(), 1), kError);
    });
}

// Follows New.dat from creation through a cut to a partial overwrite, then tries opens and
// creations that must fail.
TEST(Files, CreateWriteAndReopen) {
    EXPECT_FRESH([] {
        const HFILE file = _lcreat("c:\\New.dat", 0);
        ASSERT_NE(file, HFILE_ERROR);
        EXPECT_EQ(_lwrite(file, "hello world", 11), 11u);
        EXPECT_EQ(_llseek(file, 5, FILE_BEGIN), 5);
        // The 11 bytes end at position 5 after this, which is why the read of up to 16 below
        // returns only "hello".
        EXPECT_EQ(_lwrite(file, "", 0), 0u); // writing nothing cuts the file here
        char back[16] = {};
        EXPECT_EQ(_llseek(file, 0, FILE_BEGIN), 0);
        EXPECT_EQ(_lread(file, back, sizeof back), 5u);
        EXPECT_STREQ(back, "hello");
        // A file handle has the same value as HFILE and as HANDLE, so CloseHandle closes it and
        // _lclose then finds nothing to close.
        EXPECT_TRUE(CloseHandle(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file))));
        EXPECT_EQ(_lclose(file), HFILE_ERROR);

        const HFILE writer = _lopen("c:\\new.dat", OF_WRITE);
        ASSERT_NE(writer, HFILE_ERROR);
        EXPECT_EQ(_lread(writer, back, 1), kError); // opened for writing only
        // OF_WRITE keeps the old content, so one byte at the start turns "hello" into "Jello".
        EXPECT_EQ(_lwrite(writer, "J", 1), 1u);
        _lclose(writer);
        EXPECT_EQ(fresh::ReadFile(hostwin::testing::LinuxPathOf("c:\\new.dat")), "Jello");

        EXPECT_EQ(_lcreat("c:\\no such dir\\x.dat", 0), HFILE_ERROR);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
        EXPECT_EQ(_lopen("c:\\missing.dat", OF_READ), HFILE_ERROR);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        // The access modes are 0 to 2, so 3 is refused although the file exists.
        EXPECT_EQ(_lopen("c:\\new.dat", 3), HFILE_ERROR);
        EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
    });
}

TEST(Files, WhatIsNoFileIsRefusedWithoutBlocking) {
    EXPECT_FRESH([] {
        const std::string dir = hostwin::testing::LinuxPathOf("c:\\Folder");
        std::filesystem::create_directories(dir);
        EXPECT_EQ(_lopen("c:\\folder", OF_READ), HFILE_ERROR);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        // Opening a pipe with nobody at its other end would wait for ever.
        ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
        EXPECT_EQ(_lopen("c:\\folder\\pipe", OF_READ), HFILE_ERROR);
        // A read-only file cannot be opened for writing, nor created over.
        fresh::WriteFile(dir + "/ro.txt", "keep");
        ASSERT_EQ(chmod((dir + "/ro.txt").c_str(), 0444), 0);
        // Linux lets root write to a file of mode 0444, so when the tests run as root the refusal
        // has to come from the mode itself and not from a failed open.
        EXPECT_EQ(_lopen("c:\\folder\\ro.txt", OF_READWRITE), HFILE_ERROR);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(_lcreat("c:\\folder\\ro.txt", 0), HFILE_ERROR);
        // Creating normally empties an existing file, so the refusal has to come before anything
        // is cut.
        EXPECT_EQ(fresh::ReadFile(dir + "/ro.txt"), "keep");
        EXPECT_EQ(GetFileAttributesA("c:\\folder\\ro.txt"),
                  static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
    });
}

// Reads are counted per file, from 1. On kWave the first gives 100 bytes, the second fails, and
// the third starts again at 0 through a new handle. The fourth starts at 100 and comes up 30 short
// with 70 bytes, so the fifth starts at 170.
TEST(Files, PlantedFaultsFailOrShortenTheNthRead) {
    EXPECT_FRESH([] {
        const std::string content = Bytes(1000);
        fresh::WriteFile(hostwin::testing::LinuxPathOf(kWave), content);
        fresh::WriteFile(hostwin::testing::LinuxPathOf("c:\\other.bin"), content);
        hostwin::testing::FailFileRead(kWave, 2);
        // Spelled in another letter case on purpose: both faults must land on the same file and
        // share one count.
        hostwin::testing::ShortenFileRead("C:\\PROGRAM FILES\\VELMORA\\VELMPLY.WAV", 4, 30);
        std::string got(1000, '\0');
        const HFILE other = _lopen("c:\\other.bin", OF_READ);
        EXPECT_EQ(_lread(other, got.data(), 100), 100u); // another file's reads do not count
        EXPECT_EQ(_lread(other, got.data(), 100), 100u);
        HFILE file = _lopen(kWave, OF_READ);
        EXPECT_EQ(_lread(file, got.data(), 100), 100u);
        EXPECT_EQ(_lread(file, got.data(), 100), kError);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
        _lclose(file);
        // The count goes on over a new handle on the same file.
        file = _lopen(kWave, OF_READ);
        EXPECT_EQ(_lread(file, got.data(), 100), 100u);
        EXPECT_EQ(_lread(file, got.data(), 100), 70u);
        EXPECT_EQ(got.substr(0, 70), content.substr(100, 70));
        EXPECT_EQ(_lread(file, got.data(), 100), 100u);
        // The short read moved the position only by what it delivered, so no bytes are lost
        // between the two reads.
        EXPECT_EQ(got.substr(0, 100), content.substr(170, 100));
        _lclose(file);
        _lclose(other);
    });
}

TEST(Files, StatusByNameWithoutOpening) {
    EXPECT_FRESH([] {
        const std::string path = hostwin::testing::LinuxPathOf(kWave);
        fresh::WriteFile(path, Bytes(12345));
        // 2001-09-09 01:46:40 UTC and a quarter second.
        const timespec times[2] = {{1000000000, 250000000}, {1000000000, 250000000}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        WIN32_FILE_ATTRIBUTE_DATA data;
        // Filled with a pattern so that a field which should be 0, such as nFileSizeHigh, passes
        // only if the call wrote it.
        std::memset(&data, 0xAB, sizeof data);
        ASSERT_TRUE(GetFileAttributesExA("c:\\PROGRAM FILES\\velmora\\velmply.wav",
                                         GetFileExInfoStandard, &data));
        EXPECT_EQ(data.nFileSizeLow, 12345u);
        EXPECT_EQ(data.nFileSizeHigh, 0u);
        EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
        // 100 ns steps since 1601: (1000000000 s + 11644473600 s) * 10^7 + 2500000.
        const ULONGLONG written = (ULONGLONG)data.ftLastWriteTime.dwHighDateTime << 32 |
                                  data.ftLastWriteTime.dwLowDateTime;
        EXPECT_EQ(written, 126444736002500000ull);

        // A sparse file of 5 GiB: the size needs both halves.
        const std::string big = hostwin::testing::LinuxPathOf("c:\\big.bin");
        const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Sets the length without writing data. 5 GiB + 7 is one whole 4 GiB, the high half, plus
        // 1 GiB + 7, the low half.
        ASSERT_EQ(ftruncate(fd, (5ll << 30) + 7), 0);
        close(fd);
        ASSERT_TRUE(GetFileAttributesExA("c:\\big.bin", GetFileExInfoStandard, &data));
        EXPECT_EQ(data.nFileSizeHigh, 1u);
        EXPECT_EQ(data.nFileSizeLow, (1u << 30) + 7);

        EXPECT_FALSE(GetFileAttributesExA("c:\\none.bin", GetFileExInfoStandard, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        // GetFileExMaxInfoLevel only marks the end of the list of levels, so it is refused even
        // for a file that exists.
        EXPECT_FALSE(GetFileAttributesExA("c:\\big.bin", GetFileExMaxInfoLevel, &data));
        EXPECT_FALSE(GetFileAttributesExA("c:\\big.bin", GetFileExInfoStandard, nullptr));
        EXPECT_FALSE(GetFileAttributesExA(nullptr, GetFileExInfoStandard, &data));
        // The folder exists because writing kWave made it. A folder has the directory attribute
        // alone, without the archive attribute that files carry.
        EXPECT_EQ(GetFileAttributesA("c:\\Program Files"),
                  static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    });
}

} // namespace

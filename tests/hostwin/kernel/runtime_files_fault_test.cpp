// The runtime's own files when writing fails: a full file system, a read-only one, or a write
// a test makes fail. A profile write and a registry write each report the failure and leave
// the file as it was (nothing lost, no temporary file left); a named mutex still works within
// the process.
#include "fresh.h"

#include "../hostwin/small_fs.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <hostwin/testing.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

enum class Fault { FullFileSystem, ReadOnlyFileSystem, FailedWrite };

struct FaultCase {
    const char *name;
    Fault fault;
};

std::vector<std::string> FilesIn(const std::string &dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(dir, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RuntimeFiles : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RuntimeFiles, AFailedWriteIsReportedAndLosesNothing) {
    const Fault fault = GetParam().fault;
    SmallFileSystem fs(1024 * 1024);
    if (!fs.mounted())
        GTEST_SKIP() << fs.why();
    EXPECT_FRESH([&] {
        setenv("HOSTWIN_HOME", fs.path().c_str(), 1);
        // What there is before the fault: a settings file and a registry value.
        ASSERT_TRUE(WritePrivateProfileStringA("Saver", "Speed", "5", "velmora.ini"));
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Saver", &key), ERROR_SUCCESS);
        const DWORD one = 1;
        ASSERT_EQ(RegSetValueExA(key, "Old", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one),
                                 sizeof one),
                  ERROR_SUCCESS);
        const std::string windows = hostwin::testing::WindowsDirectoryPath();
        const auto windows_files = FilesIn(windows);
        const auto home_files = FilesIn(fs.path());

        switch (fault) {
        case Fault::FullFileSystem:
            fs.Fill();
            break;
        case Fault::ReadOnlyFileSystem:
            ASSERT_TRUE(fs.MakeReadOnly());
            break;
        case Fault::FailedWrite:
            break;
        }
        if (fault == Fault::FailedWrite)
            hostwin::testing::FailRuntimeWrite(1);
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA("Saver", "Speed", "9", "velmora.ini"));
        EXPECT_NE(GetLastError(), 0u);
        EXPECT_EQ(GetPrivateProfileIntA("Saver", "Speed", 0, "velmora.ini"), 5u);
        EXPECT_EQ(FilesIn(windows), windows_files) << "a temporary file was left";

        if (fault == Fault::FailedWrite)
            hostwin::testing::FailRuntimeWrite(1);
        const DWORD two = 2;
        EXPECT_NE(RegSetValueExA(key, "New", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&two),
                                 sizeof two),
                  ERROR_SUCCESS);
        DWORD value = 0, size = sizeof value;
        EXPECT_EQ(
            RegQueryValueExA(key, "Old", nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(value, 1u);
        size = sizeof value;
        EXPECT_EQ(
            RegQueryValueExA(key, "New", nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size),
            ERROR_FILE_NOT_FOUND);
        RegCloseKey(key);

        // A mutex whose lock file cannot be made is known to this process only.
        if (fault == Fault::FailedWrite)
            hostwin::testing::FailRuntimeWrite(1);
        HANDLE first = CreateMutexA(nullptr, FALSE, "Saver is running");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(GetLastError(), 0u);
        HANDLE second = CreateMutexA(nullptr, FALSE, "Saver is running");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        CloseHandle(second);
        CloseHandle(first);

        auto files_now = FilesIn(fs.path());
        std::erase(files_now, "filler");
        std::erase(files_now, "mutexes");
        EXPECT_EQ(files_now, home_files) << "a file of the home was left or lost";
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, RuntimeFiles,
                         ::testing::Values(FaultCase{"FullFileSystem", Fault::FullFileSystem},
                                           FaultCase{"ReadOnly", Fault::ReadOnlyFileSystem},
                                           FaultCase{"FailedWrite", Fault::FailedWrite}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without a home (it cannot be made) the settings file cannot be written either, and the
// program hears so; the registry and mutexes live as long as the process.
TEST(RuntimeFiles, WithoutAHomeSettingsAreNotSavedAndTheProcessRunsOn) {
    EXPECT_FRESH([] {
        setenv("HOSTWIN_HOME", "/dev/null/home", 1);
        EXPECT_FALSE(WritePrivateProfileStringA("Saver", "Speed", "9", "velmora.ini"));
        EXPECT_EQ(GetPrivateProfileIntA("Saver", "Speed", 3, "velmora.ini"), 3u);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Saver", &key), ERROR_SUCCESS);
        const DWORD two = 2;
        EXPECT_EQ(RegSetValueExA(key, "New", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&two),
                                 sizeof two),
                  ERROR_SUCCESS);
        DWORD value = 0, size = sizeof value;
        EXPECT_EQ(
            RegQueryValueExA(key, "New", nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(value, 2u);
        RegCloseKey(key);
        HANDLE mutex = CreateMutexA(nullptr, FALSE, "Saver is running");
        EXPECT_NE(mutex, nullptr);
        CloseHandle(mutex);
    });
}

} // namespace

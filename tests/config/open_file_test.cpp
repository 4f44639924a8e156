// GetOpenFileNameA with the user's choice from the script: the checks of the record, the
// file-name buffer rules and what comes back in the record.
#include "isolated_run.h"

#include <commdlg.h>
#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace dialog_test;
namespace ht = hostwin::testing;

namespace {

// Each label and pattern ends in its own null, and the null the compiler adds after the literal
// closes the list. The two pairs make 1 and 2 the filter indexes that name a pair.
const char kFilter[] = "Wave Files(*.WAV)\0*.WAV\0All Files (*.*)\0*.*\0";

// Drive c: lies in the runtime home's drive_c folder.
std::filesystem::path LinuxPath(const std::string &dos_path) {
    // Drops the drive, colon and first backslash, so the name must be absolute:
    // "c:\media\chime.wav" leaves "media\chime.wav", whose separators are then turned round.
    std::string rest = dos_path.substr(3);
    for (char &c : rest)
        if (c == '\\')
            c = '/';
    // HOSTWIN_HOME must be set before this runs, since a path cannot be built from the null that
    // getenv gives for an unset variable.
    return std::filesystem::path(std::getenv("HOSTWIN_HOME")) / "drive_c" / rest;
}

void PlaceFile(const std::string &dos_path) {
    const std::filesystem::path path = LinuxPath(dos_path);
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // dialog looks for it.
    std::ofstream(path) << "RIFF";
}

struct Record {
    // Room for 80 characters and the null. The old name lets a test tell an untouched buffer from
    // a rewritten one.
    char file[81] = "c:\\old\\before.wav";
    OPENFILENAMEA ofn{};
    Record() {
        ofn.lStructSize = 76;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        // The record points into its own object, so a copied Record would still write to the
        // buffer of the one it was copied from.
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    }
};

TEST(OpenFile, AChosenFileComesBackWithItsOffsetsAndFilter) {
    RunIsolated([] {
        PlaceFile("c:\\media\\chime.wav");
        Record r;
        ht::ScriptOpenFileAnswer({false, "c:\\media\\chime.wav", 2});
        ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
        EXPECT_STREQ(r.file, "c:\\media\\chime.wav");
        // Both offsets count from 0 in the full path: "c:\media\" takes places 0 to 8, so the name
        // starts at 9, and the dot at 14 puts the extension at 15.
        EXPECT_EQ(r.ofn.nFileOffset, 9);
        EXPECT_EQ(r.ofn.nFileExtension, 15);
        EXPECT_EQ(r.ofn.nFilterIndex, 2u);
        EXPECT_EQ(CommDlgExtendedError(), 0u);

        // Without a filter of its own choosing the user confirms on the one it opened with.
        ht::ScriptOpenFileAnswer({false, "c:\\media\\chime.wav", 0});
        // The same record is used again, so it opens on filter 2, which the first call stored; an
        // answer with filter 0 keeps it.
        ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
        EXPECT_EQ(r.ofn.nFilterIndex, 2u);
        r.ofn.nFilterIndex = 9; // past the pairs: the first is shown
        ht::ScriptOpenFileAnswer({false, "c:\\media\\chime.wav", 0});
        ASSERT_TRUE(GetOpenFileNameA(&r.ofn));
        EXPECT_EQ(r.ofn.nFilterIndex, 1u);

        const auto &requests = ht::OpenFileRequests();
        ASSERT_EQ(requests.size(), 3u);
        // The request holds the name as it stood on entry, although the buffer has been
        // overwritten by now.
        EXPECT_EQ(requests[0].file, "c:\\old\\before.wav");
        EXPECT_EQ(requests[0].filters, (std::vector<std::string>{"Wave Files(*.WAV)", "*.WAV",
                                                                 "All Files (*.*)", "*.*"}));
        // 0x4 for the hidden read-only box, 0x800 for the path and 0x1000 for the file that must
        // exist.
        EXPECT_EQ(requests[0].flags, 0x1804u);
        EXPECT_EQ(requests[0].max_file, 81u);
    });
}

TEST(OpenFile, CancelAndRefusedNamesLeaveTheBufferAlone) {
    RunIsolated([] {
        Record r;
        ht::ScriptOpenFileAnswer({true, "", 0});
        EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
        ht::ScriptOpenFileAnswer({false, "c:\\media\\missing.wav", 2});
        EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
        // A refused name ends like a cancel: FALSE with error 0, and the script's filter 2 does
        // not reach the record.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_STREQ(r.file, "c:\\old\\before.wav");
        EXPECT_EQ(r.ofn.nFilterIndex, 1u);
        ASSERT_EQ(ht::OpenFileRequests().size(), 2u);
        EXPECT_TRUE(ht::OpenFileRequests()[1].refused);
    });
}

TEST(OpenFile, APathLongerThanTheBufferGivesTheSizeNeeded) {
    RunIsolated([] {
        // The folder part has 3 + 60 + 1 = 64 characters. Twelve f's and ".wav" bring the first
        // name to 80, thirteen bring the second to 81.
        const std::string dir = "c:\\" + std::string(60, 'd') + "\\";
        const std::string fits = dir + std::string(80 - dir.size() - 4, 'f') + ".wav";
        const std::string too_long = dir + std::string(81 - dir.size() - 4, 'f') + ".wav";
        ASSERT_EQ(fits.size(), 80u);
        // Both files exist, so the length is what separates the two answers, not
        // OFN_FILEMUSTEXIST.
        PlaceFile(fits);
        PlaceFile(too_long);
        Record r;
        ht::ScriptOpenFileAnswer({false, too_long, 2});
        EXPECT_FALSE(GetOpenFileNameA(&r.ofn));
        EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
        // The first two bytes of the buffer carry the size needed, low byte first: 81 characters
        // and the null make 82. The casts keep a byte above 127 from turning negative.
        EXPECT_EQ(static_cast<unsigned char>(r.file[0]) |
                      (static_cast<unsigned char>(r.file[1]) << 8),
                  82);
        EXPECT_EQ(r.ofn.nFilterIndex, 1u);
        // The record still works after the failure, and 80 characters with their null fill the 81
        // bytes exactly.
        ht::ScriptOpenFileAnswer({false, fits, 0});
        EXPECT_TRUE(GetOpenFileNameA(&r.ofn));
        EXPECT_EQ(std::string(r.file), fits);
    });
}

TEST(OpenFile, TheRecordIsChecked) {
    RunIsolated([] {
        PlaceFile("c:\\a.wav");
        const struct {
            DWORD size;
            bool accepted;
        } sizes[] = {{76, true},
                     {static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400), true},
                     {sizeof(OPENFILENAMEA), true},
                     {0, false},
                     {75, false},
                     {1000, false}};
        for (const auto &c : sizes) {
            SCOPED_TRACE(c.size);
            // A new record for each size keeps the name and index stored by an accepted call out
            // of the next case.
            Record r;
            r.ofn.lStructSize = c.size;
            ht::ScriptOpenFileAnswer({false, "c:\\a.wav", 0});
            EXPECT_EQ(GetOpenFileNameA(&r.ofn) != FALSE, c.accepted);
            EXPECT_EQ(CommDlgExtendedError(),
                      c.accepted ? 0u : static_cast<DWORD>(CDERR_STRUCTSIZE));
        }
        EXPECT_FALSE(GetOpenFileNameA(nullptr));
        EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
        Record no_buffer;
        no_buffer.ofn.lpstrFile = nullptr;
        EXPECT_FALSE(GetOpenFileNameA(&no_buffer.ofn));
        Record bad_owner;
        bad_owner.ofn.hwndOwner = reinterpret_cast<HWND>(0x4242);
        EXPECT_FALSE(GetOpenFileNameA(&bad_owner.ofn));
        EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_DIALOGFAILURE));
    });
}

} // namespace

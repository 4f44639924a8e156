// Where a sound comes from besides an image the program built: a wave file named by its DOS
// path, and the movable global block a program loads a wave file into, as the saver does.
#include "wave_images.h"

#include <windows.h>

#include <mmsystem.h>

#include <hostwin/testing.h>

#include "kernel/dos_path.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace wave_test;
namespace ht = hostwin::testing;

// Plays waves through sndPlaySoundA from files and from global memory blocks, and checks the
// outcome in the runtime's own record of plays. Scenarios put their files under drive c: of their
// home, make the call, let time pass with Sleep, and then compare frame counts and a checksum with
// the bytes that went in. Names that cannot be played are run with and without SND_NODEFAULT to
// separate the error from the default sound. The death test needs AddressSanitizer and is built
// only with it.
Bytes Second(std::uint32_t seed = 1) {
    // One second of 16-bit stereo PCM: 8000 frames of 4 bytes, 32000 bytes of samples.
    return Image({Fmt(Format(1, 2, 8000, 16)), Data(Samples(8000 * 4, seed))});
}

// Drive c: on Linux, where the runtime's DOS paths lead.
std::filesystem::path DriveC() {
    return hostwin::kernel::dos::DriveRoot('c');
}

void WriteFile(const std::filesystem::path &path, const Bytes &bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // caller asks for it to be played.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(SoundFile, PlaysFromItsOwnCopyWhateverHappensToTheFile) {
    const auto outcome = scenario::Run([]() -> long long {
        const Bytes wave = Second(3);
        WriteFile(DriveC() / "Sounds" / "Chime.wav", wave);
        // Asks in a different case from the one the file was written with, for the folder as well
        // as the name, so the path has to be matched without regard to case.
        scenario::Note("result", sndPlaySoundA("C:\\SOUNDS\\chime.WAV", SND_ASYNC | SND_NODEFAULT));
        std::filesystem::remove(DriveC() / "Sounds" / "Chime.wav");
        // Gives the sound its full second, so all 8000 frames can be counted as played although
        // the file has been removed.
        Sleep(1000);
        const auto play = ht::SoundPlays().at(0);
        scenario::Note("source", static_cast<long long>(play.source));
        scenario::Note("frames", static_cast<long long>(play.frames));
        scenario::Note("played", static_cast<long long>(play.frames_played));
        // The samples begin at byte 44: 12 bytes of RIFF header, 24 of format chunk and 8 of data
        // chunk header.
        scenario::Note("sum", play.checksum == Fnv1a(wave.data() + 44, 8000 * 4));
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("result"), "1");
    EXPECT_EQ(outcome.Note("source"), std::to_string(static_cast<int>(ht::SoundSource::File)));
    EXPECT_EQ(outcome.Note("frames"), "8000");
    EXPECT_EQ(outcome.Note("played"), "8000");
    EXPECT_EQ(outcome.Note("sum"), "1");
}

// A name that cannot be played, with the last error it must leave behind.
struct Named {
    const char *name;
    const char *path; // what is asked for
    bool write;       // whether c:\Sounds\bad.wav holds a non-PCM image first
    DWORD error;
};

const Named kUnplayable[] = {
    {"missing file", "c:\\Sounds\\none.wav", false, ERROR_FILE_NOT_FOUND},
    {"missing folder", "c:\\Nowhere\\none.wav", false, ERROR_PATH_NOT_FOUND},
    {"not a wave", "c:\\Sounds\\bad.wav", true, 11},
    {"a folder", "c:\\Sounds", true, ERROR_ACCESS_DENIED},
    {"empty name", "", false, ERROR_FILE_NOT_FOUND},
};

class UnplayableName : public ::testing::TestWithParam<Named> {};

TEST_P(UnplayableName, FailsAndGivesTheDefaultSoundUnlessTold) {
    const Named &n = GetParam();
    const auto outcome = scenario::Run([&n]() -> long long {
        // Made in all cases, so that "missing file" lacks just the file while "missing folder"
        // lacks the folder too. That difference is what separates the two expected errors.
        std::filesystem::create_directories(DriveC() / "Sounds");
        if (n.write)
            WriteFile(DriveC() / "Sounds" / "bad.wav",
                      Image({Fmt(Format(3, 1, 8000, 32)), Data(Samples(8))}));
        SetLastError(0);
        scenario::Note("quiet", sndPlaySoundA(n.path, SND_ASYNC | SND_NODEFAULT));
        scenario::Note("error", static_cast<long long>(GetLastError()));
        scenario::Note("quiet_plays", static_cast<long long>(ht::SoundPlays().size()));
        // The same name without SND_NODEFAULT. The call still returns 0, since the sound asked for
        // was not played, yet one play of the default sound must now be on record.
        scenario::Note("default", sndPlaySoundA(n.path, SND_ASYNC));
        const auto plays = ht::SoundPlays();
        scenario::Note("plays", static_cast<long long>(plays.size()));
        // An empty list would make plays[0] an invalid access; skipped this way, the failure shows
        // up in the parent's checks.
        if (!plays.empty())
            scenario::Note("source", static_cast<long long>(plays[0].source));
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("quiet"), "0");
    EXPECT_EQ(outcome.Note("error"), std::to_string(n.error));
    EXPECT_EQ(outcome.Note("quiet_plays"), "0");
    EXPECT_EQ(outcome.Note("default"), "0");
    EXPECT_EQ(outcome.Note("plays"), "1");
    EXPECT_EQ(outcome.Note("source"), std::to_string(static_cast<int>(ht::SoundSource::Default)));
}

void PrintTo(const Named &n, std::ostream *os) {
    *os << n.name;
}

INSTANTIATE_TEST_SUITE_P(Names, UnplayableName, ::testing::ValuesIn(kUnplayable),
                         [](const ::testing::TestParamInfo<Named> &info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "not a wave" becomes "not_a_wave".
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A wave file cut short keeps the RIFF size of the whole; loaded into a block of the file's
// size, it plays what the block holds and nothing from beyond it.
TEST(GlobalBlock, AnImageCutShortPlaysWhatTheBlockHolds) {
    const auto outcome = scenario::Run([]() -> long long {
        const Bytes whole = Second(4);
        // 44 + 4000 + 2 = 4046 bytes, while the copied header still announces the full 32000 bytes
        // of samples.
        const std::size_t kept = 44 + 1000 * 4 + 2; // 1000 frames and half of one more
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kept);
        // A movable block is known by its handle; the address to copy to and play from comes from
        // GlobalLock.
        auto *data = static_cast<std::uint8_t *>(GlobalLock(block));
        std::memcpy(data, whole.data(), kept);
        scenario::Note("result", sndPlaySoundA(reinterpret_cast<const char *>(data),
                                               SND_ASYNC | SND_NODEFAULT | SND_MEMORY));
        Sleep(1000);
        const auto play = ht::SoundPlays().at(0);
        scenario::Note("frames", static_cast<long long>(play.frames));
        // Covers 4000 bytes, the 1000 whole frames. The 2 bytes left over are half a frame and
        // must not be played.
        scenario::Note("sum", play.checksum == Fnv1a(whole.data() + 44, 1000 * 4));
        // The sound is stopped before its block is freed; the death test below does it the other
        // way round.
        sndPlaySoundA(nullptr, 0);
        GlobalFree(block);
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("result"), "1");
    EXPECT_EQ(outcome.Note("frames"), "1000");
    EXPECT_EQ(outcome.Note("sum"), "1");
}

#if defined(__SANITIZE_ADDRESS__)
// The saver's release in the wrong order: the block freed while its sound still plays.
TEST(GlobalBlockDeathTest, FreeingTheBlockBeforeStoppingTheSoundIsCaught) {
    const Bytes bytes = Second();
    // Made here: the dying child removes nothing.
    const std::string home = scenario::MakeTempDir();
    // The statement runs in a child process, so the changed HOSTWIN_HOME does not reach the
    // parent. The block is freed about 100 ms into a one-second sound, and the child must die with
    // AddressSanitizer's "heap-use-after-free" report on stderr.
    EXPECT_DEATH(
        {
            setenv("HOSTWIN_HOME", home.c_str(), 1);
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
            auto *data = static_cast<std::uint8_t *>(GlobalLock(block));
            std::memcpy(data, bytes.data(), bytes.size());
            sndPlaySoundA(reinterpret_cast<const char *>(data),
                          SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
            Sleep(100);
            GlobalFree(block);
            sndPlaySoundA(nullptr, 0);
        },
        "heap-use-after-free");
}
#endif

} // namespace

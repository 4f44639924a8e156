// How sounds play on the virtual clock: asynchronously while the program goes on, replaced by
// the next play, stopped by a null sound, to their end inside a synchronous call, in a loop; and
// that a sound reads the program's memory while, and only while, it plays.
#include "wave_images.h"

#include <windows.h>

#include <mmsystem.h>

#include <hostwin/testing.h>

#include "scenario.h"

#include <gtest/gtest.h>

namespace {

using namespace wave_test;
namespace ht = hostwin::testing;

// Plays in-memory waves through sndPlaySoundA on a clock that the test moves with Sleep, and
// judges each sound by its record: start and stop times, frames played and a checksum of the
// samples read. Test bodies outside the death tests run inside scenario::Run and leave their
// findings as notes, which the assertions after the run compare as text; a fatal read shows up as
// a run that did not finish. Protect() on an image makes a later read of it fatal, so its place
// among the calls is what each memory check rests on. The death tests at the end exist only in
// address sanitizer builds.
constexpr UINT kAsync = SND_ASYNC | SND_NODEFAULT | SND_MEMORY; // the saver's timer play
// SND_SYNC is zero, so it is the absence of SND_ASYNC that makes the call wait for the end of the
// sound.
constexpr UINT kSync = SND_NODEFAULT | SND_MEMORY;              // the dialog's Play button

// One second of 16-bit stereo at 8 kHz: 8000 frames of 4 bytes after a 44-byte header.
constexpr std::size_t kHeader = 44;
// Two channels of 16 bits: 2 * 2 bytes.
constexpr std::size_t kFrameBytes = 4;
// At 8000 frames a second this is 1000 ms, or 8 frames per millisecond. The expected counts below
// follow from that: 250 ms is 2000 frames, 300 ms is 2400.
constexpr std::uint64_t kFrames = 8000;

// Format takes the format tag (1 is PCM), the channels, the rate and the bits. Tests that play two
// sounds give them different seeds, so that the checksum tells which samples were read.
Bytes Second(std::uint32_t seed = 1) {
    return Image({Fmt(Format(1, 2, 8000, 16)), Data(Samples(kFrames * kFrameBytes, seed))});
}

// Checksum of the first `frames` frames of an image made by Second().
std::uint64_t PlayedSum(const std::uint8_t *image, std::uint64_t frames) {
    // This reads the image itself, so it has to be called before Protect() and needs at least
    // `frames` frames behind the header. It sums whatever the memory holds now, including changes
    // made since the play began.
    return Fnv1a(image + kHeader, frames * kFrameBytes);
}

// The sound is looked at twice, at 250 ms and at 1000 ms, and its samples are changed in between.
// Matching the changed image and not the original copy shows that the samples are read as time
// passes and not taken over when the call is made.
TEST(Playback, AsyncPlaysOnTheClockReadingTheMemoryAsItGoes) {
    const auto outcome = scenario::Run([]() -> long long {
        GuardedImage image(Second());
        const auto start = ht::Now();
        scenario::Note("result", sndPlaySoundA(image.Text(), kAsync));
        // An asynchronous play must not move the clock, so the difference expected is 0.
        scenario::Note("returned_after", static_cast<long long>(ht::Now() - start));
        Sleep(250);
        // `play` is a copy of the record as it stands at 250 ms; it has to be fetched again after
        // the next Sleep to see any progress.
        auto play = ht::SoundPlays().at(0);
        scenario::Note("at", static_cast<long long>(play.at - start));
        scenario::Note("quarter_played", static_cast<long long>(play.frames_played));
        scenario::Note("quarter_sum", play.checksum == PlayedSum(image.Data(), 2000));
        scenario::Note("quarter_sounding", play.sounding && ht::SoundPlaying());
        // What the program writes into frames not played yet is what is heard.
        const Bytes original(image.Data(), image.Data() + kHeader + kFrames * kFrameBytes);
        // Frames 6000 to 6099 are due from 750 ms on, well after the 250 ms reached here. They
        // start 44 + 6000 * 4 = 24044 bytes into the image and take 400 bytes.
        std::memset(image.Data() + kHeader + 6000 * kFrameBytes, 0x5A, 100 * kFrameBytes);
        // 250 + 750 is exactly the length of the sound, so this also pins the boundary: at 1000 ms
        // all 8000 frames are played and the sound no longer counts as sounding.
        Sleep(750);
        play = ht::SoundPlays().at(0);
        scenario::Note("played", static_cast<long long>(play.frames_played));
        scenario::Note("live_sum", play.checksum == PlayedSum(image.Data(), kFrames));
        scenario::Note("stale_sum", play.checksum == PlayedSum(original.data(), kFrames));
        scenario::Note("sounding", play.sounding || ht::SoundPlaying());
        // A sound that runs out by itself is not marked as stopped early; that mark is for a stop
        // or a replacement.
        scenario::Note("stopped_early", play.stopped_early);
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("result"), "1");
    EXPECT_EQ(outcome.Note("returned_after"), "0");
    EXPECT_EQ(outcome.Note("at"), "0");
    EXPECT_EQ(outcome.Note("quarter_played"), "2000");
    EXPECT_EQ(outcome.Note("quarter_sum"), "1");
    EXPECT_EQ(outcome.Note("quarter_sounding"), "1");
    EXPECT_EQ(outcome.Note("played"), "8000");
    EXPECT_EQ(outcome.Note("live_sum"), "1");
    EXPECT_EQ(outcome.Note("stale_sum"), "0");
    EXPECT_EQ(outcome.Note("sounding"), "0");
    EXPECT_EQ(outcome.Note("stopped_early"), "0");
}

// The second play starts 300 ms into the first, which must end at that moment with 300 * 8 = 2400
// frames and leave its memory alone from then on.
TEST(Playback, ANewPlayReplacesTheOneSoundingWhichIsNotReadAgain) {
    const auto outcome = scenario::Run([]() -> long long {
        GuardedImage first(Second(1));
        GuardedImage second(Second(2));
        const auto start = ht::Now();
        sndPlaySoundA(first.Text(), kAsync);
        Sleep(300);
        scenario::Note("result", sndPlaySoundA(second.Text(), kAsync));
        // Protecting only after the replacing call matters: the replacement may still read the old
        // image up to the moment it ends, but nothing may afterwards.
        first.Protect();
        // Long enough to pass both the time the first sound would have ended, 1000 ms, and the
        // real end of the second at 1300 ms.
        Sleep(2000);
        const auto plays = ht::SoundPlays();
        scenario::Note("plays", static_cast<long long>(plays.size()));
        scenario::Note("first_stopped", plays.at(0).stopped_early);
        scenario::Note("first_stopped_at", static_cast<long long>(plays.at(0).stopped_at - start));
        scenario::Note("first_played", static_cast<long long>(plays.at(0).frames_played));
        scenario::Note("second_at", static_cast<long long>(plays.at(1).at - start));
        scenario::Note("second_played", static_cast<long long>(plays.at(1).frames_played));
        scenario::Note("second_sum", plays.at(1).checksum == PlayedSum(second.Data(), kFrames));
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "the replaced sound was still read: signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("result"), "1");
    EXPECT_EQ(outcome.Note("plays"), "2");
    EXPECT_EQ(outcome.Note("first_stopped"), "1");
    EXPECT_EQ(outcome.Note("first_stopped_at"), "300");
    EXPECT_EQ(outcome.Note("first_played"), "2400");
    EXPECT_EQ(outcome.Note("second_at"), "300");
    EXPECT_EQ(outcome.Note("second_played"), "8000");
    EXPECT_EQ(outcome.Note("second_sum"), "1");
}

// Stopping at 125 ms leaves 1000 frames played. The image is then protected and the clock run far
// past the sound's natural end, so a read left over from the stopped sound would end the run.
TEST(Playback, NullStopsAndMemoryFreedAfterTheStopIsNotRead) {
    const auto outcome = scenario::Run([]() -> long long {
        GuardedImage image(Second());
        const auto start = ht::Now();
        sndPlaySoundA(image.Text(), kAsync);
        Sleep(125);
        scenario::Note("result", sndPlaySoundA(nullptr, 0));
        // Taken before Protect(), since the sum reads the same memory.
        const auto expected = PlayedSum(image.Data(), 1000);
        image.Protect(); // the program frees the block
        Sleep(5000);
        const auto plays = ht::SoundPlays();
        scenario::Note("playing", ht::SoundPlaying());
        scenario::Note("stopped", plays.at(0).stopped_early);
        scenario::Note("stopped_at", static_cast<long long>(plays.at(0).stopped_at - start));
        scenario::Note("played", static_cast<long long>(plays.at(0).frames_played));
        scenario::Note("sum", plays.at(0).checksum == expected);
        // A null sound when nothing plays, as the saver's timer passes one without an image.
        scenario::Note("idle_null", sndPlaySoundA(nullptr, kAsync));
        // The null request with nothing playing succeeds but adds no record, so the count stays at
        // 1.
        scenario::Note("plays", static_cast<long long>(ht::SoundPlays().size()));
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "the stopped sound was still read: signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("result"), "1");
    EXPECT_EQ(outcome.Note("playing"), "0");
    EXPECT_EQ(outcome.Note("stopped"), "1");
    EXPECT_EQ(outcome.Note("stopped_at"), "125");
    EXPECT_EQ(outcome.Note("played"), "1000");
    EXPECT_EQ(outcome.Note("sum"), "1");
    EXPECT_EQ(outcome.Note("idle_null"), "1");
    EXPECT_EQ(outcome.Note("plays"), "1");
}

// Memory taken away while its sound plays (freed without stopping the sound first) is read by
// whatever comes next: time passing, the stop itself, or the play that replaces it.
enum class AfterFree { TimePasses, Stop, NextPlay };

class MemoryTakenAway : public ::testing::TestWithParam<AfterFree> {};

// Here the run is expected to die. Each case does one thing after the memory is gone, and that
// step alone must trigger the fatal read.
TEST_P(MemoryTakenAway, WhileTheSoundPlaysIsStillRead) {
    const AfterFree after = GetParam();
    const auto outcome = scenario::Run([after]() -> long long {
        GuardedImage image(Second(1));
        GuardedImage next(Second(2));
        sndPlaySoundA(image.Text(), kAsync);
        Sleep(100);
        image.Protect();
        // This note shows that the run got past the setup, so a death after it comes from the step
        // in the switch and not from an earlier one.
        scenario::Note("protected", 1);
        switch (after) {
        case AfterFree::TimePasses:
            Sleep(100);
            (void)ht::SoundPlays();
            break;
        case AfterFree::Stop:
            // No time has passed since Protect(), so the read that ends the run has to come from
            // the stop call itself. The same goes for the replacing play below.
            sndPlaySoundA(nullptr, 0);
            break;
        case AfterFree::NextPlay:
            sndPlaySoundA(next.Text(), kAsync);
            break;
        }
        scenario::Note("survived", 1);
        return 0;
    });
    EXPECT_EQ(outcome.Note("protected"), "1");
    EXPECT_FALSE(outcome.finished);
    // A note that was never made reads back empty, so this confirms that the run ended before the
    // line after the switch.
    EXPECT_EQ(outcome.Note("survived"), "");
}

INSTANTIATE_TEST_SUITE_P(Playback, MemoryTakenAway,
                         ::testing::Values(AfterFree::TimePasses, AfterFree::Stop,
                                           AfterFree::NextPlay),
                         [](const ::testing::TestParamInfo<AfterFree> &info) {
                             // NextPlay leaves the switch and is named by the last return, which
                             // gives the function a return value on every path.
                             switch (info.param) {
                             case AfterFree::TimePasses:
                                 return std::string("TimePasses");
                             case AfterFree::Stop:
                                 return std::string("Stop");
                             case AfterFree::NextPlay:
                                 break;
                             }
                             return std::string("NextPlay");
                         });

// A synchronous play takes the clock to the end of its sound, 10000 / 8 = 1250 ms, and replaces
// the asynchronous one started just before. A call scheduled for 10 ms falls due inside that wait
// but must not run until the program looks for messages.
TEST(Playback, SyncPlaysToItsEndBeforeReturningWithoutDeliveringMessages) {
    const auto outcome = scenario::Run([]() -> long long {
        // 10000 frames at 8 kHz: 1250 ms.
        GuardedImage image(
            Image({Fmt(Format(1, 2, 8000, 16)), Data(Samples(10000 * kFrameBytes, 7))}));
        GuardedImage earlier(Second());
        // Computed now because the image is protected as soon as the synchronous call returns.
        const auto expected = Fnv1a(image.Data() + kHeader, 10000 * kFrameBytes);
        // Static, so that the scheduled lambda can set it without capturing anything.
        static bool delivered = false;
        const auto start = ht::Now();
        sndPlaySoundA(earlier.Text(), kAsync);
        ht::ScheduleCall(start + 10, [] { delivered = true; });
        scenario::Note("result", sndPlaySoundA(image.Text(), kSync));
        scenario::Note("returned_after", static_cast<long long>(ht::Now() - start));
        scenario::Note("delivered_during", delivered);
        image.Protect(); // the Play button frees the block right away
        // The earlier sound ended when the synchronous one began, at 0 ms, so its memory may go as
        // well.
        earlier.Protect();
        const auto plays = ht::SoundPlays();
        scenario::Note("earlier_stopped_at",
                       static_cast<long long>(plays.at(0).stopped_at - start));
        scenario::Note("played", static_cast<long long>(plays.at(1).frames_played));
        scenario::Note("sum", plays.at(1).checksum == expected);
        scenario::Note("sounding", plays.at(1).sounding || ht::SoundPlaying());
        MSG msg;
        // Looking for a message is what lets the overdue call run; `delivered` is noted before and
        // after to show the difference.
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        scenario::Note("delivered_after", delivered);
        // Lets time pass and asks for the records once more with both images protected, so that a
        // late read would still be caught.
        Sleep(1000);
        (void)ht::SoundPlays();
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("result"), "1");
    EXPECT_EQ(outcome.Note("returned_after"), "1250");
    EXPECT_EQ(outcome.Note("delivered_during"), "0");
    EXPECT_EQ(outcome.Note("earlier_stopped_at"), "0");
    EXPECT_EQ(outcome.Note("played"), "10000");
    EXPECT_EQ(outcome.Note("sum"), "1");
    EXPECT_EQ(outcome.Note("sounding"), "0");
    EXPECT_EQ(outcome.Note("delivered_after"), "1");
}

#if defined(__SANITIZE_ADDRESS__)
// The same mistake with ordinary heap memory, as a program makes it with GlobalFree: the
// sanitizer names it.
TEST(PlaybackDeathTest, FreeingTheImageOfAPlayingSoundIsCaught) {
    // Built outside the death statement, so the child only has to copy it into the block it will
    // free.
    const Bytes bytes = Second();
    // Made here: the dying child removes nothing.
    const std::string home = scenario::MakeTempDir();
    // The statement runs in a child process and must die with this text on stderr. The block is
    // deleted at 100 ms while the sound still has 900 ms to go, and the stop comes only after
    // that.
    EXPECT_DEATH(
        {
            setenv("HOSTWIN_HOME", home.c_str(), 1);
            auto *block = new std::uint8_t[bytes.size()];
            std::memcpy(block, bytes.data(), bytes.size());
            sndPlaySoundA(reinterpret_cast<const char *>(block), kAsync);
            Sleep(100);
            delete[] block;
            sndPlaySoundA(nullptr, 0);
        },
        "heap-use-after-free");
}

// The counterpart with the order turned round: stop first, then delete, then let two seconds pass.
// Exit code 7 is given only on the last line, so it proves that the child got through every step
// and did not end in a sanitizer report.
TEST(PlaybackDeathTest, FreeingTheImageAfterTheStopIsFine) {
    const Bytes bytes = Second();
    EXPECT_EXIT(
        {
            setenv("HOSTWIN_HOME", scenario::MakeTempDir().c_str(), 1);
            auto *block = new std::uint8_t[bytes.size()];
            std::memcpy(block, bytes.data(), bytes.size());
            sndPlaySoundA(reinterpret_cast<const char *>(block), kAsync);
            Sleep(100);
            sndPlaySoundA(nullptr, 0);
            delete[] block;
            Sleep(2000);
            (void)ht::SoundPlays();
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}
#endif

} // namespace

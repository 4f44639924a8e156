// The SDL output on the real clock, heard through SDL's disk driver: the device's bytes go into a
// file at the device's pace, so what a play put out can be compared with the wave byte for byte.
// The device opens in the wave's own format, so with the disk driver no conversion stands
// between the two. Each scenario runs in a fresh process: SDL's audio subsystem is process-wide.
#include "device_output.h"
#include "wave_images.h"

#include <windows.h>

#include <mmsystem.h>

#include <hostwin/testing.h>

#include "drivers/audio/recorder.h"
#include "drivers/audio/sdl_output.h"
#include "drivers/audio/speakers.h"
#include "kernel/dos_path.h"
#include "scenario.h"
#include "winmm/player.h"
#include "winmm/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace wave_test;
namespace ht = hostwin::testing;
namespace winmm = hostwin::winmm;
using hostwin::audio::MakeSdlOutput;
using std::chrono::milliseconds;

// Plays generated waves through the SDL output, through the player on top of it and through the
// speakers' output, and judges the plays mostly by the bytes SDL leaves in a file. A typical
// scenario points SDL at that file, makes an output, plays, and lets the output be destroyed
// before TakeOutput and Split compare the file with the wave's samples. The child process stores
// what it saw as notes and a result. The parent asserts on them, checking first that the child
// finished, since a read of protected memory ends it by a signal.
const SampleFormat kMono8{"Mono8Bit8000Hz", 1, 8000, 8};
const SampleFormat kStereo16{"Stereo16Bit22050Hz", 2, 22050, 16};

// Points SDL at its disk driver, writing into a file in the scenario's own home.
std::string UseDiskDevice() {
    // HOSTWIN_HOME must be set here, because a std::string cannot be built from the null pointer
    // getenv gives for a missing variable.
    const std::string path = std::string(std::getenv("HOSTWIN_HOME")) + "/device.raw";
    // SDL picks its driver and file from these variables when it starts its audio and opens the
    // device, so this has to run before an output is made. The last argument, 1, overrides a
    // driver chosen in the environment of whoever runs the tests.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    return path;
}

// Builds the request the player would otherwise make, so that a test can drive an output directly.
// Looping is asked for through the loop field, not through SND_LOOP in the flags. The parse result
// is used without a check, so the image has to be a valid wave, and its bytes must stay readable
// until the sound has ended or been stopped.
winmm::PlayRequest Request(const std::uint8_t *image, std::size_t size, bool loop = false) {
    const auto parse =
        winmm::ParseWave(std::span(reinterpret_cast<const std::byte *>(image), size));
    winmm::PlayRequest request;
    request.flags = SND_ASYNC | SND_NODEFAULT | SND_MEMORY;
    request.wave = parse.wave;
    request.loop = loop;
    return request;
}

class SdlOutputPlays : public ::testing::TestWithParam<SampleFormat> {};

// The wave is made outside the inner block, so it outlives the output that plays it, and the file
// is read once the output is gone. The clock starts before Play, so the time measured covers
// starting the sound as well as hearing it.
TEST_P(SdlOutputPlays, ExactlyTheWavesSamplesOnTheRealClock) {
    const SampleFormat format = GetParam();
    const auto outcome = scenario::Run([format]() -> long long {
        const std::string device = UseDiskDevice();
        const Bytes image = Wave(format, 300);
        {
            auto output = MakeSdlOutput();
            if (!output)
                return 1;
            const auto start = std::chrono::steady_clock::now();
            output->Play(Request(image.data(), image.size()));
            scenario::Note("sounding", output->Sounding());
            output->WaitForEnd();
            const auto waited = std::chrono::steady_clock::now() - start;
            scenario::Note("waited_ms", std::chrono::duration_cast<milliseconds>(waited).count());
            scenario::Note("sounding_after", output->Sounding());
        }
        // The silent value depends on the format: 8-bit PCM is unsigned and rests at 128, 16-bit
        // PCM is signed and rests at 0.
        const Heard heard = Split(TakeOutput(device), SamplesOf(image), format.Silence());
        scenario::Note("heard", static_cast<long long>(heard.first));
        scenario::Note("then_silent", heard.then_silent);
        return 0;
    });
    // These two must be fatal and come first: without a finished run and a result of 0 the notes
    // read below may not have been written.
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    ASSERT_EQ(outcome.result, 0) << "no output on the disk driver";
    EXPECT_EQ(outcome.Note("sounding"), "1");
    EXPECT_EQ(outcome.Note("sounding_after"), "0");
    // The device's pace is the clock: the wait lasts the sound's 300 ms (the disk driver's
    // delay per buffer is rounded down to whole milliseconds, hence a little slack).
    EXPECT_GE(std::stoll(outcome.Note("waited_ms")), 285);
    // Equality, not a lower bound: 300 ms of kMono8 is 8000 * 0.3 = 2400 bytes, and of kStereo16
    // 22050 * 4 * 0.3 = 26460 bytes. One dropped or changed sample makes the count fall short.
    EXPECT_EQ(outcome.Note("heard"), std::to_string(format.BytesFor(300)));
    EXPECT_EQ(outcome.Note("then_silent"), "1");
}

// The four formats pair one and two channels with 8 and 16 bits, at four different rates. The name
// given to each becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Formats, SdlOutputPlays,
                         ::testing::Values(kMono8, kStereo16,
                                           SampleFormat{"Mono16Bit44100Hz", 1, 44100, 16},
                                           SampleFormat{"Stereo8Bit11025Hz", 2, 11025, 8}),
                         [](const auto &info) { return std::string(info.param.what); });

// Stops a one-second sound about 200 ms in and makes its memory unreadable at once. Any later read
// by SDL's thread ends the child by a signal, which the parent sees as a run that did not finish.
TEST(SdlOutput, StopEndsTheSamplesAndTheMemoryIsNotReadAfterwards) {
    const auto outcome = scenario::Run([]() -> long long {
        const std::string device = UseDiskDevice();
        const Bytes bytes = Wave(kStereo16, 1000);
        {
            auto output = MakeSdlOutput();
            if (!output)
                return 1;
            // Declared after the output and therefore destroyed before it. That order is harmless
            // only because the sound has been stopped by then; a sound still playing would lose
            // its memory under the device.
            GuardedImage image(bytes);
            output->Play(Request(image.Data(), bytes.size()));
            std::this_thread::sleep_for(milliseconds(200));
            output->Stop();
            image.Protect(); // the program frees the block right after the stop
            scenario::Note("sounding", output->Sounding());
            output->WaitForEnd();                           // nothing to wait for
            std::this_thread::sleep_for(milliseconds(300)); // the device goes on asking
        }
        const Heard heard = Split(TakeOutput(device), SamplesOf(bytes), kStereo16.Silence());
        scenario::Note("heard", static_cast<long long>(heard.first));
        scenario::Note("then_silent", heard.then_silent);
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "the stopped sound was still read: signal " << outcome.signal;
    ASSERT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("sounding"), "0");
    const auto heard = std::stoull(outcome.Note("heard"));
    // The bounds are loose because the sleep and the device's buffering decide where the stop
    // falls. The whole second is 22050 * 4 = 88200 bytes, and 200 ms of it would be about 17640.
    EXPECT_GT(heard, 0u);
    EXPECT_LT(heard, kStereo16.BytesFor(1000));
    EXPECT_EQ(outcome.Note("then_silent"), "1");
}

// SDL's thread of an open playback device: named SDLAudioP<n> while the device is open.
int OpenDeviceThreads() {
    int count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        // A thread may exit between the listing and this open. The read then fails, the name stays
        // empty and the thread is not counted.
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. Its bool adds 1 or 0 to the count.
        count += name.rfind("SDLAudioP", 0) == 0;
    }
    return count;
}

// Waits up to `bound` for the device's thread to be there or gone; the time it took.
long long WaitForDeviceThreads(bool open, std::chrono::seconds bound) {
    const auto start = std::chrono::steady_clock::now();
    // Polls every 20 ms. The loop also ends when the bound runs out, and the time returned does
    // not say which of the two happened, so the callers look at OpenDeviceThreads again
    // afterwards.
    while ((OpenDeviceThreads() > 0) != open && std::chrono::steady_clock::now() - start < bound)
        std::this_thread::sleep_for(milliseconds(20));
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// Between sounds the device rests: closed a few seconds after the last one ended, so a long run
// holds no stream open; the next sound opens it again and is heard whole.
TEST(SdlOutput, TheDeviceClosesAfterSilenceAndOpensAgainAtTheNextSound) {
    const auto outcome = scenario::Run([]() -> long long {
        const std::string device = UseDiskDevice();
        const Bytes first = Wave(kMono8, 100);
        // The last argument sets these samples apart from the first wave's, so bytes of the first
        // sound cannot pass for the second.
        const Bytes second = Wave(kMono8, 200, 2);
        auto output = MakeSdlOutput();
        if (!output)
            return 1;
        output->Play(Request(first.data(), first.size()));
        // SDL's thread names itself once it runs.
        WaitForDeviceThreads(true, std::chrono::seconds(10));
        scenario::Note("open_while_playing", OpenDeviceThreads() > 0);
        output->WaitForEnd();
        // Timed from the end of the sound, not from its start, so the value is the length of the
        // rest itself. The 30 s bound keeps a device that never closes from hanging the run; the
        // next note then records it as still open.
        const long long closed_after = WaitForDeviceThreads(false, std::chrono::seconds(30));
        scenario::Note("closed", OpenDeviceThreads() == 0);
        scenario::Note("closed_after_ms", closed_after);
        output->Play(Request(second.data(), second.size()));
        WaitForDeviceThreads(true, std::chrono::seconds(10));
        scenario::Note("open_again", OpenDeviceThreads() > 0);
        output->WaitForEnd();
        // The output has to go before the file is read, as the inner block ensures in the other
        // scenarios.
        output.reset();
        // The disk driver starts its file again when the device opens again.
        const Heard heard = Split(TakeOutput(device), SamplesOf(second), kMono8.Silence());
        scenario::Note("heard", static_cast<long long>(heard.first));
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    ASSERT_EQ(outcome.result, 0) << "no output on the disk driver";
    EXPECT_EQ(outcome.Note("open_while_playing"), "1");
    EXPECT_EQ(outcome.Note("closed"), "1") << "the device stayed open through the silence";
    // Not before the rest of a few seconds: a chime every second or two keeps it open.
    EXPECT_GE(std::stoll(outcome.Note("closed_after_ms")), 2500);
    EXPECT_EQ(outcome.Note("open_again"), "1");
    // 200 ms at 8000 bytes a second is 1600 bytes. The full count shows that reopening the device
    // does not cost the second sound its beginning.
    EXPECT_EQ(outcome.Note("heard"), std::to_string(kMono8.BytesFor(200)));
}

TEST(SdlOutput, LoopRepeatsUntilStopped) {
    const auto outcome = scenario::Run([]() -> long long {
        const std::string device = UseDiskDevice();
        const Bytes bytes = Wave(kMono8, 100);
        {
            auto output = MakeSdlOutput();
            if (!output)
                return 1;
            GuardedImage image(bytes);
            output->Play(Request(image.Data(), bytes.size(), true));
            // A pass lasts 100 ms, so about four and a half passes fit in here, which puts the
            // stop in the middle of one.
            std::this_thread::sleep_for(milliseconds(450));
            output->WaitForEnd(); // a loop has no end to wait for: it goes on
            // Noted after WaitForEnd has returned and before Stop: a 1 here proves that the wait
            // came back without ending the loop.
            scenario::Note("sounding", output->Sounding());
            output->Stop();
            image.Protect();
            std::this_thread::sleep_for(milliseconds(200));
        }
        const Heard heard = Split(TakeOutput(device), SamplesOf(bytes), kMono8.Silence());
        scenario::Note("heard", static_cast<long long>(heard.first));
        scenario::Note("then_silent", heard.then_silent);
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "the stopped loop was still read: signal " << outcome.signal;
    ASSERT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("sounding"), "1");
    // One pass is 800 bytes, so more than 2400 must match. The count therefore runs on across the
    // seams between passes, and a gap or a skipped sample at a seam would cut it short.
    EXPECT_GT(std::stoull(outcome.Note("heard")), 3 * kMono8.BytesFor(100));
    EXPECT_EQ(outcome.Note("then_silent"), "1");
}

// One way of replacing a sounding kMono8 wave: the format of the wave that follows, and whether
// the start of the first can still be found in the file afterwards.
struct ReplaceCase {
    const char *what;
    SampleFormat next;
    bool first_heard; // a device reopened for another format starts a new disk file
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReplaceCase &c, std::ostream *os) {
    *os << c.what;
}

class SdlOutputReplaces : public ::testing::TestWithParam<ReplaceCase> {};

// Starts a second sound while the first has most of its second left, then protects the first one's
// memory as soon as Play returns. Play must therefore have let go of the old samples by the time
// it returns, whether the device is kept or reopened.
TEST_P(SdlOutputReplaces, TheSoundingOneWhichIsNotReadAgain) {
    const ReplaceCase c = GetParam();
    const auto outcome = scenario::Run([c]() -> long long {
        const std::string device = UseDiskDevice();
        const Bytes first_bytes = Wave(kMono8, 1000, 1);
        const Bytes second_bytes = Wave(c.next, 200, 2);
        {
            auto output = MakeSdlOutput();
            if (!output)
                return 1;
            GuardedImage first(first_bytes);
            GuardedImage second(second_bytes);
            output->Play(Request(first.Data(), first_bytes.size()));
            std::this_thread::sleep_for(milliseconds(150));
            output->Play(Request(second.Data(), second_bytes.size()));
            first.Protect();
            // Needed before the block ends: the second image is destroyed ahead of the output, so
            // its 200 ms must have been played out by then.
            output->WaitForEnd();
        }
        // The silence is that of the second format. With equal formats it is also the first one's,
        // and with different formats the file holds only what came after the reopening.
        const Heard heard = Split(TakeOutput(device), SamplesOf(first_bytes), c.next.Silence(),
                                  SamplesOf(second_bytes));
        scenario::Note("first", static_cast<long long>(heard.first));
        scenario::Note("second", heard.second);
        scenario::Note("then_silent", heard.then_silent);
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "the replaced sound was still read: signal " << outcome.signal;
    ASSERT_EQ(outcome.result, 0);
    const auto first = std::stoull(outcome.Note("first"));
    // For OtherFormat the first count is left unchecked, because the file was started afresh. For
    // SameFormat some of the first sound must be there, but less than its full 8000 bytes.
    if (c.first_heard) {
        EXPECT_GT(first, 0u);
        EXPECT_LT(first, kMono8.BytesFor(1000));
    }
    EXPECT_EQ(outcome.Note("second"), "1");
    EXPECT_EQ(outcome.Note("then_silent"), "1");
}

INSTANTIATE_TEST_SUITE_P(SdlOutput, SdlOutputReplaces,
                         ::testing::Values(ReplaceCase{"SameFormat", kMono8, true},
                                           ReplaceCase{"OtherFormat", kStereo16, false}),
                         [](const auto &info) { return std::string(info.param.what); });

// --- through the player ---------------------------------------------------------------------

constexpr UINT kAsync = SND_ASYNC | SND_NODEFAULT | SND_MEMORY; // the saver's timer play
// SND_SYNC is zero in the Windows headers, so a synchronous play is simply one without SND_ASYNC.
constexpr UINT kSync = SND_NODEFAULT | SND_MEMORY;              // the dialog's Play button

// Checks the promise a synchronous play makes: when PlaySoundThrough returns, the sound has been
// heard in full and its memory is no longer needed. The image is protected straight after the
// call, and the output is kept for another 200 ms so that a late read would show.
TEST(SdlPlayer, SyncPlayReturnsWhenHeardAndTheBlockMayBeFreedAtOnce) {
    const auto outcome = scenario::Run([]() -> long long {
        const std::string device = UseDiskDevice();
        const Bytes bytes = Wave(kStereo16, 400);
        {
            auto output = MakeSdlOutput();
            if (!output)
                return 1;
            (void)ht::Now(); // the runtime is up, as sndPlaySoundA has it
            GuardedImage image(bytes);
            const auto start = std::chrono::steady_clock::now();
            // With SND_MEMORY the string argument is not a name but the address of the wave image,
            // hence Text().
            scenario::Note("result", winmm::PlaySoundThrough(*output, image.Text(), kSync));
            const auto waited = std::chrono::steady_clock::now() - start;
            image.Protect(); // as the Play button frees the block once the play has returned
            scenario::Note("waited_ms", std::chrono::duration_cast<milliseconds>(waited).count());
            scenario::Note("sounding", output->Sounding());
            std::this_thread::sleep_for(milliseconds(200));
        }
        const Heard heard = Split(TakeOutput(device), SamplesOf(bytes), kStereo16.Silence());
        scenario::Note("heard", static_cast<long long>(heard.first));
        scenario::Note("then_silent", heard.then_silent);
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "the block was read after the play: signal " << outcome.signal;
    ASSERT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("result"), "1");
    EXPECT_GE(std::stoll(outcome.Note("waited_ms")), 380);
    EXPECT_EQ(outcome.Note("sounding"), "0");
    // 400 ms at 88200 bytes a second is 35280 bytes. Together with the elapsed time this rules out
    // both a call that returns early and one that drops the tail.
    EXPECT_EQ(outcome.Note("heard"), std::to_string(kStereo16.BytesFor(400)));
    EXPECT_EQ(outcome.Note("then_silent"), "1");
}

// Takes one sound through the player's life cycle: started from a file, left alone by a SND_NOSTOP
// call, then stopped by a null name. The file is stored as chime.wav and asked for as CHIME.WAV,
// so the lookup must ignore case.
TEST(SdlPlayer, AFileNamedByItsDosPathPlaysAndANullSoundStopsIt) {
    const auto outcome = scenario::Run([]() -> long long {
        const std::string device = UseDiskDevice();
        const Bytes bytes = Wave(kMono8, 1000, 5);
        {
            auto output = MakeSdlOutput();
            if (!output)
                return 1;
            (void)ht::Now();
            const auto file = hostwin::kernel::dos::DriveRoot('c') / "chime.wav";
            // The stream is a temporary, destroyed at the end of this statement. The file is thus
            // flushed and closed before the player opens it.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char *>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            scenario::Note("result", winmm::PlaySoundThrough(*output, "C:\\CHIME.WAV",
                                                             SND_ASYNC | SND_NODEFAULT));
            std::filesystem::remove(file); // the player plays its own copy
            std::this_thread::sleep_for(milliseconds(300));
            // The first sound is about 300 ms into its second, so this call must be refused with 0
            // and leave it playing. The stop after it succeeds with 1.
            scenario::Note("nostop", winmm::PlaySoundThrough(*output, "C:\\CHIME.WAV",
                                                             SND_ASYNC | SND_NOSTOP));
            scenario::Note("stop", winmm::PlaySoundThrough(*output, nullptr, 0));
            scenario::Note("sounding", output->Sounding());
            std::this_thread::sleep_for(milliseconds(200));
        }
        const Heard heard = Split(TakeOutput(device), SamplesOf(bytes), kMono8.Silence());
        scenario::Note("heard", static_cast<long long>(heard.first));
        scenario::Note("then_silent", heard.then_silent);
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    ASSERT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("result"), "1");
    EXPECT_EQ(outcome.Note("nostop"), "0");
    EXPECT_EQ(outcome.Note("stop"), "1");
    EXPECT_EQ(outcome.Note("sounding"), "0");
    const auto heard = std::stoull(outcome.Note("heard"));
    // The 300 ms of sleep come to about 2400 bytes. Asking for more than 1600 leaves room for the
    // time it takes to start, and the upper bound of 8000 shows that the stop cut the sound.
    EXPECT_GT(heard, kMono8.BytesFor(200));
    EXPECT_LT(heard, kMono8.BytesFor(1000));
    EXPECT_EQ(outcome.Note("then_silent"), "1");
}

// --- without a device -------------------------------------------------------------------------

struct NoDeviceCase {
    // Used both as the test's name and as the text PrintTo shows.
    const char *what;
    const char *driver;
    bool disk_file_in_missing_folder;
};

void PrintTo(const NoDeviceCase &c, std::ostream *os) {
    *os << c.what;
}

class SdlWithoutDevice : public ::testing::TestWithParam<NoDeviceCase> {};

// MakeSdlOutput must report failure by returning null, not by handing out an output that fails
// later. The second case demands that it has already tried to open the device when it returns.
TEST_P(SdlWithoutDevice, GivesNoOutput) {
    const NoDeviceCase c = GetParam();
    const auto outcome = scenario::Run([c]() -> long long {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.disk_file_in_missing_folder)
            setenv("SDL_DISKAUDIOFILE",
                   (std::string(std::getenv("HOSTWIN_HOME")) + "/none/device.raw").c_str(), 1);
        // The comparison turns into the scenario's result: 1 when there is no output, 0 when there
        // is one.
        return MakeSdlOutput() == nullptr;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.result, 1);
}

// The two cases fail at different points: in the first SDL knows no driver of that name, in the
// second the driver exists but cannot create its file, since nothing makes the folder "none".
INSTANTIATE_TEST_SUITE_P(SdlOutput, SdlWithoutDevice,
                         ::testing::Values(NoDeviceCase{"DriverNotThere", "dummy-nonexistent",
                                                        false},
                                           NoDeviceCase{"DeviceWillNotOpen", "disk", true}),
                         [](const auto &info) { return std::string(info.param.what); });

// Without a sound card, ALSA's own reports of the missing card stay off the program's stderr.
TEST(SdlOutput, AMissingCardSaysNothingOnStderr) {
    const auto outcome = scenario::Run([]() -> long long {
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        const std::string path = std::string(std::getenv("HOSTWIN_HOME")) + "/stderr.txt";
        // The redirection is done on descriptor 2 itself, because a C library writes there without
        // passing through std::cerr. The copy kept here is what restores it.
        const int saved = dup(2);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (saved < 0 || file < 0 || dup2(file, 2) < 0)
            return -1;
        // Descriptor 2 now refers to the same open file, so this one is no longer needed.
        close(file);
        const bool opened = MakeSdlOutput() != nullptr;
        // Restored before anything else can return or note, so later messages go to the real
        // stderr and do not count towards the file's size.
        dup2(saved, 2);
        close(saved);
        if (opened)
            return 2; // a card is there: nothing to show
        scenario::Note("stderr", static_cast<long long>(std::filesystem::file_size(path)));
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    // Has to come before the check for 0: a machine with a card is skipped, while -1 from a failed
    // redirection still fails the test.
    if (outcome.result == 2)
        GTEST_SKIP() << "this machine has a sound card";
    ASSERT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("stderr"), "0");
}

// Whether this process has SDL's library mapped.
bool SdlLoaded() {
    // A shared library appears in this list by its path once it is mapped. The answer is useful
    // only while the test program does not itself link against SDL's shared library, or it would
    // be true from the start.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libSDL2") != std::string::npos)
            return true;
    return false;
}

// The speakers open nothing until the program plays a sound: a program without sounds leaves
// the device (and a machine without one, its stderr) alone, and never loads SDL.
TEST(Speakers, OpenTheDeviceOnlyAtTheFirstSound) {
    // Calls everything a program without sounds might cause, and then looks for two traces of SDL:
    // the disk driver's file, which is created when the device opens, and the mapped library. Both
    // must be absent before the first Play and present after it.
    const auto outcome = scenario::Run([]() -> long long {
        const std::string device = UseDiskDevice();
        const Bytes bytes = Wave(kMono8, 100);
        auto output = hostwin::audio::MakeSpeakersOutput();
        output->Advance(0);
        output->Stop();
        output->WaitForEnd();
        scenario::Note("sounding", output->Sounding());
        scenario::Note("opened_before", std::filesystem::exists(device));
        scenario::Note("loaded_before", SdlLoaded());
        output->Play(Request(bytes.data(), bytes.size()));
        output->WaitForEnd();
        scenario::Note("opened_after", std::filesystem::exists(device));
        scenario::Note("loaded_after", SdlLoaded());
        // Destroyed before the file is read; the wave, declared earlier, is still alive at that
        // point.
        output.reset();
        scenario::Note("heard",
                       static_cast<long long>(
                           Split(TakeOutput(device), SamplesOf(bytes), kMono8.Silence()).first));
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("sounding"), "0");
    EXPECT_EQ(outcome.Note("opened_before"), "0");
    EXPECT_EQ(outcome.Note("loaded_before"), "0");
    EXPECT_EQ(outcome.Note("opened_after"), "1");
    EXPECT_EQ(outcome.Note("loaded_after"), "1");
    EXPECT_EQ(outcome.Note("heard"), std::to_string(kMono8.BytesFor(100)));
}

// The results a program sees are the same whether its sounds are recorded (the headless
// driver's audio), heard, or, on the speakers without a device, only counted as playing.
enum class Output { Recorder, Sdl, Silence };

class SoundResults : public ::testing::TestWithParam<Output> {};

// Sends the same list of calls to one of three outputs and compares return values and last errors
// with a single expected list, so an output that answers differently fails by itself.
TEST_P(SoundResults, AreTheSameOnEveryOutput) {
    const Output which = GetParam();
    const auto outcome = scenario::Run([which]() -> long long {
        // Stays null for the Recorder case, which is how the output is chosen further down.
        std::unique_ptr<winmm::SoundOutput> speakers;
        if (which != Output::Recorder) {
            if (which == Output::Sdl)
                UseDiskDevice();
            else
                setenv("SDL_AUDIODRIVER", "dummy-nonexistent", 1);
            // The speakers: the device when SDL opens one, else silence.
            speakers = hostwin::audio::MakeSpeakersOutput();
            // MakeSpeakersOutput gives an object with or without a device, so a separate attempt
            // tells which situation this is. A mismatch returns 1, so that the Silence case cannot
            // quietly run on a real device, nor the Sdl case on none.
            const bool device = MakeSdlOutput() != nullptr;
            if (!speakers || device != (which == Output::Sdl))
                return 1;
        }
        (void)ht::Now();
        winmm::SoundOutput &output = speakers ? *speakers : hostwin::audio::Recorder();
        const Bytes good = Wave(kMono8, 50);
        // Format tag 3 with 32-bit samples, where PCM has tag 1: a well-formed image that the
        // player must refuse.
        const Bytes bad = Image({Fmt(wave_test::Format(3, 1, 8000, 32)), Data(Bytes(64, 1))});
        const auto *good_text = reinterpret_cast<const char *>(good.data());
        const auto *bad_text = reinterpret_cast<const char *>(bad.data());
        // The order matters, as the calls build on the state left by earlier ones: "replace" comes
        // while "async" may still sound, "nostop" needs the running loop, and "idle_stop" follows
        // a stop, so nothing is sounding.
        const struct {
            const char *what;
            LPCSTR sound;
            UINT flags;
        } calls[] = {
            {"sync", good_text, kSync},
            {"async", good_text, kAsync},
            {"replace", good_text, kAsync},
            {"stop", nullptr, 0},
            {"not_pcm", bad_text, kAsync},
            {"not_pcm_default", bad_text, SND_ASYNC | SND_MEMORY},
            {"missing_file", "C:\\NO\\SUCH.WAV", SND_ASYNC | SND_NODEFAULT},
            {"loop_sync", good_text, kSync | SND_LOOP},
            {"loop", good_text, kAsync | SND_LOOP},
            {"nostop", good_text, kAsync | SND_NOSTOP},
            {"stop_loop", nullptr, 0},
            {"idle_stop", nullptr, SND_ASYNC},
        };
        for (const auto &call : calls) {
            // Cleared so that an error left by the previous call is not taken for this one's; a
            // successful call must then show 0.
            SetLastError(0);
            const BOOL result = winmm::PlaySoundThrough(output, call.sound, call.flags);
            scenario::Note(std::string(call.what) + "=" + std::to_string(result) + "/" +
                           std::to_string(GetLastError()));
        }
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    ASSERT_EQ(outcome.result, 0);
    // Written as result/last error. A looping sound without SND_ASYNC is refused with 87, whereas
    // SND_NOSTOP during the loop returns 0 and leaves the last error at 0. Stopping when nothing
    // sounds counts as success.
    const std::vector<std::string> expected{
        "sync=1/0",         "async=1/0",      "replace=1/0",
        "stop=1/0",         "not_pcm=0/11",   "not_pcm_default=0/11",
        "missing_file=0/3", "loop_sync=0/87", "loop=1/0",
        "nostop=0/0",       "stop_loop=1/0",  "idle_stop=1/0"};
    // Compares the whole list, so a missing, extra or reordered note fails as well as a wrong
    // value.
    EXPECT_EQ(outcome.notes, expected);
}

INSTANTIATE_TEST_SUITE_P(SdlOutput, SoundResults,
                         ::testing::Values(Output::Recorder, Output::Sdl, Output::Silence),
                         [](const ::testing::TestParamInfo<Output> &info) {
                             switch (info.param) {
                             case Output::Recorder:
                                 return std::string("Recorder");
                             case Output::Sdl:
                                 return std::string("Sdl");
                             case Output::Silence:
                                 // Leaves the switch for the return below it, which also gives the
                                 // function a value on every path.
                                 break;
                             }
                             return std::string("Silence");
                         });

} // namespace

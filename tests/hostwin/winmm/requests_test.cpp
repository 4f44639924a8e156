// What each kind of request does to the sound that is playing and what it starts: refused
// requests, images that cannot play with and without the default sound, names, loops, NOSTOP.
#include "wave_images.h"

#include <windows.h>

#include <mmsystem.h>

#include <hostwin/testing.h>

#include "scenario.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace {

using namespace wave_test;
namespace ht = hostwin::testing;

// Sends sndPlaySoundA one request at a time and checks its result, its effect on a sound already
// playing and what is recorded as played. A table drives the single requests, each made 100 ms
// into a one-second sound; separate tests cover looping, SND_NOSTOP at the end of a sound and the
// journal of calls. Bodies run inside scenario::Run on the virtual clock and pass their findings
// out as notes, which are compared as text. In the list of plays, entry 0 is the sound started
// first and entry 1 is the one the request added, if any.
constexpr UINT kAsync = SND_ASYNC | SND_NODEFAULT | SND_MEMORY;

// One second of 16-bit stereo: 8000 frames of 4 bytes, so 8 frames pass per millisecond.
Bytes Second(std::uint32_t seed = 1) {
    return Image({Fmt(Format(1, 2, 8000, 16)), Data(Samples(8000 * 4, seed))});
}

// What the request passes as its sound: a playable image, an image in a format that is refused, a
// path in a folder that does not exist, or a null pointer.
enum class Sound { Good, Bad, Name, Null };

// One request and all that is expected of it. A row sets at most one of `default_sound` and
// `starts`, since either one accounts for the single record a request can add.
struct Request {
    const char *name;
    Sound sound;
    UINT flags;
    BOOL result;
    bool default_sound; // the default sound is recorded as played
    bool starts;        // a new sound from the image is recorded
    bool ends_previous; // the sound playing before it ends
    // Zero leaves the error unchecked, as in the NOSTOP row, which fails without naming one.
    DWORD last_error;   // when the result is FALSE
};

// Failing does not by itself spare the sound that is playing: a bad image or an unknown name
// returns FALSE and still ends it. Only the two rows refused for their flags, the loop waited for
// and NOSTOP, leave it sounding. The default sound is recorded just where loading fails and
// SND_NODEFAULT is absent, and the result stays FALSE even then.
const Request kRequests[] = {
    {"image", Sound::Good, kAsync, TRUE, false, true, true, 0},
    {"image played in a loop", Sound::Good, kAsync | SND_LOOP, TRUE, false, true, true, 0},
    {"bad image without default", Sound::Bad, kAsync, FALSE, false, false, true, 11},
    {"bad image with the default sound", Sound::Bad, SND_ASYNC | SND_MEMORY, FALSE, true, false,
     true, 11},
    {"bad image waited for with the default sound", Sound::Bad, SND_MEMORY, FALSE, true, false,
     true, 11},
    {"unknown name without default", Sound::Name, SND_ASYNC | SND_NODEFAULT, FALSE, false, false,
     true, ERROR_PATH_NOT_FOUND},
    {"unknown name with the default sound", Sound::Name, SND_ASYNC, FALSE, true, false, true,
     ERROR_PATH_NOT_FOUND},
    {"loop waited for", Sound::Good, SND_LOOP | SND_NODEFAULT | SND_MEMORY, FALSE, false, false,
     false, ERROR_INVALID_PARAMETER},
    {"NOSTOP while a sound plays", Sound::Good, kAsync | SND_NOSTOP, FALSE, false, false, false, 0},
    {"null", Sound::Null, 0, TRUE, false, false, true, 0},
    {"null with the timer's flags", Sound::Null, kAsync, TRUE, false, false, true, 0},
};

// Lets GoogleTest show the row's name in its messages instead of the bytes of the struct.
void PrintTo(const Request &r, std::ostream *os) {
    *os << r.name;
}

class Requests : public ::testing::TestWithParam<Request> {};

TEST_P(Requests, WhileASoundPlays) {
    const Request &r = GetParam();
    const auto outcome = scenario::Run([&r]() -> long long {
        GuardedImage previous(Second(1));
        GuardedImage good(Second(2));
        // Format tag 3 is floating point, here mono with 32 bits, unlike the 16-bit PCM of the
        // other two images.
        GuardedImage bad(Image({Fmt(Format(3, 1, 8000, 32)), Data(Samples(64))}));
        sndPlaySoundA(previous.Text(), kAsync);
        // The previous sound has 900 ms left after this, so it can only be found ended if the
        // request ended it.
        Sleep(100);
        const char *sound = r.sound == Sound::Good   ? good.Text()
                            : r.sound == Sound::Bad  ? bad.Text()
                            : r.sound == Sound::Name ? "c:\\no such folder\\chime.wav"
                                                     : nullptr;
        // Clears the error left by earlier calls, so that the value noted below is not an old one.
        SetLastError(0);
        const auto before = ht::Now();
        scenario::Note("result", sndPlaySoundA(sound, r.flags));
        scenario::Note("error", static_cast<long long>(GetLastError()));
        scenario::Note("took", static_cast<long long>(ht::Now() - before));
        const auto plays = ht::SoundPlays();
        scenario::Note("plays", static_cast<long long>(plays.size()));
        scenario::Note("previous_sounding", plays.at(0).sounding);
        scenario::Note("previous_stopped", plays.at(0).stopped_early);
        // Entry 1 exists only when the request was recorded; otherwise these notes are left out
        // and the checks return before they would need them.
        if (plays.size() > 1) {
            scenario::Note("source", static_cast<long long>(plays[1].source));
            scenario::Note("flags", plays[1].flags);
            scenario::Note("sounding", plays[1].sounding);
        }
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("result"), std::to_string(r.result));
    if (!r.result && r.last_error) {
        EXPECT_EQ(outcome.Note("error"), std::to_string(r.last_error));
    }
    // Holds for the requests without SND_ASYNC too: those in the table fail or are null, and even
    // the default sound does not move the clock.
    EXPECT_EQ(outcome.Note("took"), "0");
    EXPECT_EQ(outcome.Note("previous_sounding"), r.ends_previous ? "0" : "1");
    EXPECT_EQ(outcome.Note("previous_stopped"), r.ends_previous ? "1" : "0");
    const bool recorded = r.default_sound || r.starts;
    // The previous sound is always one record; the request adds a second when it starts its image
    // or falls back to the default sound. This is an ASSERT because the checks below need the
    // notes on that second record.
    ASSERT_EQ(outcome.Note("plays"), recorded ? "2" : "1");
    if (!recorded)
        return;
    EXPECT_EQ(outcome.Note("flags"), std::to_string(r.flags));
    EXPECT_EQ(outcome.Note("source"),
              std::to_string(static_cast<int>(r.default_sound ? ht::SoundSource::Default
                                                              : ht::SoundSource::Memory)));
    // The default sound is recorded but not as sounding, unlike an image that has just started.
    EXPECT_EQ(outcome.Note("sounding"), r.starts ? "1" : "0");
}

// GoogleTest allows only letters, digits and underscores in these names, and they must be unique.
// "null with the timer's flags" becomes "null_with_the_timer_s_flags". The cast is needed because
// isalnum is undefined for negative char values.
std::string RequestName(const ::testing::TestParamInfo<Request> &info) {
    std::string name;
    for (const char *p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, Requests, ::testing::ValuesIn(kRequests), RequestName);

// After 2500 ms the loop has played 20000 frames, two and a half passes of 8000. The count goes on
// across passes, while the checksum stays that of a single whole pass.
TEST(Loop, PlaysPassAfterPassUntilStopped) {
    const auto outcome = scenario::Run([]() -> long long {
        GuardedImage image(Second());
        // Summed before Protect() below; 44 is the length of the header in front of the samples.
        const auto one_pass = Fnv1a(image.Data() + 44, 8000 * 4);
        const auto start = ht::Now();
        sndPlaySoundA(image.Text(), kAsync | SND_LOOP);
        Sleep(2500);
        auto play = ht::SoundPlays().at(0);
        scenario::Note("played", static_cast<long long>(play.frames_played));
        scenario::Note("sounding", play.sounding && ht::SoundPlaying());
        scenario::Note("sum", play.checksum == one_pass);
        // A jump of ten days costs no more than one pass of reading.
        ht::SetNow(ht::Now() + 10ull * 24 * 3600 * 1000);
        play = ht::SoundPlays().at(0);
        scenario::Note("played_later", static_cast<long long>(play.frames_played));
        scenario::Note("stop", sndPlaySoundA(nullptr, 0));
        // Once the loop is stopped its memory may go; the three seconds that follow would reveal a
        // pass still being read.
        image.Protect();
        Sleep(3000);
        play = ht::SoundPlays().at(0);
        scenario::Note("stopped_after", static_cast<long long>(play.stopped_at - start));
        scenario::Note("sounding_after", play.sounding || ht::SoundPlaying());
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("played"), "20000");
    EXPECT_EQ(outcome.Note("sounding"), "1");
    EXPECT_EQ(outcome.Note("sum"), "1");
    // 864002500 ms at 8 frames each gives 6912020000 frames, more than 32 bits can hold, so both
    // this value and the frame count need 64 bits.
    const long long later_ms = 10ll * 24 * 3600 * 1000 + 2500;
    EXPECT_EQ(outcome.Note("played_later"), std::to_string(later_ms * 8));
    EXPECT_EQ(outcome.Note("stop"), "1");
    EXPECT_EQ(outcome.Note("stopped_after"), std::to_string(later_ms));
    EXPECT_EQ(outcome.Note("sounding_after"), "0");
}

// Tests both sides of the end of a 1000 ms sound: at 999 ms a NOSTOP request is refused, and one
// millisecond later the same request plays. The first sound has then ended by itself, so it is not
// marked as stopped early, and the refused request leaves no record, which makes two plays in all.
TEST(NoStop, PlaysOnceTheSoundingOneHasEnded) {
    const auto outcome = scenario::Run([]() -> long long {
        GuardedImage first(Second(1));
        GuardedImage second(Second(2));
        scenario::Note("first", sndPlaySoundA(first.Text(), kAsync | SND_NOSTOP));
        Sleep(999);
        scenario::Note("refused", sndPlaySoundA(second.Text(), kAsync | SND_NOSTOP));
        Sleep(1);
        scenario::Note("second", sndPlaySoundA(second.Text(), kAsync | SND_NOSTOP));
        const auto plays = ht::SoundPlays();
        scenario::Note("plays", static_cast<long long>(plays.size()));
        scenario::Note("first_stopped", plays.at(0).stopped_early);
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("first"), "1");
    EXPECT_EQ(outcome.Note("refused"), "0");
    EXPECT_EQ(outcome.Note("second"), "1");
    EXPECT_EQ(outcome.Note("plays"), "2");
    EXPECT_EQ(outcome.Note("first_stopped"), "0");
}

TEST(Journal, RecordsEachCallWithItsImageFlagsAndResult) {
    const auto outcome = scenario::Run([]() -> long long {
        GuardedImage image(Second());
        const auto start = ht::Now();
        sndPlaySoundA(image.Text(), kAsync);
        Sleep(40);
        sndPlaySoundA(nullptr, 0);
        // Without SND_MEMORY the text is taken as a name. Nothing is found under it and the
        // default is ruled out, so the call returns 0, yet it must still be in the journal.
        sndPlaySoundA("nothing", SND_NODEFAULT);
        const auto calls = ht::CallsNamed("sndPlaySoundA");
        scenario::Note("count", static_cast<long long>(calls.size()));
        const auto address = reinterpret_cast<std::uintptr_t>(image.Text());
        // The notes are keyed by position, as in "call1_flags", so the order of the journal is
        // checked along with its contents.
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const auto &c = calls[i];
            const std::string k = "call" + std::to_string(i);
            scenario::Note(k, static_cast<long long>(c.at - start));
            // An address differs from run to run, so it is reduced to a code: 1 for the image, 0
            // for null, 2 for anything else, such as the name in the third call.
            scenario::Note(k + "_image", c.args.at(0) == address ? 1 : c.args.at(0) == 0 ? 0 : 2);
            scenario::Note(k + "_flags", static_cast<long long>(c.args.at(1)));
            scenario::Note(k + "_result", static_cast<long long>(c.result));
        }
        return 0;
    });
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    // Stops the test here when the count is wrong, since the notes below would then belong to
    // other calls or be absent.
    ASSERT_EQ(outcome.Note("count"), "3");
    EXPECT_EQ(outcome.Note("call0"), "0");
    EXPECT_EQ(outcome.Note("call0_image"), "1");
    EXPECT_EQ(outcome.Note("call0_flags"), std::to_string(kAsync));
    EXPECT_EQ(outcome.Note("call0_result"), "1");
    EXPECT_EQ(outcome.Note("call1"), "40");
    EXPECT_EQ(outcome.Note("call1_image"), "0");
    EXPECT_EQ(outcome.Note("call1_flags"), "0");
    EXPECT_EQ(outcome.Note("call1_result"), "1");
    EXPECT_EQ(outcome.Note("call2_image"), "2");
    EXPECT_EQ(outcome.Note("call2_result"), "0");
}

} // namespace

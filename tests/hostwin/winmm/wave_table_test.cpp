// Which wave images play and how: each image through the reader with its exact extent, and,
// where its RIFF header does not reach past the bytes that are there, through sndPlaySoundA
// in a fresh process, played out on the virtual clock.
#include "wave_images.h"

#include "winmm/wave.h"

#include <windows.h>

#include <mmsystem.h>

#include <hostwin/testing.h>

#include "scenario.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <span>

namespace {

using namespace wave_test;
namespace ht = hostwin::testing;
using hostwin::winmm::WaveError;

// What a case must lead to. On failure only the error counts; the other fields stay zero. On
// success, samples holds what should be heard, which may be less than the data chunk's payload.
struct Expect {
    WaveError error = WaveError::None;
    unsigned channels = 0;
    std::uint32_t rate = 0;
    unsigned bits = 0;
    Bytes samples; // the bytes of the frames that play
};

// The table's entries are written as positional braces, so the order of these members is part of
// how every entry reads. An entry that leaves api out takes true.
struct Case {
    const char *name;
    Bytes image;
    Expect expect;
    // The header's extent lies within the bytes given, so the API can be handed the image.
    bool api = true;
};

// The caller passes samples already trimmed to whole frames and to whatever a short size leaves,
// as this does no trimming itself.
Expect Plays(unsigned channels, std::uint32_t rate, unsigned bits, Bytes samples) {
    return {WaveError::None, channels, rate, bits, std::move(samples)};
}

// The zeros also make channels and bits useless as a divisor, so a test must deal with the error
// before it works out frames.
Expect Fails(WaveError error) {
    return {error, 0, 0, 0, {}};
}

// The first count bytes; count must not exceed bytes.size(), or the end iterator runs out of
// range.
Bytes Prefix(const Bytes &bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// Shortens a whole image or a payload without touching its headers, so the sizes in them go on
// claiming the full length. The argument is a copy, so the caller's bytes stay whole. A size above
// the present one would append zeros instead.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Builds the whole table anew on each call. In an image whose format chunk comes first with 16
// bytes, the format chunk starts at 12, its payload at 20, the data header at 36 and the samples
// at 44. So cutting at 30 leaves 10 format bytes, cutting at 40 leaves half a data header, and 44
// + 333 leaves 333 samples.
std::vector<Case> Cases() {
    // Each seed gives another byte sequence, so samples taken from the wrong buffer do not match
    // either.
    const Bytes s800 = Samples(800);
    const Bytes s1764 = Samples(1764, 2);
    const Bytes s30 = Samples(30, 3);
    const Bytes s7 = Samples(7, 4);
    const Bytes s10 = Samples(10, 5);
    const auto mono8 = Fmt(Format(1, 1, 8000, 8));
    const auto stereo16 = Fmt(Format(1, 2, 44100, 16));
    // A chunk with a chunk nested in it: INAM claims 3 bytes and has its own pad, which makes the
    // payload 16 bytes. The reader must step over it as one block.
    const Chunk list{"LIST",
                     Bytes{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 3, 0, 0, 0, 'a', 'b', 'c', 0}};
    // 844 bytes, with a true RIFF size of 836: 4 for the form, 24 for the format chunk, 8 for the
    // data header and 800 samples. The sizes that lie low are sums of the same parts: 4 + 24 + 8 +
    // 100 leaves 100 samples, 4 + 8 + 10 leaves 10 of the 16 format bytes, and 4 + 7 leaves one
    // byte too few for a chunk header.
    const Bytes good = Image({mono8, Data(s800)});
    // Some entries fix more than their names say. The wrapping junk size is odd, so with its pad
    // it comes to 2^32, which is 0 in 32 bits: a reader adding in 32 bits would land on the good
    // format chunk and play, where NoFormat is expected. The float and ADPCM entries also have
    // unusual bit depths, so the tag must be judged before the bits. Zero channels is given a
    // block align of 1, since the computed one would be 0 and a second fault.
    std::vector<Case> cases = {
        {"8 bit mono", good, Plays(1, 8000, 8, s800)},
        {"16 bit stereo", Image({stereo16, Data(s1764)}), Plays(2, 44100, 16, s1764)},
        {"8 bit stereo", Image({Fmt(Format(1, 2, 22050, 8)), Data(s30)}), Plays(2, 22050, 8, s30)},
        {"16 bit mono at 1 Hz", Image({Fmt(Format(1, 1, 1, 16)), Data(s10)}), Plays(1, 1, 16, s10)},
        {"16 bit stereo at 384 kHz", Image({Fmt(Format(1, 2, 384000, 16)), Data(s1764)}),
         Plays(2, 384000, 16, s1764)},
        {"format with a cbSize field", Image({Fmt(Format(1, 1, 8000, 8, {}, {0, 0})), Data(s800)}),
         Plays(1, 8000, 8, s800)},
        {"odd chunk padded before the format", Image({{"junk", Bytes{1, 2, 3}}, mono8, Data(s800)}),
         Plays(1, 8000, 8, s800)},
        {"odd data chunk with its pad byte", Image({mono8, Data(s7), {"junk", Bytes{9, 9}}}),
         Plays(1, 8000, 8, s7)},
        {"odd data chunk ending the image without its pad", Image({mono8, {"data", s7, {}, false}}),
         Plays(1, 8000, 8, s7)},
        {"extra chunks before the format",
         Image({{"fact", Bytes{0, 1, 0, 0}}, {"cue ", Bytes(28, 0)}, mono8, Data(s800)}),
         Plays(1, 8000, 8, s800)},
        {"LIST chunks around the format", Image({list, mono8, list, Data(s800), list}),
         Plays(1, 8000, 8, s800)},
        {"partial last frame", Image({Fmt(Format(1, 2, 8000, 16)), Data(s10)}),
         Plays(2, 8000, 16, Prefix(s10, 8))},
        {"empty data chunk", Image({mono8, Data({})}), Plays(1, 8000, 8, {})},
        {"RIFF size lying high, chunks honest",
         Image({mono8, Data(s800)}, static_cast<std::uint32_t>(good.size() - 8 + 4000)),
         Plays(1, 8000, 8, s800)},
        {"RIFF size lying low, cutting the data", Image({mono8, Data(s800)}, 4 + 24 + 8 + 100),
         Plays(1, 8000, 8, Prefix(s800, 100))},
        {"RIFF size lying low, cutting the format", Image({mono8, Data(s800)}, 4 + 8 + 10),
         Fails(WaveError::BadFormatChunk)},
        {"RIFF size lying low, before any chunk", Image({mono8, Data(s800)}, 4 + 7),
         Fails(WaveError::NoFormat)},
        {"data size lying high past the RIFF end", Image({mono8, {"data", s800, 0xFFFFFFFFu}}),
         Plays(1, 8000, 8, s800)},
        {"data size lying low", Image({mono8, {"data", s800, 300}}),
         Plays(1, 8000, 8, Prefix(s800, 300))},
        {"chunk size wrapping 32 bits before the format",
         Image({{"junk", Bytes{}, 0xFFFFFFFFu}, mono8, Data(s800)}), Fails(WaveError::NoFormat)},
        {"format size running past the image", Image({{"fmt ", Format(1, 1, 8000, 8), 4000}}),
         Fails(WaveError::BadFormatChunk)},
        {"format too short for PCM", Image({Fmt(Cut(Format(1, 1, 8000, 8), 14)), Data(s800)}),
         Fails(WaveError::BadFormatChunk)},
        {"no format chunk", Image({Data(s800)}), Fails(WaveError::NoFormat)},
        {"no data chunk", Image({mono8, list}), Fails(WaveError::NoData)},
        {"data before the format", Image({Data(s800), mono8}), Fails(WaveError::NoData)},
        {"IEEE float samples", Image({Fmt(Format(3, 1, 8000, 32)), Data(s800)}),
         Fails(WaveError::NotPcm)},
        {"extensible format",
         Image({Fmt(Format(0xFFFE, 2, 44100, 16, {}, Bytes(24, 0))), Data(s1764)}),
         Fails(WaveError::NotPcm)},
        {"ADPCM", Image({Fmt(Format(2, 1, 8000, 4, 256)), Data(s800)}), Fails(WaveError::NotPcm)},
        {"zero channels", Image({Fmt(Format(1, 0, 8000, 8, 1)), Data(s800)}),
         Fails(WaveError::BadChannels)},
        {"three channels", Image({Fmt(Format(1, 3, 8000, 8)), Data(s800)}),
         Fails(WaveError::BadChannels)},
        {"zero rate", Image({Fmt(Format(1, 1, 0, 8)), Data(s800)}), Fails(WaveError::BadRate)},
        {"rate above 384 kHz", Image({Fmt(Format(1, 1, 384001, 8)), Data(s800)}),
         Fails(WaveError::BadRate)},
        {"24 bit samples", Image({Fmt(Format(1, 1, 8000, 24)), Data(s800)}),
         Fails(WaveError::BadBits)},
        {"block align too small", Image({Fmt(Format(1, 2, 8000, 16, 2)), Data(s800)}),
         Fails(WaveError::BadBlockAlign)},
        {"block align zero", Image({Fmt(Format(1, 1, 8000, 8, 0)), Data(s800)}),
         Fails(WaveError::BadBlockAlign)},
        {"big-endian RIFX", Image({mono8, Data(s800)}, {}, "WAVE", "RIFX"),
         Fails(WaveError::NotRiff)},
        {"RIFF form of another type", Image({mono8, Data(s800)}, {}, "AVI "),
         Fails(WaveError::NotWave)},
        {"RIFF size 0", Image({}, 0), Fails(WaveError::NotWave)},
        {"RIFF size beyond the cap", Image({mono8, Data(s800)}, 0xFFFFFFF0u),
         Fails(WaveError::TooLarge)},
        // Cut short with the header still claiming the whole: only a reader that knows how
        // many bytes there are can take these; the API, like Windows', is given none.
        {"truncated in the data", Cut(good, 44 + 333), Plays(1, 8000, 8, Prefix(s800, 333)), false},
        {"truncated in the format", Cut(good, 30), Fails(WaveError::BadFormatChunk), false},
        {"truncated in a chunk header", Cut(good, 40), Fails(WaveError::NoData), false},
        {"truncated to the RIFF header", Cut(good, 8), Fails(WaveError::TooShort), false},
        {"truncated in the RIFF header", Cut(good, 5), Fails(WaveError::TooShort), false},
    };
    return cases;
}

// gtest finds this by argument-dependent lookup, so it must stay in Case's namespace. Without it a
// failure would print the parameter as raw bytes.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// Moving out of the elements is fine because the vector is a temporary that only this loop sees.
std::vector<Case> ApiCases() {
    std::vector<Case> cases;
    for (auto &c : Cases())
        if (c.api)
            cases.push_back(std::move(c));
    return cases;
}

// Two fixtures, because each test needs its own list of cases; with a single one, every
// instantiation would run both tests.
class WaveTable : public ::testing::TestWithParam<Case> {};
class WavePlayTable : public ::testing::TestWithParam<Case> {};

TEST_P(WaveTable, ReaderWithTheExactExtent) {
    const Case &c = GetParam();
    // The span below ends exactly at the guard page, so reading even one byte too many faults
    // instead of passing unnoticed.
    GuardedImage image(c.image);
    const auto parse = hostwin::winmm::ParseWave(
        std::span(reinterpret_cast<const std::byte *>(image.Data()), c.image.size()));
    // Compared by name so that a mismatch prints words rather than enum numbers.
    EXPECT_STREQ(hostwin::winmm::WaveErrorName(parse.error),
                 hostwin::winmm::WaveErrorName(c.expect.error));
    // A wrong failure has already been reported above. A wrong success goes on and is compared
    // with the expected zeros.
    if (!parse.Ok())
        return;
    EXPECT_EQ(parse.wave.format.channels, c.expect.channels);
    EXPECT_EQ(parse.wave.format.rate, c.expect.rate);
    EXPECT_EQ(parse.wave.format.bits, c.expect.bits);
    // Must stop the test on a mismatch, because memcmp below reads the expected length from both
    // sides.
    ASSERT_EQ(parse.wave.samples.size(), c.expect.samples.size());
    // An empty vector's data() may be null, which memcmp must not be given even for zero bytes.
    if (!c.expect.samples.empty()) {
        EXPECT_EQ(std::memcmp(parse.wave.samples.data(), c.expect.samples.data(),
                              c.expect.samples.size()),
                  0);
    }
}

TEST_P(WavePlayTable, PlayedFromMemory) {
    const Case &c = GetParam();
    // The body only takes notes; the expectations follow outside, on the notes as text, so a true
    // bool reads "1".
    const auto outcome = scenario::Run([&c]() -> long long {
        // Lives until the body ends, past the Sleep: with SND_ASYNC and SND_MEMORY the caller must
        // keep the image valid while it plays.
        GuardedImage image(c.image);
        const auto start = ht::Now();
        // SND_NODEFAULT keeps a refused image from being replaced by the default sound, which
        // would spoil the count of zero plays.
        const BOOL played = sndPlaySoundA(image.Text(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
        scenario::Note("result", played);
        scenario::Note("returned_after", static_cast<long long>(ht::Now() - start));
        const auto plays = ht::SoundPlays();
        scenario::Note("plays", static_cast<long long>(plays.size()));
        if (plays.empty())
            return 0;
        const auto first = plays[0];
        scenario::Note("tag", first.format_tag);
        scenario::Note("channels", first.channels);
        scenario::Note("rate", first.rate);
        scenario::Note("bits", first.bits);
        scenario::Note("frames", static_cast<long long>(first.frames));
        scenario::Note("duration", static_cast<long long>(first.duration_ms));
        // The duration is rounded up to whole milliseconds, so after this sleep the last frame is
        // due as well.
        Sleep(static_cast<DWORD>(first.duration_ms));
        // Asked for again, since first is a copy from before the sleep and cannot show the
        // progress.
        const auto after = ht::SoundPlays()[0];
        scenario::Note("played", static_cast<long long>(after.frames_played));
        scenario::Note("sounding", after.sounding || ht::SoundPlaying());
        scenario::Note("checksum_ok",
                       after.checksum == Fnv1a(c.expect.samples.data(), c.expect.samples.size()));
        return 0;
    });
    // A read into the guard page ends the body by a signal, which shows up here.
    ASSERT_TRUE(outcome.finished) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.Note("returned_after"), "0");
    // Returns before the division below, whose block would be 0 for a failing case. The body made
    // no further notes either, having returned when there were no plays.
    if (c.expect.error != WaveError::None) {
        EXPECT_EQ(outcome.Note("result"), "0");
        EXPECT_EQ(outcome.Note("plays"), "0");
        return;
    }
    // Bytes in one frame: 2 channels of 16 bits give 4, so 1764 bytes are 441 frames.
    const std::uint64_t block = c.expect.channels * c.expect.bits / 8;
    const std::uint64_t frames = c.expect.samples.size() / block;
    EXPECT_EQ(outcome.Note("result"), "1");
    ASSERT_EQ(outcome.Note("plays"), "1");
    EXPECT_EQ(outcome.Note("tag"), "1");
    EXPECT_EQ(outcome.Note("channels"), std::to_string(c.expect.channels));
    EXPECT_EQ(outcome.Note("rate"), std::to_string(c.expect.rate));
    EXPECT_EQ(outcome.Note("bits"), std::to_string(c.expect.bits));
    EXPECT_EQ(outcome.Note("frames"), std::to_string(frames));
    // Rounds up: 441 frames at 384000 Hz last 1.15 ms and must give 2, 800 at 8000 Hz give exactly
    // 100, and an empty data chunk gives 0.
    EXPECT_EQ(outcome.Note("duration"),
              std::to_string((frames * 1000 + c.expect.rate - 1) / c.expect.rate));
    EXPECT_EQ(outcome.Note("played"), std::to_string(frames));
    EXPECT_EQ(outcome.Note("sounding"), "0");
    EXPECT_EQ(outcome.Note("checksum_ok"), "1");
}

// gtest accepts only letters, digits and underscores here, so "8 bit mono" becomes "8_bit_mono".
// Names must also be unique within a suite: two cases that differ only in punctuation would
// collide.
std::string CaseName(const ::testing::TestParamInfo<Case> &info) {
    std::string name;
    for (const char *p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Images, WaveTable, ::testing::ValuesIn(Cases()), CaseName);
// Leaves out the five truncated images, which run only under the reader.
INSTANTIATE_TEST_SUITE_P(Images, WavePlayTable, ::testing::ValuesIn(ApiCases()), CaseName);

} // namespace

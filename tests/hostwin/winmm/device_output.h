// What a sound device put out, as SDL's disk driver writes it to a file, and waves whose
// samples are never the silence byte, so that where a sound starts and ends in it is plain.
#pragma once

#include "wave_images.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace wave_test {

constexpr std::size_t kHeader = 44; // RIFF, WAVE, a PCM format chunk, the data chunk's header

// The device's view of a wave: its sample layout, and what silence is in it.
struct SampleFormat {
    const char *what;
    unsigned channels;
    std::uint32_t rate;
    unsigned bits;
    std::uint8_t Silence() const {
        return bits == 8 ? 0x80 : 0x00;
    }
    std::size_t BytesFor(std::uint64_t ms) const {
        return static_cast<std::size_t>(rate * ms / 1000) * channels * bits / 8;
    }
};

inline void PrintTo(const SampleFormat &f, std::ostream *os) {
    *os << f.what;
}

// An image of `ms` milliseconds whose sample bytes are never the silence byte, so that where the
// sound ends in the device's output is plain to see.
inline Bytes Wave(const SampleFormat &f, std::uint64_t ms, std::uint32_t seed = 1) {
    Bytes samples = Samples(f.BytesFor(ms), seed);
    for (auto &b : samples)
        if (b == 0x00 || b == 0x80)
            b = 0x01;
    return Image({Fmt(Format(1, f.channels, f.rate, f.bits)), Data(samples)});
}

inline Bytes SamplesOf(const Bytes &image) {
    return Bytes(image.begin() + kHeader, image.end());
}

// What the device put out, once the output is gone and the disk driver has closed its file.
// The file goes with the reading, so that the next output in the same place starts afresh.
inline Bytes TakeOutput(const std::string &path) {
    Bytes bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path);
    return bytes;
}

// The device's output taken apart: after any silence (a device may put out some before the
// first sound, while SDL starts it), how far it follows `first` (repeated when looping), then,
// after silence, whether `second` follows whole; everything after that must be silence.
struct Heard {
    std::size_t first = 0; // bytes of `first` heard, counting every pass of a loop
    bool second = false;   // `second` was heard whole (true when there is no second)
    bool then_silent = false;
};

inline Heard Split(const Bytes &out, const Bytes &first, std::uint8_t silence,
                   const Bytes &second = {}) {
    Heard heard;
    std::size_t at = 0;
    while (at < out.size() && out[at] == silence)
        ++at;
    const std::size_t start = at;
    while (at < out.size() && out[at] == first[(at - start) % first.size()])
        ++at;
    heard.first = at - start;
    if (!second.empty()) {
        while (at < out.size() && out[at] == silence)
            ++at;
        heard.second = out.size() - at >= second.size() &&
                       std::equal(second.begin(), second.end(), out.begin() + at);
        at += heard.second ? second.size() : 0;
    } else {
        heard.second = true;
    }
    heard.then_silent =
        std::all_of(out.begin() + at, out.end(), [&](std::uint8_t b) { return b == silence; });
    return heard;
}

} // namespace wave_test

// RIFF WAVE images as the sound player takes them: checked before a single sample is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hostwin::winmm {

// The largest image the player accepts. The API is handed a pointer only, so the RIFF header
// is all that says how far the image goes; a header announcing more than this is not trusted.
inline constexpr std::uint64_t kMaxImageBytes = 256u * 1024u * 1024u;
inline constexpr std::uint32_t kMaxRate = 384000;
inline constexpr std::uint16_t kFormatPcm = 1;

struct WaveFormat {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;        // frames per second
    std::uint16_t bits = 0;        // per sample
    std::uint16_t block_align = 0; // bytes per frame
};

// A playable wave: its format and its sample frames, a view into the caller's image.
struct Wave {
    WaveFormat format;
    std::span<const std::byte> samples; // whole frames only
    std::uint64_t Frames() const {
        return format.block_align ? samples.size() / format.block_align : 0;
    }
    // Whole milliseconds until the last frame has sounded.
    std::uint64_t DurationMs() const;
};

enum class WaveError {
    None,
    TooShort,       // not even a RIFF header
    NotRiff,        // no "RIFF" tag
    NotWave,        // a RIFF form of another type
    TooLarge,       // the header announces more than kMaxImageBytes
    NoFormat,       // no "fmt " chunk
    BadFormatChunk, // shorter than a PCM format, or running past the image
    NotPcm,         // a format tag other than PCM
    BadChannels,    // neither mono nor stereo
    BadRate,        // outside 1 Hz .. kMaxRate
    BadBits,        // neither 8 nor 16 bits per sample
    BadBlockAlign,  // bytes per frame do not match channels and bits
    NoData,         // no "data" chunk after the format
};

struct WaveParse {
    WaveError error = WaveError::None;
    Wave wave; // meaningful only without error
    bool Ok() const {
        return error == WaveError::None;
    }
};

// Parses `image`, reading nothing outside it nor past the end the RIFF header gives.
WaveParse ParseWave(std::span<const std::byte> image);

// The extent of an image known only by its address, as the RIFF header at `image` gives it
// (reads its first 8 bytes). Empty when the header cannot be a wave image of sane size; then
// `error` says why.
std::span<const std::byte> ImageExtent(const void *image, WaveError &error);

const char *WaveErrorName(WaveError error);

} // namespace hostwin::winmm

// The RIFF WAVE reader. Every size in an image is a claim: each one is checked against the end
// that the RIFF header and the caller's span allow before anything behind it is read.
#include "winmm/wave.h"

#include <algorithm>
#include <cstring>

namespace hostwin::winmm {

namespace {

constexpr std::size_t kRiffHeader = 8;  // "RIFF" and the size of what follows
constexpr std::size_t kFormHeader = 12; // ... and the form type
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kPcmFormatBytes = 16; // the fields of PCMWAVEFORMAT

std::uint16_t Read16(const std::byte *p) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(p[0]) |
                                      std::to_integer<unsigned>(p[1]) << 8);
}

std::uint32_t Read32(const std::byte *p) {
    return static_cast<std::uint32_t>(Read16(p)) | static_cast<std::uint32_t>(Read16(p + 2)) << 16;
}

bool HasTag(const std::byte *p, const char (&tag)[5]) {
    return std::memcmp(p, tag, 4) == 0;
}

WaveError CheckFormat(const std::byte *p, WaveFormat &format) {
    format.tag = Read16(p);
    format.channels = Read16(p + 2);
    format.rate = Read32(p + 4);
    // Bytes per second (p + 8) is only a hint to the player and is not checked.
    format.block_align = Read16(p + 12);
    format.bits = Read16(p + 14);
    if (format.tag != kFormatPcm)
        return WaveError::NotPcm;
    if (format.channels != 1 && format.channels != 2)
        return WaveError::BadChannels;
    if (format.rate < 1 || format.rate > kMaxRate)
        return WaveError::BadRate;
    if (format.bits != 8 && format.bits != 16)
        return WaveError::BadBits;
    if (format.block_align != format.channels * (format.bits / 8))
        return WaveError::BadBlockAlign;
    return WaveError::None;
}

} // namespace

std::uint64_t Wave::DurationMs() const {
    if (format.rate == 0)
        return 0;
    return (Frames() * 1000 + format.rate - 1) / format.rate;
}

WaveParse ParseWave(std::span<const std::byte> image) {
    WaveParse result;
    auto fail = [&result](WaveError error) {
        result.error = error;
        result.wave = {};
        return result;
    };
    if (image.size() < kRiffHeader)
        return fail(WaveError::TooShort);
    const std::byte *base = image.data();
    if (!HasTag(base, "RIFF"))
        return fail(WaveError::NotRiff);
    const std::uint64_t riff_size = Read32(base + 4);
    if (kRiffHeader + riff_size > kMaxImageBytes)
        return fail(WaveError::TooLarge);
    // What the RIFF header claims, cut to what the caller knows is there.
    const std::uint64_t end = std::min<std::uint64_t>(kRiffHeader + riff_size, image.size());
    if (end < kFormHeader)
        return fail(riff_size < 4 ? WaveError::NotWave : WaveError::TooShort);
    if (!HasTag(base + kRiffHeader, "WAVE"))
        return fail(WaveError::NotWave);

    // Chunks are searched forward from the form type: first the format, then the data that
    // follows it, as a reader descending into the form finds them. A data chunk ahead of the
    // format is passed over like any other chunk.
    bool have_format = false;
    std::uint64_t at = kFormHeader;
    while (at + kChunkHeader <= end) {
        const std::byte *chunk = base + at;
        const std::uint64_t size = Read32(chunk + 4);
        const std::uint64_t payload = at + kChunkHeader;
        if (!have_format && HasTag(chunk, "fmt ")) {
            if (size < kPcmFormatBytes || payload + size > end)
                return fail(WaveError::BadFormatChunk);
            if (const auto error = CheckFormat(base + payload, result.wave.format);
                error != WaveError::None)
                return fail(error);
            have_format = true;
        } else if (have_format && HasTag(chunk, "data")) {
            // A data chunk that claims more than the image holds plays what is there, in
            // whole frames.
            const std::uint64_t available = std::min(size, end - payload);
            const std::uint64_t whole = available - available % result.wave.format.block_align;
            result.wave.samples =
                image.subspan(static_cast<std::size_t>(payload), static_cast<std::size_t>(whole));
            return result;
        }
        // Chunks are padded to an even length; the pad byte is not counted in the size.
        at = payload + size + (size & 1);
    }
    return fail(have_format ? WaveError::NoData : WaveError::NoFormat);
}

std::span<const std::byte> ImageExtent(const void *image, WaveError &error) {
    const auto *base = static_cast<const std::byte *>(image);
    if (!HasTag(base, "RIFF")) {
        error = WaveError::NotRiff;
        return {};
    }
    const std::uint64_t extent = kRiffHeader + std::uint64_t{Read32(base + 4)};
    if (extent > kMaxImageBytes) {
        error = WaveError::TooLarge;
        return {};
    }
    error = WaveError::None;
    return {base, static_cast<std::size_t>(extent)};
}

const char *WaveErrorName(WaveError error) {
    switch (error) {
    case WaveError::None:
        return "none";
    case WaveError::TooShort:
        return "too short";
    case WaveError::NotRiff:
        return "not RIFF";
    case WaveError::NotWave:
        return "not WAVE";
    case WaveError::TooLarge:
        return "too large";
    case WaveError::NoFormat:
        return "no format chunk";
    case WaveError::BadFormatChunk:
        return "bad format chunk";
    case WaveError::NotPcm:
        return "not PCM";
    case WaveError::BadChannels:
        return "bad channel count";
    case WaveError::BadRate:
        return "bad rate";
    case WaveError::BadBits:
        return "bad sample size";
    case WaveError::BadBlockAlign:
        return "bad block align";
    case WaveError::NoData:
        return "no data chunk";
    }
    return "unknown";
}

} // namespace hostwin::winmm

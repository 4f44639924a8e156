// Any bytes as a wave image: the reader, given exactly those bytes, reads nothing outside them
// and reports either an error or a playable wave that lies within them; and sndPlaySoundA,
// handed the same bytes in a heap block (where the RIFF size keeps within it) and in a global
// block, agrees with the reader and plays them out, reading only the image, which is freed
// after each run.
#include <windows.h>

#include <mmsystem.h>

#include <hostwin/testing.h>

#include "winmm/wave.h"

#include "fuzz_home.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

namespace {

using hostwin::winmm::ParseWave;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void CheckWave(const hostwin::winmm::WaveParse &parse, std::span<const std::byte> image) {
    if (!parse.Ok())
        return;
    const auto &wave = parse.wave;
    const auto &format = wave.format;
    Require(format.tag == 1);
    Require(format.channels == 1 || format.channels == 2);
    Require(format.rate >= 1 && format.rate <= hostwin::winmm::kMaxRate);
    Require(format.bits == 8 || format.bits == 16);
    Require(format.block_align == format.channels * format.bits / 8);
    Require(wave.samples.size() % format.block_align == 0);
    if (!wave.samples.empty()) {
        Require(wave.samples.data() >= image.data());
        Require(wave.samples.data() + wave.samples.size() <= image.data() + image.size());
    }
}

std::uint32_t RiffSize(const std::uint8_t *data) {
    return static_cast<std::uint32_t>(data[4]) | static_cast<std::uint32_t>(data[5]) << 8 |
           static_cast<std::uint32_t>(data[6]) << 16 | static_cast<std::uint32_t>(data[7]) << 24;
}

// Plays the image part of the way, then to its end and in a loop, and stops it.
void PlayOut(const char *sound, const hostwin::winmm::WaveParse &parse) {
    const BOOL played = sndPlaySoundA(sound, SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
    Require(played == (parse.Ok() ? TRUE : FALSE));
    if (played) {
        Require(hostwin::testing::SoundPlays().back().frames == parse.wave.Frames());
        Sleep(1 + parse.wave.samples.size() % 997);
        Require(sndPlaySoundA(sound, SND_NODEFAULT | SND_MEMORY) == TRUE);
        Require(!hostwin::testing::SoundPlaying());
        Require(sndPlaySoundA(sound, SND_ASYNC | SND_LOOP | SND_NODEFAULT | SND_MEMORY) == TRUE);
        Sleep(1 + parse.wave.samples.size() % 4999);
    }
    // The memory is freed by the caller right after this: the sound must be over.
    Require(sndPlaySoundA(nullptr, 0) == TRUE);
    Require(!hostwin::testing::SoundPlaying());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_home::Make("wave");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // A block of exactly the input's length, so any read past it is an overflow.
    auto block = std::make_unique<std::uint8_t[]>(size);
    if (size)
        std::memcpy(block.get(), data, size);
    const std::span image(reinterpret_cast<const std::byte *>(block.get()), size);
    const auto parse = ParseWave(image);
    CheckWave(parse, image);

    // The API knows only the address. In a block of its own it trusts the RIFF size for the
    // extent, so it can be handed only images whose header keeps within the block...
    if (size >= 8 && std::uint64_t{RiffSize(block.get())} + 8 <= size)
        PlayOut(reinterpret_cast<const char *>(block.get()), parse);
    // ... while in a global block it also stops where the block ends, as the reader does.
    if (HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, size)) {
        if (void *bytes = GlobalLock(global)) {
            std::memcpy(bytes, data, size);
            PlayOut(static_cast<const char *>(bytes), parse);
        }
        GlobalFree(global);
    }
    // One process runs every input: keep its records from growing.
    hostwin::testing::ClearSoundPlays();
    hostwin::testing::ClearCalls();
    return 0;
}

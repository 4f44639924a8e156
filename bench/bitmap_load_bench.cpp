// Loading a large .BMP into something drawable: ours against two common decoders, and against
// the floor of the work (reading the file and writing the 32-bit pixels once).
#include <windows.h>

#include <benchmark/benchmark.h>

#include "core/large_memory.h"

#include <SDL2/SDL.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include "bitmap_loader.h"
}

namespace {

constexpr int kSide = 4096;

// A 4096 x 4096 picture at 8 or 24 bits, written once per run into the runtime's drive c:.
struct Picture {
    // Both paths name one file: this one for the C library, stb and SDL, the other for
    // LoadBitmapFile.
    std::string linux_path;
    std::string dos_path;
};

// Builds the whole file in memory: a 14-byte file header, a 40-byte info header, the palette if
// there is one, then the rows. At 8 bits the pixels start at 54 + 1024 = 1078 and the size is
// 16778294 bytes.
std::vector<unsigned char> MakeBmp(int bits) {
    // Rows are rounded up to a multiple of four bytes: at 24 bits (98304 + 31) / 32 = 3072 words,
    // so 12288 bytes.
    const int stride = ((bits * kSide + 31) / 32) * 4;
    const int colours = bits == 8 ? 256 : 0;
    const std::uint32_t offset = 14 + 40 + colours * 4;
    const std::uint32_t size = offset + static_cast<std::uint32_t>(stride) * kSide;
    std::vector<unsigned char> file(size);
    // BMP fields are little-endian, so both helpers store the low byte first whatever the host's
    // own order.
    auto put16 = [&](std::size_t at, unsigned v) { file[at] = v & 0xFF, file[at + 1] = v >> 8; };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B', file[1] = 'M';
    put32(2, size), put32(10, offset);
    // The height is positive, which in a BMP means that the first row stored is the bottom one.
    put32(14, 40), put32(18, kSide), put32(22, kSide), put16(26, 1), put16(28, bits);
    put32(34, static_cast<std::uint32_t>(stride) * kSide), put32(46, colours);
    // Entries are blue, green, red and a fourth byte left at zero. The cast wraps the red value:
    // entry 37 gives 259, stored as 3.
    for (int i = 0; i < colours; ++i) {
        file[54 + 4 * i] = static_cast<unsigned char>(i);
        file[54 + 4 * i + 1] = static_cast<unsigned char>(255 - i);
        file[54 + 4 * i + 2] = static_cast<unsigned char>(i * 7);
    }
    // Mixes column and row so that neighbouring bytes differ: x = 8, y = 1 gives (104 + 7) ^ 1 =
    // 110.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < stride; ++x)
            file[offset + static_cast<std::size_t>(y) * stride + x] =
                static_cast<unsigned char>((x * 13 + y * 7) ^ (x >> 3));
    return file;
}

// Writes the file on the first call for a depth and afterwards returns the kept paths; an empty
// linux_path marks a depth not yet written. The benchmarks call it before their loops, so the
// writing is not timed.
const Picture &PictureOf(int bits) {
    static Picture pictures[2];
    Picture &p = pictures[bits == 8 ? 0 : 1];
    if (p.linux_path.empty()) {
        // A runtime home of its own, set before the runtime first looks for one.
        static char temp_home[] = "/tmp/velmora-bench-XXXXXX";
        // A home already set by the caller is kept. mkdtemp fills in the template in place, so
        // temp_home holds the real name when setenv copies it.
        if (std::getenv("HOSTWIN_HOME") == nullptr && mkdtemp(temp_home) != nullptr)
            setenv("HOSTWIN_HOME", temp_home, 1);
        std::string dir = std::string(std::getenv("HOSTWIN_HOME")) + "/drive_c/bench";
        std::string name = bits == 8 ? "picture8.bmp" : "picture24.bmp";
        std::system(("mkdir -p '" + dir + "'").c_str());
        p.linux_path = dir + "/" + name;
        p.dos_path = "c:\\bench\\" + name;
        auto bytes = MakeBmp(bits);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a loader opens the file.
        std::ofstream(p.linux_path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    return p;
}

// One window serves all rounds and both depths. Ours calls PictureOf first, because that may set
// HOSTWIN_HOME and this function already calls into the runtime.
HWND BenchWindow() {
    static HWND window = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Bench";
        RegisterClassA(&wc);
        return CreateWindowExA(0, "Bench", "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }();
    return window;
}

void Ours(benchmark::State &state) {
    const Picture &p = PictureOf(static_cast<int>(state.range(0)));
    HWND window = BenchWindow();
    for (auto _ : state) {
        if (LoadBitmapFile(window, p.dos_path.c_str()) != 0)
            state.SkipWithError("load failed");
        // Freeing is inside the timed loop, as it is for the other decoders, and keeps rounds from
        // piling up bitmaps of 4096 x 4096.
        DeleteObject(LoadedBitmap);
        DeleteObject(LoadedPalette);
        LoadedBitmap = nullptr;
    }
    // Counts the 32-bit result, 67108864 bytes a round, and not the file size, so the rates for 8
    // and 24 bits compare directly.
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

void StbImage(benchmark::State &state) {
    const Picture &p = PictureOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int w, h, n;
        // The final 4 asks for four channels whatever the file holds, so both depths end as 32-bit
        // pixels.
        unsigned char *pixels = stbi_load(p.linux_path.c_str(), &w, &h, &n, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

void Sdl2(benchmark::State &state) {
    const Picture &p = PictureOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SDL_Surface *loaded = SDL_LoadBMP(p.linux_path.c_str());
        // The loaded surface need not be 32-bit, so the conversion is part of the timed work; it
        // makes a second surface, and both are freed each round.
        SDL_Surface *converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        benchmark::DoNotOptimize(converted);
        SDL_FreeSurface(converted);
        SDL_FreeSurface(loaded);
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

// The least any loader must do: read the file into memory it obtains, and write the 32-bit
// pixels once into memory it obtains, as every loader above does each time. The pixels come
// from the allocator the runtime's own bitmaps use.
void Floor(benchmark::State &state) {
    const Picture &p = PictureOf(static_cast<int>(state.range(0)));
    const std::size_t count = static_cast<std::size_t>(kSide) * kSide;
    // Filled before the loop, so its pages are already present and the copy pays for faults in the
    // destination alone.
    std::vector<std::uint32_t> source(count, 0x00808080u);
    for (auto _ : state) {
        std::FILE *f = std::fopen(p.linux_path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const std::size_t size = static_cast<std::size_t>(std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
        // Plain new leaves the bytes unset, so fread is the first to write them and no clearing is
        // added to the floor.
        std::unique_ptr<char[]> file(new char[size]);
        benchmark::DoNotOptimize(std::fread(file.get(), 1, size, f));
        std::fclose(f);
        auto pixels = hostwin::core::MakeLargeArray<std::uint32_t>(count);
        std::memcpy(pixels.get(), source.data(), count * 4);
        benchmark::DoNotOptimize(pixels.get());
        benchmark::DoNotOptimize(file.get());
        // Makes the compiler treat the copied pixels as read, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

// The same work into buffers kept from one round to the next: no page is faulted in.
void FloorWarm(benchmark::State &state) {
    const Picture &p = PictureOf(static_cast<int>(state.range(0)));
    const std::size_t count = static_cast<std::size_t>(kSide) * kSide;
    // Both vectors are filled here, which touches their pages before timing begins.
    std::vector<std::uint32_t> source(count, 0x00808080u), pixels(count);
    std::vector<char> file;
    for (auto _ : state) {
        std::FILE *f = std::fopen(p.linux_path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        // Allocates in the first round; later rounds find the same size and reuse the storage.
        file.resize(static_cast<std::size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(file.data(), 1, file.size(), f));
        std::fclose(f);
        std::memcpy(pixels.data(), source.data(), count * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}

} // namespace

// The argument is the bit depth, which each benchmark passes to PictureOf through state.range(0).
BENCHMARK(Ours)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(StbImage)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(Sdl2)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorWarm)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

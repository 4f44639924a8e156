// Helpers for the display's behaviour tests: files in the runtime's drive c:, small BMP and WAV
// images built byte by byte, and the saver run with a tail.
#pragma once

#include <windows.h>

#include <hostwin/testing.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include "bitmap_loader.h"
#include "bounce.h"
#include "settings.h"
#include "shell.h"
#include "wave.h"
}

#include "scenario.h"

namespace display_test {

namespace ht = hostwin::testing;
using Bytes = std::vector<std::uint8_t>;

// Supplies the display tests with input files and a way to run the saver on a timetable. Bmp and
// MakeWav build images in memory with the little-endian Put16 and Put32, and PlaceFile and
// WriteIni map a location to a Linux path and store the bytes through WriteBytes. A test places
// its files first, queues its observations with After, and then calls RunTail, which holds control
// until the saver ends. PixelColour is shared by the builder and the checks, so a picture's
// expected pixels need no second copy.
inline void WriteBytes(const std::string &linux_path, const Bytes &bytes) {
    std::filesystem::create_directories(std::filesystem::path(linux_path).parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a loader can open it.
    std::ofstream(linux_path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Places a file where a DOS path names it.
inline void PlaceFile(const char *dos_path, const Bytes &bytes) {
    WriteBytes(ht::LinuxPathOf(dos_path), bytes);
}

inline void WriteIni(const std::string &text) {
    WriteBytes(ht::WindowsDirectoryPath() + "/velmora.ini", Bytes(text.begin(), text.end()));
}

// Writes the low 16 bits, low byte first, so 0x1234 is stored as 34 12. The buffer must already
// reach at + 1; nothing here grows it.
inline void Put16(Bytes &b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v), b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(Bytes &b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Gives 0xRRGGBB. Red repeats every 4 columns and green every 11 rows, while the constant parts
// keep the channels at 40, 30 and 29 or more. Pixel (1, 2) has red 90, green 150 and blue 182.
inline std::uint32_t PixelColour(int x, int y) {
    // Never black, and different for neighbours on both axes.
    const int red = 40 + (50 * x) % 200, green = 30 + (60 * y) % 220,
              blue = 200 - (9 * x * y) % 180;
    return static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}

// A .BMP file: the file header, a 40- or 12-byte header, the colour table and the rows.
struct Bmp {
    int width = 4, height = 3, bits = 24;
    bool core = false;
    std::uint32_t compression = 0, clr_used = 0, size_image = 0;
    int table_entries = -1;           // -1: 2^bits for bits <= 8
    std::uint32_t off_bits = 0;       // 0: right behind the table
    int rows_written = -1;            // -1: all rows
    std::vector<std::uint32_t> table; // RGB colours; empty: a ramp

    // Rows are padded to a multiple of 4 bytes: 9 pixels at 8 bits make 72 bits, which round up to
    // 3 words or 12 bytes.
    int Stride() const {
        return ((bits * width + 31) / 32) * 4;
    }

    // Assembles the file from the fields without checking that they agree, so a test can claim one
    // thing in the header and store another.
    Bytes Build() const {
        const int entries = table_entries >= 0 ? table_entries : (bits <= 8 ? 1 << bits : 0);
        const int header = core ? 12 : 40;
        const int entry_size = core ? 3 : 4;
        const std::uint32_t offset = off_bits ? off_bits : 14 + header + entries * entry_size;
        const int rows = rows_written >= 0 ? rows_written : std::abs(height);
        // Zero filling leaves the fields not set below at 0, among them the file size at byte 2.
        Bytes b(14 + header + entries * entry_size, 0);
        b[0] = 'B', b[1] = 'M';
        Put32(b, 10, offset);
        Put32(b, 14, static_cast<std::uint32_t>(header));
        // The core header keeps width and height in 16 bits, the longer one in 32, so the later
        // fields sit at different places.
        if (core) {
            Put16(b, 18, static_cast<unsigned>(width)), Put16(b, 20, static_cast<unsigned>(height));
            Put16(b, 22, 1), Put16(b, 24, static_cast<unsigned>(bits));
        } else {
            Put32(b, 18, static_cast<std::uint32_t>(width));
            Put32(b, 22, static_cast<std::uint32_t>(height));
            Put16(b, 26, 1), Put16(b, 28, static_cast<unsigned>(bits));
            Put32(b, 30, compression), Put32(b, 34, size_image), Put32(b, 46, clr_used);
        }
        // Entries beyond the end of `table` take the ramp, even when some colours were given;
        // entry 1 of the ramp is red 3, green 254, blue 7.
        for (int i = 0; i < entries; ++i) {
            std::uint32_t rgb = i < static_cast<int>(table.size())
                                    ? table[i]
                                    : static_cast<std::uint32_t>((i * 3 & 255) << 16 |
                                                                 (255 - i) << 8 | (i * 7 & 255));
            std::size_t at = 14 + header + static_cast<std::size_t>(i) * entry_size;
            b[at] = rgb & 0xFF, b[at + 1] = (rgb >> 8) & 0xFF, b[at + 2] = (rgb >> 16) & 0xFF;
        }
        b.resize(offset, 0);
        // Stride is computed only inside this loop, so with rows_written at 0 an enormous width
        // never reaches its multiplication.
        for (int row = 0; row < rows; ++row) {
            // Bottom-up: the first row in the file is the picture's bottom row.
            const int y = height > 0 ? height - 1 - row : row;
            Bytes line(static_cast<std::size_t>(Stride()), 0);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c = PixelColour(x, y);
                if (bits >= 16) {
                    const int size = bits / 8;
                    // At 16 bits this stores the low two bytes of the colour; at 32 bits the
                    // fourth byte stays 0.
                    for (int i = 0; i < size && i < 3; ++i)
                        line[size * x + i] = static_cast<std::uint8_t>(c >> (8 * i));
                } else {
                    const int index = (x + 3 * y) % (1 << bits);
                    const int per_byte = 8 / bits;
                    // The leftmost pixel takes the highest bits of its byte: at 4 bits, x = 0 is
                    // shifted by 4 and x = 1 by 0. Pixel (0, 0) has index 0, so it shows the first
                    // table colour.
                    line[x / per_byte] |=
                        static_cast<std::uint8_t>(index << (bits * (per_byte - 1 - x % per_byte)));
                }
            }
            b.insert(b.end(), line.begin(), line.end());
        }
        return b;
    }
};

// A RIFF WAVE image of 16-bit mono PCM.
inline Bytes MakeWav(int rate, int frames) {
    Bytes b(44 + 2 * frames, 0);
    std::copy_n("RIFF", 4, b.begin());
    Put32(b, 4, static_cast<std::uint32_t>(36 + 2 * frames));
    std::copy_n("WAVEfmt ", 8, b.begin() + 8);
    Put32(b, 16, 16), Put16(b, 20, 1), Put16(b, 22, 1),
        Put32(b, 24, static_cast<std::uint32_t>(rate));
    Put32(b, 28, static_cast<std::uint32_t>(rate * 2)), Put16(b, 32, 2), Put16(b, 34, 16);
    std::copy_n("data", 4, b.begin() + 36);
    Put32(b, 40, static_cast<std::uint32_t>(2 * frames));
    for (int i = 0; i < frames; ++i)
        Put16(b, 44 + 2 * i, static_cast<unsigned>((i * 37) & 0x7FFF));
    return b;
}

// SaverMain takes a writable, zero-terminated tail, so the text is copied into a buffer that lives
// until it returns.
inline long long RunTail(const std::string &tail) {
    std::vector<char> text(tail.begin(), tail.end());
    text.push_back('\0');
    return SaverMain(GetModuleHandleA(nullptr), nullptr, text.data(), SW_SHOWDEFAULT);
}

// The delay counts from the moment of this call, not from the start of the saver.
template <typename F> void After(std::uint64_t delay, F action) {
    ht::ScheduleCall(ht::Now() + delay, action);
}

} // namespace display_test

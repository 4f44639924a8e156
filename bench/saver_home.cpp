/*
 * Makes a throwaway directory laid out as a runtime home, with a generated bitmap and a settings
 * file that points to it, and removes it all again on destruction. It also adds up a process's
 * user and system time from its rusage. An object must outlive the processes that use its path.
 */
#include "saver_home.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bench {

namespace {

void Put32(std::ofstream &out, std::uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}

void Put16(std::ofstream &out, std::uint16_t v) {
    const char b[2] = {char(v), char(v >> 8)};
    out.write(b, 2);
}

} // namespace

SaverHome::~SaverHome() {
    if (!path_.empty()) {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

SaverHome::SaverHome(const char *name, int side, const std::string &settings) {
    std::string pattern = std::string("/tmp/velmora-") + name + "-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return;
    path_ = pattern;
    const std::string &dir = path_;
    std::filesystem::create_directories(dir + "/drive_c/windows");
    std::ofstream bmp(dir + "/drive_c/bench.bmp", std::ios::binary);
    // Rows are written without padding, so side * 3 must be a multiple of four: side 256 gives
    // rows of 768 and a size of 196662.
    const std::uint32_t row = side * 3, size = 54 + row * side;
    bmp.write("BM", 2);
    Put32(bmp, size);
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, side);
    Put32(bmp, side);
    Put16(bmp, 1);
    Put16(bmp, 24);
    // These 24 zero bytes complete the 40-byte info header, leaving the pixels uncompressed.
    for (int i = 0; i < 6; ++i)
        Put32(bmp, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Blue, green, red, with the same formula as PictureAt in bare_floor.cpp.
            const char px[3] = {char(x), char(y), char(0x80 | ((x ^ y) & 0x7F))};
            bmp.write(px, 3);
        }
    std::ofstream ini(dir + "/drive_c/windows/velmora.ini", std::ios::binary);
    // The extra lines land in the same section, and each must bring its own line end.
    ini << "[Velmora Screen Saver]\r\nSpeed=500\r\nBitFile=C:\\bench.bmp\r\n" << settings;
}

double CpuSeconds(const rusage &u) {
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace bench

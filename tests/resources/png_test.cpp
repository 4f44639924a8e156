// Frames written by the headless backend, read back by libpng's own reader pixel for pixel: the
// file must be an 8-bit RGB image that a standard decoder takes without complaint.
#include "drivers/headless/png.h"

#include <png.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hostwin::backend::WritePng;

// Pixels run row by row from the top, each 0xRRGGBB in the low 24 bits.
struct Picture {
    int width, height;
    std::vector<std::uint32_t> pixels;
};

// Gives each test a fresh directory of its own, so tests cannot see each other's files and a
// directory listing shows only what the test wrote.
class PngTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so the name has to be in a writable string, which
        // holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "hostwin-png-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Path(const std::string &name) const {
        return (dir_ / name).string();
    }

    // What libpng makes of the file: width, height, then RGB bytes; empty when it refuses it or
    // finds anything but 8-bit RGB without alpha.
    static std::vector<std::uint8_t> Decode(const std::string &png) {
        png_image image{};
        // libpng requires the version to be set and the rest of the struct to be zero before it
        // reads.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, png.c_str())) {
            ADD_FAILURE() << png << ": " << image.message;
            return {};
        }
        std::vector<std::uint8_t> decoded;
        // Each side is stored as four bytes, highest first: 640 becomes 0, 0, 2, 128. Expected
        // builds the same layout, so one comparison covers size and pixels.
        for (const png_uint_32 side : {image.width, image.height})
            for (int shift = 24; shift >= 0; shift -= 8)
                decoded.push_back(static_cast<std::uint8_t>(side >> shift));
        // Grey, palette, alpha and 16-bit files each report another format value. Without this
        // check libpng would go on to deliver them in their own layout.
        if (image.format != PNG_FORMAT_RGB) {
            ADD_FAILURE() << png << ": format " << image.format << ", not 8-bit RGB";
            // Reading has begun but will not be finished, so libpng's state has to be released
            // here. When one of its read calls fails, libpng releases it itself.
            png_image_free(&image);
            return {};
        }
        const std::size_t header = decoded.size();
        decoded.resize(header + PNG_IMAGE_SIZE(image));
        // A row stride of 0 means tightly packed rows. No background or colour map is needed for
        // plain RGB.
        if (!png_image_finish_read(&image, nullptr, decoded.data() + header, 0, nullptr)) {
            ADD_FAILURE() << png << ": " << image.message;
            return {};
        }
        return decoded;
    }

    // A file that is missing or cannot be opened reads as empty, which the callers see as a
    // difference.
    static std::vector<std::uint8_t> ReadFile(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::vector<std::uint8_t> Expected(const Picture &p) {
        std::vector<std::uint8_t> e;
        for (int shift = 24; shift >= 0; shift -= 8)
            e.push_back(static_cast<std::uint8_t>(p.width >> shift));
        for (int shift = 24; shift >= 0; shift -= 8)
            e.push_back(static_cast<std::uint8_t>(p.height >> shift));
        // Red, green and blue are taken from the low 24 bits; the top byte is dropped, just as
        // WritePng must ignore it.
        for (std::uint32_t px : p.pixels) {
            e.push_back(static_cast<std::uint8_t>(px >> 16));
            e.push_back(static_cast<std::uint8_t>(px >> 8));
            e.push_back(static_cast<std::uint8_t>(px));
        }
        return e;
    }

    fs::path dir_;
};

// Calls the function once per pixel, row by row from left to right. Generators that draw random
// numbers depend on that order to give the same picture each time.
Picture Filled(int w, int h, const std::function<std::uint32_t(int, int)> &at) {
    Picture p{w, h, {}};
    p.pixels.reserve(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels.push_back(at(x, y));
    return p;
}

// A frame as the saver shows it: black, with a noisy bitmap somewhere.
Picture Frame(int w, int h, int bx, int by, int bw, int bh) {
    // The fixed seed makes equal arguments give equal frames from run to run.
    std::mt19937 random(7);
    return Filled(w, h, [&](int x, int y) -> std::uint32_t {
        const bool inside = x >= bx && x < bx + bw && y >= by && y < by + bh;
        return inside ? random() & 0xFFFFFF : 0;
    });
}

struct PictureCase {
    const char *what;
    // A function, so that a picture is built only when its test runs and not while the table is
    // set up.
    std::function<Picture()> make;
};

// In "HighByteIgnored" the pixel at x 2, y 1 is 0xAB123468 and must decode to 12 34 68, without
// the AB.
const PictureCase kPictures[] = {
    {"OnePixel", [] { return Filled(1, 1, [](int, int) { return 0xFFFFFFu; }); }},
    {"HighByteIgnored",
     [] { return Filled(3, 2, [](int x, int y) { return 0xAB123456u + x + 16 * y; }); }},
    {"SaverFrame", [] { return Frame(640, 480, 201, 117, 100, 80); }},
    {"BitmapAtTheEdges", [] { return Frame(320, 200, 0, 0, 320, 1); }},
    {"Noise",
     [] {
         std::mt19937 random(11);
         return Filled(257, 13, [&](int, int) { return random() & 0xFFFFFFu; });
     }},
    {"NoiseOverSeveralBlocks",
     [] {
         // 200 by 200 pixels are 120,000 bytes that hardly compress, more than the 65,535 a stored
         // deflate block can hold.
         std::mt19937 random(13);
         return Filled(200, 200, [&](int, int) { return random() & 0xFFFFFFu; });
     }},
    {"Gradient",
     [] {
         // The masks make the colours wrap after 256, so column 256 starts again with red 0.
         return Filled(400, 300, [](int x, int y) {
             return static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 |
                                               ((x + y) & 0xFF));
         });
     }},
    {"RepeatsFarApart",
     [] {
         // A 9000-pixel pattern repeated: matches 27000 bytes back, near the window's end.
         std::mt19937 random(3);
         std::vector<std::uint32_t> pattern(9000);
         for (auto &p : pattern)
             p = random() & 0xFFFFFF;
         // The index runs on across rows: row 1 starts at 16384 % 9000 = 7384, so the repeats do
         // not line up with the rows.
         return Filled(16384, 3, [&](int x, int y) { return pattern[(y * 16384 + x) % 9000]; });
     }},
    {"LongRunsOfOneColour",
     [] {
         // Runs of 300 pixels are 900 bytes, longer than the 258 a single deflate match can cover.
         // Adding y swaps the two colours from row to row.
         return Filled(1000, 50,
                       [](int x, int y) { return (x / 300 + y) % 2 ? 0x808080u : 0x0000FFu; });
     }},
};

void PrintTo(const PictureCase &c, std::ostream *os) {
    *os << c.what;
}

class PngPicture : public PngTest, public testing::WithParamInterface<PictureCase> {};

TEST_P(PngPicture, DecodesToTheSamePixels) {
    const Picture p = GetParam().make();
    const std::string path = Path("frame.png");
    ASSERT_TRUE(WritePng(path, p.width, p.height, p.pixels));
    // Compared with == so that a failure does not print hundreds of thousands of bytes.
    EXPECT_TRUE(Decode(path) == Expected(p)) << "decoded pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Frames, PngPicture, testing::ValuesIn(kPictures),
                         [](const auto &info) { return std::string(info.param.what); });

TEST_F(PngTest, BlackFrameIsCompressed) {
    const Picture black = Filled(640, 480, [](int, int) { return 0u; });
    const std::string path = Path("black.png");
    ASSERT_TRUE(WritePng(path, black.width, black.height, black.pixels));
    // Stored blocks would need over 900 KB; the headless backend writes many such frames.
    EXPECT_LT(fs::file_size(path), 8u * 1024u);
    // A small file alone proves little; it must still hold the whole black frame.
    EXPECT_TRUE(Decode(path) == Expected(black));
}

TEST_F(PngTest, RefusesBadArgumentsAndLeavesTheOldFile) {
    const Picture good = Filled(4, 4, [](int x, int) { return x * 0x101010u; });
    const std::string path = Path("kept.png");
    ASSERT_TRUE(WritePng(path, 4, 4, good.pixels));
    // The bytes of the good file, against which the same path is compared after the failures.
    const auto before = ReadFile(path);
    EXPECT_FALSE(WritePng(path, 0, 4, good.pixels));
    EXPECT_FALSE(WritePng(path, 4, -4, good.pixels));
    // 5 by 4 needs 20 pixels and 16 are given. The next call needs only 8, and a surplus is
    // refused too.
    EXPECT_FALSE(WritePng(path, 5, 4, good.pixels)); // fewer pixels than the size needs
    EXPECT_FALSE(WritePng(path, 2, 4, good.pixels)); // more
    // The product is 2 to the power of 40, which would wrap to 0 in 32 bits, so the size check
    // must not be done in that width.
    EXPECT_FALSE(WritePng(path, 1 << 20, 1 << 20, good.pixels));
    EXPECT_FALSE(WritePng(Path("missing/dir/frame.png"), 4, 4, good.pixels));
    EXPECT_FALSE(WritePng(dir_.string(), 4, 4, good.pixels)); // a directory is no file
    EXPECT_EQ(ReadFile(path), before);
    // Nothing half-written is left behind by the failures.
    std::vector<std::string> names;
    // Lists the directory itself, so a temporary file under another name would show up as well.
    for (const auto &e : fs::directory_iterator(dir_))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.png"});
}

// One thread rewrites a file while another keeps reading it. Whatever the reader gets must equal
// one of the two finished files byte for byte, so the test also relies on WritePng giving the same
// bytes for the same picture.
TEST_F(PngTest, ReaderSeesOnlyWholeFrames) {
    const Picture a = Frame(320, 240, 10, 10, 60, 40);
    const Picture b = Frame(320, 240, 200, 150, 100, 80);
    ASSERT_TRUE(WritePng(Path("a.png"), a.width, a.height, a.pixels));
    ASSERT_TRUE(WritePng(Path("b.png"), b.width, b.height, b.pixels));
    const auto bytes_a = ReadFile(Path("a.png"));
    const auto bytes_b = ReadFile(Path("b.png"));
    // If the two files were equal, the reader could not tell old from new and the test would show
    // nothing.
    ASSERT_NE(bytes_a, bytes_b);

    const std::string path = Path("live.png");
    // The file exists before the reader starts, so an empty read later means that it vanished
    // during a replacement.
    ASSERT_TRUE(WritePng(path, a.width, a.height, a.pixels));
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        // The body runs before the flag is tested, so there is at least one read even if the
        // writer finishes first.
        do {
            const auto seen = ReadFile(path);
            if (seen != bytes_a && seen != bytes_b)
                ++torn;
            ++reads;
        } while (!done);
    });
    bool all_written = true;
    for (int i = 0; i < 200; ++i) {
        // Starts with b, as a is already in place, so each write changes the content.
        const Picture &p = i % 2 ? a : b;
        // The write stands on the left of && so that it still happens after an earlier one has
        // failed.
        all_written = WritePng(path, p.width, p.height, p.pixels) && all_written;
    }
    done = true;
    // The reader must have ended before its counts are judged and before TearDown removes the
    // directory.
    reader.join();
    EXPECT_TRUE(all_written);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

} // namespace

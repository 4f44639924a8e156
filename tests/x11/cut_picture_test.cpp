// velmora /s on an X display with a picture file that ends inside its pixel rows: the rows it
// holds are drawn as they are, the rest of the picture in colour 0.
#include "x11_fixture.h"

#include <X11/keysym.h>

using namespace x11_test;

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kSpeed = 50;
const char *const kSaverClass = "WindowsScreenSaverClass";

// An uncompressed bottom-up file of 8 bits (a whole table, its first entry not black, so that
// colour 0 shows; the pixels use the next 15) or 24 bits. No pixel colour is black, and
// neighbours differ.
struct CutBmp {
    int bits, width, height;
    std::size_t kept; // pixel bytes left in the file

    static constexpr int kEntries = 256, kUsed = 16;
    int Stride() const {
        return (bits * width + 31) / 32 * 4;
    }
    static std::uint32_t Entry(int i) {
        return i == 0 ? 0x3366CCu : PictureColour(i % 7, i / 7 + 2);
    }
    std::uint32_t Colour(int x, int y) const {
        return bits == 8 ? Entry(1 + (x + 3 * y) % (kUsed - 1)) : PictureColour(x, y);
    }

    std::vector<std::uint8_t> File() const {
        const int entries = bits == 8 ? kEntries : 0;
        const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(entries);
        const std::size_t whole = offset + static_cast<std::size_t>(Stride()) * height;
        std::vector<std::uint8_t> b(whole, 0);
        const auto put = [&b](std::size_t at, std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        b[0] = 'B', b[1] = 'M';
        put(2, static_cast<std::uint32_t>(whole), 4); // the size of the file before the cut
        put(10, offset, 4);
        put(14, 40, 4);
        put(18, static_cast<std::uint32_t>(width), 4);
        put(22, static_cast<std::uint32_t>(height), 4);
        put(26, 1, 2);
        put(28, static_cast<std::uint32_t>(bits), 2);
        for (int i = 0; i < entries; ++i)
            put(54 + 4 * static_cast<std::size_t>(i), Entry(i), 3);
        for (int row = 0; row < height; ++row) {
            const int y = height - 1 - row;
            const std::size_t line = offset + static_cast<std::size_t>(row * Stride());
            for (int x = 0; x < width; ++x) {
                if (bits == 8)
                    b[line + static_cast<std::size_t>(x)] =
                        static_cast<std::uint8_t>(1 + (x + 3 * y) % (kUsed - 1));
                else
                    put(line + 3 * static_cast<std::size_t>(x), Colour(x, y), 3);
            }
        }
        b.resize(offset + kept);
        return b;
    }

    // A pixel shows when all its bytes are in the file; any other is colour 0.
    Image Expected() const {
        Image image{width, height, {}};
        const std::size_t bytes = static_cast<std::size_t>(bits / 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t end = static_cast<std::size_t>(height - 1 - y) * Stride() +
                                        bytes * static_cast<std::size_t>(x) + bytes;
                const std::uint32_t zero = bits == 8 ? Entry(0) : 0;
                image.pixels.push_back(end <= kept ? Colour(x, y) : zero);
            }
        return image;
    }
};

TEST(CutPicture, TheRowsReadShowPixelForPixelAndTheRestInColourZero) {
    struct Case {
        const char *name;
        CutBmp bmp;
    };
    const Case cases[] = {
        {"8 bits, cut five pixels into the third row", {8, 9, 5, 2 * 12 + 5}},
        {"24 bits, cut two pixels into the second row", {24, 7, 5, 24 + 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        XServer server(kWidth, kHeight);
        ASSERT_TRUE(server.Ok()) << "no private X server";
        Home home;
        InstallPicture(home, kSpeed, c.bmp.File());
        MovePointer(server.X(), 200, 150);
        auto saver = Start(server, home, VELMORA_BINARY, {"/s"}, "velmora");
        ASSERT_TRUE(WaitForWindow(server.X(), kSaverClass, "Screen Saver", saver->Pid()))
            << saver->Log();

        // The picture walks; a reading taken while a step is drawn is taken again.
        const Image expected = c.bmp.Expected();
        std::optional<Point> at;
        EXPECT_TRUE(WaitUntil([&] {
            return (at = FindImage(CaptureScreen(server.X()), expected)).has_value();
        })) << "the picture is not on the screen as expected";
        EXPECT_TRUE(saver->Running()) << saver->Log();
        PressKey(server.X(), XK_space);
        EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
    }
}

} // namespace

// Every outcome of the .BMP loader, from small files made here.
#include "display_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <functional>

using namespace display_test;

namespace {

// Feeds the bitmap loader small files, whole, damaged or mislabelled, and checks its result code,
// the bitmap and palette it leaves in its globals, the pixels in the window and the resources
// still held. Built shapes a file from a default Bmp, and Load runs one load in its own scenario
// and carries the findings out as text notes. Tests that need faults, used memory or memory
// figures open a scenario themselves. In each scenario the file and the window exist before
// LoadBitmapFile is called, because it takes both.
constexpr const char *kPath = "c:\\pictures\\fixture.bmp";

// The class has no background brush and leaves messages to DefWindowProcA, so the window adds no
// colours of its own to what the loader draws.
HWND TestWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LoaderTest";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "LoaderTest", "Loader", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Reads through a memory DC and returns 0xRRGGBB, the form PixelColour uses, whereas a COLORREF
// holds red in its lowest byte. The bitmap must not be selected into another DC at the time, as
// GDI allows one at once.
std::uint32_t BitmapPixel(HBITMAP bitmap, int x, int y) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    COLORREF c = GetPixel(memory, x, y);
    // The bitmap has to be selected out again before the DC goes, so that it stays free for later
    // use.
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return static_cast<std::uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
}

// What one load left behind, rebuilt from the scenario's notes. The numbers and sizes stay in text
// form: `size` is like "4x3" and `first_pixel` is a decimal number.
struct Loaded {
    bool finished = false;
    int result = -1;
    bool bitmap = false;
    std::string size, first_pixel, palette;
    bool drawn = false;
};

// Loads `bytes` (or nothing, for a missing file) in a fresh process, with `setup` run first.
Loaded Load(
    const Bytes *bytes, const std::function<void()> &setup = [] {}) {
    auto outcome = scenario::Run([&]() -> long long {
        // A null pointer places no file, which is how the missing-file case is made.
        if (bytes)
            PlaceFile(kPath, *bytes);
        HWND window = TestWindow();
        // Runs once the file and window are in place, directly before the load, so what it
        // arranges does not disturb their creation.
        setup();
        int result = LoadBitmapFile(window, kPath);
        scenario::Note("bitmap", LoadedBitmap != nullptr);
        // The details are taken only if a bitmap exists; after a failed load, the note above is
        // the one recorded.
        if (LoadedBitmap) {
            BITMAP bm = {};
            GetObjectA(LoadedBitmap, sizeof bm, &bm);
            scenario::Note("size=" + std::to_string(bm.bmWidth) + "x" +
                           std::to_string(bm.bmHeight));
            scenario::Note("first_pixel", BitmapPixel(LoadedBitmap, 0, 0));
            // Compares the window with the bitmap itself rather than with an expected colour, so
            // it tests the drawing apart from the decoding.
            scenario::Note("drawn", ht::PixelAt(window, 0, 0) == BitmapPixel(LoadedBitmap, 0, 0));
            PALETTEENTRY entries[256] = {};
            // The count is the number of entries the palette really has, up to 256; the note joins
            // it to the colour of entry 1, as in "256:64,80,96".
            UINT count = GetPaletteEntries(LoadedPalette, 0, 256, entries);
            scenario::Note(
                "palette=" + std::to_string(count) + ":" + std::to_string(entries[1].peRed) + "," +
                std::to_string(entries[1].peGreen) + "," + std::to_string(entries[1].peBlue));
            scenario::Note("stock_palette", LoadedPalette == GetStockObject(DEFAULT_PALETTE));
        }
        return result;
    });
    Loaded l;
    l.finished = outcome.finished;
    l.result = static_cast<int>(outcome.result);
    l.bitmap = outcome.Note("bitmap") == "1";
    l.size = outcome.Note("size");
    l.first_pixel = outcome.Note("first_pixel");
    l.palette = outcome.Note("palette");
    l.drawn = outcome.Note("drawn") == "1";
    return l;
}

// Starts from a 4 x 3, 24-bit picture with a 40-byte header, so a case names just what differs
// from that.
Bytes Built(const std::function<void(Bmp &)> &shape) {
    Bmp bmp;
    shape(bmp);
    return bmp.Build();
}

// Walks through the loader's codes: 0 loaded, 1 no file, 3 not a bitmap or cut before the pixels,
// 4 a header length or depth it does not take, 5 compressed, 6 a size it cannot use. Code 2, a
// failed read, needs a fault and is tested further down.
TEST(BitmapLoader, ResultOfEachKindOfFile) {
    struct Case {
        const char *name;
        Bytes bytes;
        int result;
        bool bitmap;
    };
    Bytes not_bm = Built([](Bmp &) {});
    not_bm[0] = 'M';
    Bytes short_header = Built([](Bmp &) {});
    // One byte less than the 14-byte file header.
    short_header.resize(13);
    Bytes length_108 = Built([](Bmp &) {});
    Put32(length_108, 14, 108);
    Bytes cut_in_header = Built([](Bmp &) {});
    // Keeps the file header and 16 of the 40 bytes that follow it.
    cut_in_header.resize(30);
    Bytes beyond_end = Built([](Bmp &) {});
    // Moves the stated start of the pixels far past the end, while the rows remain in the file;
    // the load is still expected to succeed.
    Put32(beyond_end, 10, 100000);
    Bytes cut_in_table = Built([](Bmp &b) { b.bits = 8; });
    // Keeps 100 of the table's 1024 bytes.
    cut_in_table.resize(14 + 40 + 100);
    const Case cases[] = {
        {"24-bit", Built([](Bmp &) {}), 0, true},
        {"8-bit with its 256 colours", Built([](Bmp &b) { b.bits = 8; }), 0, true},
        {"4-bit", Built([](Bmp &b) { b.bits = 4; }), 0, true},
        {"1-bit", Built([](Bmp &b) { b.bits = 1; }), 0, true},
        {"4-bit core header", Built([](Bmp &b) { b.bits = 4, b.core = true; }), 0, true},
        {"24-bit core header", Built([](Bmp &b) { b.core = true; }), 0, true},
        {"image size 0", Built([](Bmp &b) { b.size_image = 0; }), 0, true},
        {"image size wrong", Built([](Bmp &b) { b.size_image = 7; }), 0, true},
        {"not BM", not_bm, 3, false},
        {"shorter than 14 bytes", short_header, 3, false},
        {"cut inside the header", cut_in_header, 3, false},
        {"cut inside the colour table", cut_in_table, 3, false},
        {"header length 108", length_108, 4, false},
        {"16-bit", Built([](Bmp &b) { b.bits = 16; }), 4, false},
        {"32-bit", Built([](Bmp &b) { b.bits = 32; }), 4, false},
        {"run-length 8-bit", Built([](Bmp &b) { b.bits = 8, b.compression = 1; }), 5, false},
        {"run-length 16-bit (compression is tested first)",
         Built([](Bmp &b) { b.bits = 16, b.compression = 2; }), 5, false},
        {"8-bit claiming 16 colours, only 16 stored, file long enough", Built([](Bmp &b) {
             // The table stores 64 bytes and the rows 2048, so the file has 2166 bytes. That is
             // more than the 1078 needed for both headers and a table of 256 entries, so the load
             // succeeds.
             b.bits = 8, b.clr_used = 16, b.table_entries = 16, b.width = 64, b.height = 32;
         }),
         0, true},
        {"8-bit claiming 16 colours, too short for 256", Built([](Bmp &b) {
             // Here the rows add just 8 bytes, for 126 in total, well short of the 1078 that a
             // 256-entry table would need.
             b.bits = 8, b.clr_used = 16, b.table_entries = 16, b.width = 4, b.height = 2;
         }),
         3, false},
        // The rows the file lacks are cleared; what they show is the next test's concern.
        {"pixel rows missing", Built([](Bmp &b) { b.rows_written = 1; }), 0, true},
        {"pixels begin beyond the end", beyond_end, 0, true},
        {"negative height", Built([](Bmp &b) { b.height = -3; }), 6, false},
        {"size beyond 32 bits", Built([](Bmp &b) { b.width = 0x7FFFFFF0, b.rows_written = 0; }), 6,
         false},
        {"colour count above 256", Built([](Bmp &b) { b.bits = 8, b.clr_used = 5000; }), 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l = Load(&c.bytes);
        // Checked first, since the other findings mean nothing if the scenario did not run to its
        // end.
        ASSERT_TRUE(l.finished);
        EXPECT_EQ(l.result, c.result);
        EXPECT_EQ(l.bitmap, c.bitmap);
    }
    SCOPED_TRACE("missing file");
    EXPECT_EQ(Load(nullptr).result, 1);
}

// Checks content where the test above checks codes. Pixel (0, 0) has colour index 0, so in the
// table cases it must show the first table colour, and entry 1 of the palette must be the second.
TEST(BitmapLoader, PicturesArriveWholeAndAreDrawnAtTheOrigin) {
    struct Case {
        const char *name;
        Bytes bytes;
        std::string size;
        std::uint32_t first_pixel;
        std::string palette; // entries, and the colour of entry 1
    };
    const Case cases[] = {
        {"24-bit", Built([](Bmp &) {}), "4x3", PixelColour(0, 0), "20:"},
        {"24-bit core", Built([](Bmp &b) { b.core = true; }), "4x3", PixelColour(0, 0), "20:"},
        {"8-bit", Built([](Bmp &b) {
             // 0x405060 is 64, 80, 96 in decimal, which is what the palette text expects.
             b.bits = 8, b.table = {0x102030, 0x405060};
         }),
         "4x3", 0x102030, "256:64,80,96"},
        {"4-bit core", Built([](Bmp &b) {
             b.bits = 4, b.core = true, b.table = {0xA0B0C0, 0x0D0E0F};
         }),
         "4x3", 0xA0B0C0, "16:13,14,15"},
        {"1-bit", Built([](Bmp &b) {
             b.bits = 1, b.width = 9, b.table = {0xFFFFFF, 0x000080};
         }),
         "9x3", 0xFFFFFF, "2:0,0,128"},
        {"core width 40000", Built([](Bmp &b) {
             // 40000 does not fit a signed 16-bit number, so this fails if the core header's width
             // is read as signed.
             b.bits = 1, b.core = true, b.width = 40000, b.height = 1,
             b.table = {0x111111, 0x222222};
         }),
         "40000x1", 0x111111, "2:34,34,34"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l = Load(&c.bytes);
        ASSERT_EQ(l.result, 0);
        EXPECT_EQ(l.size, c.size);
        EXPECT_EQ(l.first_pixel, std::to_string(c.first_pixel));
        // Compares only as many characters as the case gives, so "20:" checks the entry count and
        // leaves the colour open.
        EXPECT_EQ(l.palette.substr(0, c.palette.size()), c.palette);
        EXPECT_TRUE(l.drawn);
    }
}

// A file that ends inside its rows: the bytes it holds show as they are, every byte after them
// as zero (colour 0 of the table, black at 24 bits), whatever the memory held before the load.
TEST(BitmapLoader, AFileCutInsideItsRowsShowsTheRowsReadAndColourZeroForTheRest) {
    struct Case {
        const char *name;
        Bmp bmp;
        // Counted from the start of the pixels, not of the file. With 12-byte rows, 2 * 12 + 5
        // keeps two full rows and five pixels of the third.
        std::size_t kept; // pixel bytes left in the file
    };
    Bmp eight;
    eight.bits = 8, eight.width = 9, eight.height = 5, eight.table = {0x3366CC}; // stride 12
    Bmp twenty_four;
    twenty_four.width = 4, twenty_four.height = 3; // stride 12
    const Case cases[] = {
        {"8-bit, cut inside the third row", eight, 2 * 12 + 5},
        {"8-bit, cut after the second row", eight, 2 * 12},
        {"8-bit, no pixel bytes at all", eight, 0},
        {"24-bit, cut two pixels into the second row", twenty_four, 12 + 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes whole = c.bmp.Build();
        // Reads the pixel offset back from bytes 10 to 13, low byte first, as Put32 stored it.
        const std::uint32_t offset = whole[10] | whole[11] << 8 | whole[12] << 16 | whole[13] << 24;
        Bytes cut = whole;
        cut.resize(offset + c.kept);
        const std::size_t stride = static_cast<std::size_t>(c.bmp.Stride());

        // What the whole file shows where its bytes are kept, and zero bytes elsewhere.
        std::vector<std::uint32_t> expected;
        for (int y = 0; y < c.bmp.height; ++y)
            for (int x = 0; x < c.bmp.width; ++x) {
                // Rows are stored from the bottom up, so the cut takes away the top of the
                // picture: with 5 rows of 12 bytes, y = 4 starts at byte 0 and y = 0 at byte 48.
                const std::size_t row = static_cast<std::size_t>(c.bmp.height - 1 - y) * stride;
                if (c.bmp.bits == 24) {
                    // A pixel counts as kept when its three bytes are all there. With 18 bytes
                    // kept, x = 1 of the second stored row ends at 12 + 3 + 3 = 18 and stays,
                    // while x = 2 would end at 21 and is expected black.
                    const bool kept = row + 3 * static_cast<std::size_t>(x) + 3 <= c.kept;
                    expected.push_back(kept ? PixelColour(x, y) : 0);
                } else {
                    const std::size_t at = row + static_cast<std::size_t>(x);
                    // A byte past the cut stands for index 0, so the expected colour is the
                    // table's first entry and not necessarily black.
                    const std::size_t index = at < c.kept ? whole[offset + at] : 0;
                    // Table entries are 4 bytes in the order blue, green, red, behind the 14 and
                    // 40 bytes of headers.
                    const std::uint8_t *e = &whole[14 + 40 + 4 * index];
                    expected.push_back(static_cast<std::uint32_t>(e[2] << 16 | e[1] << 8 | e[0]));
                }
            }

        auto outcome = scenario::Run([&]() -> long long {
            PlaceFile(kPath, cut);
            HWND window = TestWindow();
            // The pixel block's size used and let go, full of a pattern the rows must not show.
            const SIZE_T block_size = stride * static_cast<SIZE_T>(c.bmp.height);
            // If the loader's own block reuses this memory, rows it failed to clear would show the
            // pattern instead of zero.
            HGLOBAL used = GlobalAlloc(GMEM_MOVEABLE, block_size);
            std::memset(GlobalLock(used), 0xA5, block_size);
            GlobalUnlock(used);
            GlobalFree(used);
            const int result = LoadBitmapFile(window, kPath);
            const auto image = ht::ReadBitmap(LoadedBitmap);
            // Adding 100 keeps a missing bitmap apart from the loader's own codes, even when the
            // loader reported 0.
            if (!image)
                return 100 + result;
            int wrong = 0;
            for (int y = 0; y < c.bmp.height; ++y)
                for (int x = 0; x < c.bmp.width; ++x) {
                    const std::uint32_t want =
                        expected[static_cast<std::size_t>(y * c.bmp.width + x)];
                    const std::uint32_t in_bitmap =
                        image->pixels[static_cast<std::size_t>(y * image->width + x)];
                    const std::uint32_t on_screen = ht::PixelAt(window, x, y);
                    // The count goes up for each mismatch, but only the first is described, since
                    // the increment is tested against zero before it takes effect.
                    if ((in_bitmap != want || on_screen != want) && wrong++ == 0)
                        scenario::Note("first_wrong=" + std::to_string(x) + "," +
                                       std::to_string(y) + ": " + std::to_string(in_bitmap) +
                                       " in the bitmap, " + std::to_string(on_screen) +
                                       " on the screen, " + std::to_string(want) + " expected");
                }
            scenario::Note("wrong", wrong);
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.Note("wrong"), "0") << outcome.Note("first_wrong");
    }
}

// The largest amount of memory this process has held since `ResetPeakMemory`, in KiB.
long PeakMemoryKib() {
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// Writing 5 to clear_refs makes Linux restart the peak from the current resident size. Without it,
// an earlier peak could hide the growth caused by the load.
bool ResetPeakMemory() {
    std::FILE *refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool reset = std::fputs("5", refs) >= 0;
    // The text may leave the buffer only at the close, so its result counts too. Closing comes
    // first in the expression, so the file is closed even if fputs failed.
    return std::fclose(refs) == 0 && reset;
}

// A file of 154 bytes whose header claims 18000 x 18000 at 24 bits (972 MB of rows) costs what
// it holds: the rows it does not have read as zero without being written.
TEST(BitmapLoader, AShortFileClaimingAHugePictureCostsWhatItHolds) {
    Bmp huge;
    huge.width = huge.height = 18000;
    huge.rows_written = 0;
    Bytes file = huge.Build();
    // The headers take 54 bytes, so 100 bytes of filler follow them.
    file.resize(154, 0x5A); // 100 bytes of pixels
    auto outcome = scenario::Run([&]() -> long long {
        PlaceFile(kPath, file);
        HWND window = TestWindow();
        if (!ResetPeakMemory())
            return -1;
        // Taken after the reset and right before the load, so the difference covers the load and
        // not the set-up.
        const long before = PeakMemoryKib();
        const int result = LoadBitmapFile(window, kPath);
        scenario::Note("grew_kib", PeakMemoryKib() - before);
        scenario::Note("corner", ht::PixelAt(window, 0, 0));
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    // -1 comes from the failed reset above, before the loader was called, so the test is skipped
    // instead of failed.
    if (outcome.result == -1)
        GTEST_SKIP() << "this system cannot reset a process's peak memory";
    EXPECT_EQ(outcome.result, 0);
    // The limit is 64 MiB, far below the 972 MB claimed, so clearing the rows by writing to them
    // would exceed it.
    EXPECT_LT(std::stol(outcome.Note("grew_kib")), 64L * 1024) << "KiB";
    // The window shows the picture's top rows, the last of the file, which it does not hold.
    EXPECT_EQ(outcome.Note("corner"), "0");
}

// Breaks the load at successive stages and counts what remains. On success one palette and one
// bitmap stay, held in LoadedPalette and LoadedBitmap; on failure neither may. Global blocks and
// open files must be gone in both cases.
TEST(BitmapLoader, FailuresLetGoOfWhatTheyHeld) {
    struct Case {
        const char *name;
        std::function<void()> fault;
        int result;
        const char *palettes_left, *bitmaps_left;
    };
    const Case cases[] = {
        {"no fault", [] {}, 0, "1", "1"},
        {"pixel read fails", [] { ht::FailFileRead(kPath, 5); }, 2, "0", "0"},
        {"no memory for the header block", [] { ht::FailGlobalAlloc(1); }, 6, "0", "0"},
        {"no memory for the palette block", [] { ht::FailGlobalAlloc(2); }, 6, "0", "0"},
        {"no memory for the pixel block", [] { ht::FailGlobalAlloc(3); }, 6, "0", "0"},
        // Short pixel data is no failure: the bitmap is made from the rows that were read.
        {"pixel read comes up short", [] { ht::ShortenFileRead(kPath, 5, 10); }, 0, "1", "1"},
    };
    // At 8 bits the file has a colour table, so the load creates a palette as well as a bitmap and
    // both can be counted.
    Bytes eight_bit = Built([](Bmp &b) { b.bits = 8; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = scenario::Run([&]() -> long long {
            PlaceFile(kPath, eight_bit);
            HWND window = TestWindow();
            // Counts from before the load are subtracted, so objects that already existed do not
            // matter.
            const int palettes = ht::LiveGdiObjects(ht::GdiKind::Palette);
            const int bitmaps = ht::LiveGdiObjects(ht::GdiKind::Bitmap);
            // Armed after the file and window are made, so the fault meets the loader's reads and
            // allocations and not those of the set-up.
            c.fault();
            int result = LoadBitmapFile(window, kPath);
            scenario::Note("palettes_left", ht::LiveGdiObjects(ht::GdiKind::Palette) - palettes);
            scenario::Note("bitmaps_left", ht::LiveGdiObjects(ht::GdiKind::Bitmap) - bitmaps);
            scenario::Note("blocks_left", ht::LiveGlobalBlocks());
            scenario::Note("files_open", ht::OpenFiles());
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.Note("palettes_left"), c.palettes_left);
        EXPECT_EQ(outcome.Note("bitmaps_left"), c.bitmaps_left);
        EXPECT_EQ(outcome.Note("blocks_left"), "0");
        EXPECT_EQ(outcome.Note("files_open"), "0");
    }
}

} // namespace

/*
 * Supplies what a GDI test needs around the calls it checks: a child process to run in, memory
 * that faults on overreads, picture data and windows. A test body runs inside ExpectScenario,
 * which carries the child's failures back to the parent as a result. Both DIB builders get their
 * pixel bytes from Rows and write header fields one by one through Put, so the bytes do not depend
 * on the struct definitions under test. The windows share one class, registered on first use.
 */
#include "gdi_support.h"

#include "scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace gdi_test {

void ExpectScenario(const std::function<void()> &body) {
    const auto outcome = scenario::Run([&]() -> long long {
        body();
        // Failure messages may still sit in stdio buffers, and they would be lost if the child
        // ended without the usual cleanup.
        std::fflush(nullptr);
        // Expectations that fail in the child mark only its own copy of the gtest state, so the
        // verdict has to travel in the return value.
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_TRUE(outcome.finished) << "the scenario ended early: signal " << outcome.signal
                                  << ", exit status " << outcome.exit_status;
    EXPECT_EQ(outcome.result, 0) << "an expectation failed inside the scenario";
}

Guarded::Guarded(const void *data, std::size_t size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 1064 bytes need one page, and 0 bytes need
    // none besides the guard page.
    const std::size_t body = (size + page - 1) / page * page;
    map_size_ = body + page;
    map_ = mmap(nullptr, map_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map_ == MAP_FAILED) {
        ADD_FAILURE() << "mmap failed";
        // MAP_FAILED is not null, and the destructor unmaps whatever is not null.
        map_ = nullptr;
        return;
    }
    auto *base = static_cast<std::byte *>(map_);
    mprotect(base + body, page, PROT_NONE);
    // The data ends exactly where the guard page begins: 1064 bytes in a 4096-byte body start at
    // offset 3032. The start is therefore only as aligned as the size allows, and reads before it
    // are not caught.
    start_ = base + body - size;
    if (size)
        std::memcpy(start_, data, size);
}

Guarded::~Guarded() {
    if (map_)
        munmap(map_, map_size_);
}

namespace {

// Appends the low bytes of v, least significant first: 40 in four bytes becomes 28 00 00 00.
// Higher bits are dropped.
void Put(std::vector<std::byte> &out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
}

std::vector<std::byte> Rows(int width, int height, int bits, bool top_down,
                            const std::function<std::uint32_t(int, int)> &value) {
    // DIB rows are padded to 32 bits: 3 pixels of 24 bits are 72 bits, which take 12 bytes.
    const std::size_t stride = (static_cast<std::size_t>(bits) * width + 31) / 32 * 4;
    std::vector<std::byte> out(stride * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::byte *row =
            out.data() + stride * static_cast<std::size_t>(top_down ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const int bit = x * bits;
                // The leftmost pixel sits in the highest bits of its byte: at 4 bits, x = 0 shifts
                // by 4 and x = 1 by 0. The mask keeps an oversized index out of its neighbours.
                const int shift = 8 - bits - bit % 8;
                row[bit / 8] |= static_cast<std::byte>((v & ((1u << bits) - 1)) << shift);
                break;
            }
            case 16: {
                // Keeps the top five bits of each channel, red highest: 0xFF8040 gives 31, 16 and
                // 8, packed as 0x7E08.
                const std::uint32_t w =
                    ((v >> 19) & 31) << 10 | ((v >> 11) & 31) << 5 | ((v >> 3) & 31);
                row[2 * x] = static_cast<std::byte>(w & 0xFF);
                row[2 * x + 1] = static_cast<std::byte>(w >> 8);
                break;
            }
            default: {
                const int n = bits / 8;
                row[n * x] = static_cast<std::byte>(v & 0xFF);
                row[n * x + 1] = static_cast<std::byte>((v >> 8) & 0xFF);
                row[n * x + 2] = static_cast<std::byte>((v >> 16) & 0xFF);
                break;
            }
            }
        }
    }
    return out;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

} // namespace

Dib MakeDib(int width, int height, int bits, const std::vector<std::uint32_t> &table,
            const std::function<std::uint32_t(int, int)> &value, bool pal_indices) {
    Dib dib;
    const int rows = height < 0 ? -height : height;
    dib.bits = Rows(width, rows, bits, height < 0, value);
    Put(dib.info, 40, 4);
    Put(dib.info, static_cast<std::uint32_t>(width), 4);
    // The sign stays in the header, where a negative height marks top-down rows; only the row
    // count uses the absolute value.
    Put(dib.info, static_cast<std::uint32_t>(height), 4);
    Put(dib.info, 1, 2);
    Put(dib.info, static_cast<std::uint32_t>(bits), 2);
    Put(dib.info, BI_RGB, 4);
    Put(dib.info, static_cast<std::uint32_t>(dib.bits.size()), 4);
    Put(dib.info, 0, 4);
    Put(dib.info, 0, 4);
    Put(dib.info, static_cast<std::uint32_t>(table.size()), 4);
    Put(dib.info, 0, 4);
    for (std::uint32_t entry : table) {
        if (pal_indices) {
            Put(dib.info, entry, 2);
        } else {
            Put(dib.info, entry & 0xFF, 1); // blue
            Put(dib.info, (entry >> 8) & 0xFF, 1);
            Put(dib.info, (entry >> 16) & 0xFF, 1);
            Put(dib.info, 0, 1);
        }
    }
    return dib;
}

Dib MakeCoreDib(int width, int height, int bits, const std::vector<std::uint32_t> &table,
                const std::function<std::uint32_t(int, int)> &value) {
    Dib dib;
    dib.bits = Rows(width, height, bits, false, value);
    // This header has 16-bit sizes and no colour count, so a reader derives the table's length
    // from the depth; below 16 bits the table needs all 2^bits entries.
    Put(dib.info, 12, 4);
    Put(dib.info, static_cast<std::uint32_t>(width), 2);
    Put(dib.info, static_cast<std::uint32_t>(height), 2);
    Put(dib.info, 1, 2);
    Put(dib.info, static_cast<std::uint32_t>(bits), 2);
    for (std::uint32_t entry : table) {
        Put(dib.info, entry & 0xFF, 1);
        Put(dib.info, (entry >> 8) & 0xFF, 1);
        Put(dib.info, (entry >> 16) & 0xFF, 1);
    }
    return dib;
}

HWND MakeWindow(DWORD style, int x, int y, int w, int h, HWND parent) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GdiTestWindow";
        // A failed registration leaves the flag false, so the next call tries again.
        registered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowExA(0, "GdiTestWindow", "", style, x, y, w, h, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

void Paint(HWND window, COLORREF colour) {
    HDC dc = GetDC(window);
    RECT all;
    GetClientRect(window, &all);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
}

HBITMAP MakeBitmap32(int width, int height, const std::function<std::uint32_t(int, int)> &pixel) {
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
    // CreateBitmap copies the pixels, so the vector may go; 32-bit rows need no padding. The
    // caller deletes the bitmap.
    return CreateBitmap(width, height, 1, 32, bits.data());
}

} // namespace gdi_test

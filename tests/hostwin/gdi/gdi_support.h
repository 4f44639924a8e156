// Helpers for the GDI tests: scenarios in fresh processes, buffers that fault when read past
// their end, DIBs built byte by byte, and windows to draw into.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace gdi_test {

// Runs `body` in a forked child with its own runtime home; the test fails when the child dies
// or an expectation inside it failed.
void ExpectScenario(const std::function<void()> &body);

// A copy of some bytes placed so that the byte after the last is an unreadable page: a read
// past the end ends the scenario with a fault.
class Guarded {
  public:
    Guarded(const void *data, std::size_t size);
    explicit Guarded(const std::vector<std::byte> &bytes) : Guarded(bytes.data(), bytes.size()) {}
    ~Guarded();
    Guarded(const Guarded &) = delete;
    Guarded &operator=(const Guarded &) = delete;
    const void *data() const {
        return start_;
    }
    template <class T> const T *as() const {
        return static_cast<const T *>(data());
    }

  private:
    void *map_ = nullptr;
    std::size_t map_size_ = 0;
    std::byte *start_ = nullptr;
};

// A DIB: its BITMAPINFO (header and table) and its rows, as a caller hands them over.
struct Dib {
    std::vector<std::byte> info;
    std::vector<std::byte> bits;
    const BITMAPINFO *Info() const {
        return reinterpret_cast<const BITMAPINFO *>(info.data());
    }
    BITMAPINFOHEADER &Header() {
        return *reinterpret_cast<BITMAPINFOHEADER *>(info.data());
    }
};

// `value(x, y)` gives, for pixel (x, y) counted from the top, the colour index (1 to 8 bits)
// or 0x00RRGGBB (16, 24 and 32 bits; 16 keeps five bits a channel). The table holds RGBQUADs
// from 0x00RRGGBB values, or, with `pal_indices`, 16-bit palette indices.
Dib MakeDib(int width, int height, int bits, const std::vector<std::uint32_t> &table,
            const std::function<std::uint32_t(int, int)> &value, bool pal_indices = false);

// A BITMAPCOREINFO DIB (bottom-up, RGBTRIPLE table).
Dib MakeCoreDib(int width, int height, int bits, const std::vector<std::uint32_t> &table,
                const std::function<std::uint32_t(int, int)> &value);

// Windows of a class that paints nothing itself (no background brush) unless given one.
HWND MakeWindow(DWORD style, int x, int y, int w, int h, HWND parent = nullptr);
void PumpMessages();
// Fills a window's whole client area through a DC of its own.
void Paint(HWND window, COLORREF colour);

// A memory bitmap of 0x00RRGGBB pixels made with CreateBitmap.
HBITMAP MakeBitmap32(int width, int height, const std::function<std::uint32_t(int, int)> &pixel);

} // namespace gdi_test

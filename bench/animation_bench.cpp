// One animation step of a 256 x 256 bitmap on a 1920 x 1080 window, against one full redraw of
// that window (the whole client painted black and the bitmap drawn again).
#include <windows.h>

#include <hostwin/testing.h>

#include <benchmark/benchmark.h>

extern "C" {
#include "bitmap_loader.h"
#include "bounce.h"
}

namespace {

// Built once by the static initialiser, on the first call, and shared by both benchmarks. The
// screen size is set before the window is created.
HWND Window() {
    static HWND window = [] {
        hostwin::testing::SetScreenSize(1920, 1080);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Bench";
        RegisterClassA(&wc);
        HWND w = CreateWindowExA(0, "Bench", "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        HDC dc = GetDC(w);
        // A blank bitmap made here stands in for a loaded file, so the measured drawing needs no
        // picture on disk.
        LoadedBitmap = CreateCompatibleBitmap(dc, 256, 256);
        LoadedPalette = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
        ReleaseDC(w, dc);
        return w;
    }();
    return window;
}

void Step(benchmark::State &state) {
    HWND window = Window();
    for (auto _ : state)
        StepBitmap(window);
}

// Reads its position from BounceState and does not advance it, so the bitmap lands on the same
// place each round.
void FullRedraw(benchmark::State &state) {
    HWND window = Window();
    RECT client;
    GetClientRect(window, &client);
    for (auto _ : state) {
        HDC dc = GetDC(window);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, LoadedBitmap);
        FillRect(dc, &client, (HBRUSH)GetStockObject(BLACK_BRUSH));
        BitBlt(dc, BounceState.X, BounceState.Y, 256, 256, memory, 0, 0, SRCCOPY);
        // The earlier bitmap goes back before the memory DC is deleted, which leaves LoadedBitmap
        // selected nowhere and free to be selected again next round.
        SelectObject(memory, previous);
        DeleteDC(memory);
        ReleaseDC(window, dc);
    }
}

} // namespace

BENCHMARK(Step)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullRedraw)->Unit(benchmark::kMicrosecond);

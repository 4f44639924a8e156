// Any file handed to the .BMP loader ends with a result code and draws nothing from outside it.
#include <windows.h>

#include <hostwin/testing.h>

#include "fuzz_home.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" {
#include "bitmap_loader.h"
}

namespace {

constexpr const char *kPath = "c:\\fuzz\\input.bmp";

HWND Window() {
    static HWND window = [] {
        hostwin::testing::SetScreenSize(64, 48);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Fuzz";
        RegisterClassA(&wc);
        return CreateWindowExA(0, "Fuzz", "Fuzz", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }();
    return window;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_home::Make("bitmap-file");
    // A header may announce hundreds of megabytes: above the ceiling the block fails, which
    // is the loader's own out-of-memory path, instead of costing its size (and a conversion
    // of every pixel) on every input. 256 KiB holds the device bitmap of every picture whose
    // rows the longest input (fuzz/options.sh: 8 KiB) can fill, 64 Ki pixels at 1 bit.
    hostwin::testing::SetAllocationCeiling(std::size_t{256} << 10);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    HWND window = Window();
    static const std::string path = [] {
        std::string linux_path = hostwin::testing::LinuxPathOf(kPath);
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(linux_path).parent_path(), error);
        return linux_path;
    }();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));

    const int blocks = hostwin::testing::LiveGlobalBlocks();
    int result = LoadBitmapFile(window, kPath);
    if (result < 0 || result > 6)
        std::abort();
    // Nothing the loader held outlives the call, whatever the file, and no file stays open.
    if (hostwin::testing::LiveGlobalBlocks() != blocks || hostwin::testing::OpenFiles() != 0)
        std::abort();
    if (result != 0 && LoadedBitmap != nullptr)
        std::abort();
    // A load that reports success hands its palette over even when the bitmap could not be
    // made; the program keeps both until the next load.
    if (result == 0) {
        if (LoadedBitmap != nullptr)
            DeleteObject(LoadedBitmap);
        DeleteObject(LoadedPalette);
        LoadedBitmap = nullptr;
        LoadedPalette = nullptr;
    }
    using hostwin::testing::GdiKind;
    for (GdiKind kind : {GdiKind::Bitmap, GdiKind::Palette, GdiKind::WindowContext})
        if (hostwin::testing::LiveGdiObjects(kind) != 0)
            std::abort();
    // One process runs every input: keep its records from growing.
    hostwin::testing::ClearCalls();
    return 0;
}

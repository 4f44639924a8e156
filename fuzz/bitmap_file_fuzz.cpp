// Any file handed to the .BMP loader ends with a result code and draws nothing from outside it.
#include <windows.h>

#include <hostwin/testing.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" {
#include "bitmap_loader.h"
}

namespace {

constexpr const char *kPath = "c:\\fuzz\\input.bmp";

HWND Window()
{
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

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char home[] = "/tmp/velmora-bmp-fuzz-XXXXXX";
    if (mkdtemp(home) != nullptr)
        setenv("HOSTWIN_HOME", home, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    HWND window = Window();
    static const std::string path = [] {
        std::string linux_path = hostwin::testing::LinuxPathOf(kPath);
        std::system(("mkdir -p \"$(dirname '" + linux_path + "')\"").c_str());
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
    if (LoadedBitmap != nullptr) {
        DeleteObject(LoadedBitmap);
        DeleteObject(LoadedPalette);
        LoadedBitmap = nullptr;
    }
    return 0;
}

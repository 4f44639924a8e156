// Logical palettes. The device shows true colour: a palette is kept, selected and realised as
// the platform does it, and DIB_PAL_COLORS tables index it, but it changes no pixel.
#include "core/journal.h"
#include "core/runtime.h"
#include "gdi/dc.h"

#include <algorithm>

namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr WORD kMaxEntries = 256;

} // namespace

using namespace hostwin;

HPALETTE WINAPI CreatePalette(const LOGPALETTE *logical) {
    core::Init();
    HPALETTE result = nullptr;
    // The null test has to come first, since the later tests read through the pointer. Counts from
    // 1 to 256 pass, so a palette made here is never empty.
    if (!logical || logical->palVersion != kPaletteVersion || logical->palNumEntries == 0 ||
        logical->palNumEntries > kMaxEntries) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else {
        auto palette = std::make_shared<gdi::Palette>();
        // The entries are copied, so the caller may free or change its LOGPALETTE after the call.
        palette->entries.assign(logical->palPalEntry,
                                logical->palPalEntry + logical->palNumEntries);
        result = static_cast<HPALETTE>(gdi::Insert(std::move(palette)));
    }
    // Failed calls are journalled too, so a null argument must still give a count, and it is
    // written as 0.
    core::Journal("CreatePalette",
                  {core::Arg(logical), core::Arg(logical ? logical->palNumEntries : 0u)},
                  core::Arg(result));
    return result;
}

// Both handles must resolve before the context is touched: a deleted palette or a handle of
// another kind leaves the old selection in place and returns null. `background` is journalled and
// has no other effect.
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL background) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    auto palette = gdi::GetAs<gdi::Palette>(hpal, gdi::Kind::Palette);
    HPALETTE previous = nullptr;
    if (!dc || !palette)
        SetLastError(ERROR_INVALID_HANDLE);
    else
        previous = static_cast<HPALETTE>(gdi::Reselect(dc->palette, std::move(palette)));
    core::Journal("SelectPalette", {core::Arg(hdc), core::Arg(hpal), core::Arg(background)},
                  core::Arg(previous));
    return previous;
}

// Returns the whole entry count on each call, as nothing records an earlier realisation: a
// 16-entry palette gives 16 every time. Zero is a success, for the stock palette; failure is
// GDI_ERROR.
UINT WINAPI RealizePalette(HDC hdc) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    UINT mapped = GDI_ERROR;
    if (!dc || !dc->palette) {
        SetLastError(ERROR_INVALID_HANDLE);
    } else {
        // The stock palette holds the system's own colours: nothing new to map.
        mapped = dc->palette->stock ? 0 : static_cast<UINT>(dc->palette->entries.size());
    }
    core::Journal("RealizePalette", {core::Arg(hdc)}, core::Arg(mapped));
    return mapped;
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT start, UINT count, LPPALETTEENTRY entries) {
    core::Init();
    auto palette = gdi::GetAs<gdi::Palette>(hpal, gdi::Kind::Palette);
    if (!palette) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const auto size = static_cast<UINT>(palette->entries.size());
    // A null buffer asks for the size, whatever `start` and `count` hold.
    if (!entries)
        return size;
    // This must precede the subtraction below, which is unsigned and would wrap for a start past
    // the end. With 256 entries, start 250 and count 10, six are copied.
    if (start >= size)
        return 0;
    const UINT copied = std::min(count, size - start);
    std::copy_n(palette->entries.begin() + start, copied, entries);
    return copied;
}

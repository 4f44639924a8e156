/*
 * Keeps the graphics objects behind numeric handles, in one table from handle to object and
 * another from object back to handle, which must change together. Stock objects are made on first
 * use at fixed numbers, while Insert numbers the others upwards. An object deleted while contexts
 * still have it selected is only marked: Get stops finding it, and the last Deselected drops it
 * from both tables. This depends on each Selected being matched by one Deselected. Selected
 * bitmaps are the exception, as deleting them is refused.
 */
#include "gdi/object.h"

#include "core/handle.h"
#include "core/journal.h"
#include "core/runtime.h"
#include "gdi/dc.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <unordered_map>

namespace hostwin::gdi {

namespace {

constexpr std::uint32_t kStockBase = 0x00F00000;
constexpr std::uint32_t kFirstHandle = 0x00100004;
// The public indices run from 0 to DC_PEN, though not each number between them has an object.
constexpr int kStockCount = DC_PEN + 1;
// The memory contexts' first bitmap has a stock handle that GetStockObject does not give out.
constexpr int kDefaultBitmapIndex = 21;
// A brush handle up to this value is a system colour's index plus one, as in COLOR_WINDOW + 1, and
// not a table entry.
constexpr int kMaxSystemColorBrush = COLOR_INFOBK + 1;

// The twenty static colours of the system palette, first ten and last ten.
constexpr PALETTEENTRY kSystemColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// Holds the owning reference to each object. The map is never destroyed, so objects can still be
// reached while the process shuts down.
std::unordered_map<std::uint32_t, std::shared_ptr<Object>> &Table() {
    static auto *table = new std::unordered_map<std::uint32_t, std::shared_ptr<Object>>();
    return *table;
}

// Keyed by address without owning the object. An entry must go when its object does, or a new
// object at the same address would be taken for the old one.
std::unordered_map<const Object *, std::uint32_t> &Handles() {
    static auto *handles = new std::unordered_map<const Object *, std::uint32_t>();
    return *handles;
}

// Gives null for a number that names no stock object, such as 9, and EnsureStock leaves those out
// of the tables.
std::shared_ptr<Object> MakeStock(int index) {
    std::shared_ptr<Object> object;
    auto brush = [](COLORREF color, bool hollow) {
        auto b = std::make_shared<Brush>();
        b->color = color;
        b->hollow = hollow;
        return b;
    };
    auto pen = [](COLORREF color, bool null) {
        auto p = std::make_shared<Pen>();
        p->color = color;
        p->null = null;
        return p;
    };
    // The stock fonts as Windows describes them; faces are found through the alias table.
    auto font = [](const char *face, LONG height, LONG weight, BYTE charset, BYTE pitch) {
        auto f = std::make_shared<Font>();
        f->logfont.lfHeight = height;
        f->logfont.lfWeight = weight;
        f->logfont.lfCharSet = charset;
        f->logfont.lfPitchAndFamily = pitch;
        std::strncpy(f->logfont.lfFaceName, face, LF_FACESIZE - 1);
        return f;
    };
    switch (index) {
    case WHITE_BRUSH:
        object = brush(RGB(255, 255, 255), false);
        break;
    case LTGRAY_BRUSH:
        object = brush(RGB(192, 192, 192), false);
        break;
    case GRAY_BRUSH:
        object = brush(RGB(128, 128, 128), false);
        break;
    case DKGRAY_BRUSH:
        object = brush(RGB(64, 64, 64), false);
        break;
    case BLACK_BRUSH:
        object = brush(RGB(0, 0, 0), false);
        break;
    case NULL_BRUSH:
        object = brush(0, true);
        break;
    case DC_BRUSH:
        object = brush(RGB(255, 255, 255), false);
        break;
    case WHITE_PEN:
    case DC_PEN:
        object = pen(RGB(255, 255, 255), false);
        break;
    case BLACK_PEN:
        object = pen(RGB(0, 0, 0), false);
        break;
    case NULL_PEN:
        object = pen(0, true);
        break;
    case OEM_FIXED_FONT:
        object = font("Terminal", 12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN);
        break;
    case ANSI_FIXED_FONT:
        object = font("Courier", 12, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN);
        break;
    case ANSI_VAR_FONT:
        object = font("MS Sans Serif", 12, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS);
        break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        object = font("System", 16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS);
        break;
    case SYSTEM_FIXED_FONT:
        object = font("Fixedsys", 15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN);
        break;
    case DEFAULT_GUI_FONT:
        // The negative height asks for the character height, unlike the positive cell heights of
        // the other stock fonts.
        object = font("MS Shell Dlg", -11, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS);
        break;
    case DEFAULT_PALETTE: {
        auto palette = std::make_shared<Palette>();
        palette->entries.assign(std::begin(kSystemColors), std::end(kSystemColors));
        object = palette;
        break;
    }
    case kDefaultBitmapIndex: {
        auto bitmap = std::make_shared<Bitmap>();
        bitmap->width = bitmap->height = 1;
        bitmap->bits_per_pixel = 1;
        bitmap->pixels = core::MakeLargeArray<std::uint32_t>(1);
        bitmap->pixels[0] = 0;
        object = bitmap;
        break;
    }
    default:
        return nullptr;
    }
    // Set on each stock object: it makes deletion do nothing and keeps the object out of
    // CountObjects.
    object->stock = true;
    return object;
}

// Runs the creation once, and goes past the public indices to include the default bitmap.
// Functions that look in the tables for stock objects call it first.
void EnsureStock() {
    static bool made = false;
    if (made)
        return;
    made = true;
    for (int i = 0; i <= kDefaultBitmapIndex; ++i)
        if (auto object = MakeStock(i)) {
            // The address is recorded before the pointer is moved into the table, because the move
            // leaves it null. Insert keeps the same order.
            Handles()[object.get()] = kStockBase + static_cast<std::uint32_t>(i);
            Table()[kStockBase + static_cast<std::uint32_t>(i)] = std::move(object);
        }
}

} // namespace

// Handles go up in steps of 4, 0x00100004 and then 0x00100008. The number of a removed object is
// not put back into use, so an old handle does not come to mean a newer object.
HGDIOBJ Insert(std::shared_ptr<Object> object) {
    EnsureStock();
    static std::uint32_t next = kFirstHandle;
    const std::uint32_t handle = next;
    next += 4;
    Handles()[object.get()] = handle;
    Table()[handle] = std::move(object);
    return core::MakeHandle<HGDIOBJ>(handle);
}

// An object deleted while selected is still in the table but is treated as absent, so its handle
// is dead to callers although contexts go on drawing with it.
std::shared_ptr<Object> Get(HGDIOBJ handle) {
    EnsureStock();
    const auto it = Table().find(core::HandleValue(handle));
    return it == Table().end() || it->second->deleted ? nullptr : it->second;
}

bool Remove(HGDIOBJ handle) {
    const auto it = Table().find(core::HandleValue(handle));
    if (it == Table().end() || it->second->stock)
        return false;
    // The reverse entry goes first because it needs the address held by the table entry erased
    // next.
    Handles().erase(it->second.get());
    Table().erase(it);
    return true;
}

std::shared_ptr<Bitmap> DefaultBitmap() {
    return GetAs<Bitmap>(core::MakeHandle<HGDIOBJ>(kStockBase + kDefaultBitmapIndex), Kind::Bitmap);
}

std::shared_ptr<Palette> DefaultPalette() {
    return GetAs<Palette>(core::MakeHandle<HGDIOBJ>(kStockBase + DEFAULT_PALETTE), Kind::Palette);
}

// Each pixel takes 32 bits in memory, even in a monochrome bitmap. Without `clear` the contents
// are undefined until the caller has written all of them. On failure it sets the last error and
// gives null.
std::shared_ptr<Bitmap> MakeBitmap(int width, int height, int bits_per_pixel, bool clear) {
    if (width <= 0 || height <= 0 || (bits_per_pixel != 1 && bits_per_pixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Multiplied in 64 bits, so 65536 by 65536 is seen as too large instead of wrapping round to
    // 0.
    const std::uint64_t count =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (count > kMaxBitmapPixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bits_per_pixel = bits_per_pixel;
    // Left uninitialised on request: a bitmap made from a DIB writes every pixel once.
    bitmap->pixels = core::MakeLargeArray<std::uint32_t>(count);
    if (!bitmap->pixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (clear)
        std::fill_n(bitmap->pixels.get(), count, 0u);
    return bitmap;
}

void Selected(const std::shared_ptr<Object> &object) {
    if (object)
        ++object->selections;
}

void Deselected(const std::shared_ptr<Object> &object) {
    // The count drops here for any object, deleted or not. If a deleted pen is selected in two
    // contexts, the first call leaves 1 and returns; the second reaches 0 and goes on to drop it.
    if (!object || --object->selections > 0 || !object->deleted)
        return;
    if (const auto it = Handles().find(object.get()); it != Handles().end()) {
        // The handle is read from the reverse entry, so that entry is erased last. The caller's
        // reference keeps the object alive meanwhile.
        Table().erase(it->second);
        Handles().erase(it);
    }
}

// For device contexts, a negative `memory_contexts` counts all of them, 1 only the memory contexts
// and 0 only the others. Objects deleted but still selected are counted, as they are still in the
// table.
int CountObjects(Kind kind, int memory_contexts) {
    EnsureStock();
    int count = 0;
    for (const auto &[handle, object] : Table()) {
        if (object->stock || object->kind != kind)
            continue;
        if (kind == Kind::DeviceContext && memory_contexts >= 0 &&
            static_cast<const DeviceContext &>(*object).memory != (memory_contexts == 1))
            continue;
        ++count;
    }
    return count;
}

// Still gives the old handle of an object that is deleted but selected, though Get no longer
// accepts it. An object never inserted gives null.
HGDIOBJ HandleOf(const Object *object) {
    EnsureStock();
    const auto it = Handles().find(object);
    return it == Handles().end() ? nullptr : core::MakeHandle<HGDIOBJ>(it->second);
}

// A system colour's brush is made afresh on each call with the current colour and is not entered
// in the tables. Value 6, for example, gives colour 5.
std::shared_ptr<Brush> BrushFor(HBRUSH handle) {
    const auto value = core::HandleValue(handle);
    if (value >= 1 && value <= static_cast<std::uint32_t>(kMaxSystemColorBrush)) {
        auto brush = std::make_shared<Brush>();
        brush->color = GetSysColor(static_cast<int>(value - 1));
        return brush;
    }
    return GetAs<Brush>(handle, Kind::Brush);
}

} // namespace hostwin::gdi

using namespace hostwin;

HGDIOBJ WINAPI GetStockObject(int index) {
    core::Init();
    // The range check keeps the default bitmap from being handed out, and the lookup rejects the
    // numbers inside the range that have no object.
    if (index < 0 || index >= gdi::kStockCount ||
        !gdi::Get(core::MakeHandle<HGDIOBJ>(gdi::kStockBase + static_cast<std::uint32_t>(index)))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return core::MakeHandle<HGDIOBJ>(gdi::kStockBase + static_cast<std::uint32_t>(index));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    core::Init();
    auto brush = std::make_shared<gdi::Brush>();
    // Only the three colour bytes are kept: 0x02FF0000 becomes 0x00FF0000.
    brush->color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(gdi::Insert(std::move(brush)));
}

namespace {

// Device contexts are refused as if the handle were invalid. The order of the tests matters: stock
// objects report success before their selections are looked at, and Remove is reached only by
// objects no context has selected.
BOOL Delete(HGDIOBJ handle) {
    auto object = gdi::Get(handle);
    if (!object || object->kind == gdi::Kind::DeviceContext) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->stock)
        return TRUE;
    if (object->selections > 0) {
        // A context still draws with it: a bitmap stays, as the platform keeps it; anything
        // else loses its handle now and goes once the last context lets it go.
        if (object->kind == gdi::Kind::Bitmap)
            return FALSE;
        object->deleted = true;
        return TRUE;
    }
    return gdi::Remove(handle) ? TRUE : FALSE;
}

} // namespace

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
    core::Init();
    const BOOL result = Delete(handle);
    // Written after the attempt, so refused deletions are recorded along with their result.
    core::Journal("DeleteObject", {core::Arg(handle)}, core::Arg(result));
    return result;
}

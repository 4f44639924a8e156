#include "gdi/object.h"

#include "core/handle.h"
#include "core/runtime.h"
#include "gdi/dc.h"

#include <unordered_map>

namespace hostwin::gdi {

namespace {

constexpr std::uint32_t kStockBase = 0x00F00000;
constexpr std::uint32_t kFirstHandle = 0x00100004;
constexpr int kStockCount = DC_PEN + 1;
constexpr int kMaxSystemColorBrush = COLOR_INFOBK + 1;

std::unordered_map<std::uint32_t, std::shared_ptr<Object>> &Table() {
    static auto *table = new std::unordered_map<std::uint32_t, std::shared_ptr<Object>>();
    return *table;
}

std::unordered_map<const Object *, std::uint32_t> &Handles() {
    static auto *handles = new std::unordered_map<const Object *, std::uint32_t>();
    return *handles;
}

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
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
        object = std::make_shared<Font>();
        break;
    case DEFAULT_PALETTE:
        object = std::make_shared<Palette>();
        break;
    default:
        return nullptr;
    }
    object->stock = true;
    return object;
}

void EnsureStock() {
    static bool made = false;
    if (made)
        return;
    made = true;
    for (int i = 0; i < kStockCount; ++i)
        if (auto object = MakeStock(i)) {
            Handles()[object.get()] = kStockBase + static_cast<std::uint32_t>(i);
            Table()[kStockBase + static_cast<std::uint32_t>(i)] = std::move(object);
        }
}

} // namespace

HGDIOBJ Insert(std::shared_ptr<Object> object) {
    EnsureStock();
    static std::uint32_t next = kFirstHandle;
    const std::uint32_t handle = next;
    next += 4;
    Handles()[object.get()] = handle;
    Table()[handle] = std::move(object);
    return core::MakeHandle<HGDIOBJ>(handle);
}

std::shared_ptr<Object> Get(HGDIOBJ handle) {
    EnsureStock();
    const auto it = Table().find(core::HandleValue(handle));
    return it == Table().end() ? nullptr : it->second;
}

bool Remove(HGDIOBJ handle) {
    const auto it = Table().find(core::HandleValue(handle));
    if (it == Table().end() || it->second->stock)
        return false;
    Handles().erase(it->second.get());
    Table().erase(it);
    return true;
}

HGDIOBJ HandleOf(const Object *object) {
    EnsureStock();
    const auto it = Handles().find(object);
    return it == Handles().end() ? nullptr : core::MakeHandle<HGDIOBJ>(it->second);
}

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
    brush->color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(gdi::Insert(std::move(brush)));
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
    core::Init();
    auto object = gdi::Get(handle);
    if (!object || object->kind == gdi::Kind::DeviceContext) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->stock)
        return TRUE;
    return gdi::Remove(handle) ? TRUE : FALSE;
}

#include "gdi/dc.h"

#include "core/runtime.h"

namespace hostwin::gdi {

HDC CreateDeviceContext(Resolver resolver, HWND window) {
    auto dc = std::make_shared<DeviceContext>();
    dc->resolve = std::move(resolver);
    dc->window = window;
    dc->brush = GetAs<Brush>(GetStockObject(WHITE_BRUSH), Kind::Brush);
    dc->pen = GetAs<Pen>(GetStockObject(BLACK_PEN), Kind::Pen);
    dc->font = GetAs<Font>(GetStockObject(SYSTEM_FONT), Kind::Font);
    dc->palette = GetAs<Palette>(GetStockObject(DEFAULT_PALETTE), Kind::Palette);
    return static_cast<HDC>(Insert(std::move(dc)));
}

bool DeleteDeviceContext(HDC hdc) {
    if (!GetDeviceContext(hdc))
        return false;
    return Remove(hdc);
}

std::shared_ptr<DeviceContext> GetDeviceContext(HDC hdc) {
    return GetAs<DeviceContext>(hdc, Kind::DeviceContext);
}

} // namespace hostwin::gdi

using namespace hostwin;

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ handle) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    auto object = gdi::Get(handle);
    if (!dc || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::shared_ptr<gdi::Object> previous;
    switch (object->kind) {
    case gdi::Kind::Brush:
        previous = dc->brush;
        dc->brush = std::static_pointer_cast<gdi::Brush>(object);
        break;
    case gdi::Kind::Pen:
        previous = dc->pen;
        dc->pen = std::static_pointer_cast<gdi::Pen>(object);
        break;
    case gdi::Kind::Font:
        previous = dc->font;
        dc->font = std::static_pointer_cast<gdi::Font>(object);
        break;
    default:
        // Palettes are selected with SelectPalette; bitmaps only into memory contexts.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return gdi::HandleOf(previous.get());
}

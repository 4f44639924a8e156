// LoadIconA: icons from the program's resources, and the system's stock icons.
#include <windows.h>

#include <hostwin/icon_info.h>
#include <hostwin/resources.h>

#include "icon_format.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace hostwin::user {
namespace {

constexpr std::uint16_t kTypeIcon = 3;       // RT_ICON
constexpr std::uint16_t kTypeGroupIcon = 14; // RT_GROUP_ICON
// IDI_APPLICATION up to IDI_SHIELD: the icons the system itself provides.
constexpr std::uintptr_t kFirstStockIcon = 32512;
constexpr std::uintptr_t kLastStockIcon = 32518;
// The size a class icon is drawn at, and so the one to prefer.
constexpr int kPreferredSide = 32;

// Icon handles are small numbers in a range of their own: a handle that is not one of ours is
// recognised by value without ever being followed.
constexpr std::uintptr_t kFirstHandle = 0x00490000;
constexpr std::uintptr_t kHandleStep = 4;

struct Icon {
    icon::ImageFormat format;
    std::vector<std::byte> image; // the RT_ICON data; empty for the stock icons
};

class IconTable {
  public:
    // The same group resource or stock number gives the same handle, as the system shares
    // icons loaded with LoadIcon.
    HICON Shared(const void *key, const std::function<std::unique_ptr<Icon>()> &make) {
        std::lock_guard lock(mutex_);
        if (auto it = by_key_.find(key); it != by_key_.end())
            return it->second;
        auto icon = make();
        if (!icon)
            return nullptr;
        icons_.push_back(std::move(icon));
        const auto handle =
            reinterpret_cast<HICON>(kFirstHandle + (icons_.size() - 1) * kHandleStep);
        by_key_.emplace(key, handle);
        return handle;
    }

    std::optional<icon::ImageFormat> Describe(HICON handle) {
        const auto value = reinterpret_cast<std::uintptr_t>(handle);
        std::lock_guard lock(mutex_);
        if (value < kFirstHandle || (value - kFirstHandle) % kHandleStep != 0)
            return std::nullopt;
        const std::size_t index = (value - kFirstHandle) / kHandleStep;
        if (index >= icons_.size())
            return std::nullopt;
        return icons_[index]->format;
    }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Icon>> icons_;
    std::map<const void *, HICON> by_key_;
};

IconTable &Icons() {
    static IconTable table;
    return table;
}

// Keys for the stock icons: addresses that no resource can have.
const void *StockKey(std::uintptr_t id) {
    static const char keys[kLastStockIcon - kFirstStockIcon + 1] = {};
    return &keys[id - kFirstStockIcon];
}

// Orders the usable images: the preferred size first, then the nearest size, then more colours.
bool Better(const icon::ImageFormat &a, const icon::ImageFormat &b) {
    const int distance_a = std::abs(a.width - kPreferredSide) + std::abs(a.height - kPreferredSide);
    const int distance_b = std::abs(b.width - kPreferredSide) + std::abs(b.height - kPreferredSide);
    if (distance_a != distance_b)
        return distance_a < distance_b;
    return a.bits_per_pixel > b.bits_per_pixel;
}

// The best image of a group directory. Entries whose image is missing, damaged or of another
// size than the directory says are passed over; a group with none left gives no icon.
std::unique_ptr<Icon> ChooseImage(std::span<const std::byte> group) {
    const auto entries = icon::ParseGroup(group);
    if (!entries)
        return nullptr;
    std::unique_ptr<Icon> best;
    for (const auto &entry : *entries) {
        const auto data = resources::Find(kTypeIcon, entry.image_id);
        if (!data)
            continue;
        const auto format = icon::InspectImage(*data);
        if (!format || format->width != entry.width || format->height != entry.height)
            continue;
        if (!best || Better(*format, best->format))
            best = std::make_unique<Icon>(Icon{*format, {data->begin(), data->end()}});
    }
    return best;
}

} // namespace
} // namespace hostwin::user

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    using namespace hostwin;
    using namespace hostwin::user;
    const auto number = reinterpret_cast<std::uintptr_t>(name);
    if (!name || (!instance && (number < kFirstStockIcon || number > kLastStockIcon))) {
        // Without a module only the system's own icons can be asked for.
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (!instance)
        return Icons().Shared(StockKey(number), [] {
            return std::make_unique<Icon>(Icon{{kPreferredSide, kPreferredSide, 4}, {}});
        });
    // The program is the one module with resources; its instance is the only one there is.
    const auto group = resources::Find(kTypeGroupIcon, resources::FromPointer(name));
    if (!group) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const HICON icon = Icons().Shared(group->data(), [&] { return ChooseImage(*group); });
    if (!icon)
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return icon;
}

namespace hostwin::testing {

std::optional<IconInfo> DescribeIcon(HICON icon) {
    const auto format = user::Icons().Describe(icon);
    if (!format)
        return std::nullopt;
    return IconInfo{format->width, format->height, format->bits_per_pixel};
}

} // namespace hostwin::testing

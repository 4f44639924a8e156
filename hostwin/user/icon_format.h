// The layouts behind an icon resource: the group directory (RT_GROUP_ICON) and one image
// (RT_ICON). Both are read with every size checked against the resource's own length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace hostwin::user::icon {

// One GRPICONDIRENTRY: the size it announces and the RT_ICON number that holds the image.
struct GroupEntry {
    int width;
    int height;
    std::uint16_t image_id;
};

// The entries of a GRPICONDIR; nothing when the directory is malformed or empty.
std::optional<std::vector<GroupEntry>> ParseGroup(std::span<const std::byte> group);

struct ImageFormat {
    int width;
    int height;
    int bits_per_pixel;
};

// The form of one icon image: a device-independent bitmap with its colour and mask rows
// (height counted twice in the header), or a PNG stream. Nothing when the bytes cannot hold what
// the header announces.
std::optional<ImageFormat> InspectImage(std::span<const std::byte> image);

} // namespace hostwin::user::icon

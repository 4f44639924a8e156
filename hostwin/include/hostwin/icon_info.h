// What a test may learn about an icon handle.
#pragma once

#include <windows.h>

#include <optional>

namespace hostwin::testing {

struct IconInfo {
    int width, height, bits_per_pixel;
};

// The image an icon handle keeps; nothing for a handle that is not a live icon.
std::optional<IconInfo> DescribeIcon(HICON icon);

} // namespace hostwin::testing

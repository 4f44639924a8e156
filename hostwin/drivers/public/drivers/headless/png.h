// Writes frames the headless backend shows as PNG files.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace hostwin::backend {

// Pixels are 0x00RRGGBB, row after row from the top. False when the file cannot be written.
bool WritePng(const std::string &path, int width, int height, std::span<const std::uint32_t> xrgb);

} // namespace hostwin::backend

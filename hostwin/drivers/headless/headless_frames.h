// Frames of the screen written as PNG files while time passes (HOSTWIN_FRAMES_DIR).
#pragma once

#include <cstdint>
#include <string>

namespace hostwin::backend {

void ConfigureFrames(const std::string &directory, std::uint64_t period_ms, std::uint64_t origin);
void WriteFramesBetween(std::uint64_t from, std::uint64_t to);
void RebaseFrames(std::uint64_t origin);

} // namespace hostwin::backend

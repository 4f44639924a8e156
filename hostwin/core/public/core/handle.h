// Handles are 32-bit numbers carried in pointer-typed values, as on Windows.
#pragma once

#include <cstdint>

namespace hostwin::core {

template <class H> std::uint32_t HandleValue(H handle) {
    const auto bits = reinterpret_cast<std::uintptr_t>(handle);
    // A value that does not fit in 32 bits names no object of ours.
    return bits > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(bits);
}

template <class H> H MakeHandle(std::uint32_t value) {
    return reinterpret_cast<H>(static_cast<std::uintptr_t>(value));
}

} // namespace hostwin::core

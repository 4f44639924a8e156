#include "core/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace hostwin::core {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// Letters A to Z only, as AsciiLower. Registry paths are lowered at every look and may be
// long: eight bytes are done at a time by arithmetic on a 64-bit word, no byte's sum carrying into
// the next. A byte's top bit is set in `from_a` for 'A' and above, in `past_z` above 'Z'
// (both of its low seven bits), and in `ascii` below 0x80; where all three say so, the byte
// gains 0x20.
void LowerInPlace(std::string &text) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    constexpr std::uint64_t kTop = 0x8080808080808080;
    constexpr std::uint64_t kToA = 0x0101010101010101 * (0x80 - 'A');
    constexpr std::uint64_t kPastZ = 0x0101010101010101 * (0x7F - 'Z');
    char *p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        const std::uint64_t low = word & kLow7;
        const std::uint64_t from_a = low + kToA;
        const std::uint64_t past_z = low + kPastZ;
        const std::uint64_t ascii = ~word;
        word |= (from_a & ~past_z & ascii & kTop) >> 2;
        std::memcpy(p + i, &word, sizeof word);
    }
    for (; i < n; ++i)
        if (p[i] >= 'A' && p[i] <= 'Z')
            p[i] = static_cast<char>(p[i] - 'A' + 'a');
}

std::string LowerCopy(std::string_view s) {
    std::string out(s);
    LowerInPlace(out);
    return out;
}

int CopyOut(std::string_view text, char *buffer, int capacity) {
    if (!buffer || capacity <= 0)
        return 0;
    const auto n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
    if (n > 0) // an empty view may have no data at all
        std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

} // namespace hostwin::core

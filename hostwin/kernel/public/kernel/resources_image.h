// Reading a compiled resource image (.res): the entries it holds, with every size checked.
#pragma once

#include <hostwin/resources.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace hostwin::resources::image {

// A type or name as the image stores it: an ordinal or a UTF-16 string.
using StoredId = std::variant<std::uint16_t, std::u16string>;

struct Entry {
    StoredId type;
    StoredId name;
    std::uint16_t language = 0;
    std::span<const std::byte> data; // inside the image handed to Parse
};

// The entries of `image`, in file order. An image that does not start with the empty marker
// entry of a 32-bit .res holds nothing. Reading stops at the first entry whose sizes, strings or
// alignment are damaged, since nothing after it can be located reliably; the entries before it
// are kept. Never reads outside `image`.
std::vector<Entry> Parse(std::span<const std::byte> image);

// Whether a stored id is the one asked for: numbers equal, strings equal without regard to case
// (the narrow string's bytes read as Latin-1 characters).
bool Matches(const StoredId &stored, const ResId &wanted);

} // namespace hostwin::resources::image

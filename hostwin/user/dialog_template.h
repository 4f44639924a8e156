// The standard DLGTEMPLATE form, read through bounds checks: any byte string either parses or
// is refused, never read past its end.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hostwin::user::dialog {

// A name that is a string, a 16-bit ordinal, or nothing.
struct NameOrOrdinal {
    bool present = false;
    std::uint16_t ordinal = 0; // when non-zero, the name is this ordinal
    std::string text;          // narrow form of the UTF-16 text
};

struct ItemTemplate {
    DWORD style = 0;
    DWORD exstyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    NameOrOrdinal class_name;
    NameOrOrdinal title;
    std::vector<std::byte> creation_data; // with its leading size word, as Windows passes it
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exstyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal class_name;
    std::string title;
    bool has_font = false;
    WORD point_size = 0;
    std::string face;
    std::vector<ItemTemplate> items;
};

std::optional<DialogTemplate> ParseTemplate(std::span<const std::byte> bytes);

// The class names that the ordinals 0x0080 to 0x0085 stand for; null for any other.
const char *PredefinedClass(std::uint16_t ordinal);

} // namespace hostwin::user::dialog

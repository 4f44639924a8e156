// LoadStringA: strings of the program's string table, in the runtime's ANSI code page
// (Windows-1252). The table keeps strings in bundles of 16 per resource: string n is entry
// n % 16 of the bundle n / 16 + 1, each entry a 16-bit length and that many UTF-16 units.
#include "strings_ansi.h"

#include "ansi_best_fit.h"

#include "core/handle.h"
#include "core/runtime.h"
#include "kernel/module.h"

#include <hostwin/resources.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace hostwin::user {
namespace {

constexpr std::uint16_t kTypeString = 6; // RT_STRING
constexpr char kUnmappable = '?';

// Windows-1252's bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined, and
// the undefined bytes stand for the control character of the same value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::uint16_t Unit(std::span<const std::byte> data, std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(data[at]) |
                                      std::to_integer<unsigned>(data[at + 1]) << 8);
}

// The id's UTF-16 text, or none when the bundle lacks it (or is cut short before it).
std::optional<std::u16string> FindString(UINT id, std::uint32_t module) {
    const UINT bundle = id / 16 + 1;
    if (bundle > 0xFFFF)
        return std::nullopt;
    const auto data = resources::Find(kTypeString, static_cast<std::uint16_t>(bundle), {}, module);
    if (!data)
        return std::nullopt;
    std::size_t at = 0;
    for (UINT index = 0;; ++index) {
        if (at + 2 > data->size())
            return std::nullopt;
        const std::size_t length = Unit(*data, at);
        at += 2;
        if (data->size() - at < length * 2)
            return std::nullopt;
        if (index == id % 16) {
            std::u16string text;
            text.reserve(length);
            for (std::size_t i = 0; i < length; ++i)
                text.push_back(static_cast<char16_t>(Unit(*data, at + 2 * i)));
            return text;
        }
        at += length * 2;
    }
}

} // namespace

char AnsiFromUnicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] ? c == kHighControls[i] : c == char32_t(0x80 + i))
            return static_cast<char>(0x80 + i);
    const char fit = AnsiBestFit(c);
    return fit ? fit : kUnmappable;
}

std::string AnsiFromUtf16(const std::u16string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i; // a pair stands for one character outside the code page
            out += kUnmappable;
        } else {
            out += AnsiFromUnicode(static_cast<char32_t>(c));
        }
    }
    return out;
}

} // namespace hostwin::user

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int capacity) {
    using namespace hostwin;
    core::Init();
    // The narrow call has no read-only form: without room for a terminator it gives nothing.
    if (!buffer || capacity <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::uint32_t module =
        instance && instance != kernel::ProgramInstance() ? core::HandleValue(instance) : 0;
    if (module && !resources::HasModuleResources(module)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    const auto text = user::FindString(id, module);
    if (!text || text->empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0; // the caller's buffer stays as it was
    }
    const std::string ansi = user::AnsiFromUtf16(*text);
    const std::size_t n =
        ansi.size() < static_cast<std::size_t>(capacity) ? ansi.size() : capacity - 1;
    ansi.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

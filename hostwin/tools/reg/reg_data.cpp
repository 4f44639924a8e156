/*
 * Converts registry data between the text of a command line and the bytes that are stored.
 * TypeByName and TypeName search one shared table, Encode turns text into bytes for a type, and
 * Show turns bytes back into text. Encode reports bad text through its error argument, which it
 * resets at the start, so callers look there and not at whether the bytes are empty. Show has no
 * failure: data that does not fit its type is shown as hexadecimal. Nothing is kept between calls.
 */
#include "reg_data.h"

#include "core/text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace hostwin::reg {

namespace {

struct TypeEntry {
    const char *name;
    DWORD type;
};
// Order matters: REG_DWORD and REG_DWORD_LITTLE_ENDIAN are the same number, and TypeName returns
// the first match, so REG_DWORD has to stay ahead for queries to print the usual name.
constexpr TypeEntry kTypes[] = {
    {"REG_NONE", REG_NONE},
    {"REG_SZ", REG_SZ},
    {"REG_EXPAND_SZ", REG_EXPAND_SZ},
    {"REG_BINARY", REG_BINARY},
    {"REG_DWORD", REG_DWORD},
    {"REG_DWORD_LITTLE_ENDIAN", REG_DWORD_LITTLE_ENDIAN},
    {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN},
    {"REG_MULTI_SZ", REG_MULTI_SZ},
    {"REG_QWORD", REG_QWORD},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A number as the tool reads one: decimal, 0x hexadecimal or 0 octal, all of it, in range.
std::optional<std::uint64_t> Number(std::string_view text, std::uint64_t largest) {
    const std::string copy(text);
    // strtoull takes a sign and would turn "-1" into the largest 64-bit number, so signs are
    // refused before it runs.
    if (copy.empty() || copy.front() == '-' || copy.front() == '+' || copy.front() == ' ')
        return std::nullopt;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char *end = nullptr;
    // Base 0 lets the prefix choose: "10" is ten, "0x10" is sixteen and "010" is eight.
    const unsigned long long value = std::strtoull(copy.c_str(), &end, 0);
    // The end pointer must have reached the terminator, so "12ab" is refused and not read as 12.
    if (errno || *end || value > largest)
        return std::nullopt;
    return value;
}

void Append(std::vector<BYTE> &bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

} // namespace

std::optional<DWORD> TypeByName(std::string_view name) {
    for (const auto &t : kTypes)
        if (core::EqualsNoCase(name, t.name))
            return t.type;
    return std::nullopt;
}

const char *TypeName(DWORD type) {
    for (const auto &t : kTypes)
        if (t.type == type)
            return t.name;
    // A number outside the table also prints as REG_NONE, so the name alone does not prove the
    // stored type.
    return "REG_NONE";
}

std::vector<BYTE> Encode(DWORD type, std::string_view text, char separator, DataError &error) {
    error = DataError::None;
    std::vector<BYTE> bytes;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        // The terminating zero is part of the stored data: "ab" becomes 61 62 00, and empty text a
        // single 00.
        Append(bytes, text);
        return bytes;
    case REG_MULTI_SZ: {
        // Items apart by the separator; empty items are dropped, and the list ends with an
        // empty string.
        const std::string_view split = separator ? std::string_view(&separator, 1) : "\\0";
        // With the default separator, a\0b as typed gives "a", zero, "b", zero, and then the zero
        // that closes the list.
        while (!text.empty()) {
            const auto at = text.find(split);
            const auto item = text.substr(0, at);
            // An empty item would be stored as a lone zero, which readers take for the end of the
            // list, hiding the items after it.
            if (!item.empty())
                Append(bytes, item);
            // Without a further separator the whole rest is removed, which ends the loop.
            text.remove_prefix(at == std::string_view::npos ? text.size() : at + split.size());
        }
        bytes.push_back(0);
        return bytes;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
        // Empty text counts as zero, so a number type added without /d stores 0 instead of
        // failing.
        const auto value = Number(text.empty() ? "0" : text, 0xFFFFFFFFu);
        if (!value) {
            error = DataError::Number;
            return bytes;
        }
        for (int i = 0; i < 4; ++i) {
            // For the value 1, REG_DWORD stores 01 00 00 00 and the big-endian type 00 00 00 01.
            const int shift = type == REG_DWORD ? 8 * i : 8 * (3 - i);
            bytes.push_back(static_cast<BYTE>(*value >> shift));
        }
        return bytes;
    }
    case REG_QWORD: {
        const auto value = Number(text.empty() ? "0" : text, UINT64_MAX);
        if (!value) {
            error = DataError::Number;
            return bytes;
        }
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<BYTE>(*value >> (8 * i)));
        return bytes;
    }
    default: {
        // REG_BINARY and REG_NONE: hexadecimal digits, two to a byte; an odd first digit is
        // a byte of its own.
        std::size_t i = 0;
        // "123" becomes 01 23. Taking the odd digit first leaves an even count, so text[i + 1]
        // below stays in range.
        if (text.size() % 2) {
            const int d = HexDigit(text[0]);
            if (d < 0) {
                error = DataError::Hex;
                return {};
            }
            bytes.push_back(static_cast<BYTE>(d));
            i = 1;
        }
        for (; i < text.size(); i += 2) {
            const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
            if (high < 0 || low < 0) {
                error = DataError::Hex;
                // The bytes converted so far are dropped, so a bad digit never yields partial
                // data.
                return {};
            }
            bytes.push_back(static_cast<BYTE>(high * 16 + low));
        }
        return bytes;
    }
    }
}

std::string Show(DWORD type, const std::vector<BYTE> &data) {
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        std::string text(data.begin(), data.end());
        // Text stops at the first zero; data without one is shown whole, since substr accepts npos
        // as its length.
        return text.substr(0, text.find('\0'));
    }
    case REG_MULTI_SZ: {
        std::string shown;
        std::size_t start = 0;
        // The list ends at an empty string or where the data does, so a missing final zero is
        // tolerated.
        while (start < data.size() && data[start]) {
            std::size_t end = start;
            while (end < data.size() && data[end])
                ++end;
            if (!shown.empty())
                shown += "\\0";
            shown.append(data.begin() + static_cast<long>(start),
                         data.begin() + static_cast<long>(end));
            start = end + 1;
        }
        return shown;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
    case REG_QWORD: {
        const std::size_t size = type == REG_QWORD ? 8 : 4;
        // A number of the wrong length leaves the switch and is shown by the hexadecimal dump at
        // the end.
        if (data.size() != size)
            break;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // Bytes are taken from the most significant down: for the REG_DWORD bytes 10 00 00 00
            // the order is 3, 2, 1, 0, which gives 0x10.
            const std::size_t at = type == REG_DWORD_BIG_ENDIAN ? i : size - 1 - i;
            value = value << 8 | data[at];
        }
        // The longest result is "0x", sixteen digits and the terminator, 19 characters in all.
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        return text;
    }
    default:
        break;
    }
    std::string hex;
    for (BYTE b : data) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", b);
        hex += pair;
    }
    return hex;
}

} // namespace hostwin::reg

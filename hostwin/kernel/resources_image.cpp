#include "kernel/resources_image.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace hostwin::resources::image {
namespace {

// DataSize, HeaderSize, the shortest TYPE and NAME (0xFFFF + ordinal each), and DataVersion,
// MemoryFlags, LanguageId, Version, Characteristics.
constexpr std::size_t kMinHeaderSize = 4 + 4 + 4 + 4 + 16;
constexpr std::size_t kFixedTailSize = 16;

constexpr std::size_t AlignUp4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

// Bounds-checked little-endian reads over one span.
class Reader {
  public:
    explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::optional<std::uint16_t> U16(std::size_t at) const {
        if (at > bytes_.size() || bytes_.size() - at < 2)
            return std::nullopt;
        return static_cast<std::uint16_t>(Byte(at) | Byte(at + 1) << 8);
    }
    std::optional<std::uint32_t> U32(std::size_t at) const {
        if (at > bytes_.size() || bytes_.size() - at < 4)
            return std::nullopt;
        return Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 | Byte(at + 3) << 24;
    }

  private:
    std::uint32_t Byte(std::size_t at) const {
        return std::to_integer<std::uint32_t>(bytes_[at]);
    }
    std::span<const std::byte> bytes_;
};

// Reads a TYPE or NAME field at `at` within one entry's header; advances `at` past it.
std::optional<StoredId> ReadId(const Reader &header, std::size_t &at) {
    auto first = header.U16(at);
    if (!first)
        return std::nullopt;
    if (*first == 0xFFFF) {
        auto ordinal = header.U16(at + 2);
        if (!ordinal)
            return std::nullopt;
        at += 4;
        return std::optional<StoredId>(std::in_place, std::in_place_index<0>, *ordinal);
    }
    std::u16string text;
    for (;;) {
        auto unit = header.U16(at);
        if (!unit)
            return std::nullopt; // no terminator inside the header
        at += 2;
        if (*unit == 0)
            break;
        text.push_back(static_cast<char16_t>(*unit));
    }
    return std::optional<StoredId>(std::in_place, std::in_place_index<1>, std::move(text));
}

char16_t FoldCase(char16_t c) {
    // ASCII and Latin-1 letters; the resource compiler's names are in practice plain ASCII.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    return c;
}

} // namespace

std::vector<Entry> Parse(std::span<const std::byte> image) {
    std::vector<Entry> entries;
    const Reader whole(image);
    std::size_t offset = 0;
    bool first = true;
    while (image.size() - offset >= kMinHeaderSize) {
        const std::uint32_t data_size = *whole.U32(offset);
        const std::uint32_t header_size = *whole.U32(offset + 4);
        const std::size_t room = image.size() - offset;
        if (header_size < kMinHeaderSize || header_size % 4 != 0 || header_size > room ||
            data_size > room - header_size)
            break;

        const Reader header(image.subspan(offset, header_size));
        std::size_t at = 8;
        auto type = ReadId(header, at);
        auto name = type ? ReadId(header, at) : std::nullopt;
        if (!name)
            break;
        // The fixed fields follow on a DWORD boundary and end the header exactly.
        at = AlignUp4(at);
        if (at + kFixedTailSize != header_size)
            break;
        const std::uint16_t language = *header.U16(at + 6);

        const bool is_marker = std::holds_alternative<std::uint16_t>(*type) &&
                               std::get<std::uint16_t>(*type) == 0 &&
                               std::holds_alternative<std::uint16_t>(*name) &&
                               std::get<std::uint16_t>(*name) == 0 && data_size == 0;
        if (first && !is_marker)
            return {}; // not a 32-bit .res at all
        if (!first && !is_marker)
            entries.push_back({std::move(*type), std::move(*name), language,
                               image.subspan(offset + header_size, data_size)});
        first = false;

        // The next entry starts on a DWORD boundary; the last one may lack its padding.
        offset = std::min(image.size(), AlignUp4(offset + header_size + data_size));
    }
    return entries;
}

bool Matches(const StoredId &stored, const ResId &wanted) {
    if (const auto *number = std::get_if<std::uint16_t>(&stored)) {
        const auto *wanted_number = std::get_if<std::uint16_t>(&wanted);
        return wanted_number && *wanted_number == *number;
    }
    const auto &text = std::get<std::u16string>(stored);
    const auto *wanted_text = std::get_if<std::string>(&wanted);
    if (!wanted_text || wanted_text->size() != text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char16_t>(static_cast<unsigned char>((*wanted_text)[i]));
        if (FoldCase(c) != FoldCase(text[i]))
            return false;
    }
    return true;
}

} // namespace hostwin::resources::image

/*
 * Reads the directory of an icon group and works out the size and colour depth of a single icon
 * image, without decoding pixels. An image is told apart by its first eight bytes: a PNG signature
 * leads to the PNG header check, anything else is treated as a bitmap. Lengths are checked before
 * fields are assembled from bytes, and malformed input gives an empty optional. No state is kept
 * between calls, so directory and images can be examined in any order.
 */
#include "icon_format.h"

#include <array>

namespace hostwin::user::icon {
namespace {

constexpr std::size_t kGroupHeaderSize = 6;
constexpr std::size_t kGroupEntrySize = 14;
constexpr std::size_t kInfoHeaderSize = 40; // BITMAPINFOHEADER
constexpr int kMaxIconSide = 256;

// Widened to unsigned 32 bits, so that the shift by 24 in the readers below cannot overflow a
// signed int.
std::uint32_t Byte(std::span<const std::byte> b, std::size_t at) {
    return std::to_integer<std::uint32_t>(b[at]);
}
// Callers check the length first; these only assemble.
std::uint16_t Le16(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::uint16_t>(Byte(b, at) | Byte(b, at + 1) << 8);
}
std::uint32_t Le32(std::span<const std::byte> b, std::size_t at) {
    return Byte(b, at) | Byte(b, at + 1) << 8 | Byte(b, at + 2) << 16 | Byte(b, at + 3) << 24;
}
std::uint32_t Be32(std::span<const std::byte> b, std::size_t at) {
    return Byte(b, at) << 24 | Byte(b, at + 1) << 16 | Byte(b, at + 2) << 8 | Byte(b, at + 3);
}

std::optional<ImageFormat> InspectPng(std::span<const std::byte> image) {
    // Signature, then IHDR first: length 13, type, width, height, depth, colour type.
    constexpr std::size_t kIhdrEnd = 8 + 4 + 4 + 13;
    // The 4 extra bytes are the checksum that ends IHDR. It must be present, 33 bytes in all, but
    // its value is not compared.
    if (image.size() < kIhdrEnd + 4 || Be32(image, 8) != 13 || Be32(image, 12) != 0x49484452)
        return std::nullopt;
    const std::uint32_t width = Be32(image, 16);
    const std::uint32_t height = Be32(image, 20);
    const std::uint32_t depth = Byte(image, 24);
    int channels = 0;
    switch (Byte(image, 25)) {
    case 0:
        channels = 1;
        break; // grey
    case 2:
        channels = 3;
        break; // RGB
    case 3:
        channels = 1;
        break; // palette
    case 4:
        channels = 2;
        break; // grey and alpha
    case 6:
        channels = 4;
        break; // RGBA
    default:
        return std::nullopt;
    }
    // The sides are compared while still unsigned, so a huge value cannot turn negative in the
    // casts below.
    if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide ||
        (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16))
        return std::nullopt;
    // Depth is per channel: RGBA at depth 8 gives 8 * 4 = 32 bits per pixel.
    return ImageFormat{static_cast<int>(width), static_cast<int>(height),
                       static_cast<int>(depth) * channels};
}

std::optional<ImageFormat> InspectDib(std::span<const std::byte> image) {
    if (image.size() < kInfoHeaderSize)
        return std::nullopt;
    const std::uint32_t header_size = Le32(image, 0);
    const auto width = static_cast<std::int32_t>(Le32(image, 4));
    const auto double_height = static_cast<std::int32_t>(Le32(image, 8));
    const std::uint16_t planes = Le16(image, 12);
    const std::uint16_t bits = Le16(image, 14);
    const std::uint32_t compression = Le32(image, 16);
    const std::uint32_t colours_used = Le32(image, 32);
    // The stored height covers colour and mask rows together, so it must be even: 64 means an icon
    // 32 high. Negative heights, which mark top-down bitmaps, are refused, as are compressed ones.
    if (header_size < kInfoHeaderSize || header_size > image.size() || width <= 0 ||
        width > kMaxIconSide || double_height <= 0 || double_height % 2 != 0 ||
        double_height / 2 > kMaxIconSide || planes != 1 || compression != 0)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return std::nullopt;
    // Only depths up to 8 bits count a palette here. A count of 0 means the full one, 16 colours
    // at 4 bits.
    std::uint64_t colours = 0;
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        if (colours_used > most)
            return std::nullopt;
        colours = colours_used ? colours_used : most;
    }
    const auto height = static_cast<std::uint64_t>(double_height / 2);
    // Rows are padded to 4 bytes. At 32 by 32 and 4 bits a colour row takes 16 bytes and a mask
    // row 4, so with a 40-byte header and 16 colours the image needs 40 + 64 + 512 + 128 = 744
    // bytes.
    const std::uint64_t colour_stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t mask_stride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t needed =
        header_size + colours * 4 + colour_stride * height + mask_stride * height;
    if (needed > image.size())
        return std::nullopt;
    return ImageFormat{width, static_cast<int>(height), bits};
}

} // namespace

std::optional<std::vector<GroupEntry>> ParseGroup(std::span<const std::byte> group) {
    if (group.size() < kGroupHeaderSize)
        return std::nullopt;
    const std::uint16_t reserved = Le16(group, 0);
    const std::uint16_t type = Le16(group, 2);
    const std::size_t count = Le16(group, 4);
    // Dividing the space left gives the number of whole entries it holds: 34 bytes have room for
    // (34 - 6) / 14 = 2. Surplus bytes at the end are accepted.
    if (reserved != 0 || type != 1 || count == 0 ||
        (group.size() - kGroupHeaderSize) / kGroupEntrySize < count)
        return std::nullopt;
    std::vector<GroupEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kGroupHeaderSize + i * kGroupEntrySize;
        // A side of 0 stands for 256, the one size a byte cannot hold.
        const int width = Byte(group, at) ? static_cast<int>(Byte(group, at)) : 256;
        const int height = Byte(group, at + 1) ? static_cast<int>(Byte(group, at + 1)) : 256;
        // The image number is the last word of the entry; the fields between the sides and it are
        // not read.
        entries.push_back({width, height, Le16(group, at + 12)});
    }
    return entries;
}

std::optional<ImageFormat> InspectImage(std::span<const std::byte> image) {
    constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P',  'N',  'G',
                                                         '\r', '\n', 0x1A, '\n'};
    if (image.size() >= kPngSignature.size()) {
        bool png = true;
        for (std::size_t i = 0; i < kPngSignature.size(); ++i)
            png = png && Byte(image, i) == kPngSignature[i];
        // Once the signature matches, a bad PNG is refused and not tried as a bitmap.
        if (png)
            return InspectPng(image);
    }
    return InspectDib(image);
}

} // namespace hostwin::user::icon

// Builds compiled resource images (.res) and icon resources byte by byte, for cases the resource
// compiler would never write.
#pragma once

#include <hostwin/resources.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace resbuild {

using Bytes = std::vector<std::byte>;
using Id = std::variant<std::uint16_t, std::u16string>;

// Appends integers low byte first to a byte vector and builds whole resource files and icon
// payloads on top of that. Build turns a list of entries into one .res image; DibIcon, PngIcon,
// Group and Text make bytes that can serve as an entry's data. The Set functions overwrite fields
// in place and the Get functions read them, so a test can build a well-formed image and then spoil
// one field. Register comes last and passes the finished bytes to the host.
inline void Put16(Bytes &out, std::uint32_t v) {
    out.push_back(static_cast<std::byte>(v & 0xFF));
    out.push_back(static_cast<std::byte>((v >> 8) & 0xFF));
}
// Low half first, so 0x12345678 is stored as 78 56 34 12.
inline void Put32(Bytes &out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Overwrites four bytes and never grows the vector; at() throws when the field runs past the end.
// The marker entry of Build takes 32 bytes, so offset 32 is the data size of the first real entry
// and 36 its header size.
inline void Set32(Bytes &out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.at(at + i) = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}
inline void Set16(Bytes &out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 2; ++i)
        out.at(at + i) = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}
// The caller must keep at + 1 inside the vector, because [] does not check as the at() in Get32
// does.
inline std::uint32_t Get16(const Bytes &in, std::size_t at) {
    return std::to_integer<std::uint32_t>(in[at]) | std::to_integer<std::uint32_t>(in[at + 1]) << 8;
}
inline std::uint32_t Get32(const Bytes &in, std::size_t at) {
    std::uint32_t v = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::to_integer<std::uint32_t>(in.at(at + i));
    return v;
}

// Type and name may each be a number or a string. The data goes in without padding; Build adds
// that.
struct Entry {
    Id type;
    Id name;
    std::uint16_t language = 0x0409;
    Bytes data;
};

// A number is written as 0xFFFF and its value, a string as its UTF-16 units and a zero. So 3 gives
// FF FF 03 00, and u"AB" gives 41 00 42 00 00 00.
inline void PutId(Bytes &out, const Id &id) {
    if (const auto *n = std::get_if<std::uint16_t>(&id)) {
        Put16(out, 0xFFFF);
        Put16(out, *n);
        return;
    }
    for (char16_t c : std::get<std::u16string>(id))
        Put16(out, c);
    Put16(out, 0);
}

// A 32-bit .res: the empty marker entry, then the entries, each header and data DWORD-aligned.
inline Bytes Build(const std::vector<Entry> &entries) {
    Bytes out;
    auto add = [&out](const Entry &e) {
        // Collected apart from the output because the header's length has to be written before the
        // header itself.
        Bytes header;
        PutId(header, e.type);
        PutId(header, e.name);
        // Aligning within the header is enough: every entry starts on a multiple of 4 and the two
        // size fields before this part take 8 bytes. A numeric type (4 bytes) with the name u"AB"
        // (6 bytes) is padded from 10 to 12.
        while (header.size() % 4 != 0)
            header.push_back(std::byte{0});
        Put32(header, 0);          // DataVersion
        Put16(header, 0x1030);     // MemoryFlags
        Put16(header, e.language); // LanguageId
        Put32(header, 0);          // Version
        Put32(header, 0);          // Characteristics
        // The true data length, without the zeros added at the end: 5 bytes of data are recorded
        // as 5 and followed by 3 zeros.
        Put32(out, static_cast<std::uint32_t>(e.data.size()));
        // The 8 counts the two size fields themselves. With numeric type and name this is 8 + 16 +
        // 8 = 32.
        Put32(out, static_cast<std::uint32_t>(header.size() + 8));
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
        while (out.size() % 4 != 0)
            out.push_back(std::byte{0});
    };
    // The marker has type 0, name 0, language 0 and no data. The explicit uint16_t picks the
    // number form of Id.
    add({std::uint16_t{0}, std::uint16_t{0}, 0, {}});
    for (const auto &e : entries)
        add(e);
    return out;
}

// Copies the bytes as they are and adds no terminating zero; a caller who needs one must put it in
// the string.
inline Bytes Text(const std::string &s) {
    Bytes out;
    for (char c : s)
        out.push_back(static_cast<std::byte>(c));
    return out;
}

// An RT_ICON image in DIB form: header (height doubled), palette, colour rows, mask rows.
inline Bytes DibIcon(int width, int height, int bits) {
    Bytes out;
    // Only depths up to 8 bits have a palette: 4 bits give 16 colours, 24 or 32 bits give none.
    const std::uint32_t colours = bits <= 8 ? 1u << bits : 0;
    // Rows are padded to whole DWORDs: 17 pixels at 4 bits are 68 bits, which take 3 DWORDs or 12
    // bytes. The mask row below follows the same rule at one bit per pixel.
    const std::uint32_t colour_stride = (width * bits + 31) / 32 * 4;
    const std::uint32_t mask_stride = (width + 31) / 32 * 4;
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height * 2);
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0);
    // Colour and mask rows together, without header and palette.
    Put32(out, (colour_stride + mask_stride) * height);
    Put32(out, 0);
    Put32(out, 0);
    // A colour count of 0 means the full palette for the depth, which is what is appended below.
    Put32(out, 0);
    Put32(out, 0);
    // The new bytes are zero, so palette, colours and mask are all blank. A 32x32 icon at 4 bits
    // comes to 40 + 64 + (16 + 4) * 32 = 744 bytes.
    out.resize(out.size() + colours * 4 + (colour_stride + mask_stride) * height);
    return out;
}

// The first bytes of a PNG stream, as far as an icon's form can be told from them.
inline Bytes PngIcon(int width, int height) {
    Bytes out;
    for (int b : std::initializer_list<int>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0,
                                            13, 'I', 'H', 'D', 'R'})
        out.push_back(static_cast<std::byte>(b));
    // PNG stores numbers high byte first, so Put32 would give the wrong order here. A width of 48
    // becomes 00 00 00 30.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::byte>((width >> shift) & 0xFF));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::byte>((height >> shift) & 0xFF));
    for (int b :
         std::initializer_list<int>{8, 6, 0, 0, 0, 0, 0, 0, 0}) // RGBA, then a CRC we do not check
        out.push_back(static_cast<std::byte>(b));
    return out;
}

struct GroupItem {
    int width, height, bits;
    std::uint16_t image_id;
};

// A GRPICONDIR with its entries; a side of 256 is stored as 0.
inline Bytes Group(const std::vector<GroupItem> &items) {
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(items.size()));
    for (const auto &item : items) {
        out.push_back(static_cast<std::byte>(item.width & 0xFF));
        out.push_back(static_cast<std::byte>(item.height & 0xFF));
        // The colour count has one byte: 4 bits give 16, while deeper images store 0.
        out.push_back(static_cast<std::byte>(item.bits <= 4 ? 1 << item.bits : 0));
        out.push_back(std::byte{0});
        Put16(out, 1);
        Put16(out, item.bits);
        // The image's byte count stays 0, so its real length can only come from the icon resource
        // itself.
        Put32(out, 0);
        // The id takes 2 bytes, which makes each entry 14 bytes long and the whole group 6 + 14 *
        // n.
        Put16(out, item.image_id);
    }
    return out;
}

inline void Register(const Bytes &image) {
    hostwin_register_module_resources(image.data(), image.size());
}

} // namespace resbuild

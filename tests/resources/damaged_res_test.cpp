// velmora's compiled resources, damaged in the ways a broken build or a bad copy damages files:
// the runtime must keep what is still sound, drop the rest, and never read past the image.
#include <windows.h>

#include <hostwin/icon_info.h>
#include <hostwin/resources.h>

#include "res_builder.h"
#include "resource_ids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>

namespace {

using resbuild::Bytes;
using resbuild::Get16;
using resbuild::Get32;
using resbuild::Set16;
using resbuild::Set32;

// Copies the compiled resource file into bytes. A file that cannot be opened gives an empty result
// instead of an error, so a caller has to check for that before it goes on to Locate.
Bytes VelmoraImage() {
    std::ifstream in(VELMORA_RES_IMAGE, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bytes bytes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i)
        bytes[i] = static_cast<std::byte>(chars[i]);
    return bytes;
}

// Where the intact image keeps its RT_ICON image and its icon group, found by type: the image
// holds other resources too.
struct Layout {
    // Offsets from the start of the image. An entry offset points at the resource's header, which
    // begins with the data size and then the header size; a data offset is the entry plus that
    // header size. Zero means not found.
    std::size_t image_entry, image_data, group_entry, group_data;
};
// Walks the entries of an image that must still be intact: the sizes it reads are followed without
// checks, and the very first step already reads eight bytes.
Layout Locate(const Bytes &image) {
    // An entry ends after its header and data, and the next starts at the following multiple of 4.
    // With entry 32, header 32 and 21 bytes of data the end is 85, so the next entry is at 88.
    auto next = [&](std::size_t entry) {
        return (entry + Get32(image, entry + 4) + Get32(image, entry) + 3) & ~std::size_t{3};
    };
    Layout l{};
    // The walk starts behind the empty marker entry at offset 0. The 12 bytes required here cover
    // the two sizes and the two type words read below.
    for (std::size_t entry = next(0); entry + 12 <= image.size(); entry = next(entry)) {
        // 0xFFFF says that the type is a number in the next word. Otherwise the type is a name,
        // and the word at +10 would be text that could pass for 3 or 14.
        if (Get16(image, entry + 8) != 0xFFFF)
            continue;
        const std::size_t data = entry + Get32(image, entry + 4);
        // The first RT_ICON is kept. Zero can serve as "none yet" because offset 0 belongs to the
        // marker, so no real resource starts there.
        if (Get16(image, entry + 10) == 3 && l.image_entry == 0)
            l = {entry, data, l.group_entry, l.group_data};
        // For RT_GROUP_ICON the last one found wins, unlike the image above.
        if (Get16(image, entry + 10) == 14)
            l.group_entry = entry, l.group_data = data;
    }
    return l;
}

// What the runtime still finds after damage. The info keeps its default values unless an icon was
// loaded and described.
struct Seen {
    bool icon = false, image = false, group = false;
    hostwin::testing::IconInfo info{};
};

// Registers the image in place of the one before, then asks for the raw image, the raw group and
// the finished icon separately. That tells a lost entry from an entry that is present but unusable
// as an icon.
Seen Look(const Bytes &damaged) {
    resbuild::Register(damaged);
    Seen seen;
    seen.image = hostwin::resources::Find(std::uint16_t{3}, std::uint16_t{1}).has_value();
    seen.group =
        hostwin::resources::Find(std::uint16_t{14}, std::uint16_t{IDI_VELMORA}).has_value();
    // Without this, an error left by an earlier call could satisfy the check below.
    SetLastError(0);
    const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDI_VELMORA));
    seen.icon = icon != nullptr;
    // No group of that name is reported as Windows reports it; a group without a usable image
    // as missing resource data.
    if (!icon) {
        // After "Empty" the group is gone, so the name is not found. After "IconImageOneByteShort"
        // the group is still there, so the data is what is missing.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(seen.group ? ERROR_RESOURCE_DATA_NOT_FOUND
                                                                : ERROR_RESOURCE_NAME_NOT_FOUND));
    }
    if (icon) {
        const auto info = hostwin::testing::DescribeIcon(icon);
        EXPECT_TRUE(info.has_value());
        if (info)
            seen.info = *info;
    }
    return seen;
}

// One way to damage the image. The function may overwrite bytes, shorten the image or clear it,
// using offsets measured beforehand.
struct Damage {
    const char *name;
    std::function<void(Bytes &, const Layout &)> apply;
    bool icon, image, group; // what must still be found afterwards
};

// Offsets inside the image data: BITMAPINFOHEADER fields; inside the group: GRPICONDIR fields.
constexpr std::size_t kBiSize = 0, kBiWidth = 4, kBiHeight = 8, kBiBitCount = 14,
                      kBiCompression = 16, kBiClrUsed = 32;
// The directory takes 6 bytes and its first entry follows, so the width byte is at 6. The image's
// id is 12 bytes into that entry, at 18.
constexpr std::size_t kGrpType = 2, kGrpCount = 4, kGrpWidth = 6, kGrpId = 18;

// In the cases with broken structure, a bad image header costs the group as well, because the
// group comes later and is reached through the image's sizes. A bad group size costs only the
// group. In the later cases both raw entries are found and only the icon fails. The height there
// counts colour and mask rows together, so 32 pixels need 64; 17 palette colours are one more than
// 4 bits can number, while 8 are fine.
const Damage kDamages[] = {
    {"Intact", [](Bytes &, const Layout &) {}, true, true, true},
    {"GroupDataSizeHuge", [](Bytes &b, const Layout &l) { Set32(b, l.group_entry, 0xFFFFFFFF); },
     false, true, false},
    {"GroupDataSizeOnePastEnd",
     [](Bytes &b, const Layout &l) { Set32(b, l.group_entry, Get32(b, l.group_entry) + 1); }, false,
     true, false},
    {"ImageHeaderSizeHuge",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_entry + 4, 0xFFFFFFF0); }, false, false,
     false},
    {"ImageHeaderSizeUnaligned", [](Bytes &b, const Layout &l) { Set32(b, l.image_entry + 4, 34); },
     false, false, false},
    {"ImageHeaderSizeBelowItsFields",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_entry + 4, 16); }, false, false, false},
    {"ImageHeaderSizeBeyondItsFields",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_entry + 4, 36); }, false, false, false},
    {"TypeNameWithoutTerminator",
     [](Bytes &b, const Layout &l) {
         // Filling up to the data leaves no zero in the rest of the header. The type now reads as
         // a name, since 0x4141 is not 0xFFFF, and its end must not be sought beyond the header.
         for (std::size_t i = l.image_entry + 8; i < l.image_data; ++i)
             b[i] = std::byte{'A'};
     },
     false, false, false},
    {"MarkerMissing", [](Bytes &b, const Layout &) { Set32(b, 0, 4); }, false, false, false},
    {"MarkerOnly", [](Bytes &b, const Layout &l) { b.resize(l.image_entry); }, false, false, false},
    {"Empty", [](Bytes &b, const Layout &) { b.clear(); }, false, false, false},
    // From here on the image's structure is sound and only the icon's own bytes are wrong.
    {"IconImageOneByteShort",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_entry, Get32(b, l.image_entry) - 1); }, false,
     true, true},
    {"GroupCountsTwoImages",
     [](Bytes &b, const Layout &l) { Set16(b, l.group_data + kGrpCount, 2); }, false, true, true},
    {"GroupCountsNone", [](Bytes &b, const Layout &l) { Set16(b, l.group_data + kGrpCount, 0); },
     false, true, true},
    {"GroupOfCursors", [](Bytes &b, const Layout &l) { Set16(b, l.group_data + kGrpType, 2); },
     false, true, true},
    {"GroupNamesMissingImage",
     [](Bytes &b, const Layout &l) { Set16(b, l.group_data + kGrpId, 7); }, false, true, true},
    {"GroupSizeDiffersFromImage",
     [](Bytes &b, const Layout &l) { b[l.group_data + kGrpWidth] = std::byte{16}; }, false, true,
     true},
    {"GroupSizeZeroMeans256",
     [](Bytes &b, const Layout &l) { b[l.group_data + kGrpWidth] = std::byte{0}; }, false, true,
     true},
    {"ImageBitCountThree",
     [](Bytes &b, const Layout &l) { Set16(b, l.image_data + kBiBitCount, 3); }, false, true, true},
    {"ImageHeightNotDoubled",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_data + kBiHeight, 32); }, false, true, true},
    {"ImageHeightNegative",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_data + kBiHeight, 0xFFFFFFC0); }, false, true,
     true},
    {"ImageWidthHuge",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_data + kBiWidth, 0x7FFFFFFF); }, false, true,
     true},
    {"BitmapHeaderSizeHuge",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_data + kBiSize, 0xFFFFFFFF); }, false, true,
     true},
    {"ImagePaletteTooLarge",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_data + kBiClrUsed, 17); }, false, true, true},
    {"ImageCompressed",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_data + kBiCompression, 2); }, false, true,
     true},
    {"ImageUsesFewerColours",
     [](Bytes &b, const Layout &l) { Set32(b, l.image_data + kBiClrUsed, 8); }, true, true, true},
};

// Lets googletest print the case's name in failure messages instead of the raw bytes of the
// struct.
void PrintTo(const Damage &d, std::ostream *os) {
    *os << d.name;
}

class DamagedImage : public testing::TestWithParam<Damage> {};

TEST_P(DamagedImage, KeepsWhatIsSoundAndDropsTheRest) {
    Bytes image = VelmoraImage();
    ASSERT_FALSE(image.empty());
    // The offsets are measured before the damage is done; afterwards the image may be empty or its
    // sizes useless for walking.
    GetParam().apply(image, Locate(image));
    const Seen seen = Look(image);
    EXPECT_EQ(seen.icon, GetParam().icon);
    EXPECT_EQ(seen.image, GetParam().image);
    EXPECT_EQ(seen.group, GetParam().group);
    // Damage that leaves the icon loadable, such as a smaller palette count, must not change its
    // form.
    if (seen.icon) {
        EXPECT_EQ(seen.info.width, 32);
        EXPECT_EQ(seen.info.height, 32);
        EXPECT_EQ(seen.info.bits_per_pixel, 4);
    }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Velmora, DamagedImage,
                         testing::ValuesIn(std::begin(kDamages), std::end(kDamages)),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DamagedImageSweep, EveryTruncationKeepsOnlyCompleteEntries) {
    const Bytes intact = VelmoraImage();
    const Layout l = Locate(intact);
    // The end of the image's own data, without padding. A cut exactly here still leaves the entry
    // complete.
    const std::size_t image_end = l.image_data + Get32(intact, l.image_entry);
    // The full length is left out, so at least one byte is missing each time. The group's data
    // runs to the last byte of the image, so even the longest cut loses it.
    for (std::size_t length = 0; length < intact.size(); ++length) {
        const Seen seen = Look(Bytes(intact.begin(), intact.begin() + length));
        ASSERT_FALSE(seen.icon) << length;
        ASSERT_FALSE(seen.group) << length;
        ASSERT_EQ(seen.image, length >= image_end) << length;
    }
}

TEST(DamagedImageSweep, EveryByteChangedGivesTheSameIconOrNone) {
    const Bytes intact = VelmoraImage();
    for (std::size_t at = 0; at < intact.size(); ++at) {
        const auto original = std::to_integer<unsigned>(intact[at]);
        // For an original byte of 0x20 the values are 0x00, 0xFF, 0x80, 0x21 and 0x30. One of them
        // may equal the original, which just tests the intact image again.
        for (unsigned value : {0x00u, 0xFFu, 0x80u, original ^ 0x01u, original ^ 0x10u}) {
            // A fresh copy for each value keeps the damage to one byte at a time.
            Bytes damaged = intact;
            damaged[at] = static_cast<std::byte>(value);
            const Seen seen = Look(damaged);
            if (!seen.icon)
                continue;
            // One changed byte cannot make the directory and the image agree on another form.
            ASSERT_EQ(seen.info.width, 32) << at << " " << value;
            ASSERT_EQ(seen.info.height, 32) << at << " " << value;
            ASSERT_EQ(seen.info.bits_per_pixel, 4) << at << " " << value;
        }
    }
}

} // namespace

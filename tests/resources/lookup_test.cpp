// Finding resources and choosing icon images, on images built here for each case.
#include <windows.h>

#include <hostwin/icon_info.h>
#include <hostwin/resources.h>

#include "res_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using hostwin::resources::Find;
using hostwin::resources::FromPointer;
using hostwin::resources::ResId;
using resbuild::Bytes;
using resbuild::Text;

// Turns resource data into a string so that it can be compared with a literal and printed on
// failure.
std::string AsText(std::span<const std::byte> data) {
    std::string s;
    for (std::byte b : data)
        s.push_back(static_cast<char>(b));
    return s;
}

// One stored resource and one question about it. The stored side uses the builder's id type with
// UTF-16 names, the asked side the runtime's own with narrow strings.
struct NameCase {
    const char *what;
    resbuild::Id stored_type, stored_name;
    ResId type, name;
    bool found;
};

// Names match without regard to case but only at full length: "Sunse" and "Sunsets" both miss
// "Sunset". In the accented case the byte 0xE9 must become U+00E9 and then match the capital
// U+00C9. Numbers and text are separate kinds of name, so the number 7 and the text "7" never
// match, in either direction.
const NameCase kNames[] = {
    {"NumbersMatch", std::uint16_t{10}, std::uint16_t{7}, std::uint16_t{10}, std::uint16_t{7},
     true},
    {"OtherNumber", std::uint16_t{10}, std::uint16_t{7}, std::uint16_t{10}, std::uint16_t{8},
     false},
    {"NameInOtherCase", std::uint16_t{10}, u"Sunset", std::uint16_t{10}, std::string("SUNSET"),
     true},
    {"NameInLowerCase", std::uint16_t{10}, u"SUNSET", std::uint16_t{10}, std::string("sunset"),
     true},
    {"NamePrefix", std::uint16_t{10}, u"Sunset", std::uint16_t{10}, std::string("Sunse"), false},
    {"NameLonger", std::uint16_t{10}, u"Sunset", std::uint16_t{10}, std::string("Sunsets"), false},
    {"AccentedName", std::uint16_t{10}, u"CAF\u00C9", std::uint16_t{10}, std::string("caf\xE9"),
     true},
    {"TypeAsText", u"PICTURE", std::uint16_t{1}, std::string("Picture"), std::uint16_t{1}, true},
    {"NumberIsNotItsDigits", std::uint16_t{10}, std::uint16_t{7}, std::uint16_t{10},
     std::string("7"), false},
    {"DigitsAreNotANumber", std::uint16_t{10}, u"7", std::uint16_t{10}, std::uint16_t{7}, false},
};

void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.what;
}

class ResourceName : public testing::TestWithParam<NameCase> {};

TEST_P(ResourceName, IsFoundOnlyByItsOwnName) {
    const auto &c = GetParam();
    // The image holds this single entry, so a hit can only come from the comparison under test.
    // The lookup gives no language although the entry has one.
    resbuild::Register(resbuild::Build({{c.stored_type, c.stored_name, 0x0409, Text("data")}}));
    const auto found = Find(c.type, c.name);
    // Stops here on a mismatch, so the data is compared only when a hit was expected.
    ASSERT_EQ(found.has_value(), c.found);
    if (found) {
        EXPECT_EQ(AsText(*found), "data");
    }
}

INSTANTIATE_TEST_SUITE_P(Lookup, ResourceName, testing::ValuesIn(kNames),
                         [](const auto &info) { return std::string(info.param.what); });

TEST(Lookup, PointerFormsOfIds) {
    // MAKEINTRESOURCE packs a 16-bit number into a pointer, which FromPointer must recognise
    // without reading through it.
    EXPECT_EQ(FromPointer(MAKEINTRESOURCE(100)), ResId{std::uint16_t{100}});
    EXPECT_EQ(FromPointer(MAKEINTRESOURCE(65535)), ResId{std::uint16_t{65535}});
    EXPECT_EQ(FromPointer("#100"), ResId{std::uint16_t{100}});
    EXPECT_EQ(FromPointer("#65535"), ResId{std::uint16_t{65535}});
    // One above the largest 16-bit number. It is not cut down to 0 but stays a text name, with its
    // "#" included.
    EXPECT_EQ(FromPointer("#65536"), ResId{std::string("#65536")});
    // A "#" with no digits, or with anything else after them as in "#1x", is likewise plain text.
    EXPECT_EQ(FromPointer("#"), ResId{std::string("#")});
    EXPECT_EQ(FromPointer("#1x"), ResId{std::string("#1x")});
    EXPECT_EQ(FromPointer("Sunset"), ResId{std::string("Sunset")});
}

// Three entries share type and number, two of them even the language, so the order in the image
// decides between equals.
TEST(Lookup, LanguageIsIgnoredUnlessGiven) {
    resbuild::Register(resbuild::Build({
        {std::uint16_t{6}, std::uint16_t{63}, 0x0409, Text("english")},
        {std::uint16_t{6}, std::uint16_t{63}, 0x0407, Text("german")},
        {std::uint16_t{6}, std::uint16_t{63}, 0x0407, Text("german again")},
    }));
    // With no language given, the first entry of that type and name is returned.
    EXPECT_EQ(AsText(*Find(std::uint16_t{6}, std::uint16_t{63})), "english");
    // The given language passes over "english" and takes the first of the two German entries.
    EXPECT_EQ(AsText(*Find(std::uint16_t{6}, std::uint16_t{63}, 0x0407)), "german");
    // A language that is not present gives nothing; there is no fallback to another one.
    EXPECT_FALSE(Find(std::uint16_t{6}, std::uint16_t{63}, 0x040C).has_value());
}

TEST(Lookup, LaterImageReplacesEarlierAndEarlierDataStaysReadable) {
    resbuild::Register(resbuild::Build({{std::uint16_t{10}, std::uint16_t{1}, 0, Text("first")}}));
    // This view is kept across the next two registrations and read again at the end.
    const auto first = Find(std::uint16_t{10}, std::uint16_t{1});
    ASSERT_TRUE(first.has_value());
    resbuild::Register(resbuild::Build({{std::uint16_t{10}, std::uint16_t{2}, 0, Text("second")}}));
    // Registering replaces the whole set instead of adding to it, so number 1 is gone.
    EXPECT_FALSE(Find(std::uint16_t{10}, std::uint16_t{1}).has_value());
    EXPECT_EQ(AsText(*Find(std::uint16_t{10}, std::uint16_t{2})), "second");
    // Data handed out earlier must outlive the image's replacement, as callers may still hold
    // views of it.
    EXPECT_EQ(AsText(*first), "first");
    // A null image of size 0 leaves the module with no resources.
    hostwin_register_module_resources(nullptr, 0);
    EXPECT_FALSE(Find(std::uint16_t{10}, std::uint16_t{2}).has_value());
}

TEST(Lookup, EntriesBeforeDamageSurviveAndPaddingMayBeMissingAtTheEnd) {
    Bytes image = resbuild::Build({{std::uint16_t{10}, std::uint16_t{1}, 0, Text("kept")},
                                   {std::uint16_t{10}, std::uint16_t{2}, 0, Text("odd")}});
    // "odd" has 3 bytes, so the image now ends exactly at its last data byte.
    image.pop_back(); // "odd" needs one byte of padding, which the last entry may lack
    resbuild::Register(image);
    EXPECT_EQ(AsText(*Find(std::uint16_t{10}, std::uint16_t{2})), "odd");

    // The first of the 7 bytes takes the place of the missing padding. The other 6 are too few
    // even for the two size fields, and must not cost the entries before them.
    image.insert(image.end(), 7, std::byte{0xEE}); // a tail too short for any header
    resbuild::Register(image);
    EXPECT_EQ(AsText(*Find(std::uint16_t{10}, std::uint16_t{1})), "kept");
    EXPECT_EQ(AsText(*Find(std::uint16_t{10}, std::uint16_t{2})), "odd");
}

// --- choosing an icon image ---------------------------------------------------------------

struct Image {
    // The form the image really has, which may differ from what the directory lists.
    int width, height, bits;
    bool png = false;
};
// One line of a group directory together with the image it points to, kept apart so that a case
// can make them disagree.
struct Member {
    int listed_width, listed_height; // what the group directory says
    std::optional<Image> image;      // nothing: the RT_ICON resource is missing
};
struct ChoiceCase {
    const char *what;
    std::vector<Member> members;
    // Empty when no member is usable and the load must fail.
    std::optional<hostwin::testing::IconInfo> chosen;
};

// In "NearestSizeThenColours" both 16 and 48 are 16 pixels away from 32, so the 8-bit image beats
// the 4-bit one. An image that is missing, or whose size is not the listed one, is passed over
// even if its entry would be the best match: the group listing 32 with a 16-pixel image falls back
// to 48 at 1 bit.
const ChoiceCase kChoices[] = {
    {"ThirtyTwoAmongOthers",
     {{16, 16, Image{16, 16, 4}}, {32, 32, Image{32, 32, 4}}, {48, 48, Image{48, 48, 8}}},
     hostwin::testing::IconInfo{32, 32, 4}},
    {"MoreColoursAtTheSameSize",
     {{32, 32, Image{32, 32, 4}}, {32, 32, Image{32, 32, 8}}},
     hostwin::testing::IconInfo{32, 32, 8}},
    {"NearestSizeThenColours",
     {{16, 16, Image{16, 16, 8}}, {48, 48, Image{48, 48, 4}}},
     hostwin::testing::IconInfo{16, 16, 8}},
    {"MissingImagePassedOver",
     {{32, 32, std::nullopt}, {16, 16, Image{16, 16, 4}}},
     hostwin::testing::IconInfo{16, 16, 4}},
    {"ImageOfOtherSizeThanListedPassedOver",
     {{32, 32, Image{16, 16, 4}}, {48, 48, Image{48, 48, 1}}},
     hostwin::testing::IconInfo{48, 48, 1}},
    {"PngImage", {{32, 32, Image{32, 32, 32, true}}}, hostwin::testing::IconInfo{32, 32, 32}},
    {"Side256StoredAsZero",
     {{256, 256, Image{256, 256, 32}}},
     hostwin::testing::IconInfo{256, 256, 32}},
    {"NoUsableImage", {{32, 32, std::nullopt}, {16, 16, Image{32, 32, 4}}}, std::nullopt},
};

void PrintTo(const ChoiceCase &c, std::ostream *os) {
    *os << c.what;
}

class IconChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(IconChoice, PrefersThirtyTwoPixelsThenMoreColours) {
    std::vector<resbuild::Entry> entries;
    std::vector<resbuild::GroupItem> items;
    std::uint16_t id = 1;
    for (const auto &m : GetParam().members) {
        // The directory entry is written even when there is no image, with 4 bits as a filler, so
        // that it names an id nothing is stored under.
        items.push_back({m.listed_width, m.listed_height, m.image ? m.image->bits : 4, id});
        if (m.image)
            entries.push_back(
                {std::uint16_t{3}, id, 0x0409,
                 m.image->png ? resbuild::PngIcon(m.image->width, m.image->height)
                              : resbuild::DibIcon(m.image->width, m.image->height, m.image->bits)});
        // Counts missing images too. Otherwise the next image would take the id of the missing one
        // and make that entry usable.
        ++id;
    }
    // Stored in capitals and asked for below as "AppIcon", so the load also depends on names
    // matching without regard to case.
    entries.push_back({std::uint16_t{14}, u"APPICON", 0x0409, resbuild::Group(items)});
    resbuild::Register(resbuild::Build(entries));

    const HICON icon = LoadIconA(GetModuleHandleA(nullptr), "AppIcon");
    const auto &chosen = GetParam().chosen;
    // Covers both directions: an icon where none was expected fails as well as a missing one.
    ASSERT_EQ(icon != nullptr, chosen.has_value());
    if (!icon)
        return;
    const auto info = hostwin::testing::DescribeIcon(icon);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->width, chosen->width);
    EXPECT_EQ(info->height, chosen->height);
    EXPECT_EQ(info->bits_per_pixel, chosen->bits_per_pixel);
}

INSTANTIATE_TEST_SUITE_P(Icons, IconChoice, testing::ValuesIn(kChoices),
                         [](const auto &info) { return std::string(info.param.what); });

// Two groups with one image each. Handles are shared per group: loading 100 again gives the first
// handle, while 101 must have another.
TEST(Icons, EachGroupHasItsOwnSharedHandle) {
    resbuild::Register(resbuild::Build({
        {std::uint16_t{3}, std::uint16_t{1}, 0x0409, resbuild::DibIcon(32, 32, 4)},
        {std::uint16_t{3}, std::uint16_t{2}, 0x0409, resbuild::DibIcon(16, 16, 8)},
        {std::uint16_t{14}, std::uint16_t{100}, 0x0409, resbuild::Group({{32, 32, 4, 1}})},
        {std::uint16_t{14}, std::uint16_t{101}, 0x0409, resbuild::Group({{16, 16, 8, 2}})},
    }));
    const HINSTANCE module = GetModuleHandleA(nullptr);
    const HICON a = LoadIconA(module, MAKEINTRESOURCE(100));
    const HICON b = LoadIconA(module, MAKEINTRESOURCE(101));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(100)), a);
    // The second handle must also stand for its own 16-pixel image, not merely differ in value.
    EXPECT_EQ(hostwin::testing::DescribeIcon(b)->width, 16);
}

} // namespace

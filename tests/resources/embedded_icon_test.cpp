// The resources this binary carries are velmora's own, compiled from resources/velmora.rc and
// embedded exactly as for the program.
#include <windows.h>

#include <hostwin/icon_info.h>
#include <hostwin/resources.h>

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

using hostwin::resources::Find;
using hostwin::testing::DescribeIcon;

// Widens a byte to unsigned 32 bits so that two of them can be joined with a shift. The index is
// not checked, so callers confirm the size first.
std::uint32_t At(std::span<const std::byte> b, std::size_t i) {
    return std::to_integer<std::uint32_t>(b[i]);
}

TEST(EmbeddedIcon, GroupHoldsOneImageOf32By32In16Colours) {
    const auto group = Find(std::uint16_t{14}, std::uint16_t{IDI_VELMORA});
    ASSERT_TRUE(group.has_value());
    // A 6-byte directory and one 14-byte entry. This must stop the test on failure, because the
    // reads below go up to index 19.
    ASSERT_EQ(group->size(), 6u + 14u);
    EXPECT_EQ(At(*group, 2), 1u); // icons, not cursors
    EXPECT_EQ(At(*group, 4), 1u); // one image
    EXPECT_EQ(At(*group, 6), 32u);
    EXPECT_EQ(At(*group, 7), 32u);
    EXPECT_EQ(At(*group, 8), 16u);
    // The bit count is a little-endian word: the low byte is at 12, the high byte at 13.
    EXPECT_EQ(At(*group, 12) | At(*group, 13) << 8, 4u);

    // The image is looked up by the id the group names, so the test also proves that the link
    // between the two resources holds.
    const auto image_id = static_cast<std::uint16_t>(At(*group, 18) | At(*group, 19) << 8);
    const auto image = Find(std::uint16_t{3}, image_id);
    // The size checked below comes to 40 + 64 + 512 + 128 = 744 bytes.
    ASSERT_TRUE(image.has_value());
    // Header, 16 colours, 32 rows of 16 bytes of colour and 32 rows of 4 bytes of mask.
    EXPECT_EQ(image->size(), 40u + 16u * 4u + 32u * 16u + 32u * 4u);
}

TEST(EmbeddedIcon, LoadIconGivesTheModulesIcon) {
    const HINSTANCE module = GetModuleHandleA(nullptr);
    const HICON icon = LoadIconA(module, MAKEINTRESOURCE(IDI_VELMORA));
    ASSERT_NE(icon, nullptr);
    const auto info = DescribeIcon(icon);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->width, 32);
    EXPECT_EQ(info->height, 32);
    EXPECT_EQ(info->bits_per_pixel, 4);
    // Loaded icons are shared, as the system shares them.
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(IDI_VELMORA)), icon);
    // "#100" is the text form of the number 100 and must lead to the same group, hence to the same
    // handle.
    EXPECT_EQ(LoadIconA(module, "#100"), icon);
}

TEST(EmbeddedIcon, NamesTheModuleDoesNotHaveGiveNoIcon) {
    const HINSTANCE module = GetModuleHandleA(nullptr);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(IDI_VELMORA + 1)), nullptr);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(1)), nullptr); // the image alone is no icon
    // The group is stored under a number, so a text name does not reach it.
    EXPECT_EQ(LoadIconA(module, "VELMORA"), nullptr);
    EXPECT_EQ(LoadIconA(module, IDI_APPLICATION), nullptr); // the module has no such icon
    EXPECT_EQ(LoadIconA(module, nullptr), nullptr);
    // The failed loads above may have left the same error behind; clearing it ties the check to
    // the next call.
    SetLastError(0);
    EXPECT_EQ(LoadIconA(module, "VELMORA"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// With a null module the predefined ids are served by the system, and each must keep its own
// handle over repeated loads.
TEST(EmbeddedIcon, StockIconsNeedNoModule) {
    std::set<HICON> seen;
    for (LPCSTR id :
         {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO}) {
        const HICON icon = LoadIconA(nullptr, id);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(LoadIconA(nullptr, id), icon);
        EXPECT_TRUE(DescribeIcon(icon).has_value());
        seen.insert(icon);
    }
    // A set drops duplicates, so six entries mean that no two ids share a handle.
    EXPECT_EQ(seen.size(), 6u);
    // A null module must not fall back on the program's own resources.
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCE(IDI_VELMORA)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, "IDI_APPLICATION"), nullptr);
}

TEST(EmbeddedIcon, DescribeKnowsOnlyIconHandles) {
    EXPECT_FALSE(DescribeIcon(nullptr).has_value());
    const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDI_VELMORA));
    ASSERT_NE(icon, nullptr);
    // The neighbours are computed on an integer, since arithmetic on the handle itself would not
    // be valid.
    const auto value = reinterpret_cast<std::uintptr_t>(icon);
    // Near misses, a distant value, address 1 and a handle of another kind. They must be turned
    // down without being followed as pointers, as address 1 cannot be read.
    for (std::uintptr_t other : {value + 1, value - 1, value + 4000, std::uintptr_t{1},
                                 reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr))})
        EXPECT_FALSE(DescribeIcon(reinterpret_cast<HICON>(other)).has_value()) << other;
}

} // namespace

// LoadStringA from the program's string table, and wsprintfA's formats.
#include "fresh.h"

#include "res_builder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One string to load. The length of `expected` is also the return value asked for, so a row that
// is cut short must spell out the shortened text.
struct LoadCase {
    UINT id;
    int capacity;
    const char *expected; // null: nothing copied, the buffer untouched
};

// The capacity counts the terminator. "velmora.ini" has 11 characters, so 12 bytes hold it whole,
// 11 leave room for ten and give "velmora.in", and 1 leaves room for the terminator alone. Zero
// and negative capacities must write nothing at all.
TEST(LoadString, ReadsTheProgramsTableCutToTheCapacity) {
    const std::vector<LoadCase> cases = {
        {1001, 13, "velmora.ini"},
        {1001, 12, "velmora.ini"},
        {1001, 11, "velmora.in"},
        {1001, 5, "velm"},
        {1001, 1, ""},
        {1002, 40, "ScreenSaver"},
        {1007, 40, "ScreenSaver.Velmora"},
        {1004, 255, nullptr}, // no such string
        {1003, 40, nullptr},  // an empty slot of a bundle that exists
        {0, 40, nullptr},
        {0xFFFFFFFF, 40, nullptr},
        {1001, 0, nullptr},
        {1001, -5, nullptr},
    };
    EXPECT_FRESH([&] {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.id << " into " << c.capacity);
            char buffer[64];
            // A known fill lets the checks below tell bytes that were written from bytes left
            // alone.
            std::memset(buffer, '#', sizeof buffer);
            const int n = LoadStringA(GetModuleHandleA(nullptr), c.id, buffer, c.capacity);
            // A return of 0 is not enough here: a capacity of 1 also returns 0 but does write a
            // terminator, so the whole buffer is compared with the fill.
            if (!c.expected) {
                EXPECT_EQ(n, 0);
                EXPECT_TRUE(
                    std::all_of(buffer, buffer + sizeof buffer, [](char b) { return b == '#'; }));
                // The checks below call strlen on `expected`, which must not be null.
                continue;
            }
            EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
            EXPECT_STREQ(buffer, c.expected);
            // The terminator sits at index n, so the byte after it must still hold the fill. With
            // a capacity of 11, n is 10 and index 11 is looked at.
            EXPECT_EQ(buffer[n + 1], '#');
        }
        char buffer[8] = "keep";
        EXPECT_EQ(LoadStringA(nullptr, 1001, buffer, 8), 7); // null means the program itself
        // Another module's table is searched on its own, without falling back to the program's. A
        // null handle would mean the program and give 7, so the 0 also shows that the library got
        // a handle.
        EXPECT_EQ(LoadStringA(LoadLibraryA("IMM32.DLL"), 1001, buffer, 8), 0);
        EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 1001, nullptr, 8), 0);
    });
}

// Lays out a string table bundle: for each string its length in UTF-16 units, then the units
// without a terminator. An empty string is just a zero length, which keeps the later strings in
// their slots. Slots after the last given string are not padded, so the bundle may end early.
resbuild::Bytes Bundle(const std::vector<std::u16string> &strings) {
    resbuild::Bytes out;
    for (const auto &s : strings) {
        resbuild::Put16(out, static_cast<std::uint32_t>(s.size()));
        for (const char16_t c : s)
            resbuild::Put16(out, c);
    }
    return out;
}

TEST(LoadString, ConvertsToTheAnsiCodePage) {
    EXPECT_FRESH([] {
        // Bundle 2 holds strings 16 to 31.
        const std::u16string text = u"caf\u00e9 \u20ac5 \u4e2d \U0001F600 \u2122";
        auto bundle = Bundle({text, u"", u"second"});
        // Bundle 3 is cut short in its second string's text.
        auto cut = Bundle({u"whole", u"cut here"});
        // Four bytes are two UTF-16 units: the second string still claims 8 units, but only 6
        // follow.
        cut.resize(cut.size() - 4);
        // Type 6 is RT_STRING, and the name is the bundle number, id / 16 + 1: string 16 is in
        // bundle 2 and string 32 in bundle 3.
        const auto image = resbuild::Build({{std::uint16_t{6}, std::uint16_t{2}, 0x0409, bundle},
                                            {std::uint16_t{6}, std::uint16_t{3}, 0x0409, cut}});
        hostwin_register_module_resources(image.data(), image.size());
        char buffer[64] = {};
        // The text has 14 UTF-16 units but gives 13 bytes, because the surrogate pair of the emoji
        // becomes a single '?'.
        EXPECT_EQ(LoadStringA(nullptr, 16, buffer, sizeof buffer), 13);
        // The literal is split since "\x805" would be read as one hex escape.
        EXPECT_STREQ(buffer, "caf\xe9 \x80"
                             "5 ? ? \x99");
        // Slot 2 is reached only by stepping over the empty string in slot 1.
        EXPECT_EQ(LoadStringA(nullptr, 18, buffer, sizeof buffer), 6);
        EXPECT_STREQ(buffer, "second");
        EXPECT_EQ(LoadStringA(nullptr, 32, buffer, sizeof buffer), 5);
        // A string whose text runs past the end of the bundle counts as missing, while the whole
        // one before it still loads.
        EXPECT_EQ(LoadStringA(nullptr, 33, buffer, sizeof buffer), 0);
        // Slot 8 lies beyond the end of the data.
        EXPECT_EQ(LoadStringA(nullptr, 40, buffer, sizeof buffer), 0);
    });
}

// Each row wraps its own call, because the number and types of the variadic arguments differ from
// row to row.
struct FormatCase {
    const char *expected;
    std::function<int(char *)> format;
};

// Some less obvious rules: "%#x" gives zero no prefix, "%05d" counts the sign in its width (-42
// becomes "-0042"), "%hd" keeps the low 16 bits (65535 becomes -1), and an unknown "%y" loses its
// percent sign but keeps the letter.
TEST(Wsprintf, FormatsTheWindowsSubset) {
    const std::vector<FormatCase> cases = {
        {"0", [](char *b) { return wsprintfA(b, "%u", 0u); }},
        {"4294967295", [](char *b) { return wsprintfA(b, "%u", 0xFFFFFFFFu); }},
        {"4294967295", [](char *b) { return wsprintfA(b, "%lu", static_cast<DWORD>(-1)); }},
        {"-5 -5", [](char *b) { return wsprintfA(b, "%d %i", -5, -5); }},
        {"-2147483648",
         [](char *b) { return wsprintfA(b, "%ld", static_cast<LONG>(0x80000000u)); }},
        {"ff FF 0xff 0XFF 0",
         [](char *b) { return wsprintfA(b, "%x %X %#x %#X %#x", 255, 255, 255, 255, 0); }},
        {"deadbeef", [](char *b) { return wsprintfA(b, "%lx", 0xDEADBEEFu); }},
        {"[   42][42   ][00042][-0042]",
         [](char *b) { return wsprintfA(b, "[%5d][%-5d][%05d][%05d]", 42, 42, 42, -42); }},
        {"[007]", [](char *b) { return wsprintfA(b, "[%.3u]", 7u); }},
        {"-1 1", [](char *b) { return wsprintfA(b, "%hd %hu", 65535, 65537); }},
        {"A|  B|C  ", [](char *b) { return wsprintfA(b, "%c|%3c|%-3c", 'A', 'B', 'C'); }},
        {"abc|ab|   ab|ab   |",
         [](char *b) { return wsprintfA(b, "%s|%.2s|%5.2s|%-5.2s|", "abc", "abc", "abc", "abc"); }},
        {"(null)", [](char *b) { return wsprintfA(b, "%s", static_cast<const char *>(nullptr)); }},
        {"wide \xe9", [](char *b) { return wsprintfA(b, "%S %C", u"wide", u'\u00e9'); }},
        // What the code page lacks: its best fit (a letter without its accent), else '?'.
        {"\x80 L\xf3"
         "dz ?",
         [](char *b) {
             // U+0141 and U+017A fall back to plain L and z, while U+00F3 exists in the code page
             // and stays as \xf3.
             return wsprintfA(b, "%C %S %C", u'\u20ac', u"\u0141\u00f3d\u017a", u'\u4e2d');
         }},
        {"100% y", [](char *b) { return wsprintfA(b, "100%% %y"); }},
        {"12345678901", [](char *b) { return wsprintfA(b, "%I64u", 12345678901ull); }},
        {"c:\\Program Files\\Velmora",
         [](char *b) { return wsprintfA(b, "%s\\%s", "c:\\Program Files", "Velmora"); }},
    };
    for (const auto &c : cases) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        const int n = c.format(buffer);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.expected;
    }
}

// The limit of 1024 includes the terminator, so at most 1023 characters are returned and index
// 1024 stays untouched.
TEST(Wsprintf, NeverWritesMoreThan1024Characters) {
    const std::string long_text(5000, 'x');
    // Larger than the limit, so that writing too much would land in this buffer and show up at
    // index 1024.
    std::vector<char> buffer(2048, '#');
    EXPECT_EQ(wsprintfA(buffer.data(), "%s%s", long_text.c_str(), "tail"), 1023);
    EXPECT_EQ(std::string(buffer.data()), long_text.substr(0, 1023));
    EXPECT_EQ(buffer[1024], '#');
    // The width does not fit in 32 bits. It must end in the same cut at 1023, not wrap to a small
    // or negative width.
    EXPECT_EQ(wsprintfA(buffer.data(), "%99999999999d", 1), 1023);
    EXPECT_EQ(buffer[1023], '\0');
}

} // namespace

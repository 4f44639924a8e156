// Logical palettes: made, selected, realised and deleted as the platform does it, with no
// effect on the pixels of this true-colour device.
#include "gdi_support.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

namespace {

using gdi_test::ExpectScenario;
using hostwin::testing::SelectedPalette;

// LOGPALETTE already contains one entry, so count - 1 more are added: 16 entries take 8 + 15 * 4 =
// 68 bytes. For a count of 0 the whole struct is kept, since subtracting 1 would turn into a huge
// size.
std::vector<std::byte> LogicalPalette(WORD version, WORD count) {
    std::vector<std::byte> block(sizeof(LOGPALETTE) +
                                 (count ? count - 1 : 0) * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(block.data());
    lp->palVersion = version;
    lp->palNumEntries = count;
    // Red rises and green falls with the index, so an entry shows its own position: entry 15 is
    // (15, 240, 7). Beyond 256 entries the values repeat.
    for (int i = 0; i < count; ++i)
        lp->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
    return block;
}

// The block ends at an unreadable page, so CreatePalette faults if it reads more entries than the
// count announces. The block is unmapped on return, so the palette must keep its own copy. The
// caller deletes the palette.
HPALETTE Make(WORD version, WORD count) {
    const auto block = LogicalPalette(version, count);
    const gdi_test::Guarded guarded(block);
    return CreatePalette(guarded.as<LOGPALETTE>());
}

TEST(Palette, CreateTakesVersion0x300AndOneTo256Entries) {
    ExpectScenario([] {
        // 0 and 257 lie just outside the accepted range; the loop below covers both of its ends.
        EXPECT_EQ(Make(0x300, 0), nullptr);
        EXPECT_EQ(Make(0x300, 257), nullptr);
        EXPECT_EQ(Make(0x200, 16), nullptr);
        EXPECT_EQ(CreatePalette(nullptr), nullptr);
        // A refused creation must not leave a palette behind.
        EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::Palette), 0);
        for (WORD count : {1, 16, 256}) {
            HPALETTE palette = Make(0x300, count);
            ASSERT_NE(palette, nullptr) << count;
            // Asking for no entries with a null buffer returns the size of the palette.
            EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), count);
            WORD entries = 0;
            // For a palette GetObjectA reports just the entry count, a WORD of two bytes, and none
            // of the colours.
            EXPECT_EQ(GetObjectA(palette, sizeof entries, &entries), 2);
            EXPECT_EQ(entries, count);
            PALETTEENTRY last{};
            // Five entries are asked for from the last index on, but just one exists. The buffer
            // has room for one, so the call must clip both what it writes and what it returns.
            EXPECT_EQ(GetPaletteEntries(palette, count - 1, 5, &last), 1u);
            EXPECT_EQ(last.peRed, count - 1);
            EXPECT_EQ(last.peGreen, 255 - (count - 1));
            // A start index equal to the count is already past the end.
            EXPECT_EQ(GetPaletteEntries(palette, count, 1, &last), 0u);
            EXPECT_EQ(GetObjectType(palette), static_cast<DWORD>(OBJ_PAL));
            EXPECT_TRUE(DeleteObject(palette));
        }
        EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::Palette), 0);
    });
}

TEST(Palette, TheStockPaletteHoldsTheTwentySystemColours) {
    ExpectScenario([] {
        auto stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
        ASSERT_NE(stock, nullptr);
        PALETTEENTRY entries[20];
        ASSERT_EQ(GetPaletteEntries(stock, 0, 20, entries), 20u);
        EXPECT_EQ(GetPaletteEntries(stock, 0, 0, nullptr), 20u);
        // The sum is 0 only when all three channels are, so this is black; the bitwise AND below
        // is 255 only for white.
        EXPECT_EQ(entries[0].peRed + entries[0].peGreen + entries[0].peBlue, 0);
        EXPECT_EQ(entries[19].peRed & entries[19].peGreen & entries[19].peBlue, 255);
        EXPECT_EQ(entries[13].peRed, 255); // pure red opens the upper ten
        EXPECT_EQ(entries[13].peGreen, 0);
        EXPECT_TRUE(DeleteObject(stock)) << "deleting a stock object does nothing";
        // The full count after the deletion shows that the stock palette is still usable.
        EXPECT_EQ(GetPaletteEntries(stock, 0, 0, nullptr), 20u);
    });
}

// Two palettes go through a window context and a memory context, first to check the return values,
// then to follow one deleted palette until its last context lets it go.
TEST(Palette, SelectGivesThePreviousAndRealizeCountsTheEntries) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 4, 4);
        HDC dc = GetDC(window);
        HDC memory = CreateCompatibleDC(dc);
        auto stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
        EXPECT_EQ(SelectedPalette(dc), stock) << "every new context holds the stock palette";
        EXPECT_EQ(SelectedPalette(memory), stock);
        EXPECT_EQ(RealizePalette(dc), 0u) << "the system colours are there already";
        HPALETTE a = Make(0x300, 16), b = Make(0x300, 256);
        EXPECT_EQ(SelectPalette(dc, a, FALSE), stock);
        EXPECT_EQ(SelectedPalette(dc), a);
        EXPECT_EQ(RealizePalette(dc), 16u);
        // The TRUE asks for a background palette; the count that RealizePalette returns next is
        // still the full 256.
        EXPECT_EQ(SelectPalette(dc, b, TRUE), a);
        EXPECT_EQ(RealizePalette(dc), 256u);
        // One palette may be selected into several contexts.
        EXPECT_EQ(SelectPalette(memory, b, FALSE), stock);
        EXPECT_EQ(SelectPalette(dc, nullptr, FALSE), nullptr);
        EXPECT_EQ(SelectPalette(nullptr, a, FALSE), nullptr);
        EXPECT_EQ(SelectObject(dc, a), nullptr) << "palettes are not selected with SelectObject";
        // The error value differs from 0, since 0 is a valid answer, as for the stock palette
        // above.
        EXPECT_EQ(RealizePalette(nullptr), static_cast<UINT>(GDI_ERROR));
        // The refused selections above left the context's palette as it was.
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), b);

        // A palette deleted while selected loses its handle at once and goes with the last
        // context that holds it.
        EXPECT_TRUE(DeleteObject(b));
        EXPECT_EQ(GetPaletteEntries(b, 0, 0, nullptr), 0u) << "the handle is gone";
        EXPECT_EQ(SelectPalette(dc, b, FALSE), nullptr);
        // Both are alive: the first was never deleted, and the second is held by two contexts.
        EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::Palette), 2);
        EXPECT_EQ(SelectPalette(memory, stock, FALSE), b) << "the context gives back what it held";
        EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::Palette), 2)
            << "still in the window's context";
        // Releasing the window context drops the last hold on the deleted palette, so only the
        // first one remains.
        ReleaseDC(window, dc);
        EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::Palette), 1);
        // This palette was selected out long before, so it goes at once.
        EXPECT_TRUE(DeleteObject(a));
        EXPECT_FALSE(DeleteObject(b));
        DeleteDC(memory);
        EXPECT_EQ(hostwin::testing::LiveGdiObjects(hostwin::testing::GdiKind::Palette), 0);
    });
}

TEST(Palette, RealizedPaletteChangesNoPixel) {
    ExpectScenario([] {
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 3, 1);
        HDC dc = GetDC(window);
        // Pixel x uses table index x, so the three pixels show the three table colours in order.
        const auto dib = gdi_test::MakeDib(3, 1, 8, {0x123456, 0xABCDEF, 0x0F0F0F},
                                           [](int x, int) { return x; });
        // A palette with none of the DIB's colours, in the foreground.
        HPALETTE palette = Make(0x300, 256);
        // Entries from Make have blue 7, and none of the table's colours does, so a pixel that
        // went through this palette would differ.
        SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        StretchDIBits(dc, 0, 0, 3, 1, 0, 0, 3, 1, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                      SRCCOPY);
        EXPECT_EQ(hostwin::testing::PixelAt(window, 0, 0), 0x123456u);
        EXPECT_EQ(hostwin::testing::PixelAt(window, 1, 0), 0xABCDEFu);
        EXPECT_EQ(hostwin::testing::PixelAt(window, 2, 0), 0x0F0F0Fu);
        // The context lets the palette go first, so that the deletion frees it at once.
        ReleaseDC(window, dc);
        DeleteObject(palette);
    });
}

TEST(Palette, SelectionAndRealizationAreJournaled) {
    ExpectScenario([] {
        // Empties the journal, so that the list below holds just the calls made from here on.
        hostwin::testing::ClearCalls();
        HDC dc = CreateCompatibleDC(nullptr);
        HPALETTE palette = Make(0x300, 4);
        SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        // Puts the stock palette back, which makes this call return the test's own palette, as
        // checked below.
        SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
        DeleteObject(palette);
        DeleteDC(dc);
        std::vector<std::string> names;
        for (const auto &c : hostwin::testing::Calls())
            names.push_back(c.name);
        // The list is compared in full and in order. The context calls and GetStockObject are made
        // too, but are not expected in the journal.
        EXPECT_EQ(names,
                  (std::vector<std::string>{"CreatePalette", "SelectPalette", "RealizePalette",
                                            "SelectPalette", "DeleteObject"}));
        const auto selects = hostwin::testing::CallsNamed("SelectPalette");
        ASSERT_EQ(selects.size(), 2u);
        // The third argument is the background flag: FALSE in the first call, TRUE in the second.
        EXPECT_EQ(selects[0].args[2], 0u);
        EXPECT_EQ(selects[1].args[2], 1u);
        EXPECT_EQ(selects[1].result, reinterpret_cast<std::uintptr_t>(palette));
        // Results are journaled as plain numbers: four entries realised here, and TRUE as 1 for
        // the deletion.
        EXPECT_EQ(hostwin::testing::CallsNamed("RealizePalette")[0].result, 4u);
        EXPECT_EQ(hostwin::testing::CallsNamed("DeleteObject")[0].result, 1u);
    });
}

} // namespace

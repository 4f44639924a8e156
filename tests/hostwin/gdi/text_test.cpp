// Text through the installed faces: metrics and extents, where DrawTextA puts the ink for each
// way of aligning and breaking, the mnemonic's underline, code-page characters, backgrounds.
#include "gdi_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

using gdi_test::ExpectScenario;

// Ink is whatever differs from this colour, so Clear has to fill with exactly this value.
constexpr COLORREF kPaper = RGB(255, 255, 255);

// A white 32-bit canvas in a memory context, and where ink (any non-white pixel) lies on it.
class Canvas {
  public:
    // The bitmap must be selected before Clear, because a new memory context has only a 1 x 1
    // monochrome bitmap to draw on. CreateBitmap without initial bits leaves the contents
    // undefined, so Clear is needed even on a new canvas.
    Canvas(int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateBitmap(width, height, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        Clear();
    }
    // Order matters: the original bitmap goes back in first, since a selected bitmap cannot be
    // deleted.
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const {
        return dc_;
    }
    void Clear() {
        const RECT all{0, 0, width_, height_};
        // FillRect takes the brush as an argument and does not leave it selected, so it can be
        // deleted right after.
        HBRUSH white = CreateSolidBrush(kPaper);
        FillRect(dc_, &all, white);
        DeleteObject(white);
    }
    // Coordinates must lie on the canvas. Outside it GetPixel returns CLR_INVALID, which differs
    // from the paper colour and would count as ink.
    bool Ink(int x, int y) const {
        return GetPixel(dc_, x, y) != kPaper;
    }
    // The smallest rectangle holding every ink pixel; empty when there is none.
    RECT InkBox() const {
        // Starts inside out, so the first ink pixel sets all four sides without a special case.
        RECT box{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (Ink(x, y)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    // Right and bottom are exclusive, as in any RECT: one ink pixel at (3, 4)
                    // gives {3, 4, 4, 5}.
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        // With no ink the box is still inside out and becomes all zeros. Tests rely on this when
        // they compare right with 0.
        return box.right > box.left ? box : RECT{};
    }
    // Looks at columns x0 up to but not including x1; an empty range has no ink.
    bool InkInRow(int y, int x0, int x1) const {
        for (int x = x0; x < x1; ++x)
            if (Ink(x, y))
                return true;
        return false;
    }

  private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// The caller owns the font and deletes it. The zeroed LOGFONTA leaves the remaining choices at
// their defaults.
HFONT DialogFont() {
    LOGFONTA lf{};
    lf.lfHeight = -11; // 8 points at 96 dots per inch
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    return CreateFontIndirectA(&lf);
}

// Measures with whatever font is selected in dc at the time, so select the font first. If the call
// fails, the test is marked failed and the size stays zero.
SIZE Extent(HDC dc, const char *text) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size));
    return size;
}

TEST(Text, MetricsOfTheDialogFaceAndItsAliases) {
    ExpectScenario([] {
        Canvas canvas(8, 8);
        HFONT font = DialogFont();
        SelectObject(canvas.dc(), font);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // A negative lfHeight sets the em and not the cell, so what the cell has beyond 11 is
        // internal leading: 13 - 11 = 2.
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 11) << "a negative height asks for the em";
        EXPECT_GT(tm.tmAveCharWidth, 3);
        // Despite its name this bit is set when the pitch is variable.
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH) << "variable pitch";
        char face[LF_FACESIZE] = {};
        // The count includes the terminating zero, so more than 1 means the name is not empty.
        EXPECT_GT(GetTextFaceA(canvas.dc(), sizeof face, face), 1);
        // The platform's figures for its 8-point dialog face: a cell of 13 and 6 for half the
        // rounded average of the 52 letters, the dialog base units templates are laid out for.
        EXPECT_EQ(tm.tmHeight, 13);
        SIZE letters{};
        ASSERT_TRUE(GetTextExtentPoint32A(
            canvas.dc(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters));
        // Dividing by 26 gives twice the average letter width, and adding 1 before halving rounds
        // it. A total of 290 gives 11, then 12 / 2 = 6; totals from 286 to 337 all end at 6.
        EXPECT_EQ((letters.cx / 26 + 1) / 2, 6) << letters.cx;
        // Every dialog face of the platform is one and the same face here.
        for (const char *alias : {"Helv", "MS Sans Serif", "MS Shell Dlg 2"}) {
            HFONT other =
                CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, alias);
            SelectObject(canvas.dc(), other);
            char name[LF_FACESIZE] = {};
            GetTextFaceA(canvas.dc(), sizeof name, name);
            // GetTextFaceA reports the face actually in use, so equal names show that the alias
            // led to the same face as DialogFont.
            EXPECT_STREQ(name, face) << alias;
            // Puts the dialog font back so that the alias font is no longer selected when it is
            // deleted.
            SelectObject(canvas.dc(), font);
            DeleteObject(other);
        }
        // A positive height is the whole cell.
        HFONT cell = CreateFontA(20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
        SelectObject(canvas.dc(), cell);
        ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &tm));
        EXPECT_EQ(tm.tmHeight, 20);
        EXPECT_EQ(tm.tmWeight, FW_BOLD);
        LOGFONTA back{};
        // GetObjectA returns the font as it was requested. The name is therefore still "Helv",
        // although text is drawn with the face it stands for.
        EXPECT_EQ(GetObjectA(cell, sizeof back, &back), static_cast<int>(sizeof back));
        EXPECT_EQ(back.lfHeight, 20);
        EXPECT_STREQ(back.lfFaceName, "Helv");
        // The stock font takes the place of the last test font, so neither font is selected when
        // it is deleted.
        SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(cell);
        DeleteObject(font);
    });
}

// Whether this process has a library whose file name holds `name` mapped.
bool Mapped(const char *name) {
    // Linux lists each mapping of the process on one line, ending in the file's path, so a
    // substring search is enough. If the list cannot be opened, the loop does not run and the
    // answer is false.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

// Drawing without text leaves fontconfig and FreeType unloaded; the first text loads them.
TEST(Text, TheFontLibrariesComeWithTheFirstText) {
    ExpectScenario([] {
        Canvas canvas(100, 30);
        HWND window = gdi_test::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
        gdi_test::Paint(window, RGB(0, 0, 0));
        // Holds only in a process that has not loaded these libraries yet. Creating the canvas and
        // painting a window come first, to show that plain drawing does not bring them in.
        EXPECT_FALSE(Mapped("libfontconfig"));
        EXPECT_FALSE(Mapped("libfreetype"));
        ASSERT_TRUE(TextOutA(canvas.dc(), 5, 5, "Hello", 5));
        // No font has been selected, so the context's default font is what gets drawn. InkBox
        // would report 0 if nothing had been.
        EXPECT_GT(canvas.InkBox().right, 0) << "the system font drew";
        EXPECT_TRUE(Mapped("libfontconfig"));
        EXPECT_TRUE(Mapped("libfreetype"));
    });
}

TEST(Text, ExtentsAgreeWithTheInkTextOutDraws) {
    ExpectScenario([] {
        Canvas canvas(200, 40);
        HFONT font = DialogFont();
        SelectObject(canvas.dc(), font);
        SetBkMode(canvas.dc(), TRANSPARENT);
        for (const char *text : {"Hello, World", "Slide show folder", "WWWW", "iiii"}) {
            canvas.Clear();
            ASSERT_TRUE(TextOutA(canvas.dc(), 10, 5, text, static_cast<int>(std::strlen(text))));
            const SIZE size = Extent(canvas.dc(), text);
            const RECT ink = canvas.InkBox();
            EXPECT_GE(ink.left, 10) << text;
            // Ink may reach one column past the measured width, but vertically it must stay within
            // the cell.
            EXPECT_LE(ink.right, 10 + size.cx + 1) << text;
            EXPECT_GE(ink.top, 5) << text;
            EXPECT_LE(ink.bottom, 5 + size.cy) << text;
            // The ink fills the extent but for the side bearings.
            EXPECT_GE(ink.right - ink.left, size.cx - 4) << text;
        }
        // Each character adds its own advance.
        const SIZE one = Extent(canvas.dc(), "W"), four = Extent(canvas.dc(), "WWWW");
        // Widths simply add up, with no kerning or rounding across the string. The mnemonic test
        // depends on this when it finds a letter's columns from prefix widths.
        EXPECT_EQ(four.cx, 4 * one.cx);
        EXPECT_GT(Extent(canvas.dc(), "W").cx, Extent(canvas.dc(), "i").cx) << "proportional";
        DeleteObject(font);
    });
}

// A format and the checks that apply to it. A false flag means that the property is not checked,
// not that it must be absent.
struct Placement {
    const char *name;
    UINT format;
    // Where the ink must lie relative to the rectangle (10, 10, 190, 70).
    bool left_edge, right_edge, centred_x, centred_y, on_top;
};

TEST(Text, DrawTextPutsTheInkWhereTheFormatSays) {
    const Placement cases[] = {
        {"left", DT_LEFT | DT_SINGLELINE, true, false, false, false, true},
        {"centre", DT_CENTER | DT_SINGLELINE, false, false, true, false, true},
        {"right", DT_RIGHT | DT_SINGLELINE, false, true, false, false, true},
        {"vertically centred", DT_CENTER | DT_VCENTER | DT_SINGLELINE, false, false, true, true,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own canvas, so no ink is left over from the case before.
        ExpectScenario([&] {
            Canvas canvas(200, 80);
            HFONT font = DialogFont();
            SelectObject(canvas.dc(), font);
            // 180 wide and 60 high, which puts the centre the checks use at (100, 40).
            RECT r{10, 10, 190, 70};
            const char *text = "Picture folder";
            const int height = DrawTextA(canvas.dc(), text, -1, &r, c.format);
            const RECT ink = canvas.InkBox();
            TEXTMETRICA tm{};
            GetTextMetricsA(canvas.dc(), &tm);
            EXPECT_GE(ink.left, 10);
            EXPECT_LE(ink.right, 190);
            EXPECT_GE(ink.top, 10);
            EXPECT_LE(ink.bottom, 70);
            if (c.left_edge) {
                // Two columns are allowed for the blank side bearing of the first letter.
                EXPECT_LE(ink.left, 12);
            }
            if (c.right_edge) {
                EXPECT_GE(ink.right, 187);
            }
            if (c.centred_x) {
                // Dividing by 2.0 keeps the half pixel when the sum of the edges is odd.
                EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2.5);
            }
            if (c.on_top) {
                // Ink starts below the cell's top by about the internal leading, the room kept for
                // accents on capitals.
                EXPECT_LE(ink.top, 10 + tm.tmInternalLeading + 2);
            }
            if (c.centred_y) {
                // The tolerance is wide because the cell is what gets centred, and ink does not
                // fill the cell evenly above and below its middle.
                EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 40, tm.tmHeight / 3.0);
            }
            // With DT_VCENTER the result is the distance from the rectangle's top to the bottom of
            // the text. In a height of 60 a cell of 13 starts at 23, so the result is 36.
            // Otherwise it is the line height alone.
            EXPECT_EQ(height,
                      c.centred_y ? (80 - 20 - tm.tmHeight) / 2 + tm.tmHeight : tm.tmHeight);
            // Measuring gives the same box the ink lies in, at the rectangle's corner.
            RECT calc{10, 10, 190, 70};
            // DT_CALCRECT rewrites the rectangle instead of drawing, so a separate copy is used.
            DrawTextA(canvas.dc(), text, -1, &calc, DT_SINGLELINE | DT_CALCRECT);
            EXPECT_EQ(calc.right - calc.left, Extent(canvas.dc(), text).cx);
            EXPECT_EQ(calc.bottom - calc.top, tm.tmHeight);
            DeleteObject(font);
        });
    }
}

TEST(Text, WordBreakKeepsEveryLineInsideAndCalcRectMeasuresThem) {
    ExpectScenario([] {
        Canvas canvas(200, 120);
        HFONT font = DialogFont();
        SelectObject(canvas.dc(), font);
        TEXTMETRICA tm{};
        GetTextMetricsA(canvas.dc(), &tm);
        const char *text = "The pictures of this folder are shown one after another, each for "
                           "as long as you choose.";
        // The width of 100 is what limits the lines. The bottom starts equal to the top and is
        // filled in by the measurement.
        RECT calc{10, 10, 110, 10};
        const int measured = DrawTextA(canvas.dc(), text, -1, &calc, DT_WORDBREAK | DT_CALCRECT);
        EXPECT_EQ(canvas.InkBox().right, 0) << "measuring draws nothing";
        EXPECT_GT(measured, 2 * tm.tmHeight) << "several lines";
        // Lines follow each other at exactly one cell height, with no external leading between
        // them.
        EXPECT_EQ(measured % tm.tmHeight, 0);
        EXPECT_EQ(calc.bottom - calc.top, measured);
        EXPECT_LE(calc.right, 110);
        RECT r{10, 10, 110, 110};
        // Drawing must break the text in the same places as measuring, so both report the same
        // height.
        EXPECT_EQ(DrawTextA(canvas.dc(), text, -1, &r, DT_WORDBREAK), measured);
        const RECT ink = canvas.InkBox();
        EXPECT_GE(ink.left, 10);
        EXPECT_LE(ink.right, calc.right);
        EXPECT_GT(ink.bottom, calc.bottom - tm.tmHeight) << "the last line has ink";
        EXPECT_LE(ink.bottom, calc.bottom);
        // Line ends break too, "\r\n" counting as one.
        RECT two{0, 0, 200, 0};
        // Three lines and not four: counting "\r\n" as two breaks would add an empty line.
        EXPECT_EQ(DrawTextA(canvas.dc(), "one\r\ntwo\nthree", -1, &two, DT_CALCRECT),
                  3 * tm.tmHeight);
        // A megabyte of words is broken in one pass.
        std::string many;
        // Stops at the first multiple of 3 that reaches 1048576, which is 1048578 bytes.
        while (many.size() < (1u << 20))
            many += "ab ";
        RECT wide{0, 0, 3000, 0};
        EXPECT_GT(DrawTextA(canvas.dc(), many.c_str(), static_cast<int>(many.size()), &wide,
                            DT_CALCRECT | DT_WORDBREAK),
                  100 * tm.tmHeight);
        // Tabs stop every eight average characters when expanded; otherwise they are glyphs.
        RECT tabbed{0, 0, 400, 0};
        DrawTextA(canvas.dc(), "a\tb", -1, &tabbed, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
        // The "a" is narrower than the first tab stop, so "b" starts exactly at that stop. The
        // rectangle begins at 0, so its right edge is the width.
        EXPECT_EQ(tabbed.right, 8 * tm.tmAveCharWidth + Extent(canvas.dc(), "b").cx);
        RECT plain{0, 0, 400, 0};
        DrawTextA(canvas.dc(), "a\tb", -1, &plain, DT_CALCRECT | DT_SINGLELINE);
        EXPECT_EQ(plain.right, Extent(canvas.dc(), "a\tb").cx);
        // An empty text measures one line when single, none otherwise.
        RECT empty{5, 5, 50, 50};
        EXPECT_EQ(DrawTextA(canvas.dc(), "", -1, &empty, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
        // The width is zero, so right moves back to left, while the height is still one line.
        EXPECT_EQ(empty.right, 5);
        EXPECT_EQ(empty.bottom, 5 + tm.tmHeight);
        DeleteObject(font);
    });
}

TEST(Text, TheMnemonicIsUnderlinedUnderItsLetterOnly) {
    ExpectScenario([] {
        Canvas canvas(120, 30);
        HFONT font = DialogFont();
        SelectObject(canvas.dc(), font);
        TEXTMETRICA tm{};
        GetTextMetricsA(canvas.dc(), &tm);
        // The text's cell starts at y = 5, and the underline is expected in the second row below
        // the baseline. No letter of "Hello" goes below the baseline, so ink in this row can only
        // be the underline.
        const int underline_row = 5 + tm.tmAscent + 1;
        const int h = Extent(canvas.dc(), "H").cx;
        const int all = Extent(canvas.dc(), "Hello").cx;
        // The underline under the second letter, for "H&ello".
        const int e_left = Extent(canvas.dc(), "H").cx;
        // The second letter's columns run from the width of "H" to the width of "He".
        const int e_right = Extent(canvas.dc(), "He").cx;
        struct Case {
            const char *text;
            UINT format;
            // from is inclusive and to is exclusive. -1 marks a case in which no underline may
            // appear.
            int from, to; // columns of the underline, relative to the text
        } cases[] = {
            {"&Hello", 0, 0, h},
            {"H&ello", 0, e_left, e_right},
            {"&Hello", DT_NOPREFIX, -1, -1},
            {"&Hello", DT_HIDEPREFIX, -1, -1},
        };
        for (const auto &c : cases) {
            canvas.Clear();
            RECT r{10, 5, 110, 25};
            DrawTextA(canvas.dc(), c.text, -1, &r, c.format | DT_SINGLELINE);
            SCOPED_TRACE(c.text);
            if (c.from < 0) {
                // Searches the whole width of the text and two columns more, since an underline
                // under any letter would be wrong here.
                EXPECT_FALSE(canvas.InkInRow(underline_row, 10, 10 + all + 2));
                continue;
            }
            // Each column from the letter's start to its end must be inked, so a gap in the line
            // fails too.
            for (int x = 10 + c.from; x < 10 + c.to; ++x)
                EXPECT_TRUE(canvas.Ink(x, underline_row)) << x;
            // One column on either side of the letter is left unchecked. Beyond that the row must
            // be blank, which shows that the underline does not run under the neighbouring
            // letters.
            EXPECT_FALSE(canvas.InkInRow(underline_row, 10 + c.to + 1, 10 + all + 8));
            EXPECT_FALSE(canvas.InkInRow(underline_row, 0, 10 + c.from - 1));
        }
        // "&&" is one ampersand and underlines nothing.
        RECT r{0, 0, 100, 20};
        DrawTextA(canvas.dc(), "A&&B", -1, &r, DT_CALCRECT | DT_SINGLELINE);
        // The doubled ampersand must measure like the plain text "A&B", to which
        // GetTextExtentPoint32A applies no prefix rule.
        EXPECT_EQ(r.right, Extent(canvas.dc(), "A&B").cx);
        DeleteObject(font);
    });
}

TEST(Text, BytesAbove127AreTheirWindows1252Characters) {
    ExpectScenario([] {
        Canvas canvas(60, 30);
        HFONT font = DialogFont();
        SelectObject(canvas.dc(), font);
        // Clears first so that the box belongs to this text alone. The position is the same each
        // time, so boxes of different characters can be compared directly.
        auto ink_of = [&](const char *text) {
            canvas.Clear();
            TextOutA(canvas.dc(), 5, 5, text, static_cast<int>(std::strlen(text)));
            return canvas.InkBox();
        };
        // e acute: an e with an accent above it.
        const RECT e = ink_of("e"), acute = ink_of("\xE9");
        // The accent must add at least two rows above the plain letter, while both letters end on
        // the same row.
        EXPECT_LT(acute.top, e.top - 1);
        EXPECT_EQ(acute.bottom, e.bottom);
        // 0x80 is the euro sign, a glyph as wide as a digit, not an empty control character.
        EXPECT_GT(Extent(canvas.dc(), "\x80").cx, 3);
        const RECT euro = ink_of("\x80");
        EXPECT_GT(euro.right - euro.left, 3);
        // 0x93 and 0x94 are curly quotes: ink high in the cell only.
        const RECT quote = ink_of("\x93");
        // The quote's ink must end no lower than about the top of a small e, which tells it apart
        // from a box or a full-height substitute glyph.
        EXPECT_LT(quote.bottom, e.top + 2);
        DeleteObject(font);
    });
}

TEST(Text, BackgroundModeAndColours) {
    ExpectScenario([] {
        Canvas canvas(80, 30);
        HDC dc = canvas.dc();
        HFONT font = DialogFont();
        SelectObject(dc, font);
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        // Both setters return the colour they replace, so these lines also check the defaults,
        // black on white.
        EXPECT_EQ(SetTextColor(dc, RGB(255, 0, 0)), RGB(0, 0, 0));
        EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 255)), RGB(255, 255, 255));
        TextOutA(dc, 0, 0, "Hi", 2);
        const SIZE size = Extent(dc, "Hi");
        // Opaque: the whole cell takes the background colour, under the glyphs' ink.
        EXPECT_EQ(GetPixel(dc, size.cx - 1, size.cy - 1), RGB(0, 0, 255));
        // The first column past the extent is still paper, so the background ends exactly at the
        // measured width.
        EXPECT_EQ(GetPixel(dc, size.cx, 0), kPaper);
        // Antialiased glyphs: the darkest pixels are nearly the text colour, blended over blue.
        bool red = false;
        for (int x = 0; x < size.cx; ++x)
            for (int y = 0; y < size.cy; ++y) {
                const COLORREF p = GetPixel(dc, x, y);
                // Neither red text nor blue background has any green, so no blend of them can.
                // White paper showing through would give 255.
                EXPECT_EQ(GetGValue(p), 0);
                // The two limits match for a blend of red over blue: 200 parts red leave 55 parts
                // blue, so the glyph covers at least about four fifths of such a pixel.
                red = red || (GetRValue(p) >= 200 && GetBValue(p) <= 55);
            }
        EXPECT_TRUE(red) << "glyph pixels in the text colour";
        canvas.Clear();
        // The colours set above stay in force; only the mode changes, so the same corner pixel now
        // has to remain paper.
        EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
        TextOutA(dc, 0, 0, "Hi", 2);
        EXPECT_EQ(GetPixel(dc, size.cx - 1, size.cy - 1), kPaper);
        // SetBkMode returns the previous mode on success, and both modes are non-zero, so 0 can
        // only mean refusal.
        EXPECT_EQ(SetBkMode(dc, 7), 0) << "no such mode";
        DeleteObject(font);
    });
}

TEST(Text, CallsRefuseWhatTheyCannotRead) {
    ExpectScenario([] {
        Canvas canvas(10, 10);
        SIZE size{};
        TEXTMETRICA tm{};
        RECT r{0, 0, 10, 10};
        EXPECT_FALSE(TextOutA(nullptr, 0, 0, "x", 1));
        EXPECT_FALSE(TextOutA(canvas.dc(), 0, 0, nullptr, 3));
        EXPECT_FALSE(TextOutA(canvas.dc(), 0, 0, "x", -2));
        // A null text is acceptable when the count is 0, because no character is read; with a
        // count of 3 it is refused above.
        EXPECT_TRUE(TextOutA(canvas.dc(), 0, 0, nullptr, 0));
        EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc(), "x", 1, nullptr));
        EXPECT_FALSE(GetTextMetricsA(canvas.dc(), nullptr));
        // A made-up handle value must be recognised as no context and refused.
        EXPECT_FALSE(GetTextMetricsA(reinterpret_cast<HDC>(0x1234), &tm));
        EXPECT_EQ(DrawTextA(canvas.dc(), "x", 1, nullptr, 0), 0);
        EXPECT_EQ(DrawTextA(canvas.dc(), nullptr, 4, &r, 0), 0);
        EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
        // Absurd sizes and unterminated names still give a usable font.
        LOGFONTA lf{};
        // The smallest 32-bit value has no positive counterpart, so simply negating it to get the
        // em height would overflow.
        lf.lfHeight = static_cast<LONG>(0x80000000);
        // Fills all of lfFaceName and leaves no terminating zero, so a reader has to stop at
        // LF_FACESIZE by itself.
        std::memset(lf.lfFaceName, 'x', sizeof lf.lfFaceName);
        HFONT odd = CreateFontIndirectA(&lf);
        SelectObject(canvas.dc(), odd);
        // Measuring and drawing make the font actually be used; a non-null handle alone would not
        // show that it works.
        EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc(), "x", 1, &size));
        EXPECT_TRUE(TextOutA(canvas.dc(), 0, 0, "x", 1));
        SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(odd);
    });
}

} // namespace

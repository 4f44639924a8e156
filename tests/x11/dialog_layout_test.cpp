// Dialog 2003 on a display: each control where the template and the platform's base units put
// it, found by its edges in the screen's pixels, every label whole on one line, and every text
// legible where its control is, as OCR reads the dialog.
#include "dialog_geometry.h"
#include "settings_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace x11_test;

namespace {

struct ControlRow {
    int id;
    int x, y, cx, cy; // dialog units, from resources/velmora.rc
    bool edged;       // a button's raised or an edit box's sunken edge
    const char *text; // as OCR reads it; null for the empty boxes
};

const ControlRow kControls[] = {
    {767, 5, 6, 47, 8, false, "Time interval:"},
    {101, 55, 4, 22, 12, true, nullptr},
    {4, 80, 5, 75, 10, false, "ms betwen movement"},
    {1, 110, 30, 44, 16, true, "OK"},
    {2, 110, 60, 45, 16, true, "Cancel"},
    {1007, 5, 57, 44, 14, true, "Wave File"},
    {1008, 6, 22, 45, 14, true, "Bitmap File"},
    {1013, 5, 74, 86, 13, true, nullptr},
    {1014, 5, 39, 85, 13, true, nullptr},
    {1009, 51, 57, 32, 14, true, "Play"},
};

// The first and the last row of `area` that hold ink (anything but the face); first > last
// when none does.
std::pair<int, int> InkRows(const Capture &screen, const Area &area) {
    int first = area.y + area.height, last = area.y - 1;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (screen.At(x, y) != kFace) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
    return {first, last};
}

// The rightmost column of `area` holding ink; area.x - 1 when none does.
int InkRight(const Capture &screen, const Area &area) {
    for (int x = area.x + area.width - 1; x >= area.x; --x)
        for (int y = area.y; y < area.y + area.height; ++y)
            if (screen.At(x, y) != kFace)
                return x;
    return area.x - 1;
}

// Lower case letters and digits only: OCR's reading of punctuation does not count.
std::string Plain(const std::string &word) {
    std::string plain;
    for (unsigned char c : word)
        if (std::isalnum(c))
            plain += static_cast<char>(std::tolower(c));
    return plain;
}

// The capture in grey, magnified three times by linear interpolation: the small bitmap
// letters OCR misreads as they are come out as strokes it knows.
void WriteMagnified(const Capture &screen, const std::string &path) {
    constexpr int kZoom = 3;
    const int w = screen.area.width, h = screen.area.height;
    auto grey = [&](int x, int y) {
        const std::uint32_t p =
            screen.pixels[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * w +
                          std::clamp(x, 0, w - 1)];
        return (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100.0;
    };
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w * kZoom << " " << h * kZoom << "\n255\n";
    for (int y = 0; y < h * kZoom; ++y)
        for (int x = 0; x < w * kZoom; ++x) {
            const double sx = (x + 0.5) / kZoom - 0.5, sy = (y + 0.5) / kZoom - 0.5;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            const double v = (grey(x0, y0) * (1 - fx) + grey(x0 + 1, y0) * fx) * (1 - fy) +
                             (grey(x0, y0 + 1) * (1 - fx) + grey(x0 + 1, y0 + 1) * fx) * fy;
            out.put(static_cast<char>(std::lround(v)));
        }
}

// The words OCR reads in the capture as plain words joined by single blanks: what it finds as
// sparse text, then as one page (which keeps a word in a frame, OK's).
std::string Read(const Capture &screen, const std::string &name) {
    const std::string base =
        (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string();
    WriteMagnified(screen, base + ".pgm");
    std::string words;
    for (const char *mode : {"11", "3"}) {
        Process ocr("tesseract", {base + ".pgm", base, "--psm", mode}, {}, base + ".log");
        if (ocr.WaitExit(60000) != 0)
            continue;
        std::ifstream in(base + ".txt");
        for (std::string word; in >> word;)
            if (!Plain(word).empty())
                words += (words.empty() ? "" : " ") + Plain(word);
    }
    for (const char *ext : {".pgm", ".txt", ".log"})
        std::filesystem::remove(base + ext);
    return words;
}

const Area kGaps[] = {{94, 20, 12, 36}, {5, 89, 155, 5}, {60, 17, 40, 4}};

// Pixels of another colour than the commonest, the ground.
int TextInk(const Capture &screen, const Area &text) {
    std::map<std::uint32_t, int> colours;
    for (int y = text.y; y < text.y + text.height; ++y)
        for (int x = text.x; x < text.x + text.width; ++x)
            ++colours[screen.At(x, y)];
    int ground = 0;
    for (const auto &[colour, n] : colours)
        ground = std::max(ground, n);
    return text.width * text.height - ground;
}

TEST(DialogLayout, ControlsLieWhereTheTemplateAndTheFontPutThem) {
    const BaseUnits units = kTemplateUnits;
    XServer server(640, 480);
    ASSERT_TRUE(server.Ok());
    Home home;
    Display *d = server.X();
    Dialog dialog = OpenDialog(server, home, "layout");
    ASSERT_NE(dialog.window, 0u);
    // No owner: placed from the screen's corner, as large as the template says.
    const Area frame = ToPixels(units, 34, 32, 167, 95);
    const Point origin = Origin(d, dialog.window);
    const WindowInfo info = Describe(d, dialog.window);
    EXPECT_EQ(origin.x, frame.x);
    EXPECT_EQ(origin.y, frame.y);
    EXPECT_EQ(info.on_screen.width, frame.width);
    EXPECT_EQ(info.on_screen.height, frame.height);

    // Judged once the whole dialog has been drawn: the face in the gaps, a text in each
    // control.
    Capture screen;
    WaitUntil([&] {
        screen = CaptureScreen(d);
        for (const Area &gap : kGaps) {
            Area r = ToPixels(units, gap.x, gap.y, gap.width, gap.height);
            if (screen.At(origin.x + r.x, origin.y + r.y) != kFace)
                return false;
        }
        for (const ControlRow &row : kControls) {
            Area r = ToPixels(units, row.x, row.y, row.cx, row.cy);
            if (TextInk(screen,
                        {origin.x + r.x + 3, origin.y + r.y + 3, r.width - 6, r.height - 6}) <= 20)
                return false;
        }
        return true;
    });
    for (const ControlRow &row : kControls) {
        SCOPED_TRACE(row.id);
        Area r = ToPixels(units, row.x, row.y, row.cx, row.cy);
        r.x += origin.x;
        r.y += origin.y;
        const int right = r.x + r.width - 1, bottom = r.y + r.height - 1;
        const int mid_x = r.x + r.width / 2, mid_y = r.y + r.height / 2;
        if (row.edged) {
            // The edge's outermost pixels are its first and last ones, face just outside.
            EXPECT_NE(screen.At(r.x, mid_y), kFace) << "left edge";
            EXPECT_EQ(screen.At(r.x - 1, mid_y), kFace) << "outside the left edge";
            EXPECT_NE(screen.At(right, mid_y), kFace) << "right edge";
            EXPECT_EQ(screen.At(right + 1, mid_y), kFace) << "outside the right edge";
            EXPECT_NE(screen.At(mid_x, r.y), kFace) << "top edge";
            EXPECT_EQ(screen.At(mid_x, r.y - 1), kFace) << "outside the top edge";
            EXPECT_NE(screen.At(mid_x, bottom), kFace) << "bottom edge";
            EXPECT_EQ(screen.At(mid_x, bottom + 1), kFace) << "outside the bottom edge";
        }
        // Inside the edges, a text: pixels of another colour than the commonest, the ground.
        const Area inside{r.x + 3, r.y + 3, r.width - 6, r.height - 6};
        const Area text = row.edged ? inside : r;
        EXPECT_GT(TextInk(screen, text), 20) << "the control's text is drawn";
    }
    for (const Area &gap : kGaps) {
        Area r = ToPixels(units, gap.x, gap.y, gap.width, gap.height);
        r.x += origin.x;
        r.y += origin.y;
        EXPECT_EQ(Ink(screen, r), 0) << "ink in the gap at " << gap.x << "," << gap.y;
    }
    // Each label whole on one line: its ink, mnemonic underline included, no higher than a
    // line, and face before the right edge, where a cut text would run into it.
    for (const ControlRow &row : kControls) {
        if (row.edged)
            continue;
        SCOPED_TRACE(row.text);
        Area r = ToPixels(units, row.x, row.y, row.cx, row.cy);
        r.x += origin.x;
        r.y += origin.y;
        const auto [first, last] = InkRows(screen, r);
        ASSERT_LE(first, last) << "no ink";
        EXPECT_LE(last - first + 1, units.y) << "more than a line";
        EXPECT_LT(InkRight(screen, r), r.x + r.width - 1) << "the text reaches the edge";
    }
    // The whole dialog, caption left out, as a reader sees it: every word of every label.
    // "movement" was the one a wider face pushed off its line.
    std::string read;
    const Area client{origin.x, origin.y, frame.width, frame.height};
    const auto missing = [](const std::string &read_words) {
        std::string missed;
        const std::string padded = " " + read_words + " ";
        for (const ControlRow &row : kControls) {
            std::istringstream words(row.text ? row.text : "");
            for (std::string word; words >> word;)
                if (padded.find(" " + Plain(word) + " ") == std::string::npos)
                    missed += " " + Plain(word);
        }
        return missed;
    };
    EXPECT_TRUE(WaitUntil(
        [&] {
            read = Read(CaptureScreen(d, client), "dialog-ocr");
            return missing(read).empty();
        },
        30000))
        << "read: " << read << "\nmissing:" << missing(read);
    PressKey(d, XK_Escape);
    EXPECT_EQ(dialog.process->WaitExit(), 0) << dialog.process->Log();
}

} // namespace

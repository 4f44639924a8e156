// Dialog 2003 on a display: each control where the template and the font's base units put it,
// found by its edges in the screen's pixels, and every text legible where its control is.
#include "dialog_geometry.h"
#include "settings_dialog.h"

#include <algorithm>
#include <map>

using namespace x11_test;

namespace {

struct ControlRow {
    int id;
    int x, y, cx, cy; // dialog units, from resources/velmora.rc
    bool edged;       // a button's raised or an edit box's sunken edge
};

const ControlRow kControls[] = {
    {767, 5, 6, 47, 8, false},    {101, 55, 4, 22, 12, true},  {4, 80, 5, 75, 10, false},
    {1, 110, 30, 44, 16, true},   {2, 110, 60, 45, 16, true},  {1007, 5, 57, 44, 14, true},
    {1008, 6, 22, 45, 14, true},  {1013, 5, 74, 86, 13, true}, {1014, 5, 39, 85, 13, true},
    {1009, 51, 57, 32, 14, true},
};

// The template's gaps between controls, in dialog units: only the face shows there.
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
    const BaseUnits units = SansBaseUnits();
    ASSERT_GT(units.x, 0);
    ASSERT_GT(units.y, 0);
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
    PressKey(d, XK_Escape);
    EXPECT_EQ(dialog.process->WaitExit(), 0) << dialog.process->Log();
}

} // namespace

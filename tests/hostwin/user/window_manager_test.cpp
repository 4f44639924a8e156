// Siblings in z-order, what shows again when a child goes away, where the mouse goes when a
// window lets it through, and the placement of a maximized window.
#include "scenario.h"
#include "recorder.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using hostwin::testing::Now;
using hostwin::testing::PixelAt;

// Dispatches what is already queued and returns without waiting, so the colour test can change a
// window, drain the repaints that follow and read pixels straight away. RunUntilIdle is the
// blocking counterpart for the mouse test, whose input is scheduled ahead and arrives over time.
// The hit-test and placement tests then judge the messages that the recorder logged, which is why
// they clear the log just before the step they measure.
void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

// The idle handler posts the quit message once nothing is left to run, and that ends the loop.
// Input must therefore be scheduled before this call.
void RunUntilIdle() {
    hostwin::testing::SetIdleHandler([] { PostQuitMessage(0); });
    recorder::Loop();
}

// These are written as 0xRRGGBB, the order PixelAt is compared in. A COLORREF has red in its low
// byte, so RGB(255, 0, 0) is 0x0000FF and can't be compared with kRed directly.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlack = 0x000000;

// Two overlapping children of a black parent: the first one made lies on top, and hiding or
// showing either repaints what it uncovers from what lies beneath.
TEST(WindowManager, OlderSiblingsLieOnTopAndHiddenChildrenUncoverWhatIsBeneath) {
    EXPECT_SCENARIO([] {
        recorder::Register("Black", 0, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        recorder::Register("Red", 0, CreateSolidBrush(RGB(255, 0, 0)));
        recorder::Register("Green", 0, CreateSolidBrush(RGB(0, 255, 0)));
        std::map<HWND, LPVOID> params;
        // Both creation messages arrive before CreateWindowExA returns, so the handle has to come
        // from the message. WM_NCCREATE comes first and stores the parameter; WM_CREATE must then
        // carry the same one. Returning false leaves the message to its usual handling, so
        // creation goes on.
        recorder::React([&params](HWND hwnd, UINT message, WPARAM, LPARAM lparam, LRESULT &) {
            if (message == WM_NCCREATE || message == WM_CREATE) {
                const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lparam);
                if (message == WM_NCCREATE)
                    params[hwnd] = cs->lpCreateParams;
                else
                    EXPECT_EQ(params[hwnd], cs->lpCreateParams);
            }
            return false;
        });
        // WS_CLIPCHILDREN keeps the parent's black background from being painted over visible
        // children.
        HWND parent =
            recorder::Create("Black", "p", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 100);
        // Only the addresses matter: they are two distinct values to recognise in lpCreateParams.
        static int red_param, green_param;
        // Red covers 10 to 70 both ways; green, made next, covers 40 to 100 across and 20 to 80
        // down. They share 40 to 70 by 20 to 70, where WS_CLIPSIBLINGS keeps the lower one from
        // painting over the upper. The low 16 style bits belong to the window class, and 0x0001 is
        // there to be read back.
        HWND red = CreateWindowExA(0, "Red", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | 0x0001,
                                   10, 10, 60, 60, parent, nullptr, nullptr, &red_param);
        HWND green = CreateWindowExA(0, "Green", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 40,
                                     20, 60, 60, parent, nullptr, nullptr, &green_param);
        ASSERT_TRUE(parent && red && green);
        EXPECT_EQ(params[red], &red_param);
        EXPECT_EQ(params[green], &green_param);
        // The class's own style bits stay in the window's style.
        EXPECT_EQ(GetWindowLongA(red, GWL_STYLE) & 0xFFFF, 0x0001);
        const HWND focus = GetFocus();

        struct Point {
            int x, y;
        };
        // Client coordinates of the parent: x 15 is left of green's edge at 40, (50, 50) lies in
        // both children, x 90 is past red's edge at 70, and x 150 is right of both.
        const Point red_only{15, 15}, overlap{50, 50}, green_only{90, 70}, outside{150, 50};
        auto at = [parent](Point p) { return PixelAt(parent, p.x, p.y); };
        struct Step {
            HWND window;
            int command;
            std::uint32_t red_only, overlap, green_only;
        };
        // The steps build on each other, so their order matters. Green is still hidden from the
        // fourth row when the fifth hides red, which leaves all three points black; the sixth
        // brings back green alone, so the overlap turns green and not red. The first row has no
        // window and checks the initial painting.
        const Step steps[] = {
            {nullptr, 0, kRed, kRed, kGreen},       {red, SW_HIDE, kBlack, kGreen, kGreen},
            {red, SW_SHOWNA, kRed, kRed, kGreen},   {green, SW_HIDE, kRed, kRed, kBlack},
            {red, SW_HIDE, kBlack, kBlack, kBlack}, {green, SW_SHOWNA, kBlack, kGreen, kGreen},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(::testing::Message()
                         << "after ShowWindow(" << step.window << ", " << step.command << ")");
            if (step.window)
                ShowWindow(step.window, step.command);
            // Uncovered areas are repainted through messages, so the pixels are read only after
            // the queue is drained.
            PumpPending();
            EXPECT_EQ(at(red_only), step.red_only);
            EXPECT_EQ(at(overlap), step.overlap);
            EXPECT_EQ(at(green_only), step.green_only);
            EXPECT_EQ(at(outside), kBlack);
        }
        EXPECT_EQ(GetFocus(), focus) << "SW_SHOWNA and SW_HIDE of a child leave the focus";
    });
}

// Where a window answers HTTRANSPARENT, the mouse goes on to the window beneath it, in the
// coordinates of that window; a disabled child gives it to its parent; a window answering
// with a non-client code gets the non-client message in screen coordinates.
TEST(WindowManager, HitTestingPassesTransparentAndDisabledWindowsThrough) {
    EXPECT_SCENARIO([] {
        recorder::Register("Hit");
        // The popup has no border, so its client origin is (100, 50) on the screen, and it reaches
        // to (400, 250). The expected client coordinates below are counted from there.
        HWND parent = recorder::Create("Hit", "p", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200);
        // Made first, so on top of the others where they overlap.
        HWND glass =
            recorder::Create("Hit", "glass", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent);
        HWND solid =
            recorder::Create("Hit", "solid", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, parent);
        HWND off = recorder::Create("Hit", "off", WS_CHILD | WS_VISIBLE | WS_DISABLED, 200, 0, 50,
                                    50, parent);
        HWND caption =
            recorder::Create("Hit", "caption", WS_CHILD | WS_VISIBLE, 200, 100, 50, 50, parent);
        // A top-level window beneath nothing of its own but the parent: a transparent popup over
        // it.
        HWND veil = recorder::Create("Hit", "veil", WS_POPUP | WS_VISIBLE, 350, 200, 100, 100,
                                     nullptr, WS_EX_TOPMOST);
        // A disabled top-level window takes nothing, for itself or its children.
        HWND locked = recorder::Create("Hit", "locked", WS_POPUP | WS_VISIBLE | WS_DISABLED, 500,
                                       400, 50, 50);
        // This child is itself enabled and fills its parent, so a click at (510, 410) would reach
        // it if only the window directly under the mouse were checked for being disabled.
        HWND inner = recorder::Create("Hit", "inner", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, locked);
        ASSERT_TRUE(parent && glass && solid && off && caption && veil && locked && inner);
        // Creating visible popups can change the active window. Starting from the parent makes the
        // final check on the active window tell about the clicks.
        SetForegroundWindow(parent);
        // Returning true makes `result` the answer to the hit test; false leaves the question to
        // the usual handling, as for the parent and solid.
        recorder::React([=](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT &result) {
            if (message != WM_NCHITTEST)
                return false;
            if (hwnd == glass || hwnd == veil)
                result = HTTRANSPARENT;
            else if (hwnd == caption)
                result = HTCAPTION;
            else
                return false;
            return true;
        });
        struct Case {
            int x, y; // on the screen
            HWND target;
            UINT message;
            LPARAM lparam;
        };
        // For (170, 120), taking off the parent's origin gives (70, 70), inside both glass and
        // solid; glass passes it on, and solid's own offset of 50 leaves (20, 20). The caption
        // case keeps its screen position, since non-client messages carry that. (420, 280) is
        // inside the veil but past the parent's edges at 400 and 250, so no window is left to take
        // it.
        const Case cases[] = {
            {110, 60, parent, WM_LBUTTONDOWN, MAKELPARAM(10, 10)},  // glass alone
            {170, 120, solid, WM_LBUTTONDOWN, MAKELPARAM(20, 20)},  // glass over solid
            {230, 180, solid, WM_LBUTTONDOWN, MAKELPARAM(80, 80)},  // solid alone
            {310, 60, parent, WM_LBUTTONDOWN, MAKELPARAM(210, 10)}, // the disabled child
            {310, 160, caption, WM_NCLBUTTONDOWN, MAKELPARAM(310, 160)},
            {360, 210, parent, WM_LBUTTONDOWN, MAKELPARAM(260, 160)}, // the veil over the parent
            {420, 280, nullptr, 0, 0},                                // the veil over nothing
            {510, 410, nullptr, 0, 0},                                // the disabled window
        };
        const auto start = Now();
        std::uint64_t t = start;
        // Each case takes four rising times, 10 apart: move, press, release, then an empty log
        // entry as a marker. The first case runs at start + 10 to start + 40, and the next begins
        // at start + 50, so no input falls on the wrong side of a marker.
        for (const auto &c : cases) {
            hostwin::testing::ScheduleMouseMove(t += 10, c.x, c.y);
            hostwin::testing::ScheduleButton(t += 10, hostwin::testing::Button::Left, true);
            hostwin::testing::ScheduleButton(t += 10, hostwin::testing::Button::Left, false);
            hostwin::testing::ScheduleCall(t += 10, [] { recorder::Log().push_back({}); });
        }
        // Messages from creating the windows would otherwise be counted in the first case's part.
        recorder::Log().clear();
        RunUntilIdle();

        // The log, split at the markers: one part per case.
        std::vector<std::vector<recorder::Entry>> parts(1);
        // An entry with neither window nor message is a marker and opens the next part. The marker
        // after the last case opens one more, so eight cases give at least nine parts.
        for (const auto &e : recorder::Log()) {
            if (!e.hwnd && !e.message)
                parts.emplace_back();
            else
                parts.back().push_back(e);
        }
        ASSERT_GE(parts.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case &c = cases[i];
            SCOPED_TRACE(::testing::Message() << "at " << c.x << "," << c.y);
            std::vector<recorder::Entry> downs, moves;
            for (const auto &e : parts[i]) {
                if (e.message == WM_LBUTTONDOWN || e.message == WM_NCLBUTTONDOWN)
                    downs.push_back(e);
                if (e.message == WM_MOUSEMOVE || e.message == WM_NCMOUSEMOVE)
                    moves.push_back(e);
                // This holds for every window asked, including those that answer HTTRANSPARENT,
                // whichever window gets the click in the end.
                if (e.message == WM_NCHITTEST) {
                    EXPECT_EQ(e.lparam, MAKELPARAM(c.x, c.y)) << "asked in screen coordinates";
                }
            }
            if (!c.target) {
                EXPECT_TRUE(downs.empty());
                EXPECT_TRUE(moves.empty());
                continue;
            }
            ASSERT_EQ(downs.size(), 1u);
            EXPECT_EQ(downs[0].hwnd, c.target);
            EXPECT_EQ(downs[0].message, c.message);
            EXPECT_EQ(downs[0].lparam, c.lparam);
            // A non-client press carries the hit-test answer in wparam, so the code returned by
            // the reaction must come back here.
            if (c.message == WM_NCLBUTTONDOWN) {
                EXPECT_EQ(downs[0].wparam, static_cast<WPARAM>(HTCAPTION));
            }
            // Press and release happen where the mouse already is, so they must not add a second
            // move.
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_EQ(moves[0].hwnd, c.target);
            EXPECT_EQ(moves[0].lparam, c.lparam);
        }
        EXPECT_NE(GetActiveWindow(), locked) << "a click does not activate a disabled window";
    });
}

// A maximized window has two rectangles: the one it fills now and the normal one it returns to.
// The test changes the second while the first is in force, then restores the window to see the
// change take effect.
TEST(WindowManager, MaximizedPopupKeepsItsNormalPlaceUntilRestored) {
    EXPECT_SCENARIO([] {
        // Set before any window is made, because the maximized size is taken from the screen.
        hostwin::testing::SetScreenSize(800, 600);
        recorder::Register("Full");
        HWND other = recorder::Create("Full", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
        // Without WS_VISIBLE the window is maximized yet hidden, so `other` stays active. The
        // given position becomes the normal rectangle: 5, 6 to 105, 86.
        HWND hwnd = recorder::Create("Full", "full", WS_POPUP | WS_MAXIMIZE, 5, 6, 100, 80, nullptr,
                                     WS_EX_TOOLWINDOW);
        ASSERT_TRUE(other && hwnd);
        EXPECT_EQ(GetActiveWindow(), other);
        RECT r;
        ASSERT_TRUE(GetWindowRect(hwnd, &r));
        EXPECT_EQ(r.right - r.left, 800);
        EXPECT_EQ(r.bottom - r.top, 600);
        EXPECT_TRUE(IsZoomed(hwnd));
        EXPECT_FALSE(IsIconic(hwnd));
        EXPECT_FALSE(IsZoomed(other));

        WINDOWPLACEMENT place{};
        // The length has to be filled in before the structure is passed; a wrong one is refused,
        // as the next test shows.
        place.length = sizeof place;
        ASSERT_TRUE(GetWindowPlacement(hwnd, &place));
        EXPECT_EQ(place.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
        EXPECT_EQ(place.rcNormalPosition.left, 5);
        EXPECT_EQ(place.rcNormalPosition.bottom, 86);

        // Hidden and maximized, it only learns where it would go back to.
        place.showCmd = SW_HIDE;
        // This rectangle is 595 - 113 = 482 wide and 502 - 116 = 386 high, the size that WM_SIZE
        // must report after the restore.
        SetRect(&place.rcNormalPosition, 113, 116, 595, 502);
        recorder::Log().clear();
        ASSERT_TRUE(SetWindowPlacement(hwnd, &place));
        EXPECT_TRUE(recorder::Only(WM_SIZE).empty());
        EXPECT_FALSE(IsWindowVisible(hwnd));
        EXPECT_TRUE(IsZoomed(hwnd));
        ASSERT_TRUE(GetWindowRect(hwnd, &r));
        EXPECT_EQ(r.right, 800);

        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_EQ(GetActiveWindow(), hwnd);
        EXPECT_EQ(GetForegroundWindow(), hwnd);
        EXPECT_EQ(GetFocus(), hwnd);
        ASSERT_TRUE(GetWindowRect(hwnd, &r));
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.bottom, 600);

        // Cleared so that the single WM_SIZE expected below can only come from the restore.
        recorder::Log().clear();
        ShowWindow(hwnd, SW_RESTORE);
        EXPECT_FALSE(IsZoomed(hwnd));
        ASSERT_TRUE(GetWindowRect(hwnd, &r));
        EXPECT_EQ(r.left, 113);
        EXPECT_EQ(r.top, 116);
        EXPECT_EQ(r.right, 595);
        EXPECT_EQ(r.bottom, 502);
        const auto sizes = recorder::Only(WM_SIZE);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0].wparam, static_cast<WPARAM>(SIZE_RESTORED));
        EXPECT_EQ(sizes[0].lparam, MAKELPARAM(482, 386));
        ASSERT_TRUE(GetWindowPlacement(hwnd, &place));
        EXPECT_EQ(place.showCmd, static_cast<UINT>(SW_SHOWNORMAL));

        // A window in its normal state goes to the new place at once.
        SetRect(&place.rcNormalPosition, 10, 20, 110, 70);
        // The structure still holds what was read from the other window; only the rectangle and
        // the command are replaced. SW_SHOWNA shows without activating.
        place.showCmd = SW_SHOWNA;
        ASSERT_TRUE(SetWindowPlacement(other, &place));
        ASSERT_TRUE(GetWindowRect(other, &r));
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.bottom, 70);
    });
}

// Each refusal has one thing wrong at a time, with the earlier fault put right first, so that the
// error code can be tied to its cause.
TEST(WindowManager, PlacementRefusesBadArguments) {
    EXPECT_SCENARIO([] {
        recorder::Register("Placed");
        HWND hwnd = recorder::Create("Placed", "p", WS_POPUP, 0, 0, 10, 10);
        ASSERT_NE(hwnd, nullptr);
        WINDOWPLACEMENT place{};
        // One byte short is enough to be refused: the length must match exactly on this side.
        place.length = sizeof place - 1;
        EXPECT_FALSE(SetWindowPlacement(hwnd, &place));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        place.length = sizeof place;
        // One past the last valid show command, now with a correct length.
        place.showCmd = SW_MAX + 1;
        EXPECT_FALSE(SetWindowPlacement(hwnd, &place));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(SetWindowPlacement(hwnd, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
        EXPECT_FALSE(GetWindowPlacement(hwnd, nullptr));
        HWND bogus = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7FFF1234));
        // A valid command again, so the made-up handle is the only reason left to fail.
        place.showCmd = SW_SHOW;
        EXPECT_FALSE(SetWindowPlacement(bogus, &place));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(GetWindowPlacement(bogus, &place));
        EXPECT_FALSE(IsZoomed(bogus));
        EXPECT_FALSE(IsIconic(nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        // Coordinates beyond what a window can have are held to the limit.
        SetRect(&place.rcNormalPosition, -100000, 0, 100000, 5);
        // The window is in its normal state, so the rectangle applies at once although it stays
        // hidden. Each edge is limited by itself: -100000 becomes -32767 and 100000 becomes 32767.
        place.showCmd = SW_HIDE;
        ASSERT_TRUE(SetWindowPlacement(hwnd, &place));
        RECT r;
        ASSERT_TRUE(GetWindowRect(hwnd, &r));
        EXPECT_EQ(r.left, -32767);
        EXPECT_EQ(r.right, 32767);
    });
}

} // namespace

// HideMouse and ShowMouse drive the display count across zero and stop at the first count on
// the other side, tested as the 16-bit number the program narrows it to.
#include "slideshow_fixture.h"

#include <gtest/gtest.h>

using namespace slideshow_test;

namespace {

struct CountCase {
    bool hide; // HideMouse, else ShowMouse
    int start;
    int calls;
    int end;
};

void PrintTo(const CountCase &c, std::ostream *os) {
    *os << (c.hide ? "HideMouse" : "ShowMouse") << " from " << c.start;
}

class MouseCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(MouseCount, MakesExactlyTheCallsNeeded) {
    const CountCase c = GetParam();
    auto outcome = scenario::Run([&]() -> long long {
        EndByAlarmAfter();
        for (int i = 0; i < c.start; ++i)
            ShowCursor(TRUE);
        for (int i = 0; i > c.start; --i)
            ShowCursor(FALSE);
        ht::ClearCalls();
        if (c.hide)
            HideMouse();
        else
            ShowMouse();
        const auto calls = ht::CallsNamed("ShowCursor");
        for (const auto &call : calls)
            if ((call.args.at(0) != 0) == c.hide)
                scenario::Note("wrong_way=1");
        scenario::Note("calls", static_cast<long long>(calls.size()));
        return ht::CursorDisplayCount();
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("calls"), std::to_string(c.calls));
    EXPECT_EQ(outcome.Note("wrong_way"), "");
    EXPECT_EQ(outcome.result, c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, MouseCount,
    ::testing::Values(CountCase{true, 3, 4, -1}, CountCase{true, 1, 2, -1},
                      CountCase{true, 0, 1, -1}, CountCase{true, -1, 1, -2},
                      CountCase{true, -4, 1, -5},
                      // 65535 is -1 in 16 bits: hidden, as far as the program can tell.
                      CountCase{true, 65536, 1, 65535}, CountCase{false, -3, 3, 0},
                      CountCase{false, -1, 1, 0}, CountCase{false, 0, 1, 1},
                      CountCase{false, 2, 1, 3},
                      // -65536 is 0 in 16 bits.
                      CountCase{false, -65537, 1, -65536}));

// The slideshow hides the cursor before its window exists and shows it again as it ends.
TEST(MouseCount, SlideshowHidesBeforeItsWindowAndShowsAsItEnds) {
    auto outcome = RunSlideshow([](std::uint64_t start) {
        ht::ScheduleCall(start + 1500, [] {
            const auto &calls = ht::Calls();
            std::size_t hide = calls.size(), window = calls.size();
            for (std::size_t i = 0; i < calls.size(); ++i) {
                if (calls[i].name == "ShowCursor" && hide == calls.size())
                    hide = i;
                if (calls[i].name == "CreateWindowExA" && window == calls.size())
                    window = i;
            }
            scenario::Note("hidden_first", hide < window);
            scenario::Note("count_running", ht::CursorDisplayCount());
        });
        ht::ScheduleKey(start + 2000, 'Q', true);
    });
    EXPECT_EQ(outcome.Note("hidden_first"), "1");
    EXPECT_EQ(outcome.Note("count_running"), "-1");
    ExpectEndedAt(outcome, 2000);
}

} // namespace

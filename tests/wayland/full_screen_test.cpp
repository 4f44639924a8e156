// velmora /s on a Wayland desktop: an overlay over both outputs, black with the picture exact
// and walking on the real clock; what ends it; a second start; SIGTERM; and the fullscreen
// toplevels a compositor without the layer shell gets.
#include "sway_fixture.h"

#include <algorithm>
#include <csignal>
#include <functional>

using namespace wayland_test;
using x11_test::FindPicture;
using x11_test::InstallPicture;

namespace {

constexpr int kSpeed = 50;               // ms a step
constexpr Point kPointerStart{200, 150}; // where the pointer stands when the saver starts
// The desktop's own colour, so that a surface left uncovered shows.
const char *const kBackground = "output * background #204060 solid_color\n";

// Two outputs side by side: 400 x 300 and, to its right, 320 x 240.
class FullScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        sway_ = std::make_unique<Sway>(Outputs(), kBackground);
        ASSERT_TRUE(sway_->Ok()) << "no private sway";
        InstallPicture(home_, kSpeed);
        ASSERT_TRUE(sway_->MoveTo(kPointerStart.x, kPointerStart.y));
    }

    std::unique_ptr<Process> StartSaver(const std::string &log_name = "velmora",
                                        const std::map<std::string, std::string> &extra = {}) {
        return Start(*sway_, home_, VELMORA_BINARY, {"/s"}, log_name, extra);
    }

    // Both outputs black but for the picture, exactly as drawn, on the first one.
    std::optional<Point> PictureNow() {
        auto screen = sway_->Screen();
        if (!screen)
            return std::nullopt;
        for (std::size_t i = 1; i < Outputs().size(); ++i) {
            const Area second = sway_->OutputArea(i);
            for (int y = second.y; y < second.y + second.height; ++y)
                for (int x = second.x; x < second.x + second.width; ++x)
                    if (screen->At(x, y) != 0)
                        return std::nullopt;
        }
        return FindPicture(*screen);
    }

    std::optional<Point> WaitForPicture(Process &saver) {
        std::optional<Point> at;
        WaitUntil([&] { return !saver.Running() || (at = PictureNow()).has_value(); }, 15000);
        return at;
    }

    // The pointer is over the saver once it moves there: the compositor tells a surface of
    // the pointer only then. A move of nothing brings it, so that the saver measures from
    // where the pointer stands.
    bool PointerOverSaver() {
        return sway_->MoveBy(0, 0);
    }

    virtual std::vector<OutputShape> Outputs() const {
        return {{400, 300}, {320, 240}};
    }

    std::unique_ptr<Sway> sway_;
    Home home_;
};

// A reading of the screen shows the picture as it was at some moment before the reading's end,
// not always after its start: a busy compositor may hand over a frame it made earlier.
struct Sample {
    std::uint64_t started, ended;
    Point where;
};

// With the layer shell, and with the layer shell left unused on purpose: the fullscreen
// toplevel on each output that other compositors get.
class Walk : public FullScreen, public ::testing::WithParamInterface<bool> {};

TEST_P(Walk, CoversBothOutputsAndThePictureWalksOnePixelEachTickOfTheRealClock) {
    // Before: the desktop shows.
    auto before = sway_->Screen();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->At(10, 10), 0x204060u);
    EXPECT_EQ(before->At(before->area.width - 10, 100), 0x204060u);

    const std::uint64_t started = NowMs();
    auto saver = StartSaver("velmora", {{"HOSTWIN_WAYLAND_NO_LAYER_SHELL", GetParam() ? "" : "1"}});
    ASSERT_TRUE(WaitForPicture(*saver)) << saver->Log();
    std::vector<Sample> samples;
    const std::uint64_t until = NowMs() + 2000;
    while (NowMs() < until) {
        const std::uint64_t reading = NowMs();
        if (auto at = PictureNow())
            samples.push_back({reading, NowMs(), *at});
    }
    ASSERT_GE(samples.size(), 5u);

    // From (1, 1) down and to the right, one pixel on each axis a step.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Point p = samples[i].where;
        EXPECT_EQ(p.x, p.y) << "off the diagonal at sample " << i;
        if (i > 0) {
            EXPECT_GE(p.x, samples[i - 1].where.x) << "moved back at sample " << i;
        }
    }
    // As many steps as intervals passed on the real clock; a busy machine may delay a tick,
    // never bring one early: no picture is ahead of the ticks since the start. As a reading may
    // show an older frame, two readings can span more steps than the time between them, so
    // only the rate's floor is taken from them.
    const Sample &first = samples.front(), &last = samples.back();
    const int steps = last.where.x - first.where.x;
    EXPECT_LE(last.where.x - 1, static_cast<double>(last.ended - started) / kSpeed + 2);
    EXPECT_GE(steps, static_cast<double>(last.started - first.ended) / kSpeed * 0.5 - 2);

    ASSERT_TRUE(sway_->Type("a"));
    EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
    // The desktop shows again.
    EXPECT_TRUE(WaitUntil([&] {
        auto after = sway_->Screen();
        return after && after->At(10, 10) == 0x204060u &&
               after->At(after->area.width - 10, 100) == 0x204060u;
    }));
}

INSTANTIATE_TEST_SUITE_P(Shell, Walk, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Layer" : "Toplevel"; });

struct EndCase {
    const char *what;
    std::function<bool(const Sway &)> act;
    bool ends;
};

TEST_F(FullScreen, AKeyAClickOrAMoveOfFivePixelsEndItAndFourDoNot) {
    const EndCase cases[] = {
        {"a key", [](const Sway &s) { return s.Type("a"); }, true},
        {"the space bar", [](const Sway &s) { return s.PressKeys({"space"}); }, true},
        {"a left click", [](const Sway &s) { return s.Pointer({"click left"}); }, true},
        {"a right click", [](const Sway &s) { return s.Pointer({"click right"}); }, true},
        {"3 right and 2 down", [](const Sway &s) { return s.MoveBy(3, 2); }, true},
        {"5 up", [](const Sway &s) { return s.MoveBy(0, -5); }, true},
        {"2 then 3 more right", [](const Sway &s) { return s.MoveBy(2, 0) && s.MoveBy(3, 0); },
         true},
        {"4 right", [](const Sway &s) { return s.MoveBy(4, 0); }, false},
        {"2 left and 2 up", [](const Sway &s) { return s.MoveBy(-2, -2); }, false},
        {"4 around the start and back",
         [](const Sway &s) {
             return s.MoveBy(2, 2) && s.MoveBy(-2, -2) && s.MoveBy(-4, 0) && s.MoveBy(4, 4);
         },
         false},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sway_->MoveTo(kPointerStart.x, kPointerStart.y));
        auto saver = StartSaver("velmora" + std::to_string(run++));
        ASSERT_TRUE(WaitForPicture(*saver)) << saver->Log();
        ASSERT_TRUE(PointerOverSaver());
        ASSERT_TRUE(c.act(*sway_));
        if (c.ends) {
            EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
            continue;
        }
        EXPECT_FALSE(saver->WaitExit(1500)) << "it ended";
        ASSERT_TRUE(sway_->PressKeys({"Escape"}));
        EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
    }
}

TEST_F(FullScreen, ASecondStartFindsTheFirstAndEndsAtOnce) {
    auto first = StartSaver("first");
    const auto before = WaitForPicture(*first);
    ASSERT_TRUE(before) << first->Log();
    auto second = StartSaver("second");
    EXPECT_EQ(second->WaitExit(), 0) << second->Log();

    // The first one goes on: still running, still walking.
    const auto ended = first->WaitExit(1000);
    EXPECT_FALSE(ended) << "the first saver ended with " << ended.value_or(-1) << ": "
                        << first->Log();
    std::optional<Point> after;
    ASSERT_TRUE(WaitUntil([&] { return (after = PictureNow()) && after->x > before->x; }));
    ASSERT_TRUE(sway_->Type("a"));
    EXPECT_EQ(first->WaitExit(), 0) << first->Log();
}

TEST_F(FullScreen, SigtermEndsItWithZeroWithinASecond) {
    auto saver = StartSaver();
    ASSERT_TRUE(WaitForPicture(*saver)) << saver->Log();
    const std::uint64_t sent = NowMs();
    ASSERT_EQ(kill(saver->Pid(), SIGTERM), 0);
    EXPECT_EQ(saver->WaitExit(5000), 0) << saver->Log();
    EXPECT_LE(NowMs() - sent, 1000u);
}

TEST_F(FullScreen, TheCompositorGoingAwayEndsItWithOneAndAMessage) {
    auto saver = StartSaver();
    ASSERT_TRUE(WaitForPicture(*saver)) << saver->Log();
    ASSERT_EQ(kill(sway_->Pid(), SIGKILL), 0);
    EXPECT_EQ(saver->WaitExit(), 1) << saver->Log();
    EXPECT_NE(saver->Log().find("Wayland compositor"), std::string::npos) << saver->Log();
}

} // namespace

namespace {

// As a user runs it on sway: started by the idle daemon after the idle time, the driver chosen
// from the environment alone, and ended by a key.
TEST_F(FullScreen, SwayidleStartsItAfterTheIdleTimeAndAKeyEndsIt) {
    auto idle = Start(*sway_, home_, "swayidle",
                      {"-w", "timeout", "1", std::string(VELMORA_BINARY) + " /s"}, "swayidle",
                      {{"HOSTWIN_DRIVER", ""}});
    ASSERT_TRUE(WaitUntil([&] { return !idle->Running() || PictureNow().has_value(); }, 20000))
        << idle->Log();
    ASSERT_TRUE(PointerOverSaver());
    ASSERT_TRUE(sway_->Type("a"));
    EXPECT_TRUE(WaitUntil([&] {
        auto after = sway_->Screen();
        return after && after->At(10, 10) == 0x204060u;
    })) << idle->Log();
}

// An output of scale 2 gets real pixels: the picture there is its own size in device pixels,
// exactly as drawn, not doubled by the compositor.
class ScaleTwo : public FullScreen {
  protected:
    std::vector<OutputShape> Outputs() const override {
        return {{400, 300, 2}, {320, 240, 1}};
    }
};

TEST_F(ScaleTwo, ThePictureIsDrawnInTheOutputsDevicePixels) {
    auto saver = StartSaver();
    std::optional<Point> first, later;
    ASSERT_TRUE(WaitUntil([&] {
        auto scaled = sway_->ScreenOfOutput(0);
        return !saver->Running() ||
               (scaled && scaled->area.width == 400 && (first = FindPicture(*scaled)).has_value());
    })) << saver->Log();
    ASSERT_TRUE(first) << saver->Log();
    EXPECT_TRUE(WaitUntil([&] {
        auto scaled = sway_->ScreenOfOutput(0);
        return scaled && (later = FindPicture(*scaled)) && later->x > first->x;
    }));
    auto other = sway_->ScreenOfOutput(1);
    ASSERT_TRUE(other);
    EXPECT_EQ(std::count(other->pixels.begin(), other->pixels.end(), 0u),
              static_cast<long>(other->pixels.size()))
        << "the second output is not all black";
    ASSERT_TRUE(sway_->Type("a"));
    EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
}

} // namespace

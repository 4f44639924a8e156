// velmora /s on an X display: the bouncing picture on the real clock, what ends it, the hidden
// cursor and the grabs, the window's names, and a second start while one runs.
#include "x11_fixture.h"

#include <X11/keysym.h>

#include <functional>

using namespace x11_test;

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kSpeed = 50;               // ms a step
constexpr Point kPointerStart{200, 150}; // where the pointer stands when the saver starts
const char *const kSaverClass = "WindowsScreenSaverClass";

class FullScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Ok()) << "no private X server";
        InstallPicture(home_, kSpeed);
    }

    Display *X() const {
        return server_.X();
    }

    std::unique_ptr<Process> StartSaver(const std::string &log_name = "velmora",
                                        const std::map<std::string, std::string> &extra = {}) {
        MovePointer(X(), kPointerStart.x, kPointerStart.y);
        return Start(server_, home_, VELMORA_BINARY, {"/s"}, log_name, extra);
    }

    // The picture as it is drawn now; the driver sends a step in more than one request, so a
    // reading between them is taken again.
    std::optional<Point> PictureNow() {
        return FindPicture(CaptureScreen(X()));
    }

    // Waits until the saver shows its picture in its own window: by then it has answered the
    // server's map, which is when it takes the grabs. (The window of a saver that has just
    // ended may still show for a moment.)
    std::optional<Point> WaitForPicture(const Process &saver) {
        if (!WaitForWindow(X(), kSaverClass, "Screen Saver", saver.Pid()))
            return std::nullopt;
        std::optional<Point> at;
        WaitUntil([&] { return (at = PictureNow()).has_value(); });
        return at;
    }

    XServer server_{kWidth, kHeight};
    Home home_;
};

// The server answers a reading with its pixels at some moment between the reading's start and
// its end, which a busy machine can set far apart.
struct Sample {
    std::uint64_t started, ended;
    Point where;
};

// The pixels go through shared memory, or as plain requests where the server cannot reach the
// program's memory (a remote display; the driver is told so here).
class Walk : public FullScreen, public ::testing::WithParamInterface<bool> {};

TEST_P(Walk, PictureWalksTheDiagonalOnePixelEachTickOfTheRealClock) {
    const std::uint64_t started = NowMs();
    auto saver = StartSaver("velmora", {{"HOSTWIN_X11_NO_SHM", GetParam() ? "" : "1"}});
    ASSERT_TRUE(WaitForPicture(*saver)) << saver->Log();
    std::vector<Sample> samples;
    const std::uint64_t until = NowMs() + 1500;
    while (NowMs() < until) {
        const std::uint64_t reading = NowMs();
        if (auto at = PictureNow())
            samples.push_back({reading, NowMs(), *at});
    }
    ASSERT_GE(samples.size(), 10u);

    // From (1, 1) down and to the right, one pixel on each axis a step: a 400 x 300 screen
    // leaves it far from any edge for these few seconds.
    int single_steps = 0, longer_steps = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Point p = samples[i].where;
        EXPECT_EQ(p.x, p.y) << "off the diagonal at sample " << i;
        if (i == 0)
            continue;
        const int step = p.x - samples[i - 1].where.x;
        EXPECT_GE(step, 0) << "moved back at sample " << i;
        single_steps += step == 1;
        longer_steps += step > 1;
    }
    EXPECT_GT(single_steps, longer_steps) << "steps of one pixel are not seen one by one";

    // As many steps as intervals passed on the real clock; a busy machine may delay a tick,
    // never bring one early.
    const Sample &first = samples.front(), &last = samples.back();
    const int steps = last.where.x - first.where.x;
    EXPECT_LE(steps, static_cast<double>(last.ended - first.started) / kSpeed + 2);
    EXPECT_GE(steps, static_cast<double>(last.started - first.ended) / kSpeed * 0.6 - 2);
    EXPECT_LE(first.where.x - 1, static_cast<double>(first.ended - started) / kSpeed + 2)
        << "more steps than the time since the start allows";

    PressKey(X(), XK_space);
    EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
}

INSTANTIATE_TEST_SUITE_P(Sending, Walk, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Shared" : "Plain"; });

struct EndCase {
    const char *what;
    std::function<void(Display *)> act;
    bool ends;
};

void MoveBy(Display *d, int dx, int dy) {
    MovePointer(d, kPointerStart.x + dx, kPointerStart.y + dy);
}

TEST_F(FullScreen, AKeyAClickOrAMoveOfFivePixelsEndItAndFourDoNot) {
    const EndCase cases[] = {
        {"a key", [](Display *d) { PressKey(d, XK_a); }, true},
        {"the space bar", [](Display *d) { PressKey(d, XK_space); }, true},
        {"a left click", [](Display *d) { Click(d, 1); }, true},
        {"a right click", [](Display *d) { Click(d, 3); }, true},
        {"3 right and 2 down", [](Display *d) { MoveBy(d, 3, 2); }, true},
        {"5 up", [](Display *d) { MoveBy(d, 0, -5); }, true},
        {"2 then 5 right of the start",
         [](Display *d) {
             MoveBy(d, 2, 0);
             MoveBy(d, 5, 0);
         },
         true},
        {"4 right", [](Display *d) { MoveBy(d, 4, 0); }, false},
        {"2 left and 2 up", [](Display *d) { MoveBy(d, -2, -2); }, false},
        {"4 around the start and back",
         [](Display *d) {
             MoveBy(d, 2, 2);
             MoveBy(d, 0, 0);
             MoveBy(d, -4, 0);
             MoveBy(d, 0, 4);
         },
         false},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto saver = StartSaver("velmora" + std::to_string(run++));
        ASSERT_TRUE(WaitForPicture(*saver)) << saver->Log();
        c.act(X());
        if (c.ends) {
            EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
            continue;
        }
        EXPECT_FALSE(saver->WaitExit(1000)) << "it ended";
        PressKey(X(), XK_Escape);
        EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
    }
}

TEST_F(FullScreen, HoldsTheGrabsWithAnInvisibleCursorUnderItsNamesThenLetsGo) {
    ASSERT_FALSE(CursorInvisible(X())) << "the server's own cursor should show before";
    auto saver = StartSaver();
    ASSERT_TRUE(WaitForPicture(*saver)) << saver->Log();

    const ::Window window = FindWindow(X(), kSaverClass);
    ASSERT_NE(window, 0u);
    const WindowInfo info = Describe(X(), window);
    EXPECT_EQ(info.name, "Screen Saver");
    EXPECT_EQ(info.net_name, "Screen Saver");
    EXPECT_EQ(info.res_class, kSaverClass);
    EXPECT_EQ(info.res_name, kSaverClass);
    EXPECT_TRUE(info.viewable);
    EXPECT_EQ(info.on_screen.x, 0);
    EXPECT_EQ(info.on_screen.y, 0);
    EXPECT_EQ(info.on_screen.width, kWidth);
    EXPECT_EQ(info.on_screen.height, kHeight);

    EXPECT_TRUE(CursorInvisible(X()));
    EXPECT_EQ(TryGrabKeyboard(X()), AlreadyGrabbed);
    EXPECT_EQ(TryGrabPointer(X()), AlreadyGrabbed);

    PressKey(X(), XK_Return);
    EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
    EXPECT_EQ(TryGrabKeyboard(X()), GrabSuccess);
    EXPECT_EQ(TryGrabPointer(X()), GrabSuccess);
    EXPECT_FALSE(CursorInvisible(X()));
    EXPECT_EQ(FindWindow(X(), kSaverClass), 0u);
}

TEST_F(FullScreen, ASecondStartFindsTheFirstAndEndsAtOnce) {
    auto first = StartSaver("first");
    const auto before = WaitForPicture(*first);
    ASSERT_TRUE(before) << first->Log();
    auto second = Start(server_, home_, VELMORA_BINARY, {"/s"}, "second");
    EXPECT_EQ(second->WaitExit(), 0) << second->Log();

    // The first one goes on: still running, still walking, the only saver window.
    const auto ended = first->WaitExit(1000);
    EXPECT_FALSE(ended) << "the first saver ended with " << ended.value_or(-1) << ": "
                        << first->Log();
    std::optional<Point> after;
    ASSERT_TRUE(WaitUntil([&] { return (after = PictureNow()).has_value(); }));
    EXPECT_GT(after->x, before->x);
    EXPECT_EQ(Describe(X(), FindWindow(X(), kSaverClass)).name, "Screen Saver");
    PressKey(X(), XK_a);
    EXPECT_EQ(first->WaitExit(), 0) << first->Log();
}

} // namespace

// What ends the slideshow: any key, any button, a pointer move of more than 3 pixels on either
// axis from the last position recorded; and what does not.
#include "pictures.h"
#include "slideshow_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace slideshow_test;

namespace {

// Feeds the slideshow scripted pointer moves, keys and buttons on the runtime's clock and checks
// whether, and at which millisecond, it ends. Input that ends it takes the whole run down, so the
// scenario's body does not return and notes scheduled for later stay empty; both tests read an
// empty "open" note as proof. Runs that should survive are closed from outside and must return
// normally. Moves are spaced by the interval defined here, which lets an end time be traced back
// to a single move.
constexpr std::uint64_t kMoveEvery = 40;

struct MoveCase {
    const char *what;
    std::uint64_t after; // ms from the start to the first move
    std::vector<POINT> moves;
    // Counts from 0, so 1 means the second move, the earliest that has a recorded position to be
    // measured against.
    int ends_at; // index of the move that ends the slideshow, -1 for none
};

void PrintTo(const MoveCase &c, std::ostream *os) {
    *os << c.what;
}

class Movement : public ::testing::TestWithParam<MoveCase> {};

// A recorded 0 on either axis acts as no position yet. After 0,300 the jump to 40,300 is therefore
// only recorded, and the next move, 4 pixels on to 44,300, ends the slideshow.
TEST_P(Movement, EndsOnlyOnAMoveOfMoreThanThreePixels) {
    const MoveCase c = GetParam();
    // One interval past the final move: two moves from 100 ms on come at 100 and 140, and this
    // gives 180. The check follows at 280 and the close at 380.
    const std::uint64_t last = c.after + kMoveEvery * c.moves.size();
    auto outcome = RunSlideshow([&c, last](std::uint64_t start) {
        for (std::size_t i = 0; i < c.moves.size(); ++i)
            ht::ScheduleMouseMove(start + c.after + kMoveEvery * i, c.moves[i].x, c.moves[i].y);
        ht::ScheduleCall(start + last + 100, [] {
            scenario::Note("open", IsWindow(frmScreenSaver));
            // Packs both coordinates into one number, 403,303 becoming 4030303, which stays
            // unambiguous while y is below 10000.
            scenario::Note("last", LastX * 10000 + LastY);
        });
        // A close from outside ends the message loop, so the body returns.
        ht::ScheduleCall(start + last + 200, [] { PostMessageA(frmScreenSaver, WM_CLOSE, 0, 0); });
    });
    if (c.ends_at < 0) {
        EXPECT_TRUE(outcome.finished) << "the slideshow ended";
        EXPECT_EQ(outcome.Note("open"), "1");
        const POINT end = c.moves.back();
        EXPECT_EQ(outcome.Note("last"), std::to_string(end.x * 10000 + end.y))
            << "the last move is recorded";
    } else {
        EXPECT_EQ(outcome.Note("open"), "");
        // With a first move at 100 ms and ends_at 1, the end must fall at exactly 140 ms, so
        // ending on a neighbouring move fails too.
        ExpectEndedAt(outcome, c.after + kMoveEvery * static_cast<std::uint64_t>(c.ends_at));
    }
}

std::vector<POINT> Walk(POINT from, int dx, int dy, int steps) {
    std::vector<POINT> out;
    // Both ends are included, so 200 steps give 201 points: from 10,10 by 3,3 the walk reaches
    // 610,610. A second walk that starts there repeats the point, which is a move of 0 pixels.
    for (int i = 0; i <= steps; ++i)
        out.push_back({from.x + dx * i, from.y + dy * i});
    return out;
}

// The first list is taken by value, so the caller's own copy is not extended.
std::vector<POINT> Then(std::vector<POINT> a, const std::vector<POINT> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Over the middle picture at 400,300; over black at 900,600; over the upper-left picture,
// shown from the second tick on, at 100,100.
INSTANTIATE_TEST_SUITE_P(
    Moves, Movement,
    ::testing::Values(
        MoveCase{"the first move goes anywhere", 100, {{900, 600}}, -1},
        MoveCase{"far from where the cursor stood", 100, {{5, 5}, {8, 8}}, -1},
        MoveCase{"3 on both axes stays", 100, {{400, 300}, {403, 303}, {400, 300}}, -1},
        MoveCase{"4 to the right ends", 100, {{400, 300}, {404, 300}}, 1},
        MoveCase{"4 up ends", 100, {{400, 300}, {400, 296}}, 1},
        MoveCase{"3 across and 4 down ends", 100, {{400, 300}, {397, 304}}, 1},
        MoveCase{"over black, 4 left ends", 100, {{900, 600}, {896, 600}}, 1},
        MoveCase{"over the upper-left picture, 5 ends", 2500, {{100, 100}, {105, 105}}, 1},
        MoveCase{"slow travel over the screen stays", 100,
                 Then(Walk({10, 10}, 3, 3, 200), Walk({610, 610}, -3, 0, 150)), -1},
        MoveCase{"each move counts from the one before", 100, Walk({400, 300}, 3, 0, 5), -1},
        MoveCase{"from the left edge a jump is only recorded", 100, {{0, 300}, {40, 300}}, -1},
        MoveCase{"after the left edge the test is armed again",
                 100,
                 {{0, 300}, {40, 300}, {44, 300}},
                 2},
        MoveCase{"from the top row a jump is only recorded", 100, {{300, 0}, {350, 50}}, -1},
        MoveCase{
            "after the top row the test is armed again", 100, {{300, 0}, {350, 50}, {350, 46}}, 2},
        MoveCase{
            "from the corner a jump is only recorded", 100, {{0, 0}, {500, 500}, {503, 497}}, -1}));

enum class Kind { Key, AltKey, Button };

// The kind decides which field counts: key for Key and AltKey, button for Button. The other one is
// a filler and is not read.
struct EndCase {
    const char *what;
    Kind kind;
    UINT key;
    ht::Button button;
    POINT where;
};

struct EndAt {
    EndCase input;
    int ticks; // after this many ticks, half a second before the next
};

void PrintTo(const EndAt &c, std::ostream *os) {
    *os << c.input.what << " after " << c.ticks << " ticks";
}

class AnyInput : public ::testing::TestWithParam<EndAt> {};

TEST_P(AnyInput, EndsTheSlideshowAtOnceInAnyStep) {
    const EndAt c = GetParam();
    // Half a second after the given tick, so 2 ticks mean 2500 ms and the step cannot change at
    // the moment of the input.
    const std::uint64_t when = 500 + 1000 * static_cast<std::uint64_t>(c.ticks);
    auto outcome = RunSlideshow([&c, when](std::uint64_t start) {
        // The pointer is brought there first: a first move only records where it is.
        ht::ScheduleMouseMove(start + 50, c.input.where.x, c.input.where.y);
        switch (c.input.kind) {
        case Kind::Key:
            ht::ScheduleKey(start + when, c.input.key, true);
            break;
        case Kind::AltKey:
            // The second true marks Alt as held down.
            ht::ScheduleKey(start + when, c.input.key, true, true);
            break;
        case Kind::Button:
            ht::ScheduleButton(start + when, c.input.button, true);
            break;
        }
        // Runs only if the slideshow outlived the input by 100 ms, so the note must be missing.
        ht::ScheduleCall(start + when + 100, [] { scenario::Note("open", 1); });
    });
    EXPECT_EQ(outcome.Note("open"), "");
    ExpectEndedAt(outcome, when);
    // The phase returns to 0 after seven ticks, so 7 ticks expect the same value as none.
    EXPECT_EQ(outcome.Note("phase"), std::to_string(c.ticks % 7));
}

std::vector<EndAt> EveryStep() {
    // A place names the picture that lies there, though it may be hidden in a given step: 412,300
    // falls in the gap between the quadrants and is black after 2 to 5 ticks. The buttons are thus
    // pressed over both pictures and bare window.
    const EndCase inputs[] = {
        {"space", Kind::Key, VK_SPACE, {}, {900, 600}},
        {"escape", Kind::Key, VK_ESCAPE, {}, {900, 600}},
        {"shift", Kind::Key, VK_SHIFT, {}, {900, 600}},
        {"F1", Kind::Key, VK_F1, {}, {900, 600}},
        {"alt", Kind::AltKey, VK_MENU, {}, {900, 600}},
        {"alt+x", Kind::AltKey, 'X', {}, {900, 600}},
        {"left button over the middle picture", Kind::Button, 0, ht::Button::Left, {412, 300}},
        {"right button over the upper-left picture",
         Kind::Button,
         0,
         ht::Button::Right,
         {100, 100}},
        {"middle button over black", Kind::Button, 0, ht::Button::Middle, {900, 600}},
        {"left button over the lower-right picture", Kind::Button, 0, ht::Button::Left, {700, 480}},
    };
    std::vector<EndAt> out;
    // Ten inputs at 0 to 7 ticks make 80 cases, the last tick being the first step of the next
    // cycle.
    for (const auto &input : inputs)
        for (int ticks = 0; ticks <= 7; ++ticks)
            out.push_back({input, ticks});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Inputs, AnyInput, ::testing::ValuesIn(EveryStep()));

} // namespace

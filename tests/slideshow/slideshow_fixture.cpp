/*
 * Runs the slideshow in a child process through scenario::Run and checks how it ended.
 * RunSlideshow registers the exit handler and notes the start before the script and the program
 * run. ExpectEndedAt later subtracts that start from the time the handler noted.
 */
#include "slideshow_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

namespace slideshow_test {

namespace {

// Runs on exit(), but not on _exit() or death by a signal; after those the outcome lacks these
// notes.
void AtExit() {
    int shows = 0;
    for (const auto &call : ht::CallsNamed("ShowCursor"))
        shows += call.args.at(0) != 0;
    scenario::Note("count", ht::CursorDisplayCount());
    scenario::Note("at", static_cast<long long>(ht::Now()));
    scenario::Note("phase", Phase);
    scenario::Note("shows", shows);
}

} // namespace

void NoteAtExit() {
    std::atexit(AtExit);
}

void GiveUpLater(std::uint64_t start) {
    ht::ScheduleCall(start + kGiveUpMs, [] {
        scenario::Note("gave_up=1");
        PostMessageA(FindWindowA("frmScreenSaver", nullptr), WM_CLOSE, 0, 0);
    });
}

void EndByAlarmAfter(unsigned seconds) {
    alarm(seconds);
}

scenario::Outcome RunSlideshow(const std::function<void(std::uint64_t start)> &script, int width,
                               int height) {
    return scenario::Run([&]() -> long long {
        EndByAlarmAfter();
        ht::SetScreenSize(width, height);
        NoteAtExit();
        scenario::Note("start", static_cast<long long>(ht::Now()));
        // The script's events are set before WinMain is entered, since that call blocks until the
        // slideshow ends.
        script(ht::Now());
        GiveUpLater(ht::Now());
        return RunProgram("/s");
    });
}

void ExpectEndedAt(const scenario::Outcome &outcome, std::uint64_t after) {
    EXPECT_FALSE(outcome.finished) << "WinMain returned: the slideshow did not end the process";
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_status, 0);
    const std::string start = outcome.Note("start"), at = outcome.Note("at");
    // std::stoull throws on empty text, so missing notes must stop the check here.
    ASSERT_FALSE(start.empty() || at.empty());
    EXPECT_EQ(std::stoull(at) - std::stoull(start), after) << "it did not end at once";
    EXPECT_EQ(outcome.Note("count"), "0") << "the cursor is not shown again";
    EXPECT_EQ(outcome.Note("shows"), "1");
}

} // namespace slideshow_test

// What each command line does: the slideshow, the settings message box, or nothing at all; and
// a second copy beside a running slideshow.
#include "slideshow_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace slideshow_test;

namespace {

enum class Course { Nothing, Settings, Slideshow };

const char *const kSetupText = "No setup necessary for this screen saver!";
const char *const kSaverName = "Quorvex Screen Saver";

struct ModeCase {
    const char *line; // the whole command line, program name first
    Course course;
};

void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << '"' << c.line << '"';
}

class Modes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Modes, TakeTheCourseTheMarkersAskFor) {
    const ModeCase c = GetParam();
    auto outcome = scenario::Run([&]() -> long long {
        EndByAlarmAfter();
        ht::SetScreenSize(kScreenWidth, kScreenHeight);
        ht::SetCommandLine(c.line);
        ht::ScriptMessageBoxAnswer(IDOK); // the settings course's box, answered at once
        const auto start = ht::Now();
        // Only a running slideshow reads its queue, so only a slideshow sees these.
        ht::ScheduleCall(start + 100, [] {
            scenario::Note("window", FindWindowA("frmScreenSaver", " ") != nullptr);
            scenario::Note("boxes", static_cast<long long>(ht::MessageBoxes().size()));
            scenario::Note("count", ht::CursorDisplayCount());
        });
        ht::ScheduleKey(start + 200, VK_SPACE, true);
        GiveUpLater(start);
        const long long result = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, 0);
        scenario::Note("windows", static_cast<long long>(ht::CallsNamed("CreateWindowExA").size()));
        scenario::Note("cursor_calls", static_cast<long long>(ht::CallsNamed("ShowCursor").size()));
        scenario::Note("boxes", static_cast<long long>(ht::MessageBoxes().size()));
        for (const auto &box : ht::MessageBoxes()) {
            scenario::Note("box_owner", box.owner != nullptr);
            scenario::Note("box_text=" + box.text);
            scenario::Note("box_caption=" + box.caption);
            scenario::Note("box_type", box.type);
        }
        return result;
    });
    switch (c.course) {
    case Course::Nothing:
    case Course::Settings:
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.Note("windows"), "0");
        EXPECT_EQ(outcome.Note("cursor_calls"), "0") << "the cursor is not touched";
        EXPECT_EQ(outcome.Note("boxes"), c.course == Course::Settings ? "1" : "0");
        if (c.course == Course::Settings) {
            EXPECT_EQ(outcome.Note("box_owner"), "0");
            EXPECT_EQ(outcome.Note("box_text"), kSetupText);
            EXPECT_EQ(outcome.Note("box_caption"), kSaverName);
            EXPECT_EQ(outcome.Note("box_type"), "64") << "MB_OK | MB_ICONINFORMATION alone";
        }
        break;
    case Course::Slideshow:
        EXPECT_FALSE(outcome.finished);
        EXPECT_EQ(outcome.exit_status, 0);
        EXPECT_EQ(outcome.Note("window"), "1");
        EXPECT_EQ(outcome.Note("boxes"), "0");
        EXPECT_EQ(outcome.Note("count"), "-1") << "the cursor is hidden while it runs";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tails, Modes,
    ::testing::Values(ModeCase{"QuorvexSCR2.scr", Course::Nothing},
                      ModeCase{"QuorvexSCR2.scr /S", Course::Nothing},
                      ModeCase{"QuorvexSCR2.scr /C", Course::Nothing},
                      ModeCase{"QuorvexSCR2.scr /p 1234", Course::Nothing},
                      ModeCase{"QuorvexSCR2.scr /l 1234", Course::Nothing},
                      ModeCase{"QuorvexSCR2.scr /a 1234", Course::Nothing},
                      ModeCase{"QuorvexSCR2.scr / s c", Course::Nothing},
                      ModeCase{"QuorvexSCR2.scr \\s -c", Course::Nothing},
                      ModeCase{"QuorvexSCR2.scr /c", Course::Settings},
                      ModeCase{"QuorvexSCR2.scr /c:1234", Course::Settings},
                      ModeCase{"QuorvexSCR2.scr x/cy", Course::Settings},
                      ModeCase{"QuorvexSCR2.scr /C /c", Course::Settings},
                      ModeCase{"QuorvexSCR2.scr /s", Course::Slideshow},
                      ModeCase{"QuorvexSCR2.scr /c /s", Course::Slideshow},
                      ModeCase{"QuorvexSCR2.scr /s /c", Course::Slideshow},
                      ModeCase{"QuorvexSCR2.scr x/sy", Course::Slideshow},
                      ModeCase{"QuorvexSCR2.scr /S/C/s", Course::Slideshow},
                      // The program's own name is no part of the text searched.
                      ModeCase{"\"C:\\Savers /s\\QuorvexSCR2.scr\" /c", Course::Settings},
                      ModeCase{"C:\\x/s\\QuorvexSCR2.scr /c", Course::Settings},
                      ModeCase{"\"C:\\x/c\\QuorvexSCR2.scr\"", Course::Nothing},
                      ModeCase{"QuorvexSCR2.scr\t/s", Course::Slideshow}));

// The first copy: the built program, running its slideshow for as long as this test lets it.
pid_t StartFirstCopy() {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // It never outlives the test, even one that dies on the way.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        alarm(60);
        setenv("HOSTWIN_SCREEN", "1024x768", 1);
        execl(QUORVEX_BINARY, QUORVEX_BINARY, "/s", static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

bool StillRuns(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

class SecondCopy : public ::testing::TestWithParam<const char *> {};

TEST_P(SecondCopy, EndsAtOnceAndTheRunningSlideshowGoesOn) {
    const std::string tail = GetParam();
    auto outcome = scenario::Run([&]() -> long long {
        EndByAlarmAfter();
        // The same runtime home as this process: the first copy is another process of it.
        const pid_t first = StartFirstCopy();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        HWND running = nullptr;
        while (!running && std::chrono::steady_clock::now() < deadline && StillRuns(first)) {
            running = FindWindowA("frmScreenSaver", " ");
            if (!running)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        scenario::Note("first_up", running != nullptr);
        ht::ClearCalls();
        GiveUpLater(ht::Now());
        const long long result = RunProgram(tail);
        scenario::Note("windows", static_cast<long long>(ht::CallsNamed("CreateWindowExA").size()));
        scenario::Note("cursor_calls", static_cast<long long>(ht::CallsNamed("ShowCursor").size()));
        scenario::Note("boxes", static_cast<long long>(ht::MessageBoxes().size()));
        scenario::Note("first_runs", StillRuns(first) && IsWindow(running));
        kill(first, SIGKILL);
        waitpid(first, nullptr, 0);
        return result;
    });
    ASSERT_TRUE(outcome.finished) << "the second copy did not end at once";
    EXPECT_EQ(outcome.result, 0);
    ASSERT_EQ(outcome.Note("first_up"), "1") << "the first copy never showed its window";
    EXPECT_EQ(outcome.Note("windows"), "0");
    EXPECT_EQ(outcome.Note("cursor_calls"), "0");
    EXPECT_EQ(outcome.Note("boxes"), "0");
    EXPECT_EQ(outcome.Note("first_runs"), "1");
}

INSTANTIATE_TEST_SUITE_P(Tails, SecondCopy, ::testing::Values("/s", "/c", ""));

// A copy that ended leaves nothing behind that would stop the next one.
TEST(SecondCopy, RunsOnceTheFirstHasEnded) {
    auto outcome = scenario::Run([]() -> long long {
        EndByAlarmAfter();
        const pid_t first = fork();
        if (first == 0) {
            // Its box waits for a user: the runtime's space bar closes it.
            setenv("HOSTWIN_RUN_MS", "1000", 1);
            execl(QUORVEX_BINARY, QUORVEX_BINARY, "/c", static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(first, &status, 0);
        scenario::Note("first_exit", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        ht::ScriptMessageBoxAnswer(IDOK);
        RunProgram("/c");
        return static_cast<long long>(ht::MessageBoxes().size());
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("first_exit"), "0");
    EXPECT_EQ(outcome.result, 1);
}

// The built program through the runtime's own start-up code, with input scripted as the
// runtime reads it from the environment.
struct ProgramCase {
    std::vector<std::string> args;
    std::string input;
    bool shows_window;
    int most_frames; // written every 500 ms while the window exists, the first at once
};

void PrintTo(const ProgramCase &c, std::ostream *os) {
    for (const auto &arg : c.args)
        *os << arg << ' ';
    *os << "input \"" << c.input << '"';
}

class BuiltProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(BuiltProgram, EndsWithCodeZero) {
    const ProgramCase c = GetParam();
    const std::string frames = scenario::MakeTempDir();
    std::string errors;
    // A run that never ends is cut short, with the exit code 124 of timeout(1).
    std::vector<std::string> args{"30", QUORVEX_BINARY};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const int status = scenario::RunProgram("/usr/bin/timeout", args,
                                            {{"HOSTWIN_HOME", scenario::MakeTempDir()},
                                             {"HOSTWIN_SCREEN", "1024x768"},
                                             {"HOSTWIN_FRAMES_DIR", frames},
                                             {"HOSTWIN_INPUT", c.input},
                                             {"HOSTWIN_RUN_MS", "4000"}},
                                            &errors);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
    const auto count = static_cast<int>(std::distance(std::filesystem::directory_iterator(frames),
                                                      std::filesystem::directory_iterator()));
    if (c.shows_window) {
        EXPECT_GT(count, 0);
        EXPECT_LE(count, c.most_frames);
    } else {
        EXPECT_EQ(count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BuiltProgram,
    ::testing::Values(ProgramCase{{}, "", false, 0}, ProgramCase{{"/S"}, "", false, 0},
                      // The message box, closed by the space bar the runtime presses at 4000 ms.
                      ProgramCase{{"/c"}, "", true, 9}, ProgramCase{{"/p", "1234"}, "", false, 0},
                      // Ended by the space bar the runtime presses at 4000 ms.
                      ProgramCase{{"/s"}, "", true, 9},
                      ProgramCase{{"x/sy", "/c"}, "1200 click left", true, 3},
                      ProgramCase{{"/s"}, "1200 key a", true, 3},
                      ProgramCase{{"/s"}, "600 move 400 300; 1200 move 400 296", true, 3},
                      ProgramCase{{"/s"}, "600 move 400 300; 1200 move 403 303", true, 9}));

} // namespace

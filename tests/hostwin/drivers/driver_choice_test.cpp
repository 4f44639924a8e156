// Which display driver a program runs on, as the start-up code chooses it from the environment:
// the refusals and the one line said when a named display cannot be used. (Choices that need a
// display server are checked where the tests start one.)
#include "scenario.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The plain start-up program in the test's environment with the display variables emptied (as
// good as unset) and `environment` on top: its stderr and its exit status.
struct Ran {
    int status = -1;
    std::string said;
};

Ran RunEcho(const std::map<std::string, std::string> &environment,
            const std::vector<std::string> &args = {}) {
    std::map<std::string, std::string> env = {{"HOSTWIN_DRIVER", ""},
                                              {"HOSTWIN_AUDIO", ""},
                                              {"DISPLAY", ""},
                                              {"WAYLAND_DISPLAY", ""},
                                              {"XSCREENSAVER_WINDOW", ""},
                                              {"HOSTWIN_HOME", scenario::MakeTempDir()}};
    for (const auto &[key, value] : environment)
        env[key] = value;
    Ran run;
    run.status = scenario::RunProgram(HOSTWIN_ECHO_MAIN, args, env, &run.said);
    return run;
}

std::size_t Count(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct ChoiceCase {
    const char *name;
    std::map<std::string, std::string> environment;
    std::vector<std::string> args;
    int status;
    const char *said; // on stderr, or "" for nothing from the runtime
};

class DriverChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DriverChoice, RunsOrRefusesAsTheEnvironmentSays) {
    const ChoiceCase &c = GetParam();
    const Ran run = RunEcho(c.environment, c.args);
    EXPECT_EQ(run.status, c.status) << run.said;
    if (*c.said) {
        EXPECT_EQ(Count(run.said, c.said), 1u) << run.said;
        EXPECT_EQ(Count(run.said, "hostwin:"), 1u) << "one line only:\n" << run.said;
        EXPECT_EQ(Count(run.said, "\n"), 1u) << "one line only:\n" << run.said;
    } else {
        EXPECT_EQ(Count(run.said, "hostwin:"), 0u) << run.said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Start, DriverChoice,
    ::testing::Values(
        ChoiceCase{"NoDisplayRunsHeadlessQuietly", {}, {}, 41, ""},
        ChoiceCase{"HostWindowWithoutDisplayRunsHeadlessQuietly", {}, {"-root"}, 41, ""},
        ChoiceCase{
            "HeadlessNamed", {{"HOSTWIN_DRIVER", "headless"}, {"DISPLAY", ":7913"}}, {}, 41, ""},
        ChoiceCase{"UnknownDriverIsRefusedWithTheNames",
                   {{"HOSTWIN_DRIVER", "vga"}},
                   {},
                   2,
                   "hostwin: unknown HOSTWIN_DRIVER \"vga\" ("}),
    [](const auto &info) { return std::string(info.param.name); });

#if HOSTWIN_WITH_X11
INSTANTIATE_TEST_SUITE_P(
    X11, DriverChoice,
    ::testing::Values(
        ChoiceCase{"DisplayThatWillNotOpenIsSaidOnce",
                   {{"DISPLAY", ":7913"}},
                   {},
                   41,
                   "hostwin: cannot open the X display \":7913\"; running headless\n"},
        ChoiceCase{"HostOnADisplayThatWillNotOpenIsSaidOnce",
                   {{"DISPLAY", ":7913"}},
                   {"-window-id", "0x42"},
                   41,
                   "hostwin: cannot open the X display \":7913\"; running headless\n"},
        ChoiceCase{"NamedDriverThatCannotRunIsRefused",
                   {{"HOSTWIN_DRIVER", "x11"}, {"DISPLAY", ":7913"}},
                   {},
                   2,
                   "hostwin: HOSTWIN_DRIVER=x11, but cannot open the X display \":7913\"\n"}),
    [](const auto &info) { return std::string(info.param.name); });
#else
// Built without X11: a display of X is nothing this build can use, and the name is unknown.
INSTANTIATE_TEST_SUITE_P(
    WithoutX11, DriverChoice,
    ::testing::Values(ChoiceCase{"XDisplayIsNotLookedAt", {{"DISPLAY", ":7913"}}, {}, 41, ""},
                      ChoiceCase{"X11IsUnknown",
                                 {{"HOSTWIN_DRIVER", "x11"}},
                                 {},
                                 2,
                                 "hostwin: unknown HOSTWIN_DRIVER \"x11\" (headless"}),
    [](const auto &info) { return std::string(info.param.name); });
#endif

#if HOSTWIN_WITH_WAYLAND
// Compositors that never answer: a socket path that cannot exist, and a name in a runtime folder
// that cannot exist, and a name without any runtime folder, for which libwayland has its own
// reason to give.
INSTANTIATE_TEST_SUITE_P(
    Wayland, DriverChoice,
    ::testing::Values(
        ChoiceCase{"CompositorThatWillNotConnectIsSaidOnce",
                   {{"WAYLAND_DISPLAY", "/nonexistent/hostwin-wayland-0"}},
                   {},
                   41,
                   "hostwin: cannot connect to the Wayland display "
                   "\"/nonexistent/hostwin-wayland-0\"; running headless\n"},
        ChoiceCase{"CompositorNamedInAMissingRuntimeFolderIsSaidOnce",
                   {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/nonexistent/run"}},
                   {},
                   41,
                   "hostwin: cannot connect to the Wayland display \"wayland-0\"; running "
                   "headless\n"},
        // libwayland's reason is in that line, not in one of its own.
        ChoiceCase{"CompositorNamedWithoutARuntimeFolderIsSaidOnce",
                   {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", ""}},
                   {},
                   41,
                   "hostwin: cannot connect to the Wayland display \"wayland-0\" (XDG_RUNTIME_DIR"},
        ChoiceCase{
            "NamedDriverThatCannotRunIsRefused",
            {{"HOSTWIN_DRIVER", "wayland"}, {"WAYLAND_DISPLAY", "/nonexistent/hostwin-wayland-0"}},
            {},
            2,
            "hostwin: HOSTWIN_DRIVER=wayland, but cannot connect to the Wayland display "
            "\"/nonexistent/hostwin-wayland-0\"\n"}
#if HOSTWIN_WITH_X11
        ,
        ChoiceCase{"NeitherDisplayThatWillOpenIsSaidInOneLine",
                   {{"WAYLAND_DISPLAY", "/nonexistent/hostwin-wayland-0"}, {"DISPLAY", ":7913"}},
                   {},
                   41,
                   "hostwin: cannot connect to the Wayland display "
                   "\"/nonexistent/hostwin-wayland-0\"; cannot open the X display \":7913\"; "
                   "running headless\n"},
        // A host's X window is never shown on Wayland, so the compositor is not even tried.
        ChoiceCase{"HostWithACompositorAndADisplayThatWillNotOpenSaysOnlyX",
                   {{"WAYLAND_DISPLAY", "/nonexistent/hostwin-wayland-0"}, {"DISPLAY", ":7913"}},
                   {"-root"},
                   41,
                   "hostwin: cannot open the X display \":7913\"; running headless\n"}
#endif
        ),
    [](const auto &info) { return std::string(info.param.name); });
#else
// Built without Wayland: a compositor is nothing this build can use.
INSTANTIATE_TEST_SUITE_P(
    WithoutWayland, DriverChoice,
    ::testing::Values(ChoiceCase{
        "CompositorIsNotLookedAt", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, 41, ""}),
    [](const auto &info) { return std::string(info.param.name); });
#endif

TEST(DriverChoice, TheRefusalNamesEveryDriverOfTheBuild) {
    const Ran run = RunEcho({{"HOSTWIN_DRIVER", "vga"}});
    EXPECT_NE(run.said.find("headless"), std::string::npos) << run.said;
#if HOSTWIN_WITH_X11
    EXPECT_NE(run.said.find("x11"), std::string::npos) << run.said;
#endif
#if HOSTWIN_WITH_WAYLAND
    EXPECT_NE(run.said.find("wayland"), std::string::npos) << run.said;
#endif
}

} // namespace

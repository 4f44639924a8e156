// The screen-saver hosts' conventions: what the runtime takes out of the command line, the
// window it records, and what the program's WinMain is left with.
#include "scenario.h"
#include "core/host_conventions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using hostwin::core::HostWindow;
using Kind = HostWindow::Kind;

// One row of the table: args and environment go in, kind and id are the window expected back, and
// left is what the argument vector must hold afterwards. The test puts the program's name in front
// of both lists.
struct ConventionCase {
    const char *name;
    std::vector<std::string> args; // after the program's name
    const char *environment;       // XSCREENSAVER_WINDOW, or null
    Kind kind;
    std::uint64_t id;
    std::vector<std::string> left; // after the program's name
};

class Conventions : public ::testing::TestWithParam<ConventionCase> {};

TEST_P(Conventions, AreTakenOutAndAskForTheirWindow) {
    const auto &c = GetParam();
    std::vector<std::string> args{"velmora"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The call edits args in place, so the vector checked below is the one passed in, program name
    // included. The row with "-root", "/p", "77" goes in as four strings and must come out as
    // three.
    const HostWindow window = hostwin::core::TakeHostConventions(args, c.environment);
    EXPECT_EQ(window.kind, c.kind);
    EXPECT_EQ(window.id, c.id);
    std::vector<std::string> left{"velmora"};
    left.insert(left.end(), c.left.begin(), c.left.end());
    EXPECT_EQ(args, left);
}

// What is left when a convention was taken and no other argument stays. Rows with a rejected id
// expect it too: the option is still removed and /s put in its place, though no window is
// recorded.
const std::vector<std::string> kFullScreen{"/s"};

// Ids are decimal or, after 0x or 0X, hexadecimal: 4194310 and 0x400006 are the same number.
// 0x100000000 is one more than 32 bits hold and is refused, as are 0, -5 and 12ab. The lambda at
// the end makes each row's name a test name, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Conventions,
    ::testing::Values(
        ConventionCase{"Nothing", {}, nullptr, Kind::None, 0, {}},
        ConventionCase{"ModesStay", {"/c:123", "x"}, nullptr, Kind::None, 0, {"/c:123", "x"}},
        ConventionCase{"Root", {"-root"}, nullptr, Kind::Root, 0, kFullScreen},
        ConventionCase{"RootTwoDashes", {"--root"}, nullptr, Kind::Root, 0, kFullScreen},
        ConventionCase{"OwnWindow", {"-window"}, nullptr, Kind::OwnWindow, 0, kFullScreen},
        ConventionCase{
            "OwnWindowTwoDashes", {"--window"}, nullptr, Kind::OwnWindow, 0, kFullScreen},
        ConventionCase{
            "DecimalId", {"-window-id", "4194310"}, nullptr, Kind::Window, 4194310, kFullScreen},
        ConventionCase{
            "HexId", {"--window-id", "0x400006"}, nullptr, Kind::Window, 0x400006, kFullScreen},
        ConventionCase{
            "UpperHexId", {"-window-id", "0X1aF"}, nullptr, Kind::Window, 0x1AF, kFullScreen},
        ConventionCase{
            "ModeLeftStays", {"-root", "/p", "77"}, nullptr, Kind::Root, 0, {"/p", "77"}},
        ConventionCase{"LastOneWins", {"-window", "-root"}, nullptr, Kind::Root, 0, kFullScreen},
        ConventionCase{"EnvironmentAlone", {}, "0x2a", Kind::Window, 42, kFullScreen},
        ConventionCase{"EnvironmentWins", {"--root"}, "77", Kind::Window, 77, kFullScreen},
        ConventionCase{"EmptyEnvironmentIsUnset", {}, "", Kind::None, 0, {}},
        ConventionCase{
            "BadEnvironmentKeepsTheCommandLine", {"-root"}, "0xZZ", Kind::Root, 0, kFullScreen},
        ConventionCase{
            "BadIdIsIgnored", {"-window-id", "12ab"}, nullptr, Kind::None, 0, kFullScreen},
        ConventionCase{"ZeroIsNoWindow", {"-window-id", "0"}, nullptr, Kind::None, 0, kFullScreen},
        ConventionCase{
            "IdBeyond32Bits", {"-window-id", "0x100000000"}, nullptr, Kind::None, 0, kFullScreen},
        ConventionCase{"NegativeId", {"-window-id", "-5"}, nullptr, Kind::None, 0, kFullScreen},
        ConventionCase{"MissingId", {"-window-id"}, nullptr, Kind::None, 0, kFullScreen},
        // Other spellings belong to the program.
        ConventionCase{"NotConventions",
                       {"-Root", "---root", "-windowid", "root"},
                       nullptr,
                       Kind::None,
                       0,
                       {"-Root", "---root", "-windowid", "root"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The start-up code: what WinMain gets when a host starts the program.
std::string RunEcho(const std::string &environment, const std::string &args) {
    // env first drops a value inherited from the tester's own session, then applies environment,
    // which is empty or one NAME=value. Both strings reach the shell unquoted, so "-window-id
    // 0x1234 /c" becomes three arguments. Standard error is joined in so that the message about a
    // bad id can be found too.
    const std::string command = "env -u XSCREENSAVER_WINDOW " + environment +
                                " HOSTWIN_HOME=" + scenario::MakeTempDir() + " " +
                                HOSTWIN_ECHO_MAIN + " " + args + " 2>&1";
    return scenario::ShellOutput(command);
}

struct StartCase {
    const char *environment;
    const char *args;
    const char *tail;
};

TEST(HostStart, WinMainSeesOnlyTheProgramsOwnArguments) {
    const StartCase cases[] = {
        {"", "--root", "/s"},
        {"", "-window-id 0x1234 /c", "/c"},
        {"XSCREENSAVER_WINDOW=0x1234", "", "/s"},
        {"", "", ""},
        {"", "-window-id nonsense", "/s"},
    };
    for (const auto &c : cases) {
        const std::string out = RunEcho(c.environment, c.args);
        // The brackets and the newline make the match exact: an expected empty tail does not
        // accept tail=[/s].
        EXPECT_NE(out.find("tail=[" + std::string(c.tail) + "]\n"), std::string::npos)
            << c.environment << " " << c.args << ":\n"
            << out;
    }
    EXPECT_NE(RunEcho("", "-window-id nonsense").find("'nonsense' is not a window id"),
              std::string::npos);
}

} // namespace

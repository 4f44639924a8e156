// The built program as a user starts it: its command line, its exit status, its frames.
#include "saver_fixture.h"

#include "../hostwin/small_fs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace saver_test;

namespace {

TEST(CommandTail, ProgramNameAndTheBlanksBehindItAreTakenOff) {
    struct Case {
        const char *line;
        const char *tail;
    };
    const Case cases[] = {
        {"velmora.scr /s", "/s"},
        {"velmora.scr", ""},
        {"velmora.scr    /p 12", "/p 12"},
        {"velmora.scr\t\x01\x1f /c", "/c"},
        {"\"C:\\Program Files\\velmora.scr\" /p 5", "/p 5"},
        {"\"C:\\Program Files\\velmora.scr\"/s", "/s"},
        {"\"no closing quote /s", ""},
        {"\"\" /a", "/a"},
        {"velmora.scr /s  trailing  ", "/s  trailing  "},
        {"velmora.scr\x7f /s", "/s"}, // 0x7F is above the blank: part of the name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        auto outcome = scenario::Run([&]() -> long long {
            std::string line = c.line;
            scenario::Note(std::string("tail=") + CommandTail(line.data()));
            return 0;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.Note("tail"), c.tail);
    }
}

TEST(ParseWindowHandle, DecimalDigitsWrapModulo32Bits) {
    struct Case {
        const char *text;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"", 0},           {"0", 0},          {"1234", 1234},
        {"12ab", 12},      {" 12", 0},        {"+12", 0},
        {"-12", 0},        {"0x1F", 0},       {"4294967295", 4294967295u},
        {"4294967296", 0}, {"4294967297", 1}, {"99999999999999999999", 1661992959u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ParseWindowHandle(c.text)), c.value);
    }
}

TEST(Program, ExitStatusOfTheBuiltProgram) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // -1 reaches a Linux parent as its low eight bits, 255.
    const Case cases[] = {
        {{"/x"}, 255}, {{"/p", "0"}, 255},  {{"/p   99999"}, 255}, {{"/a"}, 0},
        {{"/s"}, 0},   {{"-S", "more"}, 0}, {{"/\ts"}, 255},       {{"/c"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::string home = scenario::MakeTempDir();
        int status = scenario::RunProgram(VELMORA_BINARY, c.args,
                                          {{"HOSTWIN_HOME", home},
                                           {"HOSTWIN_RUN_MS", "2000"},
                                           {"HOSTWIN_INPUT", "2500 key escape"}});
        EXPECT_EQ(status, c.status);
        std::filesystem::remove_all(home);
    }
}

// A home on a file system with no room left: the runtime's files cannot grow, and the
// program still starts, runs its job and ends with its status.
TEST(Program, OnAFullHomeEachJobStartsAndEnds) {
    SmallFileSystem fs(64 * 1024);
    if (!fs.mounted())
        GTEST_SKIP() << fs.why();
    fs.Fill();
    for (const char *mode : {"/c", "/s", "/a"}) {
        SCOPED_TRACE(mode);
        int status = scenario::RunProgram(VELMORA_BINARY, {mode},
                                          {{"HOSTWIN_HOME", fs.path()},
                                           {"HOSTWIN_RUN_MS", "2000"},
                                           {"HOSTWIN_INPUT", "2500 key escape"}});
        EXPECT_EQ(status, 0);
    }
}

TEST(Program, HeadlessRunWritesFramesOfABlackScreen) {
    std::string home = scenario::MakeTempDir();
    std::string frames = home + "/frames";
    int status = scenario::RunProgram(VELMORA_BINARY, {"/s"},
                                      {{"HOSTWIN_HOME", home},
                                       {"HOSTWIN_RUN_MS", "2000"},
                                       {"HOSTWIN_SCREEN", "320x200"},
                                       {"HOSTWIN_FRAMES_DIR", frames}});
    EXPECT_EQ(status, 0);
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(frames)) {
        std::ifstream in(entry.path(), std::ios::binary);
        char signature[8] = {};
        in.read(signature, 8);
        EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        ++count;
    }
    EXPECT_GE(count, 2);
    std::filesystem::remove_all(home);
}

} // namespace

// The built program with the provider beside it, its registry value set from outside, as a user
// of the runtime would run it.
#include "password_fixture.h"

#include <gtest/gtest.h>

using namespace password_test;

namespace {

struct Run {
    int status = -1;
    std::vector<LogLine> calls;
    std::string stderr_text;
};

Run RunProgram(const std::string &registry, const std::string &script, const std::string &input) {
    const std::string home = scenario::MakeTempDir();
    Run run;
    // The folder searched after the program's own one holds a provider without its entry: the
    // one beside the program must win.
    run.status = scenario::RunProgram(PROGRAM_WITH_PROVIDER, {"/s"},
                                      {{"HOSTWIN_HOME", home},
                                       {"HOSTWIN_MODULE_PATH", ModuleFolder("empty")},
                                       {"HOSTWIN_REGISTRY_SET", registry},
                                       {"HOSTWIN_INPUT", input},
                                       {"TEST_PROVIDER_SCRIPT", script},
                                       {"TEST_PROVIDER_LOG", home + "/provider.log"}},
                                      &run.stderr_text);
    run.calls = ReadLog(home + "/provider.log");
    return run;
}

const std::string kPasswordsOn = "HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=dword:1";

TEST(Program, TheProviderBesideTheProgramDecidesWhenItCloses) {
    const auto run = RunProgram(kPasswordsOn, "0,1", "1000 key a; 3000 key a");
    EXPECT_EQ(run.status, 0) << run.stderr_text;
    ASSERT_EQ(run.calls.size(), 2u) << run.stderr_text;
    EXPECT_EQ(run.calls[0].at("verdict"), "0");
    EXPECT_EQ(run.calls[1].at("verdict"), "1");
}

TEST(Program, WithPasswordsOffTheFirstKeyCloses) {
    const auto run = RunProgram("HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=dword:0", "0",
                                "1000 key a");
    EXPECT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_TRUE(run.calls.empty());
}

TEST(Program, AFaultInTheProviderEndsTheProcessWithItsCode) {
    const auto run = RunProgram(kPasswordsOn, "fault", "1000 key a");
    // The exit status keeps the low byte of EXCEPTION_ACCESS_VIOLATION.
    EXPECT_EQ(run.status, static_cast<int>(EXCEPTION_ACCESS_VIOLATION & 0xFF)) << run.stderr_text;
    ASSERT_EQ(run.calls.size(), 1u);
    EXPECT_EQ(run.calls[0].count("fault"), 1u);
}

} // namespace

// Two local users on one machine: a process of the second, started under setpriv, can change
// neither the first user's settings nor the first user's registry, whether through the runtime
// or by replacing the files itself, even when the first user's umask is 000.
#include "scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char *kSetpriv = "/usr/bin/setpriv";
// Two user ids that no account of the machine needs to have.
constexpr int kFirstUser = 61001;
constexpr int kSecondUser = 61002;

struct Ran {
    int status;
    std::string out, err;
};

// `command` as the given user, with the home given and the umask of the moment.
Ran RunAs(int user, const std::vector<std::string> &command, const std::string &home) {
    std::vector<std::string> args = {"--reuid=" + std::to_string(user),
                                     "--regid=" + std::to_string(user), "--clear-groups"};
    args.insert(args.end(), command.begin(), command.end());
    const std::string out = scenario::MakeTempDir() + "/stdout";
    Ran ran;
    std::map<std::string, std::string> env = {{"HOSTWIN_HOME", home},
                                              {"HOSTWIN_DRIVER", "headless"}};
    // The child's stdout goes to a file the test can read back, whoever it runs as.
    const std::string shell_out = out;
    std::vector<std::string> shell = {"-c", "exec \"$@\" >" + shell_out, "sh", kSetpriv};
    shell.insert(shell.end(), args.begin(), args.end());
    ran.status = scenario::RunProgram("/bin/sh", shell, env, &ran.err);
    std::error_code ignored;
    if (fs::exists(out, ignored)) {
        std::ifstream in(out);
        ran.out.assign(std::istreambuf_iterator<char>(in), {});
    }
    return ran;
}

TEST(SecondUser, CannotChangeTheFirstUsersSettingsOrRegistry) {
    if (geteuid() != 0 || access(kSetpriv, X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run processes as other users";
    const fs::path work = scenario::MakeTempDir();
    // The first user's own folder, which everyone may look into, as a user's home often is;
    // the runtime makes its home inside.
    const fs::path own = work / "first";
    ASSERT_TRUE(fs::create_directory(own));
    ASSERT_EQ(chmod(work.c_str(), 0755), 0);
    ASSERT_EQ(chmod(own.c_str(), 0755), 0);
    ASSERT_EQ(chown(own.c_str(), kFirstUser, kFirstUser), 0);
    const std::string home = (own / "hostwin").string();

    const mode_t previous = umask(0);
    const Ran saved = RunAs(kFirstUser, {SETTINGS_CLIENT, "write", "5"}, home);
    umask(previous);
    ASSERT_EQ(saved.status, 0) << saved.err;

    // Through the runtime: the home is refused, so nothing is saved into it.
    const Ran through = RunAs(kSecondUser, {SETTINGS_CLIENT, "write", "0"}, home);
    EXPECT_NE(through.status, 0);
    EXPECT_NE(through.err.find("another user owns it"), std::string::npos) << through.err;

    // By hand: a file of its own renamed over the registry, and over the settings.
    const std::string registry = home + "/registry.txt";
    const std::string ini = home + "/drive_c/windows/velmora.ini";
    for (const std::string &target : {registry, ini}) {
        SCOPED_TRACE(target);
        const Ran replaced = RunAs(
            kSecondUser,
            {"/bin/sh", "-c", "printf x >\"$1.new\" && mv -f \"$1.new\" \"$1\"", "sh", target},
            home);
        EXPECT_NE(replaced.status, 0);
        const Ran written =
            RunAs(kSecondUser, {"/bin/sh", "-c", "printf x >>\"$1\"", "sh", target}, home);
        EXPECT_NE(written.status, 0);
    }

    const Ran read = RunAs(kFirstUser, {SETTINGS_CLIENT, "read"}, home);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "setting=5 registry=5\n");
}

} // namespace

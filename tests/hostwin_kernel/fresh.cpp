/*
 * Runs a scenario in a forked child and turns the way the child ended into a test result. Run
 * makes a temporary home, and the child sets HOSTWIN_HOME and enters the work directory before it
 * calls the body. The parent learns the outcome from the wait status alone: 0 is passed, kSkipped
 * is a call to Skip, and another exit code or a signal is failed. It then tries to delete the home
 * whatever the result. WriteFile and ReadFile work on Linux paths directly, so scenarios can
 * prepare and check files without the calls being tested.
 */
#include "fresh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>
#include <unistd.h>

namespace fresh {
namespace {

// Has to differ from 0 and 1, which the child uses for passed and failed.
constexpr int kSkipped = 77;
constexpr unsigned kTimeLimitSeconds = 60;

} // namespace

End Run(const std::function<void()> &body) {
    char pattern[] = "/tmp/hostwin-kernel-XXXXXX";
    const char *home = mkdtemp(pattern);
    if (!home) {
        ADD_FAILURE() << "no temporary directory";
        return End::Failed;
    }
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        alarm(kTimeLimitSeconds); // a scenario that hangs fails instead of stopping the run
        setenv("HOSTWIN_HOME", home, 1);
        const std::string work = std::string(home) + "/work";
        std::filesystem::create_directories(work);
        if (chdir(work.c_str()) != 0)
            _exit(1);
        // The child must never return into the test program it is a copy of.
        try {
            body();
        } catch (const std::exception &e) {
            std::printf("scenario threw: %s\n", e.what());
            std::fflush(nullptr);
            _exit(1);
        } catch (...) {
            _exit(1);
        }
        std::fflush(nullptr);
        // The failures are recorded in the child's copy of the test state, so the exit code has to
        // carry them over. _exit does not flush stdio, hence the flush before it.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    // If fork fails, the loop is skipped and -1 stays; it does not read as a normal exit, so the
    // result is Failed.
    int status = -1;
    // Tries again when a signal interrupts the wait.
    while (child > 0 && waitpid(child, &status, 0) < 0) {
    }
    // Whatever a scenario made read-only must not keep its home from going.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(
             home, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(home, error);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipped)
        return End::Skipped;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return End::Passed;
    ADD_FAILURE() << "scenario ended with wait status " << status;
    return End::Failed;
}

// Ends the whole process, so it may be called only in the child.
void Skip(const std::string &why) {
    std::printf("skipped: %s\n", why.c_str());
    std::fflush(nullptr);
    _exit(kSkipped);
}

void WriteFile(const std::string &path, const std::string &bytes) {
    const auto dir = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no directory.
    if (!dir.empty())
        std::filesystem::create_directories(dir);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT returns from this function only; the calling scenario goes on.
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const std::string &path) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace fresh

// When a copy of a file may be trusted for as long as its signature stands: on a file system
// that stamps every change finely, or once the file has settled.
#include "core/file_signature.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

bool KernelAtLeast(int want_major, int want_minor) {
    utsname name{};
    int major = 0, minor = 0;
    return uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &major, &minor) == 2 &&
           (major > want_major || (major == want_major && minor >= want_minor));
}

TEST(FileSignature, ACopyIsTrustedWhereEveryChangeShows) {
    char dir[] = "/dev/shm/file-signature-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string fresh = std::string(dir) + "/fresh";
    FILE *f = std::fopen(fresh.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("Speed=1\n", f);
    std::fclose(f);
    struct Case {
        const char *what;
        std::string path;
        time_t after; // seconds from the file's last change to `now`
        bool trusted;
    };
    const Case cases[] = {
        // tmpfs stamps finely from Linux 6.13 on.
        {"just changed, on tmpfs", fresh, 0, KernelAtLeast(6, 13)},
        {"settled, on tmpfs", fresh, 10, true},
        // procfs is no file system known to stamp finely.
        {"just changed, on procfs", "/proc/self/stat", 0, false},
        {"two seconds on, on procfs", "/proc/self/stat", 2, false},
        {"settled, on procfs", "/proc/self/stat", 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        struct stat status {};
        ASSERT_EQ(stat(c.path.c_str(), &status), 0);
        timespec now =
            status.st_ctim.tv_sec > status.st_mtim.tv_sec ? status.st_ctim : status.st_mtim;
        now.tv_sec += c.after;
        EXPECT_EQ(hostwin::core::ChangesAlwaysShow(c.path.c_str(), status, now), c.trusted);
    }
    // A change gives another signature, even at the same size at once.
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(fresh.c_str(), &before), 0);
    f = std::fopen(fresh.c_str(), "r+");
    ASSERT_NE(f, nullptr);
    std::fputs("Speed=2\n", f);
    std::fclose(f);
    ASSERT_EQ(stat(fresh.c_str(), &after), 0);
    if (KernelAtLeast(6, 13)) {
        EXPECT_NE(hostwin::core::SignatureOf(before), hostwin::core::SignatureOf(after));
    }
    unlink(fresh.c_str());
    rmdir(dir);
}

} // namespace

// PAM's test wrapper must be in the process from its start: the tests run themselves again
// with it preloaded, pointing PAM at the test's own service folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

int main(int argc, char **argv) {
    if (!std::getenv("PAM_WRAPPER")) {
        setenv("LD_PRELOAD", PAM_WRAPPER_LIBRARY, 1);
        setenv("PAM_WRAPPER", "1", 1);
        setenv("PAM_WRAPPER_SERVICE_DIR", PAM_SERVICE_DIR, 1);
        execv("/proc/self/exe", argv);
        std::perror("provider_tests: cannot run again with PAM's test wrapper");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

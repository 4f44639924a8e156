// The runtime home of a fuzz target: in memory where the system offers it (each input writes
// files, and a disk would make that the whole cost), set as HOSTWIN_HOME, and removed when the
// target ends normally, so that no run leaves a folder behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzz_home {

inline std::string &Path() {
    static auto *path = new std::string();
    return *path;
}

inline void Remove() {
    // A forked job of a target that ends through _exit never gets here; only the process
    // that made the home removes it.
    std::error_code error;
    std::filesystem::remove_all(Path(), error);
}

// Makes the home named after the target and gives its path (canonical), or aborts.
inline const std::string &Make(const char *target) {
    for (const char *base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/" + target + "-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            std::error_code error;
            const auto real = std::filesystem::canonical(pattern, error);
            Path() = error ? pattern : real.string();
            std::atexit(Remove);
            setenv("HOSTWIN_HOME", Path().c_str(), 1);
            return Path();
        }
    }
    std::abort();
}

} // namespace fuzz_home

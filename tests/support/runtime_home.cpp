/*
 * Keeps a temporary directory as a runtime home and maps relative names to files under its drive_c
 * folder, for writing and reading. The directory tree goes with the object.
 */
#include "runtime_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace runtime_home {

namespace fs = std::filesystem;

Home::Home() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hostwin-x11-XXXXXX";
    // On failure the path stays empty, which callers can see through Path() and which keeps the
    // destructor from deleting anything.
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

Home::~Home() {
    std::error_code ignored;
    if (!path_.empty())
        fs::remove_all(path_, ignored);
}

std::string Home::DriveC(const std::string &relative) const {
    return path_ + "/drive_c/" + relative;
}

void Home::Write(const std::string &relative, const std::vector<std::uint8_t> &bytes) const {
    const fs::path path = DriveC(relative);
    fs::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the bytes have left its buffer
    // before Write returns. An existing file is replaced.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void Home::Write(const std::string &relative, const std::string &text) const {
    Write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::optional<std::string> Home::Read(const std::string &relative) const {
    std::ifstream in(DriveC(relative), std::ios::binary);
    // A missing file gives nullopt, an empty one an empty string.
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace runtime_home

// A runtime home of the test's own (what HOSTWIN_HOME names for the programs it starts), with
// its drive c: written and read as the test prepares and checks it, removed with the test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runtime_home {

class Home {
  public:
    Home();
    ~Home();
    Home(const Home &) = delete;
    Home &operator=(const Home &) = delete;

    const std::string &Path() const {
        return path_;
    }
    // The Linux path of a file under drive c:, e.g. "windows/velmora.ini".
    std::string DriveC(const std::string &relative) const;
    void Write(const std::string &relative, const std::vector<std::uint8_t> &bytes) const;
    void Write(const std::string &relative, const std::string &text) const;
    std::optional<std::string> Read(const std::string &relative) const;

  private:
    std::string path_;
};

} // namespace runtime_home

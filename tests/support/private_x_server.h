// A private X server for one test or benchmark: an Xvfb that picks a free display itself
// (-displayfd) and is ended by its process id, never by its name.
#pragma once

#include <cstdint>
#include <string>

#include <sys/types.h>

namespace private_x {

class Server {
  public:
    // A screen of width x height at 24 bits; waits up to `start_ms` for the server to say its
    // display number.
    Server(int width, int height, std::uint64_t start_ms = 30000);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Whether it started; Name() is ":N" then, empty otherwise.
    bool Ok() const {
        return !name_.empty();
    }
    const std::string &Name() const {
        return name_;
    }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

} // namespace private_x

// What the savers' benchmarks share: a runtime home that velmora runs from, and the processor
// time a process was given.
#pragma once

#include <string>

#include <sys/resource.h>

namespace bench {

// A new home under /tmp (named after `name`) with a 24-bit picture of `side` x `side` pixels and
// velmora's settings naming it; `settings` adds lines ("Sound=0\r\n"). Its path is empty when
// it cannot be made; it goes, with all it holds, with the object.
class SaverHome {
  public:
    SaverHome(const char *name, int side, const std::string &settings);
    ~SaverHome();
    SaverHome(const SaverHome &) = delete;
    SaverHome &operator=(const SaverHome &) = delete;
    const std::string &Path() const {
        return path_;
    }

  private:
    std::string path_;
};

double CpuSeconds(const rusage &usage);

} // namespace bench

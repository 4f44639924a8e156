// What the savers' benchmarks share: a runtime home that velmora runs from, and the processor
// time a process was given.
#pragma once

#include <string>

#include <sys/resource.h>

namespace bench {

// A new home under /tmp (named after `name`) with a 24-bit picture of `side` x `side` pixels and
// velmora's settings naming it; `settings` adds lines ("Sound=0\r\n"). Empty when it cannot be
// made.
std::string MakeSaverHome(const char *name, int side, const std::string &settings);

double CpuSeconds(const rusage &usage);

} // namespace bench

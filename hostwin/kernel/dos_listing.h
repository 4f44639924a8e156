// The entries of a directory, for names matched without regard to case. A case-insensitive
// match has to read the whole directory; the names read are kept and used again while the
// directory shows that nothing in it was added, removed or renamed since.
#pragma once

#include <optional>
#include <string>

#include <sys/stat.h>

namespace hostwin::kernel::dos {

// The entry of `dir` that `name` means: the exact spelling when it exists, otherwise the first
// case-insensitive match in byte order, so that the choice never depends on directory order.
// `dir_status` is what stat() said of `dir` just now.
std::optional<std::string> MatchEntry(const std::string &dir, const struct stat &dir_status,
                                      const std::string &name);

} // namespace hostwin::kernel::dos

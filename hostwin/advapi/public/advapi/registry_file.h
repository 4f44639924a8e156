// The registry file in the runtime's data directory, shared by every process of the same home.
// Each process reads it again whenever another one has replaced it; a change is made under a
// file lock on the latest contents and written to a temporary file that then replaces it.
#pragma once

#include "advapi/registry_store.h"

#include <functional>

namespace hostwin::advapi {

// The latest contents. HOSTWIN_REGISTRY_SET is applied before the first look.
const Store &Current();

// Runs `change` on the latest contents; when it reports a change, writes the file. False when
// the change was refused or the file could not be written (the change is then not kept).
// A change that refuses leaves the contents as it found them.
bool Modify(const std::function<bool(Store &)> &change);

// Applies entries "ROOT\key path\value name=data" (data as ParseTypedData reads it, or "-" to
// remove the value), separated by ';' or new lines. Entries it cannot read are reported on
// stderr and skipped.
void ApplySettings(std::string_view entries);

} // namespace hostwin::advapi

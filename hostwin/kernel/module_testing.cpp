// The testing API's part for modules.
#include <hostwin/testing.h>

#include "core/runtime.h"
#include "shared_module.h"

namespace hostwin::testing {

void OfferModule(const std::string &name, const std::string &path) {
    core::Init();
    kernel::shared::Offer(name, path);
}

std::vector<ModuleRecord> LoadedModules() {
    std::vector<ModuleRecord> out;
    // The braces fill ModuleRecord by position, so the order here must follow that type: requested
    // name, path, handle, references.
    for (const auto &r : kernel::shared::Records())
        out.push_back({r.requested, r.path, r.handle, r.references});
    return out;
}

} // namespace hostwin::testing

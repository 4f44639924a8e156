// The testing API's part for the registry.
#include <hostwin/testing.h>

#include "advapi/registry_file.h"
#include "registry_keys.h"
#include "core/runtime.h"

namespace hostwin::testing {

// The key path must start with a known root, in its long or short form; otherwise nothing is
// stored. Missing keys are made, and a value whose name differs only in case is overwritten.
bool SetRegistryValue(const std::string &key, const std::string &name, DWORD type,
                      const std::vector<BYTE> &data) {
    core::Init();
    const auto path = advapi::FullPath(key);
    if (!path)
        return false;
    return advapi::Modify([&](advapi::Store &store) {
        store.Create(*path).Set(advapi::Value{name, type, data});
        return true;
    });
}

bool SetRegistryDword(const std::string &key, const std::string &name, DWORD value) {
    // The bytes go lowest first, the order AppendData reads them back in: 0x12345678 is stored as
    // 78 56 34 12.
    return SetRegistryValue(key, name, REG_DWORD,
                            {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                             static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)});
}

bool DeleteRegistryValue(const std::string &key, const std::string &name) {
    core::Init();
    const auto path = advapi::FullPath(key);
    if (!path)
        return false;
    // Find is used rather than Create, so deleting from a missing key does not make it.
    return advapi::Modify([&](advapi::Store &store) {
        advapi::Key *k = store.Find(*path);
        return k && k->Erase(name);
    });
}

int OpenRegistryKeys() {
    return advapi::OpenKeyCount();
}

} // namespace hostwin::testing

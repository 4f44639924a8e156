// The compiled resources (.res) of the running program, as embedded by the build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

// Called once, before main, by the object the build generates from the program's .res file,
// and by a shared object's while LoadLibraryA loads it.
extern "C" void hostwin_register_module_resources(const void *data, std::size_t size);

namespace hostwin::resources {

// A resource type or name: a 16-bit number or a string, compared without regard to case.
using ResId = std::variant<std::uint16_t, std::string>;

// Turns an LPCSTR that may be MAKEINTRESOURCE(n) into a ResId.
ResId FromPointer(const char *id);

// The data of the resource of that type and name; the language is ignored unless given. The
// resources are the program's unless `module` (a handle value) is a loaded shared object that
// brought resources of its own.
std::optional<std::span<const std::byte>> Find(const ResId &type, const ResId &name,
                                               std::optional<std::uint16_t> language = {},
                                               std::uint32_t module = 0);

// Whether the module with that handle value brought resources of its own.
bool HasModuleResources(std::uint32_t module);

// The module loader brackets the loading of a shared object: resources registered in between
// belong to the module with that handle value (0: the load failed).
void BeginSharedModuleLoad();
void EndSharedModuleLoad(std::uint32_t module);

} // namespace hostwin::resources

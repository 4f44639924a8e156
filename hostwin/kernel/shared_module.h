// Modules that are real shared objects, found by their DOS name: a module name maps to the
// file "<name>.so" or "<name>" (a name without an extension gets ".dll" first), matched
// without regard to case, in the program's own folder first and then in the folders of
// HOSTWIN_MODULE_PATH; a name with a folder is looked for in that folder only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace hostwin::kernel::shared {

// Loads the module or takes one more reference on it when it is already loaded. Null with
// the last error set when no file answers the name or the file cannot be loaded.
HMODULE Load(LPCSTR name, int *references);
// A loaded module by name, without loading anything.
HMODULE Find(LPCSTR name);
// Drops one reference and unloads the module at the last; nullopt when the handle names no
// loaded shared object.
std::optional<int> Free(HMODULE module);
// An exported function by name; nullopt when the handle names no loaded shared object.
std::optional<FARPROC> Entry(HMODULE module, LPCSTR name);

// The file LoadLibraryA uses for a name ahead of any search (the testing API).
void Offer(const std::string &name, const std::string &path);

struct Record {
    std::string requested;
    std::string path;
    HMODULE handle = nullptr;
    int references = 0;
};
// Every shared object loaded so far in this process, in load order, also the unloaded ones.
std::vector<Record> Records();

} // namespace hostwin::kernel::shared

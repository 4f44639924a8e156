#include "shared_module.h"

#include "core/handle.h"
#include "core/text.h"

#include <hostwin/resources.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

namespace hostwin::kernel::shared {

namespace {

// Handles of shared objects: never given twice in a process, so a stale one names nothing.
constexpr std::uint32_t kFirstHandle = 0x10000000;
// Load hands out 0x10000000, 0x10010000 and so on while the value is below kLastHandle, which
// gives 0x6000 (24576) new modules per process, since unloading returns no value.
constexpr std::uint32_t kHandleStep = 0x00010000;
constexpr std::uint32_t kLastHandle = 0x70000000;
constexpr const char kPathVariable[] = "HOSTWIN_MODULE_PATH";

struct Module {
    std::string dos_name; // lower case, with its extension
    void *library = nullptr;
    const void *base = nullptr; // where the object was mapped, to tell its symbols from others'
    // An index and not a pointer, because growing the record vector may move its elements; records
    // are not erased, so the index stays right.
    std::size_t record = 0;
};

struct State {
    std::map<std::uint32_t, Module> loaded;
    std::vector<Record> records;
    std::map<std::string, std::string> offered; // by DOS name
    std::uint32_t next = kFirstHandle;
};

// Created on first use and not destroyed, so code that runs during static destruction can still
// load, find or free modules.
State &Modules() {
    static auto *state = new State();
    return *state;
}

struct Name {
    std::string folder;   // empty: search
    std::string dos_name; // lower case, with its extension
};

// "C:\dir\Password.Cpl" names the folder "C:/dir" and the module "password.cpl"; "MPR" is
// "mpr.dll", and a trailing dot means a name without an extension.
Name Parse(std::string_view text) {
    Name name;
    const auto slash = text.find_last_of("\\/");
    if (slash != std::string_view::npos) {
        // A slash in first place keeps "/" as the folder; an empty folder would turn "\x.dll" into
        // a search.
        name.folder = std::string(text.substr(0, slash == 0 ? 1 : slash));
        for (auto &c : name.folder)
            if (c == '\\')
                c = '/';
        text.remove_prefix(slash + 1);
    }
    name.dos_name = core::LowerCopy(text);
    // The trailing dot is tested first, since it would otherwise pass for an extension: "foo."
    // becomes "foo", "foo" becomes "foo.dll" and "foo.cpl" stays.
    if (!name.dos_name.empty() && name.dos_name.back() == '.')
        name.dos_name.pop_back();
    else if (name.dos_name.find('.') == std::string::npos)
        name.dos_name += ".dll";
    return name;
}

std::string ProgramFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

std::vector<std::string> SearchFolders(const Name &name) {
    if (!name.folder.empty())
        return {name.folder};
    std::vector<std::string> folders;
    if (auto own = ProgramFolder(); !own.empty())
        folders.push_back(own);
    if (const char *path = std::getenv(kPathVariable)) {
        std::string_view rest(path);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            if (auto item = rest.substr(0, colon); !item.empty())
                folders.emplace_back(item);
            // The last item has no colon after it and npos + 1 would wrap to 0, so the whole rest
            // is removed to end the loop. "/a::/b" yields "/a" and "/b".
            rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        }
    }
    return folders;
}

// stat follows symbolic links, so a link to a regular file counts and a directory does not.
bool IsFile(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file in `folder` whose name is `wanted` without regard to case; the exact spelling wins,
// then the first in byte order, so that the choice does not depend on the directory's order.
std::string MatchIn(const std::string &folder, const std::string &wanted) {
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string best;
    while (const dirent *entry = readdir(dir)) {
        const std::string_view entry_name(entry->d_name);
        if (!core::EqualsNoCase(entry_name, wanted))
            continue;
        const auto candidate = folder + "/" + std::string(entry_name);
        if (!IsFile(candidate))
            continue;
        // The wanted name comes from Parse in lower case, so the all-lower-case file ends the
        // scan. With only "Foo.dll" and "FOO.dll" present, "FOO.dll" is kept.
        if (entry_name == wanted) {
            best = candidate;
            break;
        }
        if (best.empty() || candidate < best)
            best = candidate;
    }
    closedir(dir);
    return best;
}

// An offered path answers only a name without a folder, and is returned without checking that the
// file exists. Otherwise the folder order outranks the ".so" suffix: "mpr.dll" in the first folder
// beats "mpr.dll.so" in the second.
std::string Locate(const Name &name) {
    if (auto it = Modules().offered.find(name.dos_name);
        it != Modules().offered.end() && name.folder.empty())
        return it->second;
    for (const auto &folder : SearchFolders(name))
        for (const auto &file : {name.dos_name + ".so", name.dos_name})
            if (auto found = MatchIn(folder, file); !found.empty())
                return found;
    return {};
}

// The pointer leads into the map and stays good until Free erases that entry; adding other modules
// does not move it.
Module *ByHandle(HMODULE handle) {
    auto &loaded = Modules().loaded;
    const auto it = loaded.find(core::HandleValue(handle));
    return (handle && it != loaded.end()) ? &it->second : nullptr;
}

HMODULE HandleOf(const Module &m) {
    return Modules().records[m.record].handle;
}

HMODULE Reference(Module &m, int *references) {
    auto &record = Modules().records[m.record];
    ++record.references;
    if (references)
        *references = record.references;
    return record.handle;
}

void LoadFailed(const char *name, const std::string &path) {
    // dlerror clears its message as it returns it, so it is called once and the text kept for both
    // uses.
    const char *why = dlerror();
    const std::string_view reason = why ? why : "";
    std::fprintf(stderr, "hostwin: LoadLibraryA(\"%s\"): %s\n", name,
                 why ? why : "cannot load the file");
    // A missing import is the usual failure of a module that exists.
    SetLastError(reason.find("undefined symbol") != std::string_view::npos ? ERROR_PROC_NOT_FOUND
                                                                           : ERROR_BAD_EXE_FORMAT);
}

} // namespace

HMODULE Load(LPCSTR text, int *references) {
    auto &state = Modules();
    const Name name = Parse(text);
    // A bare name that is already loaded is answered without touching the disk. A name with a
    // folder goes on to dlopen, where the library handle shows whether it is the same file.
    if (name.folder.empty())
        for (auto &[handle, m] : state.loaded)
            if (m.dos_name == name.dos_name)
                return Reference(m, references);
    const auto path = Locate(name);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlerror();
    // Each way out from here on calls EndSharedModuleLoad once: with 0 when no new module results,
    // or with the new handle. dlopen runs the object's initialisers, so they execute between the
    // two calls.
    resources::BeginSharedModuleLoad();
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
    // the module's symbols out of the lookup for objects loaded later.
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        resources::EndSharedModuleLoad(0);
        LoadFailed(text, path);
        return nullptr;
    }
    // The same file under another name or path is the same module.
    for (auto &[handle, m] : state.loaded)
        if (m.library == library) {
            resources::EndSharedModuleLoad(0);
            // dlopen counted this second opening, so it is given back at once; Free calls dlclose
            // a single time per module.
            dlclose(library);
            return Reference(m, references);
        }
    if (state.next >= kLastHandle) {
        resources::EndSharedModuleLoad(0);
        dlclose(library);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const std::uint32_t value = state.next;
    state.next += kHandleStep;
    resources::EndSharedModuleLoad(value);
    // The count starts at 0 because the Reference call at the end makes it 1. The push must come
    // before the index is taken from the list's size.
    state.records.push_back({text, path, core::MakeHandle<HMODULE>(value), 0});
    auto &m = state.loaded[value];
    m.dos_name = name.dos_name;
    m.library = library;
    if (link_map *map = nullptr; dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map)
        m.base = reinterpret_cast<const void *>(map->l_addr);
    m.record = state.records.size() - 1;
    return Reference(m, references);
}

// The folder part of the text is ignored and no reference is taken. A module answers to the name
// it was first loaded under, not to a later alias.
HMODULE Find(LPCSTR text) {
    const Name name = Parse(text);
    for (const auto &[handle, m] : Modules().loaded)
        if (m.dos_name == name.dos_name)
            return HandleOf(m);
    return nullptr;
}

std::optional<int> Free(HMODULE module) {
    Module *m = ByHandle(module);
    if (!m)
        return std::nullopt;
    auto &record = Modules().records[m->record];
    // With two references the first call returns 1 and leaves the module mapped; the second closes
    // it and returns 0. The record remains with a count of 0, while the handle is no longer found.
    if (--record.references > 0)
        return record.references;
    dlclose(m->library);
    Modules().loaded.erase(core::HandleValue(module));
    return 0;
}

std::optional<FARPROC> Entry(HMODULE module, LPCSTR name) {
    Module *m = ByHandle(module);
    if (!m)
        return std::nullopt;
    if (!name || IS_INTRESOURCE(name)) {
        // Shared objects have no ordinals.
        SetLastError(ERROR_PROC_NOT_FOUND);
        // This is an optional that holds a null address: the module is known but the export is
        // not. nullopt is kept for handles that are not in the table.
        return nullptr;
    }
    // dlsym also finds what the object's own dependencies define; a module exports only its own.
    void *symbol = dlsym(m->library, name);
    Dl_info info{};
    if (symbol && dladdr(symbol, &info) != 0 && info.dli_fbase != m->base)
        symbol = nullptr;
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

// Parse makes "MPR" and "mpr.dll" the same key and drops any folder; a second offer for a name
// replaces the first.
void Offer(const std::string &name, const std::string &path) {
    Modules().offered[Parse(name.c_str()).dos_name] = path;
}

std::vector<Record> Records() {
    return Modules().records;
}

} // namespace hostwin::kernel::shared

// LoadLibraryA, GetModuleHandleA, GetProcAddress and FreeLibrary: the modules built into the
// runtime first, then real shared objects (kernel/shared_module.h). Built-in names are matched
// as Windows matches them: without regard to case, with or without a directory and ".DLL".
#include "kernel/module.h"

#include "core/handle.h"
#include "core/journal.h"
#include "core/runtime.h"
#include "core/text.h"
#include "imm32/imm32.h"
#include "shared_module.h"

#include <string>
#include <string_view>

namespace hostwin::kernel {

namespace {

// The module table holds no entry for this handle, so ByHandle never finds it; FreeLibrary and
// GetProcAddress compare against ProgramInstance() themselves.
constexpr std::uint32_t kProgramInstance = 0x00400000;

struct BuiltinModule {
    const char *name; // lower case, without extension
    std::uint32_t handle;
    FARPROC (*exports)(std::string_view);
    bool always_loaded;
    // Loads not yet matched by FreeLibrary. It is kept apart from preloaded, so that freeing
    // cannot unload a module that was present from the start.
    int load_count = 0;
    bool preloaded = false;

    bool Loaded() const {
        return always_loaded || preloaded || load_count > 0;
    }
};

FARPROC NoExports(std::string_view) {
    return nullptr;
}

// ByHandle returns the first match and skips 0, so each handle here must be nonzero and unlike the
// others, kProgramInstance included.
BuiltinModule modules[] = {
    {"kernel32", 0x7B000000, NoExports, true},
    {"user32", 0x7B100000, NoExports, true},
    {"gdi32", 0x7B200000, NoExports, true},
    {"imm32", 0x7B300000, imm32::Export, false},
};

// Turns "C:\WIN\Imm32.DLL" into "imm32", the form the table's names have. Either slash ends a
// directory, and a name that is only ".dll" stays whole.
std::string BaseName(std::string_view path) {
    const auto slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    std::string name = core::LowerCopy(path);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        name.resize(name.size() - 4);
    return name;
}

BuiltinModule *ByName(LPCSTR name) {
    const auto base = BaseName(name);
    for (auto &m : modules)
        if (base == m.name)
            return &m;
    return nullptr;
}

BuiltinModule *ByHandle(HMODULE handle) {
    const auto value = core::HandleValue(handle);
    for (auto &m : modules)
        if (value != 0 && value == m.handle)
            return &m;
    return nullptr;
}

} // namespace

HMODULE ProgramInstance() {
    return core::MakeHandle<HMODULE>(kProgramInstance);
}

// Clearing the flag does not unload the module while load_count is above 0.
void SetImm32Present(bool present) {
    for (auto &m : modules)
        if (std::string_view(m.name) == "imm32")
            m.preloaded = present;
}

} // namespace hostwin::kernel

using namespace hostwin;

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
    core::Init();
    if (!name)
        return kernel::ProgramInstance();
    // A built-in name that is not loaded goes straight to the error: shared objects are searched
    // only for names the table lacks.
    if (auto *m = kernel::ByName(name)) {
        if (m->Loaded())
            return core::MakeHandle<HMODULE>(m->handle);
    } else if (HMODULE shared = kernel::shared::Find(name)) {
        return shared;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE WINAPI LoadLibraryA(LPCSTR name) {
    core::Init();
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        core::Journal("LoadLibraryA", {0}, 0);
        return nullptr;
    }
    HMODULE module = nullptr;
    int references = 0;
    if (auto *m = kernel::ByName(name)) {
        // Counted for always-loaded modules too, so the journal shows the same rising numbers for
        // every built-in module.
        references = ++m->load_count;
        module = core::MakeHandle<HMODULE>(m->handle);
    } else {
        module = kernel::shared::Load(name, &references);
    }
    core::Journal("LoadLibraryA", {core::Arg(references)}, core::Arg(module));
    return module;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    core::Init();
    BOOL result = FALSE;
    int references = 0;
    if (module && module == kernel::ProgramInstance()) {
        // The program itself cannot be unloaded: the call succeeds and journals 0 references.
        result = TRUE;
    } else if (auto left = kernel::shared::Free(module)) {
        // The branch tests whether there was an answer, not the number in it, so 0 references left
        // is still a success.
        references = *left;
        result = TRUE;
    } else if (auto *m = kernel::ByHandle(module); m && m->Loaded()) {
        // A module loaded without LoadLibraryA may have a count of 0; freeing it succeeds and the
        // count stays there. With imm32 not preloaded, two loads allow two frees, and a third
        // finds it not Loaded() and fails.
        if (m->load_count > 0)
            --m->load_count;
        references = m->load_count;
        result = TRUE;
    } else {
        SetLastError(ERROR_MOD_NOT_FOUND);
    }
    core::Journal("FreeLibrary", {core::Arg(module), core::Arg(references)}, core::Arg(result));
    return result;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    core::Init();
    if (auto entry = kernel::shared::Entry(module, name))
        return *entry;
    auto *m = kernel::ByHandle(module);
    if (!m) {
        // The program's own handle is a valid module without exports, so the procedure is what is
        // missing; for an unknown handle it is the module.
        SetLastError(module == kernel::ProgramInstance() ? ERROR_PROC_NOT_FOUND
                                                         : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Handle values are fixed, so one kept after the last FreeLibrary still matches the table and
    // has to be refused here.
    if (!m->Loaded()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // An ordinal is a small number in place of a pointer; it must be turned away before exports
    // reads the name as text.
    if (!name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (FARPROC f = m->exports(name))
        return f;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

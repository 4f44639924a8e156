// LoadLibraryA, GetModuleHandleA and GetProcAddress over the modules built into the runtime.
// Names are matched as Windows matches them: without regard to case, with or without a
// directory and the ".DLL" extension.
#include "kernel/module.h"

#include "core/handle.h"
#include "core/runtime.h"
#include "core/text.h"
#include "imm32/imm32.h"

#include <string>
#include <string_view>

namespace hostwin::kernel {

namespace {

constexpr std::uint32_t kProgramInstance = 0x00400000;

struct BuiltinModule {
    const char *name; // lower case, without extension
    std::uint32_t handle;
    FARPROC (*exports)(std::string_view);
    bool always_loaded;
    int load_count = 0;
    bool preloaded = false;

    bool Loaded() const {
        return always_loaded || preloaded || load_count > 0;
    }
};

FARPROC NoExports(std::string_view) {
    return nullptr;
}

BuiltinModule modules[] = {
    {"kernel32", 0x7B000000, NoExports, true},
    {"user32", 0x7B100000, NoExports, true},
    {"gdi32", 0x7B200000, NoExports, true},
    {"imm32", 0x7B300000, imm32::Export, false},
};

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
    auto *m = kernel::ByName(name);
    if (!m || !m->Loaded()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return core::MakeHandle<HMODULE>(m->handle);
}

HMODULE WINAPI LoadLibraryA(LPCSTR name) {
    core::Init();
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto *m = kernel::ByName(name);
    if (!m) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++m->load_count;
    return core::MakeHandle<HMODULE>(m->handle);
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    core::Init();
    if (module && module == kernel::ProgramInstance())
        return TRUE;
    auto *m = kernel::ByHandle(module);
    if (!m || !m->Loaded()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (m->load_count > 0)
        --m->load_count;
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    core::Init();
    auto *m = kernel::ByHandle(module);
    if (!m) {
        SetLastError(module == kernel::ProgramInstance() ? ERROR_PROC_NOT_FOUND
                                                         : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (!m->Loaded()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (!name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (FARPROC f = m->exports(name))
        return f;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

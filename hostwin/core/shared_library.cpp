/*
 * Loads a library by soname and looks up its symbols; a null soname, failed load or null name
 * yields null.
 */
#include "core/shared_library.h"

#include <dlfcn.h>

namespace hostwin::core {

SharedLibrary::SharedLibrary(const char *soname)
    : handle_(soname ? dlopen(soname, RTLD_NOW | RTLD_LOCAL) : nullptr) {}

void *SharedLibrary::Address(const char *name) const {
    return handle_ && name ? dlsym(handle_, name) : nullptr;
}

} // namespace hostwin::core

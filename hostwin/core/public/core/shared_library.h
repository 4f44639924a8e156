// A shared library loaded when a job first needs it, instead of at start-up for every job: the
// sound libraries for a program that may never play a sound. Once loaded it stays for the rest
// of the process, since what it gave out (a callback, a thread of its own) may still be in use.
#pragma once

namespace hostwin::core {

class SharedLibrary {
  public:
    // By its soname; not loaded (and every function null) when the system has no such library.
    explicit SharedLibrary(const char *soname);
    bool Loaded() const {
        return handle_ != nullptr;
    }
    // The function `name` as a pointer of type F, or null.
    template <typename F> F Find(const char *name) const {
        return reinterpret_cast<F>(Address(name));
    }

  private:
    void *Address(const char *name) const;
    void *handle_ = nullptr;
};

// Whether every function a job needs was found: a library that lacks one is no use to it.
template <typename... F> bool AllFound(F... functions) {
    return (... && (functions != nullptr));
}

} // namespace hostwin::core

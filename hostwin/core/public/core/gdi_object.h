// An owner for a GDI object that a function or a record makes and must delete: DeleteObject
// runs once, when the owner goes, on every path out.
#pragma once

#include <windows.h>

#include <utility>

namespace hostwin::core {

template <typename Handle> class GdiObject {
  public:
    GdiObject() = default;
    explicit GdiObject(Handle object) : object_(object) {}
    GdiObject(GdiObject &&other) noexcept : object_(other.Release()) {}
    GdiObject &operator=(GdiObject &&other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    GdiObject(const GdiObject &) = delete;
    GdiObject &operator=(const GdiObject &) = delete;
    ~GdiObject() {
        Reset();
    }

    Handle Get() const {
        return object_;
    }
    explicit operator bool() const {
        return object_ != nullptr;
    }
    Handle Release() {
        return std::exchange(object_, nullptr);
    }
    void Reset(Handle object = nullptr) {
        if (object_ && object_ != object)
            DeleteObject(object_);
        object_ = object;
    }

  private:
    Handle object_ = nullptr;
};

} // namespace hostwin::core

// The program module's resources: the .res image the build embeds, indexed once.
#include <hostwin/resources.h>

#include "kernel/resources_image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace hostwin::resources {
namespace {

struct Module {
    std::vector<std::byte> image;
    std::vector<image::Entry> entries; // spans into `image`
};

class Registry {
  public:
    void Register(const void *data, std::size_t size) {
        auto module = std::make_unique<Module>();
        if (data && size) {
            const auto *bytes = static_cast<const std::byte *>(data);
            module->image.assign(bytes, bytes + size);
        }
        module->entries = image::Parse(module->image);
        std::lock_guard lock(mutex_);
        // Earlier images stay alive: spans handed out from them must never dangle.
        if (loading_) {
            shared_pending_ = module.get();
            kept_.push_back(std::move(module));
        } else {
            program_ = module.get();
            kept_.push_back(std::move(module));
        }
    }

    void BeginSharedLoad() {
        std::lock_guard lock(mutex_);
        loading_ = true;
        shared_pending_ = nullptr;
    }

    void EndSharedLoad(std::uint32_t handle) {
        std::lock_guard lock(mutex_);
        loading_ = false;
        if (handle && shared_pending_)
            shared_[handle] = shared_pending_;
        shared_pending_ = nullptr;
    }

    bool HasShared(std::uint32_t handle) {
        std::lock_guard lock(mutex_);
        return shared_.contains(handle);
    }

    std::optional<std::span<const std::byte>> Find(const ResId &type, const ResId &name,
                                                   std::optional<std::uint16_t> language,
                                                   std::uint32_t handle) {
        std::lock_guard lock(mutex_);
        const Module *module = program_;
        if (const auto it = shared_.find(handle); handle && it != shared_.end())
            module = it->second;
        if (!module)
            return std::nullopt;
        for (const auto &entry : module->entries) {
            if (language && entry.language != *language)
                continue;
            if (image::Matches(entry.type, type) && image::Matches(entry.name, name))
                return entry.data;
        }
        return std::nullopt;
    }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Module>> kept_;
    const Module *program_ = nullptr;
    // Images registered by shared objects while LoadLibraryA loads them, by module handle.
    std::map<std::uint32_t, const Module *> shared_;
    bool loading_ = false;
    const Module *shared_pending_ = nullptr;
};

// Function-local, so it exists before the first registration, which runs during static
// initialisation in whatever order the linker chose.
Registry &TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

ResId FromPointer(const char *id) {
    const auto value = reinterpret_cast<std::uintptr_t>(id);
    if (value >> 16 == 0)
        return static_cast<std::uint16_t>(value);
    std::string text(id);
    // "#100" names resource number 100, as the system's resource functions accept.
    if (text.size() > 1 && text.size() <= 6 && text[0] == '#' &&
        text.find_first_not_of("0123456789", 1) == std::string::npos) {
        const unsigned long number = std::stoul(text.substr(1));
        if (number <= 0xFFFF)
            return static_cast<std::uint16_t>(number);
    }
    return text;
}

std::optional<std::span<const std::byte>> Find(const ResId &type, const ResId &name,
                                               std::optional<std::uint16_t> language,
                                               std::uint32_t module) {
    return TheRegistry().Find(type, name, language, module);
}

bool HasModuleResources(std::uint32_t module) {
    return module && TheRegistry().HasShared(module);
}

void BeginSharedModuleLoad() {
    TheRegistry().BeginSharedLoad();
}

void EndSharedModuleLoad(std::uint32_t module) {
    TheRegistry().EndSharedLoad(module);
}

} // namespace hostwin::resources

// A later registration replaces the program's resources seen by Find; the program registers
// once. A shared object registers while LoadLibraryA loads it: those are its own.
extern "C" void hostwin_register_module_resources(const void *data, std::size_t size) {
    hostwin::resources::TheRegistry().Register(data, size);
}

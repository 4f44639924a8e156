// The program module's resources: the .res image the build embeds, indexed once.
#include <hostwin/resources.h>

#include "resources_image.h"

#include <cstdint>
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
        modules_.push_back(std::move(module));
    }

    std::optional<std::span<const std::byte>> Find(const ResId &type, const ResId &name,
                                                   std::optional<std::uint16_t> language) {
        std::lock_guard lock(mutex_);
        if (modules_.empty())
            return std::nullopt;
        for (const auto &entry : modules_.back()->entries) {
            if (language && entry.language != *language)
                continue;
            if (image::Matches(entry.type, type) && image::Matches(entry.name, name))
                return entry.data;
        }
        return std::nullopt;
    }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Module>> modules_;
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
                                               std::optional<std::uint16_t> language) {
    return TheRegistry().Find(type, name, language);
}

} // namespace hostwin::resources

// A later registration replaces the resources seen by Find; the program registers once.
extern "C" void hostwin_register_module_resources(const void *data, std::size_t size) {
    hostwin::resources::TheRegistry().Register(data, size);
}

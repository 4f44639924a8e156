// What only tests and measurements ask of a driver, kept out of the table the areas use. A
// driver class that has any of it inherits this beside driver::Driver.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace hostwin::driver {

class Testing {
  public:
    virtual ~Testing() = default;

    // The runtime keeps its journal of calls for the testing API (core/journal.h).
    virtual bool KeepsJournal() const {
        return false;
    }
    // Pixels sent to the screen by each Flush that sent any, in order (the first ones at most).
    virtual std::vector<std::uint64_t> PixelsSentPerFlush() const {
        return {};
    }
    // The whole screen as the runtime composes it (the desktop and this process's windows),
    // for a driver that writes pictures of the screen itself.
    using ScreenComposer = std::function<std::optional<std::vector<std::uint32_t>>()>;
    virtual void SetScreenComposer(ScreenComposer composer) {}
};

// The testing side of the process's driver; null when it has none.
Testing *CurrentTesting();

} // namespace hostwin::driver

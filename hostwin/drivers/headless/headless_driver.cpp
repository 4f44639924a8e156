// The headless driver: no display. Windows live only in the runtime's framebuffers, the clock
// is virtual and jumps to the next thing to happen, and input comes from the test script.
#include "drivers/bootstrap.h"
#include "drivers/headless/headless.h"

namespace hostwin::backend {

namespace {

// A program that only ever waits is given this many chances (an idle handler of a test may
// schedule more work) before the runtime gives up on it.
constexpr int kIdleRoundsBeforeGivingUp = 1000;

class HeadlessDriver final : public driver::Driver, public driver::Testing {
  public:
    const char *Name() const override {
        return "headless";
    }
    bool KeepsJournal() const override {
        return true;
    }
    std::uint64_t Now() override {
        return backend::Now();
    }
    bool ClockIsVirtual() const override {
        return true;
    }
    void Wait(std::optional<std::uint64_t> deadline, bool first) override {
        if (first)
            idle_rounds_ = 0;
        auto next = deadline;
        if (auto event = NextEventTime(); event && (!next || *event < *next))
            next = event;
        if (next) {
            AdvanceTo(*next);
            idle_rounds_ = 0;
            return;
        }
        if (++idle_rounds_ > kIdleRoundsBeforeGivingUp)
            SetIdleHandler({});
        Idle();
    }
    void Sleep(std::uint64_t ms) override {
        AdvanceTo(backend::Now() + ms);
    }
    std::optional<driver::InputEvent> TakeDueEvent(std::uint64_t now) override {
        return backend::TakeDueEvent(now);
    }
    int ScreenWidth() override {
        return backend::ScreenWidth();
    }
    int ScreenHeight() override {
        return backend::ScreenHeight();
    }
    void SetScreenComposer(ScreenComposer composer) override {
        backend::SetScreenComposer(std::move(composer));
    }

  private:
    int idle_rounds_ = 0;
};

} // namespace

} // namespace hostwin::backend

namespace hostwin::driver {

// Always there: the last resort, and what tests run on.
const Bootstrap kHeadlessBootstrap = {
    "headless",
    [] { return Claim::Fallback; },
    [](std::string &) -> std::unique_ptr<Driver> {
        backend::InitFromEnvironment();
        return std::make_unique<backend::HeadlessDriver>();
    },
};

} // namespace hostwin::driver

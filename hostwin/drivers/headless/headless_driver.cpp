// The headless driver: no display. Windows live only in the runtime's framebuffers. For a
// test the clock is virtual and jumps to the next thing to happen, and input comes from the
// test script; for a person's run the clock is the real one and the program sleeps between
// timers, as on a display.
#include "bootstrap.h"
#include "core/testing_linked.h"
#include "drivers/headless/headless.h"

namespace hostwin::backend {

namespace {

// A program that only ever waits is given this many chances (an idle handler of a test may
// schedule more work) before the runtime gives up on it.
constexpr int kIdleRoundsBeforeGivingUp = 1000;

class HeadlessDriver final : public driver::Driver, public driver::Testing {
  public:
    explicit HeadlessDriver(bool virtual_clock) : virtual_clock_(virtual_clock) {}

    const char *Name() const override {
        return "headless";
    }
    // Only a test reads the journal; a run left going for hours would grow it without end.
    bool KeepsJournal() const override {
        return core::TestingApiLinked();
    }
    std::uint64_t Now() override {
        return virtual_clock_ ? backend::Now() : Driver::Now();
    }
    bool ClockIsVirtual() const override {
        return virtual_clock_;
    }
    void Wait(std::optional<std::uint64_t> deadline, bool first) override {
        if (!virtual_clock_)
            return Driver::Wait(deadline, first);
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
        if (!virtual_clock_)
            return Driver::Sleep(ms);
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
    const bool virtual_clock_;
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
        return std::make_unique<backend::HeadlessDriver>(backend::TestAsksForVirtualClock());
    },
};

} // namespace hostwin::driver

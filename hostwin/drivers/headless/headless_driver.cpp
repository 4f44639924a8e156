// The headless driver: no display. Windows live only in the runtime's framebuffers, the clock
// is virtual and jumps to the next thing to happen, and input comes from the test script.
#include "drivers/headless/headless.h"
#include "drivers/headless/headless_sound.h"

namespace hostwin::backend {

namespace {

// A program that only ever waits is given this many chances (an idle handler of a test may
// schedule more work) before the runtime gives up on it.
constexpr int kIdleRoundsBeforeGivingUp = 1000;

class HeadlessDriver final : public driver::Driver {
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
    driver::NativeWindow CreateWindow(const driver::WindowState &, driver::Framebuffer *) override {
        return 0;
    }
    void DestroyWindow(driver::NativeWindow) override {}
    void UpdateWindow(driver::NativeWindow, const driver::WindowState &) override {}
    void SetTitle(driver::NativeWindow, const std::string &) override {}
    void Activate(driver::NativeWindow) override {}
    void Flush() override {}
    void SetScreenComposer(ScreenComposer composer) override {
        backend::SetScreenComposer(std::move(composer));
    }
    std::optional<POINT> PointerPosition() override {
        return std::nullopt;
    }
    void WarpPointer(POINT) override {}
    void ShowPointer(bool) override {}
    bool PostToOther(driver::NativeWindow, std::uint32_t, UINT, WPARAM, LPARAM) override {
        return false;
    }
    bool NativeExists(driver::NativeWindow) override {
        return false;
    }
    winmm::SoundOutput &Sound() override {
        return SoundDevice();
    }

  private:
    int idle_rounds_ = 0;
};

} // namespace

driver::Driver &HeadlessDriverInstance() {
    static auto *instance = new HeadlessDriver();
    return *instance;
}

} // namespace hostwin::backend

#include "drivers/x11/silent_sound.h"

#include "drivers/x11/sdl_sound.h"

#include <chrono>

namespace hostwin::x11 {

namespace {

// Nothing is heard; a sound counts as playing for its duration on the real clock, so that the
// player answers as it does with a device.
class SilentOutput final : public winmm::SoundOutput {
  public:
    void Play(const winmm::PlayRequest &request) override {
        loop_ = request.loop;
        ends_ = Clock::now() + std::chrono::milliseconds(request.wave.DurationMs());
        playing_ = true;
    }
    void Stop() override {
        playing_ = false;
    }
    void Advance(std::uint64_t) override {}
    bool Sounding() const override {
        return playing_ && (loop_ || Clock::now() < ends_);
    }

  private:
    using Clock = std::chrono::steady_clock;
    bool playing_ = false;
    bool loop_ = false;
    Clock::time_point ends_{};
};

// The speakers or silence, chosen at the first sound: a program that plays none never starts
// SDL's audio, and never has the sound libraries report a missing card on its stderr.
class FirstUseOutput final : public winmm::SoundOutput {
  public:
    void Play(const winmm::PlayRequest &request) override {
        Chosen().Play(request);
    }
    void Stop() override {
        if (chosen_)
            chosen_->Stop();
    }
    void Advance(std::uint64_t now) override {
        if (chosen_)
            chosen_->Advance(now);
    }
    bool Sounding() const override {
        return chosen_ && chosen_->Sounding();
    }
    void WaitForEnd() override {
        if (chosen_)
            chosen_->WaitForEnd();
    }

  private:
    winmm::SoundOutput &Chosen() {
        if (!chosen_)
            chosen_ = MakeSdlSoundOutput();
        if (!chosen_)
            chosen_ = std::make_unique<SilentOutput>();
        return *chosen_;
    }

    std::unique_ptr<winmm::SoundOutput> chosen_;
};

} // namespace

std::unique_ptr<winmm::SoundOutput> MakeSoundOutput() {
    return std::make_unique<FirstUseOutput>();
}

} // namespace hostwin::x11

#include "audio/silent_output.h"

#include <chrono>

namespace hostwin::audio {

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

} // namespace

std::unique_ptr<winmm::SoundOutput> MakeSilentOutput() {
    return std::make_unique<SilentOutput>();
}

} // namespace hostwin::audio

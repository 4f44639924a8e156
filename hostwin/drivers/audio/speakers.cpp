#include "audio/speakers.h"

#include "audio/sdl_output.h"
#include "audio/silent_output.h"

namespace hostwin::audio {

namespace {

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
            chosen_ = MakeSdlOutput();
        if (!chosen_)
            chosen_ = MakeSilentOutput();
        return *chosen_;
    }

    std::unique_ptr<winmm::SoundOutput> chosen_;
};

} // namespace

std::unique_ptr<winmm::SoundOutput> MakeSpeakersOutput() {
    return std::make_unique<FirstUseOutput>();
}

} // namespace hostwin::audio

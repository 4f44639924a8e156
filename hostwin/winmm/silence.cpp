// The output of a runtime without a sound device: the program runs on as it would with one,
// and nothing is heard.
#include "winmm/sound_output.h"

namespace hostwin::winmm {

namespace {

class SilentOutput final : public SoundOutput {
  public:
    void Play(const PlayRequest &) override {}
    void Stop() override {}
    void Advance(std::uint64_t) override {}
    bool Sounding() const override {
        return false;
    }
    void WaitForEnd() override {}
};

} // namespace

SoundOutput &Silence() {
    // Never destroyed: a program may still play while the process exits.
    static auto *silence = new SilentOutput();
    return *silence;
}

} // namespace hostwin::winmm

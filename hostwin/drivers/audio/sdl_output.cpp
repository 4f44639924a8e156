// sndPlaySoundA's output through SDL2's audio subsystem. The device pulls samples through a
// callback on SDL's audio thread; the callback reads the caller's memory only while it holds
// `mutex_`, so once Play or Stop has changed what sounds under that lock, the old samples are
// not read again. Between sounds the device rests: paused once the last buffer has gone, and
// closed after kCloseAfterSilence, so no stream is held open for hours; the next sound opens it
// again as the first one did.
#include "audio/sdl_output.h"

#include "core/session_end.h"
#include "core/shared_library.h"
#include "audio/sdl_library.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace hostwin::audio {

namespace {

// What the device was opened for: the wave's own format, which SDL converts from.
struct DeviceFormat {
    int rate = 0;
    SDL_AudioFormat format = 0;
    int channels = 0;
    bool operator==(const DeviceFormat &) const = default;
};

std::optional<DeviceFormat> FormatOf(const winmm::WaveFormat &wave) {
    if (wave.tag != winmm::kFormatPcm || (wave.channels != 1 && wave.channels != 2) ||
        wave.rate < 1 || wave.rate > winmm::kMaxRate || (wave.bits != 8 && wave.bits != 16) ||
        wave.block_align != wave.channels * (wave.bits / 8))
        return std::nullopt;
    // Wave files hold 8-bit samples unsigned and 16-bit ones signed, low byte first.
    return DeviceFormat{static_cast<int>(wave.rate),
                        static_cast<SDL_AudioFormat>(wave.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB),
                        wave.channels};
}

// A buffer of 1/64 to 1/32 s (a power of two of frames, as SDL wants it): short enough that a
// stop is heard at once, long enough not to starve on a busy machine.
Uint16 BufferFrames(int rate) {
    Uint16 frames = 16;
    while (frames < 4096 && frames * 2 <= rate / 32)
        frames = static_cast<Uint16>(frames * 2);
    return frames;
}

constexpr auto kCloseAfterSilence = std::chrono::seconds(3);
// How often the rest keeper looks while a device is open: a sound's end is seen within this.
constexpr auto kLookEvery = std::chrono::milliseconds(100);

class SdlSound final : public winmm::SoundOutput {
  public:
    SdlSound() : rest_keeper_([this] { KeepRests(); }) {}
    SdlSound(const SdlSound &) = delete;
    SdlSound &operator=(const SdlSound &) = delete;
    ~SdlSound() override {
        {
            const std::lock_guard device(device_mutex_);
            quitting_ = true;
        }
        rest_.notify_all();
        rest_keeper_.join();
        CloseDevice();
        Sdl()->QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Play(const winmm::PlayRequest &request) override {
        const auto format = FormatOf(request.wave.format);
        // The default sound has no samples: there is no system sound to fall back on here.
        if (request.source == winmm::SoundSource::Default || !format ||
            request.wave.Frames() == 0) {
            Stop();
            return;
        }
        // Held to the end: the rest keeper neither pauses nor closes the device meanwhile.
        const std::lock_guard device(device_mutex_);
        if (device_ != 0 && opened_ != *format) {
            Stop();
            CloseDevice();
        }
        if (device_ == 0 && !OpenDevice(*format)) {
            Stop();
            return; // the device refused this format: this sound stays silent
        }
        std::shared_ptr<const void> replaced;
        {
            // One swap under the lock: no buffer falls between the old sound and the new one.
            const std::lock_guard lock(mutex_);
            replaced = std::move(current_.owner);
            current_ = {request.wave.samples, request.loop, 0, request.owner};
            playing_ = true;
            draining_ = false;
            ++serial_;
        }
        ended_.notify_all(); // a wait for the sound replaced is over
        Sdl()->PauseAudioDevice(device_, 0);
        paused_ = false;
        rest_.notify_all();
    }

    void Stop() override {
        std::shared_ptr<const void> released;
        {
            const std::lock_guard lock(mutex_);
            released = std::move(current_.owner);
            current_ = {};
            playing_ = false;
            draining_ = false;
            ++serial_;
        }
        ended_.notify_all();
    }

    void Advance(std::uint64_t) override {}

    bool Sounding() const override {
        const std::lock_guard lock(mutex_);
        return playing_ || draining_;
    }

    void WaitForEnd() override {
        std::unique_lock lock(mutex_);
        if (!playing_ && !draining_)
            return;
        if (current_.loop)
            return;
        // Bounded, in case the device stops asking for samples (a server gone away): the wait
        // then ends with the sound stopped, so the caller may free its memory all the same.
        const std::uint64_t left_ms =
            (current_.samples.size() - current_.position) * 1000 / bytes_per_second_;
        const auto limit = std::chrono::milliseconds(left_ms + 4 * buffer_ms_ + 2000);
        const std::uint64_t serial = serial_;
        const auto done = [&] { return serial_ != serial || (!playing_ && !draining_); };
        const auto until = std::chrono::steady_clock::now() + limit;
        // The signal that ends the session cannot wake the wait: it is looked for once a
        // buffer, and the sound stops then rather than keep the host waiting for its end.
        bool ended = false;
        while (!(ended = ended_.wait_for(lock, std::chrono::milliseconds(buffer_ms_), done)) &&
               !core::SessionEnding() && std::chrono::steady_clock::now() < until) {
        }
        lock.unlock();
        if (!ended)
            Stop();
    }

  private:
    struct Current {
        std::span<const std::byte> samples;
        bool loop = false;
        std::size_t position = 0; // bytes handed to the device, within the current pass
        std::shared_ptr<const void> owner;
    };

    bool Idle() const {
        const std::lock_guard lock(mutex_);
        return !playing_ && !draining_;
    }

    // On its own thread: pauses an idle device, and closes it after kCloseAfterSilence of
    // idleness. The device's lock is left while it waits, so a Play is never held up by it.
    void KeepRests() {
        std::unique_lock device(device_mutex_);
        std::chrono::steady_clock::time_point idle_since;
        while (!quitting_) {
            if (device_ == 0) {
                rest_.wait(device, [this] { return quitting_ || device_ != 0; });
                continue;
            }
            if (!Idle()) {
                rest_.wait_for(device, kLookEvery);
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            if (!paused_) {
                Sdl()->PauseAudioDevice(device_, 1);
                paused_ = true;
                idle_since = now;
            } else if (now - idle_since >= kCloseAfterSilence) {
                CloseDevice();
                continue;
            }
            rest_.wait_for(device, kLookEvery);
        }
    }

    bool OpenDevice(const DeviceFormat &format) {
        SDL_AudioSpec desired{};
        desired.freq = format.rate;
        desired.format = format.format;
        desired.channels = static_cast<Uint8>(format.channels);
        desired.samples = BufferFrames(format.rate);
        desired.callback = &SdlSound::Callback;
        desired.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: the device takes the wave's format and SDL converts behind it.
        device_ = Sdl()->OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
        if (device_ == 0)
            return false;
        paused_ = true; // SDL opens it paused
        opened_ = format;
        silence_ = obtained.silence;
        bytes_per_second_ = static_cast<std::uint64_t>(format.rate) * format.channels *
                            (format.format == AUDIO_U8 ? 1 : 2);
        buffer_ms_ = static_cast<std::uint64_t>(obtained.samples) * 1000 / format.rate + 1;
        return true;
    }

    // Never called with `mutex_` held: closing waits for the audio thread, whose callback
    // takes it.
    void CloseDevice() {
        if (device_ == 0)
            return;
        Sdl()->CloseAudioDevice(device_);
        device_ = 0;
        opened_ = {};
    }

    static void SDLCALL Callback(void *self, Uint8 *stream, int length) {
        static_cast<SdlSound *>(self)->Fill(
            std::span(reinterpret_cast<std::byte *>(stream), static_cast<std::size_t>(length)));
    }

    void Fill(std::span<std::byte> out) {
        std::size_t filled = 0;
        {
            const std::lock_guard lock(mutex_);
            if (draining_) {
                // The buffer with the last frame has gone to the device: the sound is over.
                draining_ = false;
                ended_.notify_all();
            }
            while (playing_ && filled < out.size()) {
                const auto left = current_.samples.subspan(current_.position);
                const std::size_t run = std::min(left.size(), out.size() - filled);
                std::memcpy(out.data() + filled, left.data(), run);
                filled += run;
                current_.position += run;
                if (current_.position < current_.samples.size())
                    continue;
                if (current_.loop) {
                    current_.position = 0;
                } else {
                    playing_ = false;
                    draining_ = true;
                }
            }
        }
        std::memset(out.data() + filled, silence_, out.size() - filled);
    }

    // Guards the device's opening, pausing and closing (taken before SDL's lock, which the
    // callback holds while it takes `mutex_`).
    std::mutex device_mutex_;
    std::condition_variable rest_;
    bool quitting_ = false;
    bool paused_ = true;
    SDL_AudioDeviceID device_ = 0;
    DeviceFormat opened_;
    Uint8 silence_ = 0;
    std::uint64_t bytes_per_second_ = 1;
    std::uint64_t buffer_ms_ = 0;

    mutable std::mutex mutex_; // guards what follows; the callback holds it while it reads
    std::condition_variable ended_;
    Current current_;
    bool playing_ = false;  // samples are still to be handed to the device
    bool draining_ = false; // all are handed; the device has not yet taken the last buffer
    std::uint64_t serial_ = 0;

    std::thread rest_keeper_; // last: it starts once everything above is made
};

void IgnoreAlsaReport(const char *, int, const char *, int, const char *, ...) {}

// alsa-lib reports a missing card on stderr (eight lines at the first sound of a run on a
// machine without one). SDL loads the library by its name when it tries ALSA; the handler set
// here, on the same loaded copy, keeps those reports quiet. Never unloaded: SDL may use it.
void QuietenAlsa() {
    using ErrorHandler = void (*)(const char *, int, const char *, int, const char *, ...);
    static const core::SharedLibrary alsa("libasound.so.2");
    if (const auto set = alsa.Find<int (*)(ErrorHandler)>("snd_lib_error_set_handler"))
        set(&IgnoreAlsaReport);
}

// Whether the default device opens at all, in a format every device takes one way or another.
bool DeviceOpens() {
    SDL_AudioSpec desired{};
    desired.freq = 44100;
    desired.format = AUDIO_S16LSB;
    desired.channels = 2;
    desired.samples = 1024;
    desired.callback = [](void *, Uint8 *stream, int length) {
        std::memset(stream, 0, static_cast<std::size_t>(length));
    };
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID probe =
        Sdl()->OpenAudioDevice(nullptr, 0, &desired, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (probe == 0)
        return false;
    Sdl()->CloseAudioDevice(probe);
    return true;
}

} // namespace

std::unique_ptr<winmm::SoundOutput> MakeSdlOutput() {
    if (!Sdl())
        return nullptr;
    // The runtime answers the host's SIGTERM itself; SDL must not take the signal over.
    Sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietenAlsa();
    if (Sdl()->InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    if (!DeviceOpens()) {
        Sdl()->QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlSound>();
}

} // namespace hostwin::audio

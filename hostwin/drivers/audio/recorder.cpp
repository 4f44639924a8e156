// Sound without a speaker. A play keeps the address of the program's samples, as a sound card
// driver would, and reads the frames that the virtual clock has passed over each time the clock
// moves, and the frame it is on when it is stopped; so a program that frees the memory of a
// sound still playing reads freed memory here, where a sanitizer or a guard page sees it, just
// as it would on Windows.
#include "audio/recorder.h"

#include "core/runtime.h"
#include "core/testing_linked.h"
#include "drivers/driver.h"

#include <hostwin/testing.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace hostwin::audio {

namespace {

// The recorder keeps the display driver's time.
std::uint64_t Now() {
    return driver::Current().Now();
}

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325u;
constexpr std::uint64_t kFnvPrime = 0x100000001b3u;

std::uint64_t Fnv1a(std::uint64_t hash, std::span<const std::byte> bytes) {
    for (const std::byte b : bytes) {
        hash ^= std::to_integer<std::uint64_t>(b);
        hash *= kFnvPrime;
    }
    return hash;
}

// Samples read again that no checksum keeps: where they go, so that the reads are made.
volatile std::uint64_t touched = kFnvOffset;

void Touch(std::span<const std::byte> bytes) {
    touched = Fnv1a(touched, bytes);
}

testing::SoundSource ToTesting(winmm::SoundSource source) {
    switch (source) {
    case winmm::SoundSource::File:
        return testing::SoundSource::File;
    case winmm::SoundSource::Default:
        return testing::SoundSource::Default;
    case winmm::SoundSource::Memory:
        break;
    }
    return testing::SoundSource::Memory;
}

class RecorderOutput final : public winmm::SoundOutput {
  public:
    void Play(const winmm::PlayRequest &request) override {
        Stop();
        testing::SoundPlay record;
        record.at = Now();
        record.flags = request.flags;
        record.source = ToTesting(request.source);
        record.checksum = kFnvOffset;
        if (request.source != winmm::SoundSource::Default) {
            const auto &format = request.wave.format;
            record.format_tag = format.tag;
            record.rate = format.rate;
            record.channels = format.channels;
            record.bits = format.bits;
            record.frames = request.wave.Frames();
            record.duration_ms = request.wave.DurationMs();
        }
        // The default sound has no samples of ours to read: it is recorded, not played out.
        record.sounding = record.frames > 0;
        KeepRoomForOne();
        records_.push_back(record);
        if (!record.sounding)
            return;
        active_ = true;
        current_ = {request.wave, request.loop, record.at, 0, request.owner};
    }

    void Stop() override {
        if (!active_)
            return;
        Advance(Now());
        if (!active_)
            return;
        // The device finishes the frame under the play position, so memory freed before the
        // stop is read even when no time passed between the two.
        const std::size_t align = current_.wave.format.block_align;
        const std::uint64_t frame = current_.played % current_.wave.Frames();
        Touch(current_.wave.samples.subspan(frame * align, align));
        auto &record = records_.back();
        record.sounding = false;
        record.stopped_early = true;
        record.stopped_at = Now();
        active_ = false;
        current_ = {};
    }

    void Advance(std::uint64_t now) override {
        if (!active_ || now <= current_.start)
            return;
        const std::uint64_t due = FramesDue(now - current_.start);
        if (due > current_.played)
            Consume(due - current_.played);
        if (!current_.loop && current_.played >= current_.wave.Frames()) {
            records_.back().sounding = false;
            active_ = false;
            current_ = {};
        }
    }

    bool Sounding() const override {
        return active_;
    }

    const std::vector<testing::SoundPlay> &Records() const {
        return records_;
    }

    // The record of the sound playing, if any, stays: it is the last one.
    void ClearRecords() {
        records_.erase(records_.begin(), active_ ? records_.end() - 1 : records_.end());
    }

  private:
    // Only a test reads the records, and reads the recent ones: without the testing API only
    // the last one is kept (it may still be playing), with it the last kKeptRecords.
    static constexpr std::size_t kKeptRecords = 4096;
    void KeepRoomForOne() {
        const std::size_t keep = core::TestingApiLinked() ? kKeptRecords - 1 : 0;
        if (records_.size() > keep)
            records_.erase(records_.begin(), records_.end() - keep);
    }

    struct Current {
        winmm::Wave wave;
        bool loop = false;
        std::uint64_t start = 0;
        std::uint64_t played = 0; // frames, across all passes of a loop
        std::shared_ptr<const void> owner;
    };

    // Frames whose time has come `elapsed` ms after the start, for a loop across its passes.
    std::uint64_t FramesDue(std::uint64_t elapsed) const {
        const unsigned __int128 due =
            static_cast<unsigned __int128>(elapsed) * current_.wave.format.rate / 1000;
        const std::uint64_t cap =
            current_.loop ? std::numeric_limits<std::uint64_t>::max() : current_.wave.Frames();
        return due > cap ? cap : static_cast<std::uint64_t>(due);
    }

    void Consume(std::uint64_t count) {
        const std::uint64_t frames = current_.wave.Frames();
        const std::size_t align = current_.wave.format.block_align;
        auto &record = records_.back();
        // The first pass goes into the record's checksum.
        if (current_.played < frames) {
            const std::uint64_t upto = std::min(frames, current_.played + count);
            record.checksum = Fnv1a(
                record.checksum, current_.wave.samples.subspan(current_.played * align,
                                                               (upto - current_.played) * align));
            count -= upto - current_.played;
            current_.played = upto;
            record.frames_played = upto;
        }
        if (count == 0)
            return;
        // Later passes of a loop read the frames again, at most one whole pass per advance,
        // however far the clock jumped.
        std::uint64_t position = current_.played % frames;
        std::uint64_t left = std::min(count, frames);
        while (left > 0) {
            const std::uint64_t run = std::min(left, frames - position);
            Touch(current_.wave.samples.subspan(position * align, run * align));
            left -= run;
            position = (position + run) % frames;
        }
        current_.played += count;
        record.frames_played = current_.played;
    }

    std::vector<testing::SoundPlay> records_;
    bool active_ = false;
    Current current_;
};

RecorderOutput &Device() {
    // Never destroyed: a program may still play while the process exits.
    static auto *device = new RecorderOutput();
    return *device;
}

} // namespace

winmm::SoundOutput &Recorder() {
    return Device();
}

} // namespace hostwin::audio

namespace hostwin::testing {

std::vector<SoundPlay> SoundPlays() {
    core::Init();
    audio::Device().Advance(audio::Now());
    return audio::Device().Records();
}

void ClearSoundPlays() {
    core::Init();
    audio::Device().Advance(audio::Now());
    audio::Device().ClearRecords();
}

bool SoundPlaying() {
    core::Init();
    audio::Device().Advance(audio::Now());
    return audio::Device().Sounding();
}

} // namespace hostwin::testing

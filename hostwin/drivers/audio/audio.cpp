/*
 * Chooses the process's sound output at the first Current() and keeps it from then on.
 * HOSTWIN_AUDIO selects a table entry by its exact, case-sensitive name; when it is unset or
 * empty, the display driver's clock decides. Later sounds go to that same output, and TimePassed
 * forwards the clock's movement to it.
 */
#include "drivers/audio/audio.h"

#include "audio/recorder.h"
#include "audio/silent_output.h"
#include "audio/speakers.h"
#include "drivers/driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace hostwin::audio {

namespace {

// The recorder is one per process; the table hands out an owner that forwards to it.
class RecorderHandle final : public winmm::SoundOutput {
  public:
    void Play(const winmm::PlayRequest &request) override {
        Recorder().Play(request);
    }
    void Stop() override {
        Recorder().Stop();
    }
    void Advance(std::uint64_t now) override {
        Recorder().Advance(now);
    }
    bool Sounding() const override {
        return Recorder().Sounding();
    }
    void WaitForEnd() override {
        Recorder().WaitForEnd();
    }
};

const Entry kTable[] = {
    {"sdl", MakeSpeakersOutput},
    {"silent", MakeSilentOutput},
    {"recorder",
     []() -> std::unique_ptr<winmm::SoundOutput> { return std::make_unique<RecorderHandle>(); }},
};

[[noreturn]] void RefuseUnknown(const char *name) {
    std::string names;
    // Built from the table, so a new entry shows up in the message by itself: now "sdl, silent,
    // recorder".
    for (const Entry &entry : kTable)
        names += std::string(names.empty() ? "" : ", ") + entry.name;
    std::fprintf(stderr, "hostwin: unknown HOSTWIN_AUDIO \"%s\" (%s)\n", name, names.c_str());
    std::fflush(stderr);
    std::exit(2);
}

std::unique_ptr<winmm::SoundOutput> Choose() {
    const char *named = std::getenv("HOSTWIN_AUDIO");
    // A virtual clock can jump, which a real device could not follow, so it gets the recorder.
    if (!named || !*named)
        named = driver::Current().ClockIsVirtual() ? "recorder" : "sdl";
    for (const Entry &entry : kTable)
        if (std::strcmp(entry.name, named) == 0)
            return entry.create();
    // Does not return, so a misspelt name ends the process with status 2 rather than falling back
    // to another output.
    RefuseUnknown(named);
}

// Never destroyed: a program may still play while the process exits.
winmm::SoundOutput *current = nullptr;

} // namespace

std::span<const Entry> Table() {
    return kTable;
}

winmm::SoundOutput &Current() {
    if (!current)
        current = Choose().release();
    return *current;
}

void TimePassed(std::uint64_t now) {
    // Time passing must not make the choice: before the first Current() there is nothing to
    // advance.
    if (current)
        current->Advance(now);
}

} // namespace hostwin::audio

// The display's life in the saver window: set-up, ticks, sound every 30 s, release.
#include "display_fixture.h"

#include <gtest/gtest.h>

using namespace display_test;

namespace {

// Runs the whole saver against a timetable and checks its sound, its release of resources, its
// behaviour without files and its preview. PlaceBoth and Ini provide a usual set of files and
// settings, with a step every 100 ms. Calls queued with After look at the saver's globals and
// window while it runs, and one of them posts WM_CLOSE so that RunTail returns. What concerns the
// end, such as the list of sounds and the order of release, is read after that return but still
// inside the scenario.
constexpr const char *kWave = "c:\\sounds\\chime.wav";
constexpr const char *kPicture = "c:\\pictures\\box.bmp";

void PlaceBoth() {
    PlaceFile(kWave, MakeWav(8000, 4000)); // half a second
    PlaceFile(kPicture, Bmp{}.Build());
}

// `extra` is appended behind the last key, so it must hold complete lines for the same section.
std::string Ini(const std::string &extra) {
    return std::string("[Velmora Screen Saver]\nSpeed=100\nWavFile=") + kWave +
           "\nBitFile=" + kPicture + "\n" + extra;
}

TEST(SaverProc, PlaysEveryThirtySecondsFromTheFirstTickOn) {
    auto outcome = scenario::Run([]() -> long long {
        PlaceBoth();
        WriteIni(Ini("Sound=0\n")); // the saver plays whatever the setting says
        // Taken before the saver starts; the recorded times are absolute, so this is subtracted to
        // get the time since the start.
        const auto start = ht::Now();
        // The close comes after the third sound at 90 s and well before a fourth at 120 s.
        After(95000, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
        long long result = RunTail("/s");
        std::string at;
        // Writes each sound as time/flags, so one string checks how many there were, when they
        // began and how they were played.
        for (const auto &play : ht::SoundPlays())
            at += std::to_string(play.at - start) + "/" + std::to_string(play.flags) + " ";
        scenario::Note("plays=" + at);
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("plays"), "30000/7 60000/7 90000/7 ");
}

// A sound played from memory needs its block until it has stopped. The wave starts at 30 s and
// would last until 40 s, so closing at 31 s catches it in the middle.
TEST(SaverProc, SoundStopsBeforeItsMemoryIsFreed) {
    auto outcome = scenario::Run([]() -> long long {
        PlaceFile(kWave, MakeWav(8000, 80000)); // ten seconds, still sounding at the close
        PlaceFile(kPicture, Bmp{}.Build());
        WriteIni(Ini(""));
        After(31000, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
        long long result = RunTail("/s");
        auto plays = ht::SoundPlays();
        scenario::Note("plays", static_cast<long long>(plays.size()));
        if (!plays.empty()) {
            scenario::Note("stopped_early", plays[0].stopped_early);
            scenario::Note("sounding", plays[0].sounding);
        }
        // The order of the release, as the platform saw it.
        std::string order;
        // Keeps four kinds of call and drops the rest, so neighbours in this list may have had
        // other calls between them. A null first argument marks the sndPlaySoundA call that stops
        // the sound.
        for (const auto &call : ht::Calls())
            if (call.name == "sndPlaySoundA" || call.name == "GlobalFree" ||
                call.name == "KillTimer" || call.name == "DeleteObject")
                order += call.name +
                         (call.name == "sndPlaySoundA" && call.args[0] == 0 ? "(null)" : "") + " ";
        scenario::Note("order=" + order);

        scenario::Note("blocks_left", ht::LiveGlobalBlocks());
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("plays"), "1");
    EXPECT_EQ(outcome.Note("stopped_early"), "1");
    EXPECT_EQ(outcome.Note("sounding"), "0");
    // Looks for the sequence within the longer list, because earlier calls of the same kinds, such
    // as those made while loading, come before it.
    EXPECT_NE(outcome.Note("order").find(
                  "DeleteObject DeleteObject KillTimer KillTimer sndPlaySoundA(null) GlobalFree"),
              std::string::npos)
        << outcome.Note("order");
    EXPECT_EQ(outcome.Note("blocks_left"), "0");
}

TEST(SaverProc, MissingFilesLeaveARunningSaver) {
    struct Case {
        const char *name;
        bool picture, wave;
    };
    const Case cases[] = {
        {"no bitmap", false, true}, {"no wave", true, false}, {"neither", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = scenario::Run([&]() -> long long {
            if (c.picture)
                PlaceFile(kPicture, Bmp{}.Build());
            if (c.wave)
                PlaceFile(kWave, MakeWav(8000, 400));
            WriteIni(Ini(""));
            // Late enough for the first sound at 30 s and for 305 steps. X starts at 1 and would
            // be at 306 by then, so it has not come back to its starting value.
            After(30550, [] {
                scenario::Note("moved", BounceState.X != 1);
                bool any = false;
                // Testing every third pixel is enough: a 4 x 3 picture covers at least one
                // multiple of 3 on both axes, and its colours are never black.
                for (int y = 0; y < 480; y += 3)
                    for (int x = 0; x < 640; x += 3)
                        any = any || ht::PixelAt(SaverWindow, x, y) != 0;
                scenario::Note("something_shows", any);
                scenario::Note("plays", static_cast<long long>(ht::SoundPlays().size()));
            });
            After(30600, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
            return RunTail("/s");
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.Note("moved"), c.picture ? "1" : "0");
        EXPECT_EQ(outcome.Note("something_shows"), c.picture ? "1" : "0");
        EXPECT_EQ(outcome.Note("plays"), c.wave ? "1" : "0");
    }
}

TEST(SaverProc, EmptyBitFileFindsTheFallbackOnTheCurrentDrive) {
    auto outcome = scenario::Run([]() -> long long {
        // The letter case differs from the path expected below, so the file is found only if names
        // are matched without regard to case.
        PlaceFile("c:\\PROGRAM FILES\\velmora\\VELMORA.BMP", Bmp{}.Build());
        WriteIni("[Velmora Screen Saver]\nBitFile=\n");
        // With no Speed key the saver is expected to step every 500 ms, so this look comes after
        // the first step.
        After(600, [] {
            scenario::Note(std::string("bitfile=") + SaverSettings.BitFile);
            scenario::Note("loaded", LoadedBitmap != nullptr);
            scenario::Note("speed", SaverSettings.Speed);
        });
        After(700, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
        return RunTail("/s");
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("bitfile"), "\\Program Files\\Velmora\\velmora.bmp");
    EXPECT_EQ(outcome.Note("loaded"), "1");
    EXPECT_EQ(outcome.Note("speed"), "500");
}

// The parent is 20 x 12, so a walk that followed the screen's size would soon leave the range
// checked at the end.
TEST(SaverProc, PreviewBouncesInsideItsParent) {
    auto outcome = scenario::Run([]() -> long long {
        PlaceBoth();
        WriteIni(Ini(""));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Panel";
        RegisterClassA(&wc);
        HWND panel = CreateWindowExA(0, "Panel", "Panel", WS_POPUP | WS_VISIBLE, 100, 100, 20, 12,
                                     nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        std::string positions;
        // Thirty steps are enough to see the right-hand turn, as X goes from 1 to 17 in sixteen.
        for (int k = 1; k <= 30; ++k)
            After(100 * k + 50, [&positions] {
                positions +=
                    std::to_string(BounceState.X) + "," + std::to_string(BounceState.Y) + " ";
            });
        // Just after the first sound at 30 s, so one play shows that the preview sounds too.
        After(30100, [&positions] {
            scenario::Note("positions=" + positions);
            scenario::Note("plays", static_cast<long long>(ht::SoundPlays().size()));
            PostMessageA(SaverWindow, WM_CLOSE, 0, 0);
        });
        // The preview tail carries the parent's handle as a decimal number, cut to its low 32
        // bits.
        return RunTail("/p " +
                       std::to_string(reinterpret_cast<std::uintptr_t>(panel) & 0xFFFFFFFF));
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("plays"), "1");
    // 4 x 3 in 20 x 12: X runs 1 .. 17, Y 0 .. 9.
    const std::string positions = outcome.Note("positions");
    // 17 is 20 - 4 + 1, the same one-pixel overrun as on the full screen. In the text a comma
    // follows X and a space follows Y, so this search cannot match a Y value.
    EXPECT_NE(positions.find("17,"), std::string::npos) << positions;
    EXPECT_EQ(positions.find("18,"), std::string::npos) << positions;
}

} // namespace

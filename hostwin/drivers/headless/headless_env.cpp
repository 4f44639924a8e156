// The environment that lets a black-box test run a real program binary headless.
#include "drivers/headless/headless.h"
#include "headless/headless_frames.h"
#include "core/testing_linked.h"
#include "core/text.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace hostwin::backend {

namespace {

// Base 0 lets strtoull read decimal, 0x hex and leading-zero octal, so "0x20" gives 32 and "010"
// gives 8. The whole text must be used up: "12ms" gives nullopt.
std::optional<std::uint64_t> ParseNumber(const std::string &text) {
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // strtoull accepts a minus sign and wraps the result into the unsigned range, so without the
    // sign test "-1" would come out as the largest value.
    if (!end || *end != '\0' || text[0] == '-')
        return std::nullopt;
    return value;
}

struct KeyName {
    const char *name;
    UINT vk;
};
// Names stand in lower case and without "vk_", because ParseKey brings a token to that form before
// it compares.
constexpr KeyName kKeyNames[] = {
    {"space", VK_SPACE},  {"escape", VK_ESCAPE},   {"esc", VK_ESCAPE},    {"return", VK_RETURN},
    {"enter", VK_RETURN}, {"tab", VK_TAB},         {"back", VK_BACK},     {"backspace", VK_BACK},
    {"shift", VK_SHIFT},  {"control", VK_CONTROL}, {"ctrl", VK_CONTROL},  {"menu", VK_MENU},
    {"alt", VK_MENU},     {"left", VK_LEFT},       {"right", VK_RIGHT},   {"up", VK_UP},
    {"down", VK_DOWN},    {"f1", VK_F1},           {"f4", VK_F4},         {"delete", VK_DELETE},
    {"home", VK_HOME},    {"end", VK_END},         {"insert", VK_INSERT},
};

// A number is tried before the names, so "0x41" and "65" both give code 65, and "5" is virtual key
// 5, not the digit key 5 (0x35).
std::optional<UINT> ParseKey(std::string token) {
    if (auto number = ParseNumber(token); number && *number < 256)
        return static_cast<UINT>(*number);
    token = core::LowerCopy(token);
    if (token.rfind("vk_", 0) == 0)
        token = token.substr(3);
    // A letter's virtual-key code is its upper-case ASCII value: "q" gives 0x51.
    if (token.size() == 1 && token[0] >= 'a' && token[0] <= 'z')
        return static_cast<UINT>(token[0] - 'a' + 'A');
    for (const auto &k : kKeyNames)
        if (token == k.name)
            return k.vk;
    return std::nullopt;
}

std::optional<int> ParseButton(const std::string &token) {
    const auto t = core::LowerCopy(token);
    if (t == "left")
        return 0;
    if (t == "right")
        return 1;
    if (t == "middle")
        return 2;
    return std::nullopt;
}

void Warn(const std::string &entry) {
    std::fprintf(stderr, "hostwin: HOSTWIN_INPUT: ignored entry \"%s\"\n", entry.c_str());
}

// `at` is a time on the clock, not an offset into the script; callers have added the origin
// already.
void ScheduleKeyEvent(std::uint64_t at, UINT vk, bool down, bool alt) {
    InputEvent e;
    e.at = at;
    e.kind = EventKind::Key;
    e.vk = vk;
    e.down = down;
    e.alt = alt;
    Schedule(std::move(e));
}

void ScheduleButtonEvent(std::uint64_t at, int button, bool down) {
    InputEvent e;
    e.at = at;
    e.kind = EventKind::Button;
    e.button = button;
    e.down = down;
    Schedule(std::move(e));
}

// One entry: "T key VK [alt]", "T keydown VK", "T keyup VK", "T move X Y",
// "T click B", "T down B", "T up B", "T dblclick B".
void ParseEntry(const std::string &entry, std::uint64_t origin) {
    std::istringstream in(entry);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    // A blank entry, as after a trailing ';', is skipped without a warning.
    if (words.empty())
        return;
    const auto t = ParseNumber(words[0]);
    // Each verb takes at least one argument, so fewer than three words cannot be a valid entry.
    if (!t || words.size() < 3)
        return Warn(entry);
    // Script times count from the origin: with origin 1000, "250 key space" falls due at 1250.
    const std::uint64_t at = origin + *t;
    const auto verb = core::LowerCopy(words[1]);
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
        const auto vk = ParseKey(words[2]);
        const bool alt = words.size() > 3 && core::LowerCopy(words[3]) == "alt";
        if (!vk)
            return Warn(entry);
        // "key" passes both tests and schedules a press and a release at the same time; the queue
        // keeps equal times in scheduling order, so the press must be scheduled first.
        if (verb != "keyup")
            ScheduleKeyEvent(at, *vk, true, alt);
        if (verb != "keydown")
            ScheduleKeyEvent(at, *vk, false, alt);
    } else if (verb == "move") {
        if (words.size() < 4)
            return Warn(entry);
        // Coordinates go through strtol instead of ParseNumber so that negative ones are accepted.
        // A word read by >> is not empty, so a parse that stops before the end is enough to detect
        // text that is no number.
        char *end1 = nullptr, *end2 = nullptr;
        const long x = std::strtol(words[2].c_str(), &end1, 10);
        const long y = std::strtol(words[3].c_str(), &end2, 10);
        if (*end1 || *end2)
            return Warn(entry);
        InputEvent e;
        e.at = at;
        e.kind = EventKind::Move;
        e.x = static_cast<int>(x);
        e.y = static_cast<int>(y);
        Schedule(std::move(e));
    } else if (verb == "click" || verb == "down" || verb == "up" || verb == "dblclick") {
        const auto button = ParseButton(words[2]);
        if (!button)
            return Warn(entry);
        // "dblclick" runs the loop twice and gives down, up, down, up, all at the same time.
        const int clicks = verb == "dblclick" ? 2 : 1;
        for (int i = 0; i < clicks; ++i) {
            if (verb != "up")
                ScheduleButtonEvent(at, *button, true);
            if (verb != "down")
                ScheduleButtonEvent(at, *button, false);
        }
    } else {
        Warn(entry);
    }
}

} // namespace

// The first three variables count only when they are not empty, whatever they hold; HOSTWIN_CLOCK
// must be exactly "virtual".
bool TestAsksForVirtualClock() {
    if (core::TestingApiLinked())
        return true;
    for (const char *name : {"HOSTWIN_RUN_MS", "HOSTWIN_INPUT", "HOSTWIN_FRAMES_DIR"})
        if (const char *value = std::getenv(name); value && *value)
            return true;
    const char *clock = std::getenv("HOSTWIN_CLOCK");
    return clock && std::string_view(clock) == "virtual";
}

void InitFromEnvironment() {
    if (const char *screen = std::getenv("HOSTWIN_SCREEN")) {
        int w = 0, h = 0;
        char tail = 0;
        // The %c catches trailing text: "800x600" converts two fields and is accepted,
        // "800x600x32" converts three and is refused.
        if (std::sscanf(screen, "%dx%d%c", &w, &h, &tail) == 2)
            SetScreenSize(w, h);
        else
            std::fprintf(stderr, "hostwin: HOSTWIN_SCREEN: expected WxH, got \"%s\"\n", screen);
    }
    // Input, the run limit and the frames all count from this one origin, so equal offsets mean
    // the same moment.
    const std::uint64_t origin = StartTime();
    if (const char *input = std::getenv("HOSTWIN_INPUT")) {
        std::string all(input);
        std::size_t start = 0;
        while (start <= all.size()) {
            const auto end = all.find(';', start);
            ParseEntry(
                all.substr(start, end == std::string::npos ? std::string::npos : end - start),
                origin);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    if (const char *run = std::getenv("HOSTWIN_RUN_MS")) {
        if (auto ms = ParseNumber(run)) {
            // The run limit arrives as a press and release of Space, as scripted input would. It
            // is scheduled after the script, so script entries for the same time come first.
            ScheduleKeyEvent(origin + *ms, VK_SPACE, true, false);
            ScheduleKeyEvent(origin + *ms, VK_SPACE, false, false);
        }
    }
    if (const char *dir = std::getenv("HOSTWIN_FRAMES_DIR"); dir && *dir) {
        // The default stays when HOSTWIN_FRAME_MS is unset, malformed or zero.
        std::uint64_t period = 500;
        if (const char *ms = std::getenv("HOSTWIN_FRAME_MS"))
            if (auto p = ParseNumber(ms); p && *p > 0)
                period = *p;
        ConfigureFrames(dir, period, origin);
    }
}

} // namespace hostwin::backend

/*
 * Separates the options a screen saver host puts on the command line from the program's own
 * arguments and works out which window the host wants drawn in. TakeHostConventions rewrites the
 * argument list and returns the window without storing it; a caller passes it to
 * SetRequestedHostWindow for RequestedHostWindow to report later. Bad window ids are reported on
 * stderr and otherwise ignored.
 */
#include "core/host_conventions.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

namespace hostwin::core {

namespace {

HostWindow &Requested() {
    static HostWindow window;
    return window;
}

// Hosts spell their options with one dash (XScreenSaver 5, xsecurelock) or two (XScreenSaver 6).
std::optional<std::string_view> OptionName(std::string_view arg) {
    // Two dashes are tested first, since "--root" also starts with one and would come out as
    // "-root".
    if (arg.starts_with("--"))
        return arg.substr(2);
    if (arg.starts_with("-"))
        return arg.substr(1);
    return std::nullopt;
}

// An X window id: decimal or 0x hexadecimal, non-zero (0 is no window), within 32 bits.
std::optional<std::uint64_t> ParseWindowId(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty())
        return std::nullopt;
    // 64 bits wide, so 4294967296 parses and then fails the range check instead of wrapping to 0.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return value;
}

void ReportBadId(const char *where, std::string_view text) {
    std::fprintf(stderr, "hostwin: %s: '%.*s' is not a window id; ignored\n", where,
                 static_cast<int>(text.size()), text.data());
}

} // namespace

const HostWindow &RequestedHostWindow() {
    return Requested();
}

void SetRequestedHostWindow(const HostWindow &window) {
    Requested() = window;
}

HostWindow TakeHostConventions(std::vector<std::string> &args, const char *environment_window) {
    HostWindow found;
    bool given = false;
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto name = i == 0 ? std::nullopt : OptionName(args[i]);
        if (name == "root") {
            found = {HostWindow::Kind::Root, 0};
            given = true;
        } else if (name == "window") {
            found = {HostWindow::Kind::OwnWindow, 0};
            given = true;
        } else if (name == "window-id") {
            given = true;
            if (i + 1 >= args.size()) {
                ReportBadId("-window-id", "");
                continue;
            }
            // The value is consumed even when it is bad, so it never reaches the program's own
            // arguments.
            ++i;
            if (const auto id = ParseWindowId(args[i]))
                found = {HostWindow::Kind::Window, *id};
            else
                ReportBadId("-window-id", args[i]);
        } else {
            kept.push_back(std::move(args[i]));
        }
    }
    // Read after the options, so a valid id here overrides them; a bad one leaves their choice
    // standing.
    if (environment_window && *environment_window) {
        given = true;
        if (const auto id = ParseWindowId(environment_window))
            found = {HostWindow::Kind::Window, *id};
        else
            ReportBadId("XSCREENSAVER_WINDOW", environment_window);
    }
    // Only the program name is left: {"prog", "-window-id", "0x1A"} gives window 26 and {"prog",
    // "/s"}.
    if (given && kept.size() == 1)
        kept.emplace_back("/s");
    args = std::move(kept);
    return found;
}

} // namespace hostwin::core

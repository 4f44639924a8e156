/*
 * Holds the queue of scripted input and the handler for a program with nothing left to wait for.
 * Schedule inserts by time, so NextEventTime and TakeDueEvent need only look at the front.
 */
#include "drivers/headless/headless.h"

#include <cstdio>
#include <cstdlib>
#include <list>

namespace hostwin::backend {

namespace {
// Kept sorted by time; equal times keep the order in which they were scheduled.
std::list<InputEvent> &Events() {
    static auto *events = new std::list<InputEvent>();
    return *events;
}
std::function<void()> &IdleHandler() {
    static auto *handler = new std::function<void()>();
    return *handler;
}
} // namespace

void Schedule(InputEvent event) {
    auto &events = Events();
    auto it = events.begin();
    // Passing equal times too puts a new event behind them; otherwise a release could overtake its
    // press.
    while (it != events.end() && it->at <= event.at)
        ++it;
    events.insert(it, std::move(event));
}

std::optional<std::uint64_t> NextEventTime() {
    if (Events().empty())
        return std::nullopt;
    return Events().front().at;
}

std::optional<InputEvent> TakeDueEvent(std::uint64_t now) {
    auto &events = Events();
    if (events.empty() || events.front().at > now)
        return std::nullopt;
    InputEvent event = std::move(events.front());
    events.pop_front();
    return event;
}

void SetIdleHandler(std::function<void()> handler) {
    IdleHandler() = std::move(handler);
}

void Idle() {
    if (IdleHandler()) {
        // Copied: the handler may replace itself.
        auto handler = IdleHandler();
        handler();
        return;
    }
    std::fprintf(stderr, "hostwin: the program waits for a message that can never come "
                         "(no message, timer or scripted input left)\n");
    // _Exit runs no destructors or exit handlers and need not flush streams, so the message is
    // flushed first.
    std::fflush(stderr);
    std::_Exit(124);
}

} // namespace hostwin::backend

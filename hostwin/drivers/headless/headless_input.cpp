/*
 * Keeps scripted input and test actions in one queue ordered by time and hands them out as they
 * fall due. Schedule and ScheduleCall add entries, NextEventTime tells how far the clock may jump,
 * and TakeDueEvent removes the front entry once its time has come. Idle runs the installed handler
 * or, without one, ends the process with status 124.
 */
#include "drivers/headless/headless.h"

#include <cstdio>
#include <cstdlib>
#include <list>

namespace hostwin::backend {

namespace {
// Scripted input, or a test's action.
struct Scheduled {
    InputEvent event;
    std::function<void()> action;
};

// Kept sorted by time; equal times keep the order in which they were scheduled.
std::list<Scheduled> &Events() {
    // Never deleted, so the list outlives the destruction of static objects at exit.
    static auto *events = new std::list<Scheduled>();
    return *events;
}

void Insert(Scheduled scheduled) {
    auto &events = Events();
    auto it = events.begin();
    // Stepping past equal times puts a release scheduled after its press behind it.
    while (it != events.end() && it->event.at <= scheduled.event.at)
        ++it;
    events.insert(it, std::move(scheduled));
}
std::function<void()> &IdleHandler() {
    static auto *handler = new std::function<void()>();
    return *handler;
}
} // namespace

void Schedule(InputEvent event) {
    Insert({std::move(event), {}});
}

void ScheduleCall(std::uint64_t at, std::function<void()> action) {
    InputEvent event;
    event.at = at;
    event.kind = EventKind::Ran;
    Insert({event, std::move(action)});
}

std::optional<std::uint64_t> NextEventTime() {
    if (Events().empty())
        return std::nullopt;
    return Events().front().event.at;
}

std::optional<InputEvent> TakeDueEvent(std::uint64_t now) {
    auto &events = Events();
    if (events.empty() || events.front().event.at > now)
        return std::nullopt;
    // Taken off the list before its action runs, so the action may itself schedule or take events.
    Scheduled due = std::move(events.front());
    events.pop_front();
    if (due.action)
        due.action();
    return due.event;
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
    std::fflush(stderr);
    std::_Exit(124);
}

} // namespace hostwin::backend

// The testing API over the runtime's own state.
#include <hostwin/testing.h>

#include "drivers/driver.h"
#include "drivers/driver_testing.h"
#include "drivers/headless/headless.h"
#include "core/journal_store.h"
#include "core/runtime.h"
#include "imm32/imm32.h"
#include "kernel/cmdline.h"
#include "kernel/fault.h"
#include "kernel/module.h"
#include "user/compose.h"
#include "user/input.h"
#include "user/msgbox.h"
#include "user/window.h"

#include "drivers/headless/png.h"

namespace hostwin::core {
// Linked with the testing API: the runtime keeps what tests read (core/testing_linked.h).
extern const bool kTestingApiLinked;
// A const at namespace scope is private to its file by default in C++; the extern declaration and
// definition give this one external linkage, so other parts of the runtime can link against it.
extern const bool kTestingApiLinked = true;
} // namespace hostwin::core

namespace hostwin::testing {

void SetScreenSize(int width, int height) {
    core::Init();
    backend::SetScreenSize(width, height);
}

std::uint64_t Now() {
    core::Init();
    return backend::Now();
}

void SetNow(std::uint64_t ms) {
    core::Init();
    // The clock only moves forward here: with the time at 500, SetNow(300) and SetNow(500) change
    // nothing, while SetNow(501) is passed on.
    if (ms > backend::Now())
        backend::SetNow(ms);
}

void ScheduleMouseMove(std::uint64_t at, int x, int y) {
    core::Init();
    backend::InputEvent e;
    e.at = at;
    e.kind = backend::EventKind::Move;
    e.x = x;
    e.y = y;
    backend::Schedule(std::move(e));
}

void ScheduleKey(std::uint64_t at, UINT vk, bool down, bool alt) {
    core::Init();
    backend::InputEvent e;
    e.at = at;
    e.kind = backend::EventKind::Key;
    e.vk = vk;
    e.down = down;
    e.alt = alt;
    backend::Schedule(std::move(e));
}

void ScheduleButton(std::uint64_t at, Button button, bool down) {
    core::Init();
    backend::InputEvent e;
    e.at = at;
    e.kind = backend::EventKind::Button;
    // The event carries the button as a number: Left is 0, Right is 1 and whatever else the
    // enumeration holds is 2.
    e.button = button == Button::Left ? 0 : button == Button::Right ? 1 : 2;
    e.down = down;
    backend::Schedule(std::move(e));
}

void ScheduleCall(std::uint64_t at, std::function<void()> action) {
    core::Init();
    backend::ScheduleCall(at, std::move(action));
}

void SetIdleHandler(std::function<void()> handler) {
    core::Init();
    backend::SetIdleHandler(std::move(handler));
}

void SetImm32Present(bool present) {
    core::Init();
    kernel::SetImm32Present(present);
}

HANDLE InputContextOf(HWND window) {
    core::Init();
    auto w = user::Lookup(window);
    // A handle that Lookup does not find gives null, so a null result does not tell an unknown
    // window from one without an input context.
    return w ? w->input_context : nullptr;
}

HANDLE DefaultInputContext() {
    return imm32::DefaultContext();
}

void SetUnhandledExceptionAnswer(LONG answer) {
    core::Init();
    kernel::SetReportAnswer(answer);
}

const std::vector<Call> &Calls() {
    // This is a view of the live journal, not a snapshot: ClearCalls empties the same container,
    // so references to its entries do not outlive that call.
    return core::JournalEntries();
}

std::vector<Call> CallsNamed(const std::string &name) {
    // The matches are copied in journal order, so they stay usable after ClearCalls. The
    // comparison is exact, case included.
    std::vector<Call> out;
    for (const auto &c : core::JournalEntries())
        if (c.name == name)
            out.push_back(c);
    return out;
}

void ClearCalls() {
    core::JournalEntries().clear();
}

HCURSOR CurrentCursor() {
    core::Init();
    return GetCursor();
}

int CursorDisplayCount() {
    core::Init();
    return user::CursorDisplayCount();
}

std::uint32_t PixelAt(HWND window, int x, int y) {
    core::Init();
    auto w = user::Lookup(window);
    // The coordinates are relative to the window itself. 0xFFFFFFFF is the answer for every case
    // without a pixel to read: an unknown window, a point outside it, or no framebuffer.
    if (!w || x < 0 || y < 0 || x >= w->Width() || y >= w->Height())
        return 0xFFFFFFFF;
    user::Window *root = user::RenderRoot(*w);
    if (!root->framebuffer)
        return 0xFFFFFFFF;
    // The pixels are read from the render root's framebuffer, so the point is moved by the
    // window's offset in that root: (3, 4) in a window at offset (10, 20) is read at (13, 24).
    const POINT o = user::RootOffset(*w);
    const int px = x + o.x, py = y + o.y;
    const auto &fb = *root->framebuffer;
    // A window can reach past its root's framebuffer, so passing the check against the window's
    // own size is not enough to index the pixels.
    if (px < 0 || py < 0 || px >= fb.Width() || py >= fb.Height())
        return 0xFFFFFFFF;
    return fb.Pixels()[static_cast<std::size_t>(py) * fb.Width() + px];
}

std::vector<std::uint64_t> PixelsSentPerFlush() {
    const driver::Testing *testing = driver::CurrentTesting();
    // Without a testing interface on the current driver the list is empty, which looks the same as
    // no flush at all.
    return testing ? testing->PixelsSentPerFlush() : std::vector<std::uint64_t>{};
}

std::vector<std::uint32_t> ScreenPixels() {
    core::Init();
    return user::ComposeScreenPixels();
}

bool WriteScreenPng(const std::string &path) {
    core::Init();
    const auto pixels = user::ComposeScreenPixels();
    return backend::WritePng(path, backend::ScreenWidth(), backend::ScreenHeight(), pixels);
}

void SetCommandLine(const char *command_line) {
    core::Init();
    kernel::SetCommandLineText(command_line);
}

const std::vector<MessageBoxRecord> &MessageBoxes() {
    return user::MessageBoxes();
}

} // namespace hostwin::testing

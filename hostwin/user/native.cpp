/*
 * Mirrors windows that have their own framebuffer into the display driver. CreateNative stores the
 * driver's id in the window, and the sync, rename and destroy calls do nothing while that id is 0.
 * StateOf builds a full snapshot each time, so creation and every sync hand the driver the same
 * kind of description.
 */
#include "native.h"

#include "drivers/driver.h"
#include "user/input.h"
#include "window_table.h"

namespace hostwin::user {

namespace {

driver::WindowState StateOf(const Window &window) {
    driver::WindowState s;
    s.handle = window.handle;
    s.class_name = window.cls ? window.cls->name : std::string();
    s.title = window.title;
    s.style = window.style;
    s.exstyle = window.exstyle;
    const POINT origin = ScreenOrigin(window);
    s.screen = {origin.x, origin.y, origin.x + window.Width(), origin.y + window.Height()};
    s.visible = window.Visible();
    if (window.owner) {
        if (auto owner = LookupValue(window.owner))
            s.owner = owner->native;
        else if (auto entry = table::Get(window.owner))
            s.owner = entry->native;
    }
    // Here rect is relative to the other process's window, so its corner is passed on as the
    // position inside that parent.
    if (window.foreign_parent) {
        if (auto entry = table::Get(window.parent))
            s.parent = entry->native;
        s.in_parent = {window.rect.left, window.rect.top};
    }
    return s;
}

} // namespace

void CreateNative(Window &window) {
    if (!window.framebuffer)
        return;
    const driver::WindowState state = StateOf(window);
    // A window inside another process's window needs that window's native id to be inside it.
    if (window.foreign_parent && !state.parent)
        return;
    window.native = driver::Current().CreateWindow(state, window.framebuffer.get());
    // Publishing the id lets StateOf find this window through the table when it is an owner or a
    // foreign parent.
    if (window.native)
        table::SetNative(window.handle, window.native);
}

void SyncNative(const Window &window) {
    if (window.native)
        driver::Current().UpdateWindow(window.native, StateOf(window));
}

void RenameNative(const Window &window) {
    if (window.native)
        driver::Current().SetTitle(window.native, window.title);
}

void DestroyNative(Window &window) {
    if (!window.native)
        return;
    driver::Current().DestroyWindow(window.native);
    // With the id back at 0, a second destroy or a late sync returns early.
    window.native = 0;
}

} // namespace hostwin::user

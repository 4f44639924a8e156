// Moving and sizing a window: the place it leaves is repainted beneath it, the window itself
// is repainted where it lands, and its procedure hears of the new size and place.
#include "user/window.h"

#include <algorithm>

namespace hostwin::user {

namespace {

void PublishTree(const Window &window) {
    PublishGeometry(window);
    for (auto handle : window.children)
        if (auto child = LookupValue(handle))
            PublishTree(*child);
}

} // namespace

void MoveTo(const std::shared_ptr<Window> &window, const RECT &target, WPARAM size_kind) {
    const std::shared_ptr<Window> keep = window;
    const RECT before = keep->rect;
    const int w = std::max<LONG>(0, target.right - target.left);
    const int h = std::max<LONG>(0, target.bottom - target.top);
    const bool resized = w != keep->Width() || h != keep->Height();
    const bool moved = target.left != before.left || target.top != before.top;
    if (!resized && !moved)
        return;
    if (keep->Visible())
        if (auto parent = LocalParent(*keep))
            InvalidateArea(*parent, before, true);
    keep->rect = {target.left, target.top, target.left + w, target.top + h};
    if (keep->framebuffer && resized)
        keep->framebuffer->Resize(w, h);
    PublishTree(*keep);
    if (resized)
        CallProc(keep, WM_SIZE, size_kind, MAKELPARAM(w, h));
    if (moved && keep->Usable())
        CallProc(keep, WM_MOVE, 0, MAKELPARAM(keep->rect.left, keep->rect.top));
    if (keep->Usable())
        InvalidateWhole(*keep, true, true);
}

} // namespace hostwin::user

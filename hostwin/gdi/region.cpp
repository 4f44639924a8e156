/*
 * Clips rectangle lists by one rectangle, keeping the part inside it or the part outside. Right
 * and bottom edges are exclusive, and rectangles that miss each other give an inverted
 * intersection, so a result must pass Empty before it is used.
 */
#include "gdi/region.h"

#include <algorithm>

namespace hostwin::gdi {

bool Empty(const RECT &r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Intersection(const RECT &a, const RECT &b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

RectList Intersect(const RectList &area, const RECT &r) {
    RectList out;
    for (const auto &a : area)
        if (const RECT i = Intersection(a, r); !Empty(i))
            out.push_back(i);
    return out;
}

// Side bands span only the cut's height, so pieces never overlap: {0,0,10,10} less {2,3,5,6}
// leaves {0,0,10,3}, {0,6,10,10}, {0,3,2,6} and {5,3,10,6}.
RectList Subtract(const RectList &area, const RECT &r) {
    RectList out;
    for (const auto &a : area) {
        const RECT i = Intersection(a, r);
        if (Empty(i)) {
            out.push_back(a);
            continue;
        }
        // Up to four bands around the part taken out.
        if (a.top < i.top)
            out.push_back({a.left, a.top, a.right, i.top});
        if (i.bottom < a.bottom)
            out.push_back({a.left, i.bottom, a.right, a.bottom});
        if (a.left < i.left)
            out.push_back({a.left, i.top, i.left, i.bottom});
        if (i.right < a.right)
            out.push_back({i.right, i.top, a.right, i.bottom});
    }
    return out;
}

} // namespace hostwin::gdi

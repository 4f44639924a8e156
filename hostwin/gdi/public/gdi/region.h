// Clipping areas as lists of disjoint rectangles.
#pragma once

#include <windows.h>

#include <vector>

namespace hostwin::gdi {

using RectList = std::vector<RECT>;

bool Empty(const RECT &r);
RECT Intersection(const RECT &a, const RECT &b);
RectList Intersect(const RectList &area, const RECT &r);
RectList Subtract(const RectList &area, const RECT &r);

} // namespace hostwin::gdi

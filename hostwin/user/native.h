// The windowing system's side of the windows that render on their own (top-level windows, and
// windows inside a window of another process): made, kept in step and ended with them.
#pragma once

#include "user/window.h"

namespace hostwin::user {

void CreateNative(Window &window);
// Place, size, styles or visibility changed.
void SyncNative(const Window &window);
void RenameNative(const Window &window);
void DestroyNative(Window &window);
// The cursor over the runtime's windows follows the display count and the cursor set.
void SyncPointer();

} // namespace hostwin::user

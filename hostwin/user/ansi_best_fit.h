// The best fit of the runtime's ANSI code page (Windows-1252) for characters it lacks.
#pragma once

namespace hostwin::user {

// The code page's byte that stands in for `c`, or 0 when the platform's best fit has none.
char AnsiBestFit(char32_t c);

} // namespace hostwin::user

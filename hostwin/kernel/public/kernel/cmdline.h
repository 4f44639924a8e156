// The process's command line as Windows presents it: one string.
#pragma once

namespace hostwin::kernel {

// The start-up code's command line: the screen-saver hosts' conventions are taken out first
// (see host_conventions.h).
void SetCommandLineFromArguments(int argc, char **argv);
void SetCommandLineText(const char *text);

} // namespace hostwin::kernel

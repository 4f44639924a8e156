// The process's command line as Windows presents it: one string.
#pragma once

namespace hostwin::kernel {

void SetCommandLineFromArguments(int argc, char **argv);
void SetCommandLineText(const char *text);

} // namespace hostwin::kernel

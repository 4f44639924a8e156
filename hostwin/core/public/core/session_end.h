// The end of the session that a host's SIGTERM (or a terminal's SIGINT) asks for: on every
// driver the run then ends as a logoff ends a program, its windows destroyed, with exit 0.
#pragma once

namespace hostwin::core {

// Installs the handlers; once per process (core::Init).
void InstallSessionEnd();
// True from the moment the signal came; it stays true until the process ends. For parts that
// wait on their own clock (a sound's end, a driver's sleep).
bool SessionEnding();
// True once, for the one who then ends the session.
bool TakeSessionEnd();
// Readable once the signal came (a wait watches it; see core/wake.h); -1 when none.
int SessionEndFd();

} // namespace hostwin::core

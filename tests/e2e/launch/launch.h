/* Starting a program under the platform, tried again when the start itself fails. */
#ifndef E2E_LAUNCH_H
#define E2E_LAUNCH_H

#include <windows.h>

/* CreateProcessA with the program's own name and no inherited handles. On a loaded machine a
 * start under Wine once failed before the program ran: so a failed start is tried again, and
 * each failure is told on stderr with its error. A program that cannot start at all still
 * fails every try. */
BOOL LaunchProgram(const char *program, char *cmdline, PROCESS_INFORMATION *pi);

#endif

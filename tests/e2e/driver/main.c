/* Usage: driver SAVER.scr [FAULT_SAVER.exe]
 * Runs every scenario against the saver, each in a fresh process, one line per scenario,
 * and exits non-zero when any failed. VELMORA_E2E_ONLY=GROUP runs one group of scenarios
 * (modes, fullscreen, dismissal, preview, fault) while working on it. */
#include "driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char *SaverProgram;
const char *FaultSaverProgram;

int GroupSelected(const char *group) {
    const char *only = getenv("VELMORA_E2E_ONLY");
    return !only || !*only || strcmp(only, group) == 0;
}

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s SAVER.scr [FAULT_SAVER.exe]\n", argv[0]);
        return 2;
    }
    SaverProgram = argv[1];
    FaultSaverProgram = argc > 2 ? argv[2] : NULL;

    if (GroupSelected("modes"))
        RunModeScenarios();
    if (GroupSelected("fullscreen"))
        RunFullScreenScenarios();
    if (GroupSelected("dismissal"))
        RunDismissalScenarios();
    if (GroupSelected("preview"))
        RunPreviewScenarios();
    if (GroupSelected("fault"))
        RunFaultScenarios();
    return ReportSummary();
}

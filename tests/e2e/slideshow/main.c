/* Usage: slideshow_driver QUORVEXSCR2.scr
 * Runs every scenario against the program, each in a fresh process, one line per scenario,
 * and exits non-zero when any failed. SLIDESHOW_E2E_ONLY=GROUP (file, modes, window, cycle,
 * input) runs one group while working on it. */
#include "driver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char *SaverProgram;

static int GroupSelected(const char *group) {
    const char *only = getenv("SLIDESHOW_E2E_ONLY");
    return !only || !*only || strcmp(only, group) == 0;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s QUORVEXSCR2.scr\n", argv[0]);
        return 2;
    }
    SaverProgram = argv[1];
    if (GroupSelected("file"))
        RunProgramFileScenarios();
    if (GroupSelected("modes"))
        RunModeScenarios();
    if (GroupSelected("window"))
        RunWindowScenarios();
    if (GroupSelected("cycle"))
        RunCycleScenarios();
    if (GroupSelected("input"))
        RunInputScenarios();
    return ReportSummary();
}

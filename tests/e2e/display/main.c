/* Usage: display_driver SAVER.scr CASES.txt
 * Runs velmora's display checks, each in a fresh saver process, one line per check, and exits
 * non-zero when any failed. CASES.txt lists the pictures that run-display.sh made beside it. */
#include "display.h"

#include <stdio.h>

const char *SaverProgram;

int main(int argc, char **argv) {
    struct Scenario s;
    if (argc != 3) {
        fprintf(stderr, "usage: %s SAVER.scr CASES.txt\n", argv[0]);
        return 2;
    }
    SaverProgram = argv[1];
    ScenarioBegin(&s, "the pictures from the encoder are readable");
    if (!Expect(&s, LoadMedia(argv[2]), "cannot load the list %s (see above)", argv[2])) {
        ScenarioEnd(&s);
        return ReportSummary();
    }

    RunPictureScenarios();
    RunMissingScenario();
    RunFallbackScenarios();
    RunShippedScenario();
    ForgetSettings();
    return ReportSummary();
}

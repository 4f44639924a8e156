/* The report every end-to-end driver gives: one line per scenario ("PASS name" or
 * "FAIL name: the first failed expectation"), and the closing count. */
#ifndef VELMORA_E2E_REPORT_H
#define VELMORA_E2E_REPORT_H

struct Scenario {
    char name[160];
    char why[512];
};
void ScenarioBegin(struct Scenario *s, const char *fmt, ...);
/* Records the first failed expectation; returns cond so that callers can stop early. */
int Expect(struct Scenario *s, int cond, const char *fmt, ...);
int ScenarioFailed(const struct Scenario *s);
void ScenarioEnd(struct Scenario *s);
/* Prints the count; nonzero when a scenario failed or none ran (a run that checked nothing
 * has not passed). */
int ReportSummary(void);
/* Decimal text of a number of any width, for command tails. */
void FormatDecimal(char *out, unsigned long long value);

#endif

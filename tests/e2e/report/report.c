/*
 * Each scenario's name and first failure live in the caller's struct, the totals in two static
 * counters. ScenarioBegin must come first, as it empties the reason that Expect may fill.
 * ScenarioEnd then prints the line and counts it.
 */
#include "report.h"

#include <stdarg.h>
#include <stdio.h>

static int Passed, Failed;

void ScenarioBegin(struct Scenario *s, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(s->name, sizeof s->name, fmt, ap);
    va_end(ap);
    s->why[0] = 0;
}

int Expect(struct Scenario *s, int cond, const char *fmt, ...) {
    if (!cond && !s->why[0]) {
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(s->why, sizeof s->why, fmt, ap);
        va_end(ap);
    }
    return cond;
}

int ScenarioFailed(const struct Scenario *s) {
    return s->why[0] != 0;
}

void ScenarioEnd(struct Scenario *s) {
    if (s->why[0]) {
        printf("FAIL %s: %s\n", s->name, s->why);
        Failed++;
    } else {
        printf("PASS %s\n", s->name);
        Passed++;
    }
    fflush(stdout);
}

int ReportSummary(void) {
    printf("%d passed, %d failed\n", Passed, Failed);
    fflush(stdout);
    return Failed != 0 || Passed == 0;
}

void FormatDecimal(char *out, unsigned long long value) {
    char digits[24];
    int n = 0;
    /* Digits come out lowest first: 120 is stored as 0, 2, 1 and copied backwards. Testing after
       the first pass gives zero its one digit. */
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        *out++ = digits[--n];
    *out = 0;
}

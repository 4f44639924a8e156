/* A PAM module for the provider's tests: its account check and its credential step answer
   what the scenario asks through PAM_ANSWER_ACCOUNT and PAM_ANSWER_SETCRED (a PAM status by its
   number; unset: success). It logs each credential call's flags to PAM_ANSWER_LOG when set, so
   that a test sees the refresh was asked for. Authentication itself is pam_matrix's. */
#define PAM_SM_AUTH
#define PAM_SM_ACCOUNT
#include <security/pam_modules.h>

#include <stdio.h>
#include <stdlib.h>

static int Answer(const char *variable) {
    const char *value = getenv(variable);
    return value && *value ? atoi(value) : PAM_SUCCESS;
}

PAM_EXTERN int pam_sm_authenticate(pam_handle_t *handle, int flags, int argc, const char **argv) {
    (void)handle, (void)flags, (void)argc, (void)argv;
    return PAM_SUCCESS;
}

PAM_EXTERN int pam_sm_setcred(pam_handle_t *handle, int flags, int argc, const char **argv) {
    const char *log = getenv("PAM_ANSWER_LOG");
    (void)handle, (void)argc, (void)argv;
    if (log && *log) {
        FILE *file = fopen(log, "a");
        if (file) {
            fprintf(file, "setcred %d\n", flags & ~PAM_SILENT);
            fclose(file);
        }
    }
    return Answer("PAM_ANSWER_SETCRED");
}

PAM_EXTERN int pam_sm_acct_mgmt(pam_handle_t *handle, int flags, int argc, const char **argv) {
    (void)handle, (void)flags, (void)argc, (void)argv;
    return Answer("PAM_ANSWER_ACCOUNT");
}

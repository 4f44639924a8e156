/* PAM, service "velmora": the conversation answers every password prompt with the typed text
   and nothing else. The text lives in the caller's buffer only; PAM's own copy of it is wiped
   and freed by PAM when the conversation ends. */
#define _DEFAULT_SOURCE
#include "pam_check.h"

#include <security/pam_appl.h>

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Checks a typed password by running one PAM authentication for the account behind the process's
   real user id. CheckUserPassword finds that account through RealUserName and gives PAM the
   caller's buffer as conversation data; PAM then calls AnswerPrompts from inside pam_authenticate
   to collect copies of it. The PAM status becomes one of three verdicts, and the caller's buffer
   is wiped last. */
#define SERVICE_NAME "velmora"
#define NAME_BUFFER 4096

static int AnswerPrompts(int count, const struct pam_message **messages,
                         struct pam_response **responses, void *password) {
    struct pam_response *answers;
    int i;

    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    answers = calloc((size_t)count, sizeof *answers);
    if (!answers)
        return PAM_BUF_ERR;
    for (i = 0; i < count; i++) {
        const int style = messages[i]->msg_style;
        if (style != PAM_PROMPT_ECHO_OFF && style != PAM_PROMPT_ECHO_ON)
            continue; /* information and errors: the dialog shows its own message */
        answers[i].resp = strdup((const char *)password);
        if (!answers[i].resp) {
            /* Slot i is the one that failed, so the walk starts just below it: a failure at i = 2
               wipes and frees slots 1 and 0. Slots of skipped messages are still NULL from calloc. */
            while (--i >= 0)
                if (answers[i].resp) {
                    explicit_bzero(answers[i].resp, strlen(answers[i].resp));
                    free(answers[i].resp);
                }
            free(answers);
            return PAM_BUF_ERR;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

static int RealUserName(char *name, size_t size) {
    struct passwd entry, *found = NULL;
    char buffer[NAME_BUFFER];

    if (size == 0)
        return 0;
    name[0] = '\0';
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found ||
        !found->pw_name || strlen(found->pw_name) >= size)
        return 0;
    strcpy(name, found->pw_name);
    return 1;
}

void CurrentUserName(char *name, size_t size) {
    RealUserName(name, size);
}

/* The right password is not enough: a locked or lapsed account stays locked out, as with the
   lockers users trust. An expired password still unlocks (it is the user's, and changing it is
   the login's business, not the saver's). Credentials are refreshed once the user is known; a
   failed refresh does not keep the user out of their own session. */
static enum PasswordVerdict AccountVerdict(pam_handle_t *handle, int *status) {
    *status = pam_acct_mgmt(handle, 0);
    if (*status != PAM_SUCCESS && *status != PAM_NEW_AUTHTOK_REQD)
        return PASSWORD_UNCHECKED;
    (void)pam_setcred(handle, PAM_REFRESH_CRED);
    *status = PAM_SUCCESS;
    return PASSWORD_ACCEPTED;
}

enum PasswordVerdict CheckUserPassword(char *password, size_t size) {
    enum PasswordVerdict verdict = PASSWORD_UNCHECKED;
    char user[256];
    struct pam_conv conversation;
    pam_handle_t *handle = NULL;
    int status;

    if (!password || size == 0)
        return PASSWORD_UNCHECKED;
    if (memchr(password, '\0', size) && RealUserName(user, sizeof user)) {
        conversation.conv = AnswerPrompts;
        conversation.appdata_ptr = password;
        status = pam_start(SERVICE_NAME, user, &conversation, &handle);
        if (status == PAM_SUCCESS) {
            status = pam_authenticate(handle, 0);
            if (status == PAM_SUCCESS)
                verdict = AccountVerdict(handle, &status);
            else if (status == PAM_AUTH_ERR || status == PAM_MAXTRIES)
                verdict = PASSWORD_REFUSED;
            pam_end(handle, status);
        }
    }
    explicit_bzero(password, size);
    return verdict;
}

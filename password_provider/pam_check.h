/* The password check behind the provider's dialog: the system's own authentication of the user
   who runs the program. */
#ifndef PASSWORD_PROVIDER_PAM_CHECK_H
#define PASSWORD_PROVIDER_PAM_CHECK_H

#include <stddef.h>

enum PasswordVerdict {
    PASSWORD_ACCEPTED,
    PASSWORD_REFUSED,  /* the system says it is not the user's password */
    PASSWORD_UNCHECKED /* the check itself failed: no answer either way */
};

/* Checks `password` (size bytes of buffer, terminated within them) against the account of the
   process's real user, then wipes the whole buffer, whatever the outcome. */
enum PasswordVerdict CheckUserPassword(char *password, size_t size);

/* The name of the process's real user, for the prompt; empty when unknown. */
void CurrentUserName(char *name, size_t size);

#endif

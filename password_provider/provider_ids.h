/* Resource identifiers of the password provider. Shared by its .rc and its code, so it holds
   nothing but numbers. The provider's resources live in the same process as the saver's: its
   identifiers stay clear of every program's (a named dialog, strings from 0x7E00). */
#ifndef PASSWORD_PROVIDER_IDS_H
#define PASSWORD_PROVIDER_IDS_H

#define IDC_PASSWORD_PROMPT 100
#define IDC_PASSWORD_EDIT 101

#define IDS_PROVIDER_CAPTION 0x7E00
#define IDS_PASSWORD_WRONG 0x7E01
#define IDS_CHECK_FAILED 0x7E02
#define IDS_PROMPT_FORMAT 0x7E03

#endif

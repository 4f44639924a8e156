/* Resource numbers of velmora, shared by velmora.rc and the program code. */
#ifndef VELMORA_RESOURCE_IDS_H
#define VELMORA_RESOURCE_IDS_H

#define IDI_VELMORA 100

#define IDS_INI_FILE_NAME 1001
#define IDS_SAVER_NAME 1002
#define IDS_SAVER_ID 1007
#define IDS_HELP_FAILURE 1008

/* The settings dialog; its controls are named in config/dialog_ids.h. */
#define IDD_CONFIGURE 2003

#endif

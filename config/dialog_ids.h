/* The controls of the settings dialog, template 2003 in velmora.rc. */
#ifndef VELMORA_DIALOG_IDS_H
#define VELMORA_DIALOG_IDS_H

#define IDC_INTERVAL 101
#define IDC_WAVE_FILE 1007
#define IDC_BITMAP_FILE 1008
#define IDC_PLAY 1009
#define IDC_WAVE_NAME 1013
#define IDC_BITMAP_NAME 1014

/* No control bears it: a request for help. */
#define IDM_HELP 110

#endif

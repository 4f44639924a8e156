/* Resource identifiers of QuorvexSCR2, shared by the program, QuorvexSCR2.rc and the
 * end-to-end driver, which reads the pictures back from the program file. The resource
 * compiler reads this file without <windows.h>, so it holds only plain numbers. */
#ifndef QUORVEX_SLIDESHOW_IDS_H
#define QUORVEX_SLIDESHOW_IDS_H

/* The program icon and the slideshow window's class icon: one image for both. */
#define IDI_PROGRAM 100

/* The five pictures. */
#define IDB_MIDDLE 101
#define IDB_UPPER_LEFT 102
#define IDB_UPPER_RIGHT 103
#define IDB_LOWER_LEFT 104
#define IDB_LOWER_RIGHT 105

/* The application title, where classic savers keep their name for the system: string 1. */
#define IDS_APPLICATION_TITLE 1

/* Values of the version record, with the numbers the version-record format defines. */
#define VERSION_RECORD_ID 1
#define VERSION_FILE_FLAGS_MASK 0x3FL
#define VERSION_FILE_OS_WINDOWS32 0x4L
#define VERSION_FILE_TYPE_APP 0x1L

#endif

/* Resource numbers of fixtures.rc; the 24-bit picture is named "TRUE_COLOUR" instead. */
#ifndef HOSTWIN_GDI_FIXTURE_IDS_H
#define HOSTWIN_GDI_FIXTURE_IDS_H

#define IDB_BOTTOM_UP_8 101
#define IDB_TOP_DOWN_8 102
#define IDB_CORE_4 103
#define IDB_MONO_1 104

#endif

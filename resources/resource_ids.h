/* Resource numbers of velmora, shared by velmora.rc and the program code. */
#ifndef VELMORA_RESOURCE_IDS_H
#define VELMORA_RESOURCE_IDS_H

#define IDI_VELMORA 100

#endif

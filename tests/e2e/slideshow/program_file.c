/*
 * Reads the program file without running it and compares its resources with fixed expectations.
 * One scenario queries the version record through the version API, the other maps the file as data
 * and reads its icon group and title string. Both work on SaverProgram, which has to be set
 * beforehand.
 */
#include "driver.h"
#include "slideshow_ids.h"

#include <stdio.h>
#include <string.h>

/* What the system reads from the program file itself: its version record, its application
 * title and its icon. */

static const struct {
    const char *key, *value;
} VersionStrings[] = {
    {"FileDescription", "Windows 95 screen saver"},
    {"FileVersion", "1.00"},
    {"ProductVersion", "1.00"},
    {"ProductName", "QuorvexSCR - Quorvex Theme"},
    {"InternalName", "QuorvexSCR2"},
    {"OriginalFilename", "QuorvexSCR2.scr"},
};

static void RunVersionRecord(void) {
    static char record[8192];
    struct Scenario s;
    DWORD ignored = 0, size = GetFileVersionInfoSizeA(SaverProgram, &ignored);
    ScenarioBegin(&s, "the program file's version record");
    if (Expect(&s, size > 0 && size <= sizeof record, "no version record (size %lu)",
               (unsigned long)size) &&
        Expect(&s, GetFileVersionInfoA(SaverProgram, 0, size, record), "cannot read it")) {
        /* VerQueryValueA hands back pointers into record, so they need no freeing and hold only
           while record is unchanged. */
        WORD *translation = NULL;
        VS_FIXEDFILEINFO *fixed = NULL;
        UINT length = 0;
        size_t i;
        /* 0x10000 is major 1 in the high word and minor 0 in the low word, and the second half is
           0, so the file version must be 1.0.0.0. */
        if (Expect(&s, VerQueryValueA(record, "\\", (void **)&fixed, &length) && fixed,
                   "no fixed part"))
            Expect(&s,
                   fixed->dwFileVersionMS == 0x10000 && fixed->dwFileVersionLS == 0 &&
                       fixed->dwFileType == VFT_APP,
                   "file version %08lx.%08lx, type %lu", (unsigned long)fixed->dwFileVersionMS,
                   (unsigned long)fixed->dwFileVersionLS, (unsigned long)fixed->dwFileType);
        /* One translation is a pair of WORDs, language then code page, hence at least 4 bytes.
           0x409 is US English and 1252 the Western Windows code page. */
        if (Expect(&s,
                   VerQueryValueA(record, "\\VarFileInfo\\Translation", (void **)&translation,
                                  &length) &&
                       length >= 4,
                   "no translation"))
            Expect(&s, translation[0] == 0x409 && translation[1] == 1252,
                   "translation %04x, code page %u", translation[0], translation[1]);
        for (i = 0; i < sizeof VersionStrings / sizeof VersionStrings[0]; i++) {
            char path[96];
            const char *value = NULL;
            /* The block name is the same pair in hex: 0409 for the language and 04E4 for the code
               page (4 * 256 + 228 = 1252). */
            snprintf(path, sizeof path, "\\StringFileInfo\\040904E4\\%s", VersionStrings[i].key);
            if (!VerQueryValueA(record, path, (void **)&value, &length))
                value = NULL;
            Expect(&s, value && strcmp(value, VersionStrings[i].value) == 0,
                   "%s is \"%s\", expected \"%s\"", VersionStrings[i].key, value ? value : "",
                   VersionStrings[i].value);
        }
    }
    ScenarioEnd(&s);
}

#pragma pack(push, 2)
/* Laid over the raw resource bytes, so the layout must match them. With 2-byte packing an entry
   takes 14 bytes and the first one starts at offset 6; default alignment would pad the entry to 16
   and move it to offset 8. */
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroup {
    WORD reserved, type, count;
    struct IconGroupEntry entries[1];
};
#pragma pack(pop)

static void RunIconAndTitle(void) {
    struct Scenario s;
    HMODULE module = LoadLibraryExA(SaverProgram, NULL, LOAD_LIBRARY_AS_DATAFILE);
    ScenarioBegin(&s, "the program file's icon (32 x 32, 16 colours) and application title");
    if (Expect(&s, module != NULL, "cannot open %s", SaverProgram)) {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDI_PROGRAM), (LPCSTR)RT_GROUP_ICON);
        const struct IconGroup *group =
            found ? (const struct IconGroup *)LockResource(LoadResource(module, found)) : NULL;
        char title[64] = "";
        if (Expect(&s, group != NULL, "no icon %d", IDI_PROGRAM))
            Expect(&s,
                   group->count == 1 && group->entries[0].width == 32 &&
                       group->entries[0].height == 32 && group->entries[0].colours == 16,
                   "%u images, the first %ux%u with %u colours", group->count,
                   group->entries[0].width, group->entries[0].height, group->entries[0].colours);
        LoadStringA(module, IDS_APPLICATION_TITLE, title, sizeof title);
        Expect(&s, strcmp(title, "SCRNSAVE:QuorvexSCR") == 0, "application title \"%s\"", title);
        /* group points into the mapped file, so the module is released only after its last use. */
        FreeLibrary(module);
    }
    ScenarioEnd(&s);
}

void RunProgramFileScenarios(void) {
    RunVersionRecord();
    RunIconAndTitle();
}

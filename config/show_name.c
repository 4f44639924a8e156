/* The name boxes show a path without its drive and directory. The path is walked a whole
   character at a time, so in a multi-byte code page a trail byte is never taken for a
   separator or a dot. */
#include "show_name.h"

char NameText[81];

#define PART_CAPACITY 81

/* Copies the characters from `from` up to `to`, at most capacity - 1 of them, so that file
   name and extension together never outgrow NameText. */
static void CopyPart(LPSTR part, int capacity, LPCSTR from, LPCSTR to) {
    int n = 0;

    while (from < to && n < capacity - 1)
        part[n++] = *from++;
    part[n] = '\0';
}

/* Finds where the file name and the extension begin: after the drive ("x:"), after the last
   '\' or '/', and at the last '.' of what follows. Without a dot the extension is empty. */
static void SplitPath(LPCSTR path, LPCSTR *name, LPCSTR *extension) {
    LPCSTR at = path;
    LPCSTR next;
    LPCSTR dot = NULL;

    next = CharNextA(at);
    if (*at != '\0' && next == at + 1 && *next == ':')
        at = next + 1;
    *name = at;
    for (; *at != '\0'; at = CharNextA(at)) {
        if (*at == '\\' || *at == '/') {
            *name = at + 1;
            dot = NULL;
        } else if (*at == '.') {
            dot = at;
        }
    }
    *extension = dot != NULL ? dot : at;
}

void ShowName(HWND dialog, int box, LPCSTR path) {
    char fileName[PART_CAPACITY];
    char extension[PART_CAPACITY];
    LPCSTR name, dot, end;

    SplitPath(path, &name, &dot);
    for (end = dot; *end != '\0'; end = CharNextA(end))
        ;
    CopyPart(fileName, PART_CAPACITY, name, dot);
    CopyPart(extension, PART_CAPACITY - lstrlenA(fileName), dot, end);
    wsprintfA(NameText, "%s%s", fileName, extension);
    SetDlgItemTextA(dialog, box, NameText);
}

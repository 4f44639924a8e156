/* hostwin's Win32 declarations of the kernel: files, DOS paths, global memory, private profile
 * files, strings, named mutexes and modules loaded by name (LoadLibraryA, GetModuleHandleA,
 * GetProcAddress and FreeLibrary are in <windows.h>). Included by <windows.h>. */
#ifndef HOSTWIN_WINBASE_H
#define HOSTWIN_WINBASE_H

#include <stdarg.h>
#include <string.h>

/* Memory fills, as the platform's headers spell them. */
#define ZeroMemory(destination, length) memset((destination), 0, (length))
/* The arguments swap places on the way to memset: FillMemory(p, 16, 0xFF) becomes memset(p, 0xFF,
   16). Calling memset with this macro's order would set the wrong number of bytes. */
#define FillMemory(destination, length, fill) memset((destination), (fill), (length))
/* Expands to memcpy, so the two regions must not overlap; shifting data within one buffer needs
   memmove. */
#define CopyMemory(destination, source, length) memcpy((destination), (source), (length))

#ifdef __cplusplus
extern "C" {
#endif

/* ---- error codes of this area --------------------------------------------------------- */
/* Guarded: other areas may name the same codes. */
#ifndef ERROR_TOO_MANY_OPEN_FILES
#define ERROR_TOO_MANY_OPEN_FILES 4L
#endif
#ifndef ERROR_INVALID_DRIVE
#define ERROR_INVALID_DRIVE 15L
#endif
#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29L
#endif
#ifndef ERROR_READ_FAULT
#define ERROR_READ_FAULT 30L
#endif
#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif
#ifndef ERROR_HANDLE_DISK_FULL
#define ERROR_HANDLE_DISK_FULL 39L
#endif
#ifndef ERROR_BAD_NETPATH
#define ERROR_BAD_NETPATH 53L
#endif
#ifndef ERROR_FILE_EXISTS
#define ERROR_FILE_EXISTS 80L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_INVALID_NAME
#define ERROR_INVALID_NAME 123L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_DISCARDED
#define ERROR_DISCARDED 157L
#endif
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif
#ifndef ERROR_ALREADY_EXISTS
#define ERROR_ALREADY_EXISTS 183L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif

#ifndef MAX_PATH
/* The count includes the terminating null, so a buffer of this size holds a path of at most 259
   characters. */
#define MAX_PATH 260
#endif

/* ---- simple file calls --------------------------------------------------------------- */
#define HFILE_ERROR ((HFILE)-1)

/* The access mode sits in the low two bits and the share mode from bit 4 upwards, so one of each
   is combined with |: OF_READWRITE | OF_SHARE_DENY_NONE is 0x42. OF_READ is zero, so it can't be
   tested with &. */
#define OF_READ 0x00000000
#define OF_WRITE 0x00000001
#define OF_READWRITE 0x00000002
#define OF_SHARE_COMPAT 0x00000000
#define OF_SHARE_EXCLUSIVE 0x00000010
#define OF_SHARE_DENY_WRITE 0x00000020
#define OF_SHARE_DENY_READ 0x00000030
#define OF_SHARE_DENY_NONE 0x00000040

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite);
HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute);
/* The count is unsigned, so the HFILE_ERROR that Win32 returns on failure arrives as 0xFFFFFFFF.
   Compare with (UINT)HFILE_ERROR; a test for a result below zero can't succeed. */
UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);
UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes);
/* Both the offset and the resulting position are 32-bit signed, so positions beyond 2147483647
   can't be expressed. */
LONG WINAPI _llseek(HFILE hFile, LONG lOffset, int iOrigin);
HFILE WINAPI _lclose(HFILE hFile);

/* ---- file status by name ------------------------------------------------------------- */
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
/* Rule out INVALID_FILE_ATTRIBUTES before testing this bit: the failure value has every bit set,
   so a missing file would otherwise pass for a directory. */
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080

/* A 64-bit count of 100-nanosecond steps since 1601, split into halves. The struct is aligned to 4
   bytes, so join the halves by shifting rather than by casting its address to a 64-bit pointer. */
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

typedef enum _GET_FILEEX_INFO_LEVELS {
    GetFileExInfoStandard,
    GetFileExMaxInfoLevel
} GET_FILEEX_INFO_LEVELS;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    /* Widen this half to 64 bits before shifting it by 32, since DWORD has just 32 bits. High 1
       with low 0 means 4294967296 bytes. */
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
BOOL WINAPI GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                 LPVOID lpFileInformation);
UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);

/* ---- global memory ------------------------------------------------------------------- */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_INVALID_HANDLE 0x8000
/* Evaluates to 0x0042. A moveable block's handle is not its address, so GlobalLock has to supply
   the pointer. */
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
/* GlobalFlags */
#define GMEM_DISCARDED 0x4000
/* Masks the lock count out of a GlobalFlags result. GMEM_DISCARDED has the same value as the
   allocation flag GMEM_NOTIFY, so its meaning depends on which call the bits belong to. */
#define GMEM_LOCKCOUNT 0x00FF

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
LPVOID WINAPI GlobalLock(HGLOBAL hMem);
/* FALSE is also the normal result when the last lock goes away; GetLastError then gives NO_ERROR,
   which tells it from a failure. */
BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
/* Success is reported as NULL; a failure hands the same handle back. */
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);
UINT WINAPI GlobalFlags(HGLOBAL hMem);

/* ---- private profile files ----------------------------------------------------------- */
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                  LPCSTR lpFileName);
/* nSize counts the terminating null and the result does not. A value that doesn't fit is cut, and
   the result is then nSize - 1. */
DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
/* A null lpString deletes the key, and a null lpKeyName deletes the whole section. */
BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                       LPCSTR lpFileName);

/* ---- strings ------------------------------------------------------------------------- */
int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);

/* ---- named mutexes ------------------------------------------------------------------- */
typedef struct _SECURITY_ATTRIBUTES {
    /* Set to sizeof(SECURITY_ATTRIBUTES) before the structure is passed on. */
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
/* The wait did obtain the mutex, but its last owner ended without releasing it, so the data it
   guards may be half updated. ReleaseMutex is still due. */
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

/* If the name already exists, the call still returns a valid handle, and GetLastError gives
   ERROR_ALREADY_EXISTS. bInitialOwner is ignored in that case, so the caller must wait for
   ownership. */
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                           LPCSTR lpName);
BOOL WINAPI ReleaseMutex(HANDLE hMutex);
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
BOOL WINAPI CloseHandle(HANDLE hObject);

/* ---- modules ------------------------------------------------------------------------ */
/* A file was found for the module name but is no module that can be loaded. */
#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif

#ifdef __cplusplus
}
#endif

#endif /* HOSTWIN_WINBASE_H */

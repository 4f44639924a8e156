/* Profile-file contents whose readings the runtime must give exactly as the platform does: the
 * host's profile tests hold them among their rows, and tests/e2e/profile reads them under Wine;
 * the settings dialog shows the last table on both (tests/config, tests/e2e/config). Plain C,
 * for all of them. Every case is read from the section PROFILE_SECTION. */
#ifndef VELMORA_TESTS_PROFILE_CASES_H
#define VELMORA_TESTS_PROFILE_CASES_H

#include <windows.h>

/* The contents below spell this name out by hand, so a change here must be made in them too. */
#define PROFILE_SECTION "Velmora Screen Saver"
/* Expected as a result where the key or its section is not found. */
#define PROFILE_DEFAULT "c:\\Program Files\\Velmora\\Velmora.bmp"
/* A file's bytes and their number, NULs and all. */
#define PROFILE_BYTES(text) text, sizeof(text) - 1

/* GetPrivateProfileStringA with PROFILE_DEFAULT as the default. */
struct ProfileStringCase {
    const char *what;
    const char *content;
    /* Filled by PROFILE_BYTES together with content, so a row seems one item short. It leaves out
       the closing NUL. The macro needs a string literal: with a pointer, sizeof would give the
       pointer's size. */
    size_t length;
    const char *key;
    const char *expected;
};

/* The first section whose name matches, in any letter case, is the only one searched, so
   second.bmp is never reached. A line such as "[Other" without its bracket starts no section, so
   the BitFile after it still counts. In "[Velmora Screen Saver] ]" the name includes the first
   bracket and the blank, so it does not match. When adding rows, mind that a C hex escape swallows
   all hex digits that follow it: "\xBF" must not stand right before a letter from A to F. */
static const struct ProfileStringCase ProfileStringCases[] = {
    {"a UTF-8 byte order mark before the first section",
     PROFILE_BYTES("\xEF\xBB\xBF[Velmora Screen Saver]\r\nBitFile=c:\\bom.bmp\r\n"), "BitFile",
     "c:\\bom.bmp"},
    {"a byte order mark after the start is text",
     PROFILE_BYTES("\r\n\xEF\xBB\xBF[Velmora Screen Saver]\r\nBitFile=c:\\bom.bmp\r\n"), "BitFile",
     PROFILE_DEFAULT},
    {"lines ended by a carriage return alone",
     PROFILE_BYTES("[Velmora Screen Saver]\rSpeed=1\rBitFile=c:\\cr.bmp\r"), "BitFile",
     "c:\\cr.bmp"},
    {"a carriage return alone among CR LF line ends",
     PROFILE_BYTES("[Velmora Screen Saver]\r\nSpeed=1\rBitFile=c:\\mid.bmp\r\n"), "BitFile",
     "c:\\mid.bmp"},
    {"an unclosed section line leaves the section before it open",
     PROFILE_BYTES("[Velmora Screen Saver]\r\n[Other\r\nBitFile=c:\\still.bmp\r\n"), "BitFile",
     "c:\\still.bmp"},
    {"a section name runs to the last bracket of its line",
     PROFILE_BYTES("[Velmora Screen Saver] ]\r\nBitFile=c:\\x.bmp\r\n"), "BitFile",
     PROFILE_DEFAULT},
    {"two sections of one name in other letter case, the key only in the second",
     PROFILE_BYTES("[Velmora Screen Saver]\r\nSpeed=1\r\n[VELMORA screen SAVER]\r\n"
                   "BitFile=c:\\second.bmp\r\n"),
     "BitFile", PROFILE_DEFAULT},
    {"vertical tab, form feed and Ctrl+Z count as blanks",
     PROFILE_BYTES("[Velmora Screen Saver]\r\nBitFile=c:\\x.bmp\v\f\x1a\r\n"), "BitFile",
     "c:\\x.bmp"},
};

/* GetPrivateProfileIntA with 500 as the default. */
struct ProfileIntCase {
    const char *what;
    const char *content;
    size_t length;
    const char *key;
    /* Given back only when the key is not found. "0X1A" gives 0 instead, because the key is there
       and its number stops at the X. */
    INT fallback;
    /* Unsigned, as the function returns it, so -0x10 reads as 0xFFFFFFF0. */
    UINT expected;
};

/* In the first row Speed=1 belongs to no section, and the text after the closing bracket is
   ignored, so the answer is 2. 0x1FFFFFFFF keeps its low 32 bits. In the last row the 29
   characters are "0x", 26 zeros and the 1, so 2345 is dropped. */
static const struct ProfileIntCase ProfileIntCases[] = {
    {"an unclosed section line opens no section",
     PROFILE_BYTES(
         "[Velmora Screen Saver\r\nSpeed=1\r\n[Velmora Screen Saver] junk\r\nSpeed=2\r\n"),
     "Speed", 500, 2},
    {"a repeated section: only the first is read",
     PROFILE_BYTES("[Velmora Screen Saver]\r\nSound=1\r\n[velmora screen saver]\r\nSpeed=7\r\n"),
     "Speed", 500, 500},
    {"0x: hexadecimal", PROFILE_BYTES("[Velmora Screen Saver]\r\nHex=0x1A\r\n"), "Hex", 500, 26},
    {"0X is no mark of a base", PROFILE_BYTES("[Velmora Screen Saver]\r\nHex=0X1A\r\n"), "Hex", 500,
     0},
    {"0b: binary", PROFILE_BYTES("[Velmora Screen Saver]\r\nBin=0b101\r\n"), "Bin", 500, 5},
    {"0o: octal", PROFILE_BYTES("[Velmora Screen Saver]\r\nOct=0o17\r\n"), "Oct", 500, 15},
    {"a leading zero alone is decimal", PROFILE_BYTES("[Velmora Screen Saver]\r\nSpeed=017\r\n"),
     "Speed", 500, 17},
    {"a minus sign before a hexadecimal number",
     PROFILE_BYTES("[Velmora Screen Saver]\r\nHex=-0x10\r\n"), "Hex", 500, 0xFFFFFFF0u},
    {"a hexadecimal number wraps in 32 bits",
     PROFILE_BYTES("[Velmora Screen Saver]\r\nHex=0x1FFFFFFFF\r\n"), "Hex", 500, 0xFFFFFFFFu},
    {"control characters and blanks inside quotes go before the number",
     PROFILE_BYTES("[Velmora Screen Saver]\r\nSpeed=\"\x01\t 12\"\r\n"), "Speed", 500, 12},
    {"only the first 29 characters count",
     PROFILE_BYTES("[Velmora Screen Saver]\r\nHex=0x0000000000000000000000000012345\r\n"), "Hex",
     500, 1},
};

/* A velmora.ini edited by hand, and what the settings dialog then shows: the interval box and
 * the picture's name box. */
struct ProfileDialogCase {
    const char *what;
    const char *content;
    size_t length;
    /* Text, as the box shows it: a Speed of 0x1A in the file appears as decimal 26. */
    const char *interval;
    /* The file name without its folder: c:\pics\bom.bmp appears as bom.bmp. */
    const char *picture;
};

/* Where a setting is not found the dialog shows its default, 500 or Velmora.bmp. The row with a
   second section expects both, since only the first section is read and it holds neither key. */
static const struct ProfileDialogCase ProfileDialogCases[] = {
    {"an editor's byte order mark",
     PROFILE_BYTES(
         "\xEF\xBB\xBF[Velmora Screen Saver]\r\nSpeed=321\r\nBitFile=c:\\pics\\bom.bmp\r\n"),
     "321", "bom.bmp"},
    {"line ends of a carriage return alone",
     PROFILE_BYTES("[Velmora Screen Saver]\rSpeed=321\rBitFile=c:\\pics\\cr.bmp\r"), "321",
     "cr.bmp"},
    {"an unclosed section line before the real one",
     PROFILE_BYTES(
         "[Velmora Screen Saver\r\nSpeed=1\r\n[Velmora Screen Saver] junk\r\nSpeed=2\r\n"),
     "2", "Velmora.bmp"},
    {"the settings in a second section of the name",
     PROFILE_BYTES("[Velmora Screen Saver]\r\nSound=1\r\n[VELMORA SCREEN SAVER]\r\nSpeed=77\r\n"
                   "BitFile=c:\\pics\\second.bmp\r\n"),
     "500", "Velmora.bmp"},
    {"a hexadecimal interval", PROFILE_BYTES("[Velmora Screen Saver]\r\nSpeed=0x1A\r\n"), "26",
     "Velmora.bmp"},
};

#endif

// The runtime's registry: the Reg* functions, the registry file and the ways to set values.
#include "scenario.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <hostwin/testing.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace ht = hostwin::testing;

namespace {

// Gives the directory that holds registry.txt for the running process. HOSTWIN_HOME has to be set
// when this is called, since a string cannot be built from a null pointer; the tests call it only
// inside a scenario body.
std::string Home() {
    return std::getenv("HOSTWIN_HOME");
}

// A file that cannot be opened reads as an empty string and reports nothing. A check that some
// text is absent would then pass by itself, so pair it with a check for text that must be there,
// as the tests below do.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the key, or opens it when it exists, and leaves the handle for the caller to close. The
// check is an EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns one; after a failure the caller goes on with whatever handle it gets.
HKEY Create(HKEY root, const char *path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyA(root, path, &key), ERROR_SUCCESS) << path;
    return key;
}

// A value longer than the buffer fails with ERROR_MORE_DATA and the size it needs; a null
// buffer asks the size; the type is written whenever it is asked for.
TEST(Registry, QueryGivesTheSizeRulesOfWindows) {
    // One query of a six-byte value: whether a buffer is passed, the size claimed for it, the
    // status expected, and whether the bytes should arrive in the buffer.
    struct Case {
        bool buffer;
        DWORD room;
        LSTATUS status;
        bool copied;
    };
    // Rooms 5 and 6 sit on either side of the value's length. With a null buffer the room passed
    // in does not matter, so 0 and 100 both succeed, while a real buffer with room 0 is too small
    // and not a question about the size.
    const Case cases[] = {
        {false, 0, ERROR_SUCCESS, false},  {false, 100, ERROR_SUCCESS, false},
        {true, 0, ERROR_MORE_DATA, false}, {true, 5, ERROR_MORE_DATA, false},
        {true, 6, ERROR_SUCCESS, true},    {true, 64, ERROR_SUCCESS, true},
    };
    EXPECT_SCENARIO([&] {
        HKEY key = Create(HKEY_CURRENT_USER, "Software\\Test");
        // Five letters and their terminator: the stored length counts the final zero.
        const BYTE six[] = {'a', 'b', 'c', 'd', 'e', 0};
        ASSERT_EQ(RegSetValueExA(key, "Six", 0, REG_SZ, six, sizeof six), ERROR_SUCCESS);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(c.buffer) + " room " + std::to_string(c.room));
            BYTE data[64];
            // The filler differs from every byte of the value, so a buffer that was not written
            // can be told from one that was.
            std::memset(data, 0xEE, sizeof data);
            // The type starts as something other than REG_SZ, so the check below proves that the
            // call wrote it. The size goes in as the room and comes back as the length needed.
            DWORD type = 99, size = c.room;
            EXPECT_EQ(
                RegQueryValueExA(key, "Six", nullptr, &type, c.buffer ? data : nullptr, &size),
                c.status);
            // Type and size are checked for the failing rows too: with room 5 the call returns
            // ERROR_MORE_DATA, yet the size goes from 5 to 6 and the type becomes REG_SZ.
            EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(size, 6u);
            EXPECT_EQ(std::memcmp(data, six, sizeof six) == 0, c.copied);
            if (!c.copied) {
                EXPECT_EQ(data[0], 0xEE) << "a failed query leaves the buffer alone";
            }
        }
        // Room for four bytes is less than the value needs, but the calls below that pass it are
        // refused for another reason first, so none of them reports ERROR_MORE_DATA.
        DWORD size = 4;
        BYTE data[4];
        // With neither buffer nor size the call only asks whether the value exists. A buffer
        // without a size is refused, since its room would be unknown.
        EXPECT_EQ(RegQueryValueExA(key, "Six", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(RegQueryValueExA(key, "Six", nullptr, nullptr, data, nullptr),
                  ERROR_INVALID_PARAMETER);
        // The reserved argument must be a null pointer; a pointer to a zero is refused just the
        // same.
        DWORD reserved = 0;
        EXPECT_EQ(RegQueryValueExA(key, "Six", &reserved, nullptr, data, &size),
                  ERROR_INVALID_PARAMETER);
        EXPECT_EQ(RegQueryValueExA(key, "Seven", nullptr, nullptr, data, &size),
                  ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    });
}

// Keys and value names are found without regard to case and keep the spelling they were made
// with; each value keeps its type and bytes exactly.
TEST(Registry, NamesIgnoreCaseAndValuesKeepTypeAndBytes) {
    EXPECT_SCENARIO([] {
        HKEY made = Create(HKEY_CURRENT_USER, "Control Panel\\Desktop");
        const DWORD one = 1;
        ASSERT_EQ(RegSetValueExA(made, "ScreenSaveUsePassword", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE *>(&one), 4),
                  ERROR_SUCCESS);
        // Four binary bytes, so that the string written over them below changes both the type and
        // the length.
        const BYTE blob[] = {0, 1, 2, 0xFF};
        ASSERT_EQ(RegSetValueExA(made, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
        // A second write under another spelling replaces the value and keeps the first name.
        const BYTE sz[] = {'x', 0};
        ASSERT_EQ(RegSetValueExA(made, "BLOB", 0, REG_SZ, sz, sizeof sz), ERROR_SUCCESS);
        // The key is closed and then opened again by another spelling, so the lookup has to go
        // through the path and cannot lean on the first handle.
        RegCloseKey(made);

        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "CONTROL PANEL\\desktop", &key), ERROR_SUCCESS);
        DWORD value = 0, size = sizeof value, type = 0;
        EXPECT_EQ(RegQueryValueExA(key, "screensaveusepassword", nullptr, &type,
                                   reinterpret_cast<BYTE *>(&value), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(value, 1u);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        BYTE back[8] = {};
        // The size is both input and output, so it must be set back to the full room before each
        // query.
        size = sizeof back;
        EXPECT_EQ(RegQueryValueExA(key, "blob", nullptr, &type, back, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // Two bytes, 'x' and its terminator: nothing of the four-byte blob is left behind.
        EXPECT_EQ(size, 2u);
        RegCloseKey(key);
        // The expected text is one unbroken run, so it also fixes the order of the values: they
        // stand as they were first made, although Blob would come first by name. The header keeps
        // the spelling of the create, not that of the later open.
        const auto text = ReadFile(Home() + "/registry.txt");
        EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                            "\"ScreenSaveUsePassword\"=dword:0x00000001\n"
                            "\"Blob\"=\"x\"\n"),
                  std::string::npos)
            << text;
    });
}

// Only the letters A to Z fold in a key path, wherever they stand in it: the characters just
// outside them ('@' '[' and '`' '{'), and bytes with the top bit set, are found only as they
// are. The path is long enough to be lowered eight bytes at a time, with a rest.
TEST(Registry, KeyPathsFoldOnlyTheLettersAToZ) {
    EXPECT_SCENARIO([] {
        // The literal is split after \xFA because a hex escape takes in every hex digit that
        // follows, and the next letters, A to F, would count as digits. The whole path is 47
        // bytes, five groups of eight and seven left over.
        const std::string made = "Software\\Az@[`{\xC1\xDA\xE1\xFA"
                                 "AbCdEfGhIjKlMnOpQrStUvWxYz\\Q";
        HKEY key = Create(HKEY_CURRENT_USER, made.c_str());
        RegCloseKey(key);
        struct Case {
            std::string path;
            LSTATUS status;
        };
        // The first three paths differ from the made one only in the case of letters. Each of the
        // other eight swaps a single character for the one 0x20 away, the distance between 'A' and
        // 'a': '@' 0x40 with '`' 0x60, '[' 0x5B with '{' 0x7B, 0xC1 with 0xE1, 0xDA with 0xFA. The
        // high bytes are 'A', 'Z', 'a' and 'z' with the top bit set, so folding that ignored that
        // bit would wrongly match them.
        const Case cases[] = {
            {made, ERROR_SUCCESS},
            {"SOFTWARE\\aZ@[`{\xC1\xDA\xE1\xFA"
             "aBcDeFgHiJkLmNoPqRsTuVwXyZ\\q",
             ERROR_SUCCESS},
            {"software\\az@[`{\xC1\xDA\xE1\xFA"
             "abcdefghijklmnopqrstuvwxyz\\q",
             ERROR_SUCCESS},
            {"Software\\Az`[`{\xC1\xDA\xE1\xFA"
             "AbCdEfGhIjKlMnOpQrStUvWxYz\\Q",
             ERROR_FILE_NOT_FOUND},
            {"Software\\Az@{`{\xC1\xDA\xE1\xFA"
             "AbCdEfGhIjKlMnOpQrStUvWxYz\\Q",
             ERROR_FILE_NOT_FOUND},
            {"Software\\Az@[@{\xC1\xDA\xE1\xFA"
             "AbCdEfGhIjKlMnOpQrStUvWxYz\\Q",
             ERROR_FILE_NOT_FOUND},
            {"Software\\Az@[`[\xC1\xDA\xE1\xFA"
             "AbCdEfGhIjKlMnOpQrStUvWxYz\\Q",
             ERROR_FILE_NOT_FOUND},
            {"Software\\Az@[`{\xE1\xDA\xE1\xFA"
             "AbCdEfGhIjKlMnOpQrStUvWxYz\\Q",
             ERROR_FILE_NOT_FOUND},
            {"Software\\Az@[`{\xC1\xFA\xE1\xFA"
             "AbCdEfGhIjKlMnOpQrStUvWxYz\\Q",
             ERROR_FILE_NOT_FOUND},
            {"Software\\Az@[`{\xC1\xDA\xC1\xFA"
             "AbCdEfGhIjKlMnOpQrStUvWxYz\\Q",
             ERROR_FILE_NOT_FOUND},
            {"Software\\Az@[`{\xC1\xDA\xE1\xDA"
             "AbCdEfGhIjKlMnOpQrStUvWxYz\\Q",
             ERROR_FILE_NOT_FOUND},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.path);
            // Cleared for each row, so that a failed open cannot lead to closing the handle of an
            // earlier row again.
            key = nullptr;
            // Opened and not created: a create would make the missing key and succeed, hiding a
            // path that failed to match.
            EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, c.path.c_str(), 0, KEY_READ, &key),
                      c.status);
            if (key)
                RegCloseKey(key);
        }
    });
}

// A key name is checked wherever it stands in a path, and however long the path: a control
// character (0x01 to 0x1F) anywhere, an empty name or one of more than 255 characters makes
// the path bad; 0x20, 0x7F and bytes above are names' own characters.
TEST(Registry, KeyNamesAreCheckedWhereverTheyStand) {
    EXPECT_SCENARIO([] {
        // The longest name allowed; the row that adds one more 'n' makes it 256 characters and is
        // refused.
        const std::string long_name(255, 'n');
        struct Case {
            std::string path;
            LSTATUS status;
        };
        // The control characters stand at offsets 9, 11, 25 and 26 of their paths, at the start,
        // in the middle and at the end of a name, so a check that works on blocks of bytes meets
        // them in different places. A single backslash at the end is accepted, while two in a row
        // enclose an empty name and are refused.
        const std::vector<Case> cases = {
            {"Software\\Plain name", ERROR_SUCCESS},
            {"Software\\With \x7F and \x80\xFF", ERROR_SUCCESS},
            {"Software\\" + long_name, ERROR_SUCCESS},
            {"Software\\" + long_name + "n", ERROR_BAD_PATHNAME},
            {"Software\\Ab\x1F", ERROR_BAD_PATHNAME},
            {"Software\\Abcdefgh\\ijklmno\x01pqrstuv", ERROR_BAD_PATHNAME},
            {"Software\\Abcdefgh\\ijklmnop\x10", ERROR_BAD_PATHNAME},
            {std::string("Software\\Abcdefgh\\ij\0k", 23), ERROR_SUCCESS}, // ends at the NUL
            {"Software\\\x1F"
             "bcdefghijklmnopq",
             ERROR_BAD_PATHNAME},
            {"Software\\Abcdefghijklmnop\\\\q", ERROR_BAD_PATHNAME},
            {"Software\\Abcdefghijklmnop\\", ERROR_SUCCESS},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.path);
            HKEY key = nullptr;
            // Creating lets a good path succeed without the key having to exist beforehand, so the
            // status depends on the path alone.
            EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, c.path.c_str(), &key), c.status);
            if (key)
                RegCloseKey(key);
        }
    });
}

// Handles are checked: a closed or made-up handle, a root the runtime does not keep, a bad path.
TEST(Registry, HandlesAndPathsAreValidated) {
    EXPECT_SCENARIO([] {
        HKEY key = Create(HKEY_CURRENT_USER, "Software\\Test");
        // One handle is open although two keys, Software and Test, may have been made: ancestors
        // and the predefined root do not count. The test needs the count to start at zero.
        EXPECT_EQ(ht::OpenRegistryKeys(), 1);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        EXPECT_EQ(ht::OpenRegistryKeys(), 0);
        const BYTE b = 1;
        DWORD size = 1;
        BYTE data[1];
        // Starts as a non-null value, so that the null seen after the first failed open must have
        // been written by the call.
        HKEY sub = reinterpret_cast<HKEY>(std::uintptr_t{1});
        // In order: a handle already closed, a number that was not handed out, null, and two
        // predefined roots that are refused, unlike HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
        for (HKEY bad : {key, reinterpret_cast<HKEY>(std::uintptr_t{0x1234}),
                         static_cast<HKEY>(nullptr), HKEY_CLASSES_ROOT, HKEY_USERS}) {
            EXPECT_EQ(RegQueryValueExA(bad, "x", nullptr, nullptr, data, &size),
                      ERROR_INVALID_HANDLE);
            EXPECT_EQ(RegSetValueExA(bad, "x", 0, REG_BINARY, &b, 1), ERROR_INVALID_HANDLE);
            EXPECT_EQ(RegOpenKeyExA(bad, "Software", 0, KEY_READ, &sub), ERROR_INVALID_HANDLE);
            EXPECT_EQ(sub, nullptr) << "a failed open gives back null";
        }
        // A second close of the same handle is an error, whereas closing a predefined root
        // succeeds.
        EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
        EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software", nullptr), ERROR_INVALID_PARAMETER);

        struct PathCase {
            const char *path;
            LSTATUS status;
        };
        // Software\Test still exists here, because closing its handle does not delete the key. One
        // trailing backslash is accepted; a leading or a doubled one makes the path bad, which is
        // reported differently from a well-formed path to a missing key.
        const PathCase paths[] = {
            {"Software\\Test", ERROR_SUCCESS},           {"software\\test\\", ERROR_SUCCESS},
            {"Software\\Missing", ERROR_FILE_NOT_FOUND}, {"\\Software", ERROR_BAD_PATHNAME},
            {"Software\\\\Test", ERROR_BAD_PATHNAME},    {"Soft\x01ware", ERROR_BAD_PATHNAME},
        };
        for (const auto &p : paths) {
            SCOPED_TRACE(p.path);
            EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, p.path, 0, KEY_READ, &sub), p.status);
            if (p.status == ERROR_SUCCESS)
                RegCloseKey(sub);
        }
        // Back at zero: the opens that succeeded were closed, and the ones that failed left no
        // handle behind.
        EXPECT_EQ(ht::OpenRegistryKeys(), 0);
    });
}

// A handle can do what it was opened for and no more; creating reports whether the key is new.
TEST(Registry, RightsOfAHandleAndTheDispositionOfACreate) {
    EXPECT_SCENARIO([] {
        HKEY key = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Test", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
        RegCloseKey(key);
        // The same key in another spelling, this time for writing only. Rights belong to the
        // handle and not to the key, so having been made with KEY_ALL_ACCESS does not help this
        // second handle.
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\TEST", 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
        const BYTE b = 7;
        // The empty name stands for the key's default value, which the queries below reach by a
        // null name as well.
        EXPECT_EQ(RegSetValueExA(key, "", 0, REG_BINARY, &b, 1), ERROR_SUCCESS);
        DWORD size = 1;
        BYTE data = 0;
        // The value exists and the buffer fits, so the refusal can only come from the missing
        // right to read.
        EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, &data, &size),
                  ERROR_ACCESS_DENIED);
        RegCloseKey(key);

        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Test", 0, KEY_READ, &key),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, &data, &size), ERROR_SUCCESS);
        EXPECT_EQ(data, 7) << "the default value, by a null or an empty name";
        // A handle for reading may not set, delete or create. The default value exists, so the
        // delete is not refused for want of it, and the create asks for no more than KEY_READ on
        // the new key: what counts is the right of the parent handle.
        EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_BINARY, &b, 1), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteValueA(key, ""), ERROR_ACCESS_DENIED);
        HKEY sub = nullptr;
        EXPECT_EQ(RegCreateKeyExA(key, "Sub", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr),
                  ERROR_ACCESS_DENIED);
        RegCloseKey(key);

        // RegOpenKeyA takes no rights, and its handle can do both: the delete below succeeds, and
        // the query answers that the value is missing, not that access is denied.
        ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Test", &key), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueA(key, nullptr), ERROR_SUCCESS);
        // Deleting the default value a second time reports it missing, and the query by the empty
        // name agrees that it is gone.
        EXPECT_EQ(RegDeleteValueA(key, nullptr), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, &data, &size), ERROR_FILE_NOT_FOUND);
        // One byte is promised but the pointer is null, which is an error of its own kind.
        EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_BINARY, nullptr, 1), ERROR_NOACCESS);
        RegCloseKey(key);
    });
}

// Processes of the same home share the registry: a handle sees what another process wrote
// after it was opened, and every kind of value comes back exactly from the file.
TEST(Registry, TheFileIsSharedAndReadBackExactly) {
    // Made outside the scenarios and passed to each of them, so that all their processes use the
    // same registry file.
    const std::string home = scenario::MakeTempDir();
    struct Written {
        const char *name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // Names and data chosen to strain a text file read line by line: quotes, backslashes, an
    // equals sign and a line break inside names, strings with no terminator or with inner zeros,
    // an empty name, an empty value, a type without a name, and a REG_DWORD of two bytes that must
    // not grow to four. The bytes 78 56 34 12 are the number 0x12345678, lowest byte first.
    const std::vector<Written> values = {
        {"plain", REG_SZ, {'h', 'i', 0}},
        {"quote \" and \\ and =", REG_SZ, {'a', '"', '\\', '\n', 0x7F, 0xE9, 0}},
        {"no terminator", REG_SZ, {'a', 'b'}},
        {"inner nul", REG_SZ, {'a', 0, 'b', 0}},
        {"", REG_EXPAND_SZ, {'%', 'x', '%', 0}},
        {"multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
        {"short dword", REG_DWORD, {1, 2}},
        {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"binary", REG_BINARY, {}},
        {"odd type", 0x1234, {9}},
        {"line\nbreak", REG_BINARY, {0, 0xFF}},
    };
    EXPECT_SCENARIO(
        [] {
            // This process only makes the key and ends, so the next one can find it through the
            // file alone.
            HKEY key = Create(HKEY_CURRENT_USER, "Shared");
            RegCloseKey(key);
        },
        {.home = home});
    EXPECT_SCENARIO(
        [&] {
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Shared", &key), ERROR_SUCCESS);
            // Another process writes while this one holds the key open.
            EXPECT_SCENARIO(
                [&] {
                    HKEY other = Create(HKEY_CURRENT_USER, "Shared");
                    // The empty binary value is passed with length 0 and a data pointer that may
                    // be null, which has to be accepted; null with a length of 1 is refused in the
                    // test of rights.
                    for (const auto &v : values)
                        ASSERT_EQ(RegSetValueExA(other, v.name, 0, v.type, v.data.data(),
                                                 static_cast<DWORD>(v.data.size())),
                                  ERROR_SUCCESS);
                    RegCloseKey(other);
                },
                {.home = home});
            // Read through the handle opened before these values existed, so the runtime has to
            // notice the other process's writes by itself.
            for (const auto &v : values) {
                SCOPED_TRACE(v.name);
                BYTE data[32];
                DWORD type = 0, size = sizeof data;
                ASSERT_EQ(RegQueryValueExA(key, v.name, nullptr, &type, data, &size),
                          ERROR_SUCCESS);
                EXPECT_EQ(type, v.type);
                // Comparing by the size returned catches a lost or added terminator: "no
                // terminator" must come back as two bytes and "inner nul" as four.
                EXPECT_EQ(std::vector<BYTE>(data, data + size), v.data);
            }
            RegCloseKey(key);
        },
        {.home = home});
    // Written whole and then renamed: no temporary file stays behind.
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(home))
        files.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before the comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"registry.lock", "registry.txt"}));
}

// A file written by hand is read as far as it can be; lines it cannot read are skipped.
TEST(Registry, AHandWrittenFileIsReadLineByLine) {
    const std::string home = scenario::MakeTempDir();
    {
        // The inner block closes the file, and so flushes it, before the scenario starts a process
        // that reads it.
        std::ofstream file(home + "/registry.txt");
        // Good and bad lines are mixed, with both kinds of line ending. Short root names in any
        // case and blanks around the equals sign are accepted. A bad value costs only its own
        // line, but a section header with an unknown root or an empty key name also drops the
        // values below it, until the next good header.
        file << "; made by hand\r\n"
                "[hkcu\\Control Panel\\Desktop]\r\n"
                "\"ScreenSaveUsePassword\"=dword:1\r\n"
                "\"Broken\"=dword:zz\n"
                "\"Unterminated=sz:x\n"
                "garbage line\n"
                "\"Text\" = sz:plain text\n"
                "[HKEY_NOWHERE\\Key]\n"
                "\"Lost\"=dword:1\n"
                "[HKLM\\Software\\\\Bad]\n"
                "\"AlsoLost\"=dword:1\n"
                "[HKEY_LOCAL_MACHINE\\Software]\n"
                "\"Hex\"=hex(2):41, 00\n";
        // A name no call could ever ask for: cut short by a NUL.
        file << std::string("\"Cut\0Name\"=dword:1\n", 19);
    }
    EXPECT_SCENARIO(
        [] {
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &key),
                      ERROR_SUCCESS);
            DWORD value = 0, size = sizeof value;
            EXPECT_EQ(RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, nullptr,
                                       reinterpret_cast<BYTE *>(&value), &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(value, 1u);
            char text[32] = {};
            size = sizeof text;
            EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr,
                                       reinterpret_cast<BYTE *>(text), &size),
                      ERROR_SUCCESS);
            EXPECT_STREQ(text, "plain text");
            // Reset before every query, since the one before has overwritten it with the length of
            // its own value.
            size = sizeof text;
            EXPECT_EQ(RegQueryValueExA(key, "Broken", nullptr, nullptr,
                                       reinterpret_cast<BYTE *>(text), &size),
                      ERROR_FILE_NOT_FOUND);
            RegCloseKey(key);
            ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software", &key), ERROR_SUCCESS);
            DWORD type = 0;
            size = sizeof text;
            EXPECT_EQ(
                RegQueryValueExA(key, "Hex", nullptr, &type, reinterpret_cast<BYTE *>(text), &size),
                ERROR_SUCCESS);
            // The number in hex(2) is the value's type, and 2 is REG_EXPAND_SZ; "41, 00" gives two
            // bytes, the blank between them being skipped.
            EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
            EXPECT_EQ(size, 2u);
            size = sizeof text;
            // The value under the bad header must not slip into a neighbouring key such as
            // Software.
            EXPECT_EQ(RegQueryValueExA(key, "AlsoLost", nullptr, nullptr,
                                       reinterpret_cast<BYTE *>(text), &size),
                      ERROR_FILE_NOT_FOUND);
            // A write keeps every value that was read, and only those.
            const DWORD one = 1;
            // A write to one key stores the whole registry again, which is why values of both
            // roots are looked for in the file afterwards: Hex from HKEY_LOCAL_MACHINE and Text
            // from HKEY_CURRENT_USER.
            EXPECT_EQ(RegSetValueExA(key, "New", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one),
                                     sizeof one),
                      ERROR_SUCCESS);
            RegCloseKey(key);
            const auto written = ReadFile(Home() + "/registry.txt");
            EXPECT_NE(written.find("\"Hex\"="), std::string::npos) << written;
            EXPECT_NE(written.find("\"Text\"="), std::string::npos) << written;
            // The value whose name holds a NUL is dropped when the file is written again, and no
            // zero byte gets into the new file.
            EXPECT_EQ(written.find("Cut"), std::string::npos) << written;
            EXPECT_EQ(written.find('\0'), std::string::npos);
        },
        {.home = home});
}

// A process that has read the file sees every later change of it: a file written in place
// (same inode) with another size, or the same size at a later time, a replaced one, and none.
TEST(Registry, AFileChangedUnderAProcessIsReadAgain) {
    EXPECT_SCENARIO([] {
        const std::string path = Home() + "/registry.txt";
        HKEY key = Create(HKEY_CURRENT_USER, "Watched");
        // Six bytes, "first" with its terminator. After this write the process knows the file's
        // contents, so each change below has to be noticed as a change.
        ASSERT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE *>("first"), 6),
                  ERROR_SUCCESS);
        // Rewrites the file without replacing it: opening with trunc empties it but keeps the
        // inode, which the comparison of the two stat results confirms. With "later" set, the
        // modification time is also moved to ten seconds past the old one.
        const auto in_place = [&](const std::string &text, bool later) {
            struct stat before {};
            ASSERT_EQ(stat(path.c_str(), &before), 0);
            {
                std::fstream file(path, std::ios::in | std::ios::out | std::ios::trunc);
                file << text;
            }
            struct stat after {};
            ASSERT_EQ(stat(path.c_str(), &after), 0);
            ASSERT_EQ(after.st_ino, before.st_ino) << "written in place";
            if (later) {
                // A time well past the write's own, as a clock of coarse steps may not move.
                const timespec times[2] = {{before.st_mtim.tv_sec + 10, 0},
                                           {before.st_mtim.tv_sec + 10, 0}};
                ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            }
        };
        // Writes a second file and renames it over the first. Both exist at the same moment, so
        // the new one must have another inode.
        const auto replaced = [&](const std::string &text) {
            {
                std::ofstream file(path + ".new");
                file << text;
            }
            ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
        };
        struct Case {
            const char *what;
            std::function<void()> change;
            const char *value; // null: no such value any more
        };
        // The rows run in this order and each starts from the file the one before left. "second"
        // and "thirds" have six letters each, so the length stays the same and only the time tells
        // them apart; "fourth" keeps the length again but comes as a new file.
        const Case cases[] = {
            {"in place, longer", [&] { in_place("[HKCU\\Watched]\n\"v\"=sz:second\n", false); },
             "second"},
            {"in place, same size, later",
             [&] { in_place("[HKCU\\Watched]\n\"v\"=sz:thirds\n", true); }, "thirds"},
            {"replaced", [&] { replaced("[HKCU\\Watched]\n\"v\"=sz:fourth\n"); }, "fourth"},
            {"removed", [&] { std::filesystem::remove(path); }, nullptr},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            c.change();
            char text[16] = {};
            DWORD size = sizeof text;
            // The same handle is used for every row, without being opened again.
            const LSTATUS status =
                RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE *>(text), &size);
            if (c.value) {
                EXPECT_EQ(status, ERROR_SUCCESS);
                EXPECT_STREQ(text, c.value);
            } else {
                // With the file gone the key is gone too, but the handle is still a known one, so
                // the status is neither ERROR_INVALID_HANDLE nor that of a missing value.
                EXPECT_EQ(status, ERROR_KEY_DELETED);
            }
        }
        RegCloseKey(key);
    });
}

// A key is made with every missing ancestor, each found in any case afterwards, and the file
// lists the keys in the order of their lower-case paths. A key made under ancestors spelled
// in another case keeps their spelling for them.
TEST(Registry, KeysAreMadeWithTheirAncestorsAndListedByLowerCasePath) {
    EXPECT_SCENARIO([] {
        struct Made {
            const char *path;
            DWORD disposition;
        };
        // The first row makes three keys at once, which the second proves by finding Ax\C already
        // there under another spelling. The last row makes fG and h below ancestors spelled aX and
        // c, whose first spelling, Ax and C, has to survive.
        const Made made[] = {
            {"Ax\\C\\D", REG_CREATED_NEW_KEY},
            {"AX\\c", REG_OPENED_EXISTING_KEY},
            {"_x", REG_CREATED_NEW_KEY},
            {"Ax\\C\\E", REG_CREATED_NEW_KEY},
            {"b", REG_CREATED_NEW_KEY},
            {"aX\\c\\d", REG_OPENED_EXISTING_KEY},
            {"aX\\c\\fG\\h", REG_CREATED_NEW_KEY},
        };
        for (const auto &m : made) {
            SCOPED_TRACE(m.path);
            HKEY key = nullptr;
            DWORD disposition = 0;
            ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, m.path, 0, nullptr, 0, KEY_ALL_ACCESS,
                                      nullptr, &key, &disposition),
                      ERROR_SUCCESS);
            EXPECT_EQ(disposition, m.disposition);
            RegCloseKey(key);
        }
        // Opening for reading makes nothing, so success shows that the key was already there.
        const auto expect_opened = [](std::initializer_list<const char *> paths) {
            for (const char *path : paths) {
                HKEY key = nullptr;
                EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS)
                    << path;
                RegCloseKey(key);
            }
        };
        expect_opened({"ax", "AX\\C", "Ax\\c\\d", "_X", "B", "ax\\c\\e"});
        HKEY key = nullptr;
        // D exists only below Ax\C: a key is found by its whole path and not by its last name.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Ax\\D", 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND);
        // '_' lies between the upper and the lower case letters. A key with nothing but keys
        // below it has no section: the sections below make it.
        const std::string file = Home() + "/registry.txt";
        const auto text = ReadFile(file);
        // By lower-case path "_x" (0x5F) comes before "ax" (0x61), whereas sorting the names as
        // spelled would put "Ax" (0x41) first. The run is unbroken, so it also shows that Ax, Ax\C
        // and Ax\C\fG have no section of their own. The empty root HKEY_LOCAL_MACHINE has one,
        // while HKEY_CURRENT_USER, with keys below it, has none.
        EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\_x]\n"
                            "\n[HKEY_CURRENT_USER\\Ax\\C\\D]\n"
                            "\n[HKEY_CURRENT_USER\\Ax\\C\\E]\n"
                            "\n[HKEY_CURRENT_USER\\Ax\\C\\fG\\h]\n"
                            "\n[HKEY_CURRENT_USER\\b]\n"
                            "\n[HKEY_LOCAL_MACHINE]\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("[HKEY_CURRENT_USER]"), std::string::npos) << text;
        EXPECT_EQ(text.find("[HKEY_CURRENT_USER\\Ax]"), std::string::npos) << text;
        // Read again from the file (a replaced file is read anew), every key is there, each
        // ancestor spelled as it was made.
        { std::ofstream(file + ".new", std::ios::binary) << text; }
        ASSERT_EQ(std::rename((file + ".new").c_str(), file.c_str()), 0);
        // Ax\C\fG has no section in the file, so finding it after the reload shows that ancestors
        // are rebuilt from the paths of the keys below them.
        expect_opened({"ax", "AX\\C", "Ax\\c\\d", "ax\\c\\fg", "_X", "B"});
        // An ancestor given a value has a section again, spelled as it was made.
        HKEY ax = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "ax\\c", 0, KEY_ALL_ACCESS, &ax), ERROR_SUCCESS);
        const DWORD one = 1;
        ASSERT_EQ(RegSetValueExA(ax, "One", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one),
                                 sizeof one),
                  ERROR_SUCCESS);
        RegCloseKey(ax);
        const auto written = ReadFile(file);
        EXPECT_NE(written.find("\n[HKEY_CURRENT_USER\\Ax\\C]\n\"One\"=dword:"), std::string::npos)
            << written;
    });
}

// A write that fails keeps none of its change, whether the registry came from a file or there
// was no file yet, and the next write that succeeds keeps everything from before it.
TEST(Registry, AFailedWriteKeepsNoneOfItsChange) {
    // The two ways differ in what a failed write must fall back to: the contents of an existing
    // file, or no registry file at all.
    for (const bool file_first : {false, true}) {
        SCOPED_TRACE(file_first ? "from a file" : "no file yet");
        EXPECT_SCENARIO([&] {
            const DWORD one = 1;
            HKEY key = nullptr;
            if (file_first) {
                key = Create(HKEY_CURRENT_USER, "Kept");
                ASSERT_EQ(RegSetValueExA(key, "Old", 0, REG_DWORD,
                                         reinterpret_cast<const BYTE *>(&one), sizeof one),
                          ERROR_SUCCESS);
                // Armed only once Kept and Old are stored, so that the write of Lost is the one
                // that fails.
                ht::FailRuntimeWrite(1);
                EXPECT_NE(RegSetValueExA(key, "Lost", 0, REG_DWORD,
                                         reinterpret_cast<const BYTE *>(&one), sizeof one),
                          ERROR_SUCCESS);
            } else {
                ht::FailRuntimeWrite(1);
                EXPECT_NE(RegCreateKeyA(HKEY_CURRENT_USER, "Kept", &key), ERROR_SUCCESS);
                // The failed create must leave no trace in memory, where the open would find the
                // key, nor on disk, where no file may appear.
                EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Kept", &key), ERROR_FILE_NOT_FOUND);
                EXPECT_FALSE(std::filesystem::exists(Home() + "/registry.txt"));
                key = Create(HKEY_CURRENT_USER, "Kept");
            }
            DWORD size = sizeof one;
            BYTE data[4];
            // When there was no file, Lost was not written at all and is simply missing. In the
            // other way this proves that the refused value was taken back from memory.
            EXPECT_EQ(RegQueryValueExA(key, "Lost", nullptr, nullptr, data, &size),
                      ERROR_FILE_NOT_FOUND);
            // This write stores the whole registry, so a Lost still held somewhere in memory would
            // now reach the file.
            ASSERT_EQ(RegSetValueExA(key, "New", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one),
                                     sizeof one),
                      ERROR_SUCCESS);
            RegCloseKey(key);
            const auto text = ReadFile(Home() + "/registry.txt");
            EXPECT_EQ(text.find("Lost"), std::string::npos) << text;
            EXPECT_NE(text.find("\"New\""), std::string::npos) << text;
            // Old has to be in the file exactly when it was written before the failure, so one
            // check serves both ways.
            EXPECT_EQ(text.find("\"Old\"") != std::string::npos, file_first) << text;
        });
    }
}

// HOSTWIN_REGISTRY_SET writes values before the program's first registry call.
TEST(Registry, ValuesCanBeSetFromTheEnvironment) {
    // The text given to the environment variable, whether ScreenSaveUsePassword should exist
    // afterwards, and its type and bytes when it does.
    struct Case {
        const char *entry;
        bool set;
        DWORD type;
        std::vector<BYTE> data;
    };
    // A dword may be decimal or hexadecimal, so 0x10 gives 16, and sz:1 stores the character '1'
    // with a terminator, not the number. 4294967296 is 2 to the power 32, one more than a DWORD
    // holds, and is refused, as are an unknown type and an unknown root. Entries are divided by a
    // semicolon or a line break and applied in order, so the "-" after the first entry deletes
    // what that entry had set.
    const Case cases[] = {
        {"HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=dword:1",
         true,
         REG_DWORD,
         {1, 0, 0, 0}},
        {"HKEY_CURRENT_USER\\Control Panel\\Desktop\\ScreenSaveUsePassword=dword:0x10",
         true,
         REG_DWORD,
         {16, 0, 0, 0}},
        {"hkcu\\control panel\\desktop\\ScreenSaveUsePassword=sz:1", true, REG_SZ, {'1', 0}},
        {"HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=hex:01", true, REG_BINARY, {1}},
        {"HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=dword:4294967296", false, 0, {}},
        {"HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=word:1", false, 0, {}},
        {"HKXX\\Control Panel\\Desktop\\ScreenSaveUsePassword=dword:1", false, 0, {}},
        {"HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=dword:1;"
         "HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=-",
         false,
         0,
         {}},
        {"HKCU\\Other\\x=dword:2\nHKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=dword:3",
         true,
         REG_DWORD,
         {3, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // One scenario for each row: the rows that expect no value rely on starting without those
        // set by earlier rows.
        EXPECT_SCENARIO([&] {
            // Must come before the first registry call below, as the values are taken in by then.
            setenv("HOSTWIN_REGISTRY_SET", c.entry, 1);
            HKEY key = nullptr;
            BYTE data[8];
            DWORD type = 0, size = sizeof data;
            const LSTATUS opened = RegOpenKeyA(HKEY_CURRENT_USER, "Control Panel\\Desktop", &key);
            // A refused entry may leave the key itself missing, so a failed open counts as "not
            // set" in the same way as a missing value does.
            const LSTATUS status =
                opened == ERROR_SUCCESS
                    ? RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, &type, data, &size)
                    : opened;
            EXPECT_EQ(status == ERROR_SUCCESS, c.set) << status;
            // Type, size and data are looked at only after a query that should succeed, since the
            // buffer is not filled in beforehand.
            if (c.set) {
                EXPECT_EQ(type, c.type);
                EXPECT_EQ(std::vector<BYTE>(data, data + size), c.data);
            }
        });
    }
}

} // namespace

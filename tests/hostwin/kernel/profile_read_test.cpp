// What the profile reads give for stored INI contents, as the settings store relies on them and
// as the platform answers them (tests/e2e/profile checks the rows from profile_cases.h there).
#include "fresh.h"
#include "profile_cases.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

const char kSection[] = "Velmora Screen Saver";
const char kIni[] = "velmora.ini";
const char kDefault[] = "c:\\Program Files\\Velmora\\Velmora.bmp";

std::string Header() {
    return std::string("[") + kSection + "]\r\n";
}

// Puts the content where a bare kIni is looked for, in the Windows directory. Without content it
// writes nothing, so a missing file stays distinct from an empty one.
void Store(const std::optional<std::string> &content) {
    if (content)
        fresh::WriteFile(hostwin::testing::WindowsDirectoryPath() + "/" + kIni, *content);
}

// One read of one key. The length of expected is also the result the call must return, so expected
// has to be the text as cut to size, not the stored value. Rows that leave out size and fallback
// get an 80-byte buffer and kDefault.
struct StringCase {
    const char *what;
    std::optional<std::string> content; // none: no file
    const char *key;
    std::string expected;
    DWORD size = 80;
    const char *fallback = kDefault;
};

// Builds the rows at run time because several need long or binary contents. A row whose text holds
// a NUL must give its length: "BitFile=ab\0cd\r\n" is 8 + 2 + 1 + 2 + 2 = 15 bytes, and without
// the 15 the string would end at "ab".
std::vector<StringCase> StringCases() {
    std::vector<StringCase> cases;
    // 3 + 77 = 80 characters, one more than an 80-byte buffer can hold beside the terminator, so
    // 79 come back.
    const std::string path80 = "c:\\" + std::string(77, 'p');
    const std::string megabyte(1 << 20, 'z');
    // Everything behind the first NUL of a line is no part of it.
    static const char binary[] = "\x01\x02\xff\xfe\0\0[Velmora Screen Saver]\0BitFile=no\x80\x81";
    // The explicit length keeps the embedded NULs, and the - 1 leaves out the terminator that the
    // compiler adds to the literal.
    const std::string junk(binary, sizeof binary - 1);
    // A file is read 64 KiB at a time: this CR is the last byte of the first read, its LF the
    // first of the next.
    const std::string split_pad(65535 - Header().size() - 4, 'x');
    // The split rows depend on exact lengths. Header() is 24 bytes and "Pad=" is 4, so split_pad
    // has 65535 - 24 - 4 = 65507 characters, and the CR lands at offset 65535, the last byte of
    // the first 65536. The row with "BitFile=" has a key text 4 bytes longer and therefore drops 4
    // characters of padding with substr(4). A change to kSection is absorbed by Header().size(),
    // but a different key needs its own correction.
    cases = {
        {"missing file", std::nullopt, "BitFile", kDefault},
        {"missing section", "[Other]\r\nBitFile=c:\\x.bmp\r\n", "BitFile", kDefault},
        {"missing key", Header() + "Speed=5\r\n", "BitFile", kDefault},
        {"empty value is empty, not the default", Header() + "WavFile=\r\n", "WavFile", ""},
        {"blanks around the equals sign and the value",
         Header() + "  BitFile \t=  c:\\a b.bmp \t\r\n", "BitFile", "c:\\a b.bmp"},
        {"double quotes", Header() + "BitFile=\"c:\\q.bmp\"\r\n", "BitFile", "c:\\q.bmp"},
        {"single quotes", Header() + "BitFile='c:\\q.bmp'\r\n", "BitFile", "c:\\q.bmp"},
        {"one pair of quotes only", Header() + "BitFile=\"\"x\"\"\r\n", "BitFile", "\"x\""},
        {"unmatched quotes stay", Header() + "BitFile=\"x'\r\n", "BitFile", "\"x'"},
        {"comment lines",
         Header() + ";BitFile=c:\\no.bmp\r\n  ; BitFile=c:\\no2.bmp\r\nBitFile=c:\\yes.bmp\r\n",
         "BitFile", "c:\\yes.bmp"},
        {"a section name in a comment is no section",
         "[Other]\r\n;[Velmora Screen Saver]\r\nBitFile=c:\\no.bmp\r\n", "BitFile", kDefault},
        {"names without regard to case", "[velmora SCREEN saver]\r\nbitFILE=c:\\x.bmp\r\n",
         "BitFile", "c:\\x.bmp"},
        {"blanks around the section name and text after it",
         "[  Velmora Screen Saver  ] ; ours\r\nBitFile=c:\\x.bmp\r\n", "BitFile", "c:\\x.bmp"},
        {"LF line ends", "[Velmora Screen Saver]\nSpeed=1\nBitFile=c:\\lf.bmp\n", "BitFile",
         "c:\\lf.bmp"},
        {"CR LF leaves no CR in the value", Header() + "BitFile=c:\\crlf.bmp\r\n", "BitFile",
         "c:\\crlf.bmp"},
        {"no line end at the end of the file", Header() + "BitFile=c:\\last.bmp", "BitFile",
         "c:\\last.bmp"},
        {"a key repeated: the first wins", Header() + "BitFile=c:\\1.bmp\r\nBitFile=c:\\2.bmp\r\n",
         "BitFile", "c:\\1.bmp"},
        {"only the first of sections of one name is read",
         Header() + "Speed=1\r\n[Other]\r\nBitFile=c:\\other.bmp\r\n" + Header() +
             "BitFile=c:\\2nd.bmp\r\n",
         "BitFile", kDefault},
        {"a key before any section belongs to none", "BitFile=c:\\early.bmp\r\n" + Header(),
         "BitFile", kDefault},
        {"a line without an equals sign is no key", Header() + "BitFile\r\n", "BitFile", kDefault},
        {"an 80-character path comes back as 79", Header() + "BitFile=" + path80 + "\r\n",
         "BitFile", path80.substr(0, 79)},
        {"a megabyte-long value is cut to the buffer", Header() + "BitFile=" + megabyte + "\r\n",
         "BitFile", std::string(79, 'z')},
        {"a key after a megabyte-long line is still found",
         Header() + "Junk=" + megabyte + "\r\nBitFile=c:\\after.bmp\r\n", "BitFile",
         "c:\\after.bmp"},
        {"a megabyte-long line without end holds no key",
         Header() + megabyte + "BitFile=c:\\in.bmp", "BitFile", kDefault},
        {"a CR LF split between two reads",
         Header() + "Pad=" + split_pad + "\r\nBitFile=c:\\after.bmp\r\n", "BitFile",
         "c:\\after.bmp"},
        {"the line before a CR LF split between two reads",
         Header() + "BitFile=" + split_pad.substr(4) + "\r\n;" + std::string(70000, 'y') + "\r\n",
         "BitFile", std::string(79, 'x')},
        {"lines ended by a CR alone", Header() + "Speed=5\rBitFile=c:\\cr.bmp\rSound=1\r",
         "BitFile", "c:\\cr.bmp"},
        {"binary junk before the section", junk + "\n" + Header() + "BitFile=c:\\ok.bmp\n",
         "BitFile", "c:\\ok.bmp"},
        {"a NUL ends the value", Header() + std::string("BitFile=ab\0cd\r\n", 15), "BitFile", "ab"},
        {"high bytes pass unchanged", Header() + "BitFile=c:\\caf\xe9.bmp\r\n", "BitFile",
         "c:\\caf\xe9.bmp"},
        {"the default loses its trailing blanks", std::nullopt, "BitFile", "c:\\d.bmp", 80,
         "c:\\d.bmp  \t "},
        {"a null default gives the empty text", std::nullopt, "BitFile", "", 80, nullptr},
        {"a buffer of 4 holds 3 characters", Header() + "BitFile=abcdef\r\n", "BitFile", "abc", 4},
        {"a buffer of 1 holds the terminator", Header() + "BitFile=abcdef\r\n", "BitFile", "", 1},
    };
    // Adds the rows shared with the end-to-end check. They carry a length because their contents
    // may hold NULs, and they take the default size and fallback.
    for (const auto &c : ProfileStringCases)
        cases.push_back({c.what, std::string(c.content, c.length), c.key, c.expected});
    return cases;
}

TEST(ProfileRead, StoredContentsGiveTheseStrings) {
    for (const auto &c : StringCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_FRESH([&] {
            Store(c.content);
            // The buffer is exactly as large as the call is told, so that a write past it is
            // seen; what lies behind the terminator must stay untouched.
            std::vector<char> buffer(c.size, '#');
            const DWORD n =
                GetPrivateProfileStringA(kSection, c.key, c.fallback, buffer.data(), c.size, kIni);
            // This must stop the case before the comparison below, which builds a string from the
            // bare pointer and would run past the buffer if no terminator were there.
            ASSERT_NE(std::memchr(buffer.data(), '\0', buffer.size()), nullptr);
            EXPECT_EQ(std::string(buffer.data()), c.expected);
            // The result leaves out the terminator and counts what was copied, not what is stored:
            // "abcdef" read into 4 bytes gives "abc" and 3.
            EXPECT_EQ(n, c.expected.size());
            // Starts one past the terminator. For "ab" in 80 bytes, bytes 3 to 79 must still hold
            // the '#' fill.
            for (std::size_t i = c.expected.size() + 1; i < buffer.size(); ++i)
                ASSERT_EQ(buffer[i], '#') << "byte " << i;
        });
    }
}

// The fallback is signed and the result unsigned, as in the call itself, so a fallback of -1 is
// expected back as 0xFFFFFFFF.
struct IntCase {
    const char *what;
    std::optional<std::string> content;
    const char *key;
    INT fallback;
    UINT expected;
};

// Two rows are easily confused: an empty value gives the fallback, while a value without digits
// gives 0. An empty value also differs from the string read, which returns the empty text and not
// the default.
std::vector<IntCase> IntCases() {
    // A thousand copies of ten digits make the 10,000-digit value.
    std::string long_number;
    for (int i = 0; i < 1000; ++i)
        long_number += "1234567890";
    // Values wrap modulo 2^32 = 4294967296: 4294967297 leaves 1, and -5 becomes 4294967291, which
    // is 0xFFFFFFFB. For the long number, the 29 digits 12345678901234567890123456789 leave
    // 1849262357.
    std::vector<IntCase> cases = {
        {"missing file", std::nullopt, "Speed", 500, 500},
        {"missing key", Header() + "Sound=1\r\n", "Speed", 500, 500},
        {"a plain number", Header() + "Speed=250\r\n", "Speed", 500, 250},
        {"a stored 7 stays 7", Header() + "Sound=7\r\n", "Sound", 1, 7},
        {"blanks around it", Header() + "Speed =  42  \r\n", "Speed", 500, 42},
        {"in quotes", Header() + "Speed=\"42\"\r\n", "Speed", 500, 42},
        {"leading digits only", Header() + "Speed=12abc\r\n", "Speed", 500, 12},
        {"no digits", Header() + "Speed=abc\r\n", "Speed", 500, 0},
        {"empty value counts as none: the default", Header() + "Speed=\r\n", "Speed", 500, 500},
        {"a minus sign gives the negative number's bits", Header() + "Speed=-5\r\n", "Speed", 500,
         0xFFFFFFFBu},
        {"a plus sign", Header() + "Speed=+7\r\n", "Speed", 500, 7},
        {"all 32 bits", Header() + "Speed=4294967295\r\n", "Speed", 500, 4294967295u},
        {"one past 32 bits wraps", Header() + "Speed=4294967297\r\n", "Speed", 500, 1},
        // The platform's reader holds 29 characters of the value.
        {"of 10,000 digits the first 29 count, wrapped in 32 bits",
         Header() + "Speed=" + long_number + "\r\n", "Speed", 500, 1849262357u},
        {"a negative default passes as its bits", std::nullopt, "Speed", -1, 0xFFFFFFFFu},
        {"the first of repeated keys", Header() + "Speed=1\r\nSpeed=2\r\n", "Speed", 500, 1},
    };
    for (const auto &c : ProfileIntCases)
        cases.push_back({c.what, std::string(c.content, c.length), c.key, c.fallback, c.expected});
    return cases;
}

TEST(ProfileRead, StoredContentsGiveTheseNumbers) {
    for (const auto &c : IntCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_FRESH([&] {
            Store(c.content);
            EXPECT_EQ(GetPrivateProfileIntA(kSection, c.key, c.fallback, kIni), c.expected);
        });
    }
}

// One listing call. Each name in the buffer ends with a NUL, and one more NUL closes the list. The
// result counts the names with their own NULs but not the closing one: "A\0B\0a\0\0" is 7 bytes
// and gives 6. An empty list is two NULs and gives 0.
struct ListCase {
    const char *what;
    std::optional<std::string> content;
    const char *section; // null: the sections are listed
    DWORD size;
    std::string expected; // including the NULs
    DWORD result;
};

TEST(ProfileRead, NullNamesListSectionsAndKeys) {
    using namespace std::string_literals;
    // The s suffix keeps the NULs inside the literals, where a plain literal would stop at the
    // first. In the row with the cut name, 10 bytes hold "Alpha\0" (6), "Be" (2) and two NULs, so
    // the result is 8, the size less 2.
    const std::vector<ListCase> cases = {
        {"sections, as often as the file holds them", "[A]\r\nx=1\r\n[ B ]\r\n[a]\r\n"s, nullptr,
         80, "A\0B\0a\0\0"s, 6},
        {"keys of a section, as often as it holds them",
         Header() + "Speed=1\r\nSound=2\r\n;No=3\r\nspeed=4\r\n", kSection, 80,
         "Speed\0Sound\0speed\0\0"s, 18},
        {"keys of the first of sections of one name",
         Header() + "Speed=1\r\n[B]\r\nX=1\r\n" + Header() + "BitFile=b\r\n", kSection, 80,
         "Speed\0\0"s, 6},
        {"an unclosed section line is no section", "[A]\r\n[B\r\n[C] x\r\n"s, nullptr, 80,
         "A\0C\0\0"s, 4},
        {"the last name cut where the buffer ends", "[Alpha]\r\n[Beta]\r\n"s, nullptr, 10,
         "Alpha\0Be\0\0"s, 8},
        {"no file: an empty list", std::nullopt, nullptr, 80, "\0\0"s, 0},
        {"no section: an empty list", "[A]\r\nx=1\r\n"s, kSection, 80, "\0\0"s, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FRESH([&] {
            Store(c.content);
            std::vector<char> buffer(c.size, '#');
            // A null key asks for the names of the keys, and a null section for those of the
            // sections. The fallback must not turn up, even when the list is empty.
            const DWORD n =
                GetPrivateProfileStringA(c.section, nullptr, "unused", buffer.data(), c.size, kIni);
            EXPECT_EQ(n, c.result);
            // Compared by length and not as a C string, which would see only the first name.
            EXPECT_EQ(std::string(buffer.data(), c.expected.size()), c.expected);
        });
    }
}

TEST(ProfileRead, ANameWithADirectoryIsADosPath) {
    EXPECT_FRESH([] {
        fresh::WriteFile(hostwin::testing::LinuxPathOf("c:\\Settings\\Mine.ini"),
                         Header() + "Speed=9\r\n");
        // The path is spelled in another case than the file was written with, so finding 9 shows
        // that directory and file names are matched without regard to case.
        EXPECT_EQ(GetPrivateProfileIntA(kSection, "Speed", 500, "C:\\SETTINGS\\mine.ini"), 9u);
        // A bare name is looked for in the Windows directory, not where the process stands.
        fresh::WriteFile("mine.ini", Header() + "Speed=8\r\n");
        EXPECT_EQ(GetPrivateProfileIntA(kSection, "Speed", 500, "mine.ini"), 500u);
        // The leading ".\" counts as a directory, so this reads the file in the current directory
        // that the bare name above did not reach.
        EXPECT_EQ(GetPrivateProfileIntA(kSection, "Speed", 500, ".\\mine.ini"), 8u);
    });
}

// A read keeps the text of the file it read: a change made outside the runtime right after a
// read (another process's, or an editor's) is still what the next read and write see, however
// soon it comes and whatever way it is made, the same size in place among them.
TEST(ProfileRead, AChangeMadeRightAfterAReadIsSeenByTheNextReadAndWrite) {
    // One way to change the file from outside. The functions are lambdas without captures, as a
    // plain function pointer requires, so the path and the new text come in as arguments; a
    // removal has no use for the text.
    struct Change {
        const char *how;
        void (*make)(const std::string &path, const std::string &text);
    };
    const Change changes[] = {
        {"rewritten in place at the same size",
         [](const std::string &path, const std::string &text) {
             // Mode "r+b" opens the existing file without truncating it. The old and new texts
             // differ only in digits, so the size stays the same and cannot give the change away.
             FILE *f = std::fopen(path.c_str(), "r+b");
             ASSERT_NE(f, nullptr);
             std::fwrite(text.data(), 1, text.size(), f);
             std::fclose(f);
         }},
        {"replaced by a rename",
         [](const std::string &path, const std::string &text) {
             // The rename puts a different file under the same name, unlike the rewrite in place.
             fresh::WriteFile(path + ".new", text);
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         }},
        {"removed", [](const std::string &path,
                       const std::string &) { ASSERT_EQ(std::remove(path.c_str()), 0); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.how);
        EXPECT_FRESH([&change] {
            const std::string path = hostwin::testing::WindowsDirectoryPath() + "/" + kIni;
            // Taken from the label, so this text must match the row's label exactly; otherwise the
            // removal would be held to the numbers of a rewritten file.
            const bool removed = std::strcmp(change.how, "removed") == 0;
            // Many rounds, because a change that follows closely on a read might be missed only
            // now and then. Each round writes the whole file anew first, which undoes the removal
            // and the WavFile key of the round before.
            for (int round = 0; round < 100; ++round) {
                fresh::WriteFile(path, Header() + "Speed=111\r\nSound=0\r\n");
                // This read has to come first: it gives the runtime a text to keep, which the
                // change then makes out of date.
                ASSERT_EQ(GetPrivateProfileIntA(kSection, "Speed", 5, kIni), 111u);
                change.make(path, Header() + "Speed=222\r\nSound=1\r\n");
                ASSERT_EQ(GetPrivateProfileIntA(kSection, "Speed", 5, kIni), removed ? 5u : 222u)
                    << "round " << round;
                // A write works from the file as it is now, not from the text read before.
                fresh::WriteFile(path, Header() + "Speed=111\r\nSound=0\r\n");
                // Reads the old text once more, so that the write below has an outdated copy it
                // could wrongly start from.
                ASSERT_EQ(GetPrivateProfileIntA(kSection, "Sound", 7, kIni), 0u);
                change.make(path, Header() + "Speed=333\r\nSound=2\r\n");
                // Writes a key that neither text holds. Had it started from the text read before,
                // the file would be back at Speed=111 and Sound=0, and the outside change would be
                // lost.
                ASSERT_TRUE(WritePrivateProfileStringA(kSection, "WavFile", "c:\\w.wav", kIni));
                // After a removal the write makes a new file that holds only WavFile, so Sound and
                // Speed both come back as their fallbacks, 7 and 5. Otherwise the changed numbers,
                // 2 and 333, must have outlived the write.
                ASSERT_EQ(GetPrivateProfileIntA(kSection, "Sound", 7, kIni), removed ? 7u : 2u)
                    << "round " << round;
                ASSERT_EQ(GetPrivateProfileIntA(kSection, "Speed", 5, kIni), removed ? 5u : 333u);
            }
        });
    }
}

} // namespace

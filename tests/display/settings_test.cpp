// The settings as the saver reads them from velmora.ini, and the numbers it writes there.
#include "display_fixture.h"

#include <gtest/gtest.h>

using namespace display_test;

namespace {

// Checks how velmora.ini turns into SaverSettings and how numbers are written back. ReadFrom
// writes one file content, or none, loads the resource strings, reads the settings and hands the
// results back as text in a Read. The table test runs it once for each row, so no row sees the
// settings of another. The last test goes the other way and compares the raw bytes that
// WriteIntSetting leaves in the file.
struct Read {
    bool finished;
    std::string speed, sound, wav, bit;
};

// Reads the settings in a fresh process, from `ini` (or with no file when null).
Read ReadFrom(const std::string *ini) {
    // The values leave the run as notes, so numbers arrive as decimal text, which is why the table
    // holds speed and sound as strings.
    auto outcome = scenario::Run([&]() -> long long {
        if (ini)
            WriteIni(*ini);
        LoadResourceStrings();
        ReadSettings();
        scenario::Note(std::string("ini=") + IniFileName);
        scenario::Note("speed", SaverSettings.Speed);
        scenario::Note("sound", SaverSettings.Sound);
        scenario::Note(std::string("wav=") + SaverSettings.WavFile);
        scenario::Note(std::string("bit=") + SaverSettings.BitFile);
        return 0;
    });
    // The name has no directory, so the profile functions look for the file in the Windows
    // directory.
    EXPECT_EQ(outcome.Note("ini"), "velmora.ini");
    return {outcome.finished, outcome.Note("speed"), outcome.Note("sound"), outcome.Note("wav"),
            outcome.Note("bit")};
}

const std::string kDefaultWav = "c:\\Program Files\\Velmora\\Velmply.wav";
const std::string kDefaultBit = "c:\\Program Files\\Velmora\\Velmora.bmp";
const std::string kSection = "[Velmora Screen Saver]\r\n";

TEST(Settings, StoredContentsAndWhatTheyGive) {
    const std::string eighty(80, 'x');
    const std::string long_line(3 << 20, 'q'); // megabytes on one line without an end
    // 37 is odd, so each run of 256 steps yields every byte value once. The junk starts with a
    // zero byte and also holds line ends and brackets, all after the Speed line that must still be
    // read.
    std::string binary = kSection + "Speed=77\r\n";
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 37) & 0xFF);
    struct Case {
        const char *name;
        std::optional<std::string> ini;
        const char *speed, *sound;
        std::string wav, bit;
    };
    // For the long number, 10^29 is 2^29 times 5^29, and 5^29 leaves 5 modulo 8. Modulo 2^32 that
    // gives 5 * 2^29 = 2684354560, and one less is the expected 2684354559.
    const Case cases[] = {
        {"no file", std::nullopt, "500", "1", kDefaultWav, kDefaultBit},
        {"no section", "[Other]\r\nSpeed=5\r\n", "500", "1", kDefaultWav, kDefaultBit},
        {"all four", kSection + "Speed=20\r\nSound=0\r\nWavFile=a.wav\r\nBitFile=b.bmp\r\n", "20",
         "0", "a.wav", "b.bmp"},
        {"empty paths are empty, not the defaults", kSection + "WavFile=\r\nBitFile=\r\n", "500",
         "1", "", ""},
        {"a stored 7 stays 7", kSection + "Sound=7\r\n", "500", "7", kDefaultWav, kDefaultBit},
        {"an interval of 0 stays 0", kSection + "Speed=0\r\n", "0", "1", kDefaultWav, kDefaultBit},
        {"80 characters come back as 79", kSection + "WavFile=" + eighty + "\r\n", "500", "1",
         eighty.substr(0, 79), kDefaultBit},
        {"names in any case", "[velmora SCREEN saver]\r\nspeed=9\r\nBITFILE=c.bmp\r\n", "9", "1",
         kDefaultWav, "c.bmp"},
        {"a repeated key: the first counts", kSection + "Speed=1\r\nSpeed=2\r\n", "1", "1",
         kDefaultWav, kDefaultBit},
        // The platform's reader holds 29 characters of the value: 10^29 - 1 in 32 bits.
        {"of 10,000 digits the first 29 count, wrapped in 32 bits",
         kSection + "Speed=" + std::string(10000, '9') + "\r\n", "2684354559", "1", kDefaultWav,
         kDefaultBit},
        {"a line of megabytes", kSection + "Junk=" + long_line + "\r\nSpeed=3\r\n", "3", "1",
         kDefaultWav, kDefaultBit},
        {"binary junk after the key", binary, "77", "1", kDefaultWav, kDefaultBit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional becomes a null pointer, meaning no file at all, which differs from a
        // file with empty values.
        const Read r = ReadFrom(c.ini ? &*c.ini : nullptr);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.speed, c.speed);
        EXPECT_EQ(r.sound, c.sound);
        EXPECT_EQ(r.wav, c.wav);
        EXPECT_EQ(r.bit, c.bit);
    }
}

TEST(Settings, NumbersAreWrittenUnsigned) {
    auto outcome = scenario::Run([]() -> long long {
        LoadResourceStrings();
        WriteIntSetting(SETTINGS_SECTION, "Speed", 0);
        // All bits set must come out as 4294967295 and not as -1.
        WriteIntSetting(SETTINGS_SECTION, "Sound", 0xFFFFFFFFu);
        // Binary mode keeps both characters of each line end. Each then becomes a bar, so one CR
        // LF shows as "||" and the file fits in a one-line note.
        std::ifstream in(ht::WindowsDirectoryPath() + "/velmora.ini", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto &ch : text)
            if (ch == '\r' || ch == '\n')
                ch = '|';
        scenario::Note("file=" + text);
        return 0;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("file"), "[Velmora Screen Saver]||Speed=0||Sound=4294967295||");
}

} // namespace

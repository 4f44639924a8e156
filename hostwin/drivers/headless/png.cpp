// PNG frames without libraries: 8-bit RGB rows in a zlib stream of one fixed-Huffman deflate
// block (stored blocks when that would be larger). Frames are mostly black, so plain LZ77
// matching already shrinks them to a few kilobytes; dynamic Huffman tables would gain little for
// the code they cost.
#include "png.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace hostwin::backend {
namespace {

// --- checksums ----------------------------------------------------------------------------

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr auto kCrcTable = MakeCrcTable();

std::uint32_t Crc32(const std::uint8_t *data, std::size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t Adler32(const std::vector<std::uint8_t> &data) {
    constexpr std::uint32_t kModulus = 65521;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits before reduction.
    constexpr std::size_t kBlock = 5552;
    std::uint32_t a = 1, b = 0;
    for (std::size_t start = 0; start < data.size(); start += kBlock) {
        const std::size_t end = std::min(data.size(), start + kBlock);
        for (std::size_t i = start; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return b << 16 | a;
}

// --- deflate ------------------------------------------------------------------------------

class BitWriter {
  public:
    explicit BitWriter(std::vector<std::uint8_t> &out) : out_(out) {}

    // Plain values go least significant bit first.
    void Bits(std::uint32_t value, int count) {
        acc_ |= static_cast<std::uint64_t>(value) << used_;
        used_ += count;
        while (used_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            used_ -= 8;
        }
    }
    // Huffman codes go most significant bit first.
    void Code(std::uint32_t code, int length) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1) << (length - 1 - i);
        Bits(reversed, length);
    }
    void Flush() {
        if (used_ > 0)
            Bits(0, 8 - used_);
    }

  private:
    std::vector<std::uint8_t> &out_;
    std::uint64_t acc_ = 0;
    int used_ = 0;
};

// The fixed literal/length code of RFC 1951, 3.2.6.
void FixedLiteral(BitWriter &w, int symbol) {
    if (symbol < 144)
        w.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.Code(symbol - 256, 7);
    else
        w.Code(0xC0 + symbol - 280, 8);
}

constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void Match(BitWriter &w, int length, int distance) {
    int code = 0;
    while (code + 1 < static_cast<int>(kLengthBase.size()) && kLengthBase[code + 1] <= length)
        ++code;
    FixedLiteral(w, 257 + code);
    w.Bits(length - kLengthBase[code], kLengthExtra[code]);
    int dcode = 0;
    while (dcode + 1 < static_cast<int>(kDistanceBase.size()) &&
           kDistanceBase[dcode + 1] <= distance)
        ++dcode;
    w.Code(dcode, 5);
    w.Bits(distance - kDistanceBase[dcode], kDistanceExtra[dcode]);
}

// Greedy LZ77 over a 32 KiB window with hash chains of three-byte prefixes.
class Matcher {
  public:
    static constexpr int kMinMatch = 3;
    static constexpr int kMaxMatch = 258;
    static constexpr std::size_t kWindow = 32768;

    explicit Matcher(const std::vector<std::uint8_t> &data)
        : data_(data), head_(kHashSize, kNone), prev_(kWindow, kNone) {}

    // Longest earlier match for the bytes at `pos` (length 0 when none reaches kMinMatch).
    std::pair<int, int> Find(std::size_t pos) const {
        if (data_.size() - pos < kMinMatch)
            return {0, 0};
        const std::size_t limit = std::min<std::size_t>(kMaxMatch, data_.size() - pos);
        int best_length = 0, best_distance = 0;
        std::size_t candidate = head_[Hash(pos)];
        for (int chain = 0; chain < kMaxChain && candidate != kNone; ++chain) {
            if (pos - candidate > kWindow)
                break;
            std::size_t length = 0;
            while (length < limit && data_[candidate + length] == data_[pos + length])
                ++length;
            if (static_cast<int>(length) > best_length) {
                best_length = static_cast<int>(length);
                best_distance = static_cast<int>(pos - candidate);
                if (length == limit)
                    break;
            }
            const std::size_t older = prev_[candidate % kWindow];
            if (older == kNone || older >= candidate)
                break;
            candidate = older;
        }
        return best_length >= kMinMatch ? std::pair{best_length, best_distance} : std::pair{0, 0};
    }

    void Insert(std::size_t pos) {
        if (data_.size() - pos < kMinMatch)
            return;
        const std::size_t h = Hash(pos);
        prev_[pos % kWindow] = head_[h];
        head_[h] = pos;
    }

  private:
    static constexpr std::size_t kHashSize = 1 << 15;
    static constexpr int kMaxChain = 48;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t Hash(std::size_t pos) const {
        const std::uint32_t v = data_[pos] | data_[pos + 1] << 8 | data_[pos + 2] << 16;
        return ((v * 2654435761u) >> 17) & (kHashSize - 1);
    }

    const std::vector<std::uint8_t> &data_;
    std::vector<std::size_t> head_;
    std::vector<std::size_t> prev_;
};

// One final block with the fixed codes.
std::vector<std::uint8_t> DeflateFixed(const std::vector<std::uint8_t> &data) {
    std::vector<std::uint8_t> out;
    BitWriter w(out);
    w.Bits(1, 1); // the final block
    w.Bits(1, 2); // fixed Huffman codes
    Matcher matcher(data);
    std::size_t pos = 0;
    while (pos < data.size()) {
        const auto [length, distance] = matcher.Find(pos);
        if (length == 0) {
            FixedLiteral(w, data[pos]);
            matcher.Insert(pos++);
            continue;
        }
        Match(w, length, distance);
        for (int i = 0; i < length; ++i)
            matcher.Insert(pos++);
    }
    FixedLiteral(w, 256); // end of block
    w.Flush();
    return out;
}

// Stored blocks: for data without repeats (noise), where fixed codes would add an eighth.
std::vector<std::uint8_t> DeflateStored(const std::vector<std::uint8_t> &data) {
    constexpr std::size_t kMaxBlock = 65535;
    std::vector<std::uint8_t> out;
    std::size_t pos = 0;
    do {
        const std::size_t size = std::min(kMaxBlock, data.size() - pos);
        const bool last = pos + size == data.size();
        out.push_back(last ? 1 : 0); // BFINAL, BTYPE 00, then padding to the byte
        out.push_back(static_cast<std::uint8_t>(size));
        out.push_back(static_cast<std::uint8_t>(size >> 8));
        out.push_back(static_cast<std::uint8_t>(~size));
        out.push_back(static_cast<std::uint8_t>(~size >> 8));
        out.insert(out.end(), data.begin() + pos, data.begin() + pos + size);
        pos += size;
    } while (pos < data.size());
    return out;
}

std::vector<std::uint8_t> ZlibCompress(const std::vector<std::uint8_t> &data) {
    std::vector<std::uint8_t> out{0x78, 0x01}; // deflate, 32 KiB window, no dictionary
    std::vector<std::uint8_t> body = DeflateFixed(data);
    if (body.size() > data.size() + data.size() / 65535 * 5 + 5)
        body = DeflateStored(data);
    out.insert(out.end(), body.begin(), body.end());
    const std::uint32_t adler = Adler32(data);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

// --- PNG ----------------------------------------------------------------------------------

void Be32(std::vector<std::uint8_t> &out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(std::vector<std::uint8_t> &out, std::string_view type,
           const std::vector<std::uint8_t> &data) {
    Be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    Be32(out, Crc32(out.data() + start, out.size() - start));
}

// Writes all of `bytes` to a new file next to `path`, then renames it over `path`: a reader sees
// the old frame or the new one, never a part.
bool WriteWhole(const std::string &path, const std::vector<std::uint8_t> &bytes) {
    static std::atomic<unsigned> serial{0};
    const std::string temp =
        path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial.fetch_add(1));
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool written = done == bytes.size();
    if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

bool WritePng(const std::string &path, int width, int height, std::span<const std::uint32_t> xrgb) {
    // Rows of filter byte plus three bytes a pixel must stay addressable; frames are far smaller.
    constexpr int kMaxSide = 1 << 14;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        xrgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;

    std::vector<std::uint8_t> raw;
    raw.reserve((static_cast<std::size_t>(width) * 3 + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = xrgb[static_cast<std::size_t>(y) * width + x];
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }

    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Be32(header, static_cast<std::uint32_t>(width));
    Be32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no interlace
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", ZlibCompress(raw));
    Chunk(file, "IEND", {});
    return WriteWhole(path, file);
}

} // namespace hostwin::backend

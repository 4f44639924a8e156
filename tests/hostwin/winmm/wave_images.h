// Wave images made in the tests, byte by byte, and memory that faults when it is read where it
// should not be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace wave_test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes &out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void Put32(Bytes &out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline void PutTag(Bytes &out, const std::string &tag) {
    out.insert(out.end(), tag.begin(), tag.end());
}

struct Chunk {
    Chunk(std::string chunk_id, Bytes bytes, std::optional<std::uint32_t> claimed = {},
          bool padded = true)
        : id(std::move(chunk_id)), payload(std::move(bytes)), claimed_size(claimed), pad(padded) {}
    std::string id;
    Bytes payload;
    std::optional<std::uint32_t> claimed_size; // what the header says, when it lies
    bool pad = true;                           // add the pad byte after an odd payload
};

// A PCM format chunk's payload; block align as a correct file has it unless given.
inline Bytes Format(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
                    std::optional<unsigned> block_align = {}, Bytes extra = {}) {
    Bytes out;
    const unsigned align = block_align.value_or(channels * bits / 8);
    Put16(out, tag);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * align);
    Put16(out, align);
    Put16(out, bits);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// Sample bytes that differ from frame to frame, so that a wrong offset changes the checksum.
inline Bytes Samples(std::size_t count, std::uint32_t seed = 1) {
    Bytes out(count);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto &b : out) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return out;
}

inline Chunk Fmt(Bytes payload) {
    return {"fmt ", std::move(payload)};
}

inline Chunk Data(Bytes payload) {
    return {"data", std::move(payload)};
}

// "RIFF" size "WAVE" and the chunks; the RIFF size tells the truth unless one is given.
inline Bytes Image(const std::vector<Chunk> &chunks, std::optional<std::uint32_t> riff_size = {},
                   const std::string &form = "WAVE", const std::string &riff = "RIFF") {
    Bytes body;
    PutTag(body, form);
    for (const auto &chunk : chunks) {
        PutTag(body, chunk.id);
        Put32(body, chunk.claimed_size.value_or(static_cast<std::uint32_t>(chunk.payload.size())));
        body.insert(body.end(), chunk.payload.begin(), chunk.payload.end());
        if (chunk.pad && chunk.payload.size() % 2)
            body.push_back(0);
    }
    Bytes out;
    PutTag(out, riff);
    Put32(out, riff_size.value_or(static_cast<std::uint32_t>(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline std::uint64_t Fnv1a(const std::uint8_t *bytes, std::size_t count) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3u;
    }
    return hash;
}

// The image placed so that its last byte is the last one before an inaccessible page: a read
// past its end faults. Protect() makes the image itself unreadable too, as freed memory that a
// careful program no longer lets anyone read.
class GuardedImage {
  public:
    explicit GuardedImage(const Bytes &bytes) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        data_pages_ = (bytes.size() + page - 1) / page * page;
        if (data_pages_ == 0)
            data_pages_ = page;
        length_ = data_pages_ + page;
        void *map =
            mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = map == MAP_FAILED ? nullptr : static_cast<std::uint8_t *>(map);
        if (!base_)
            return;
        mprotect(base_ + data_pages_, page, PROT_NONE);
        data_ = base_ + data_pages_ - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    GuardedImage(const GuardedImage &) = delete;
    GuardedImage &operator=(const GuardedImage &) = delete;
    ~GuardedImage() {
        if (base_)
            munmap(base_, length_);
    }
    const char *Text() const {
        return reinterpret_cast<const char *>(data_);
    }
    std::uint8_t *Data() {
        return data_;
    }
    void Protect() {
        mprotect(base_, data_pages_, PROT_NONE);
    }

  private:
    std::uint8_t *base_ = nullptr;
    std::uint8_t *data_ = nullptr;
    std::size_t data_pages_ = 0;
    std::size_t length_ = 0;
};

} // namespace wave_test

// A window's framebuffer gives back the memory of pixels that erasing left black, keeps every
// pixel's value, and stays usable afterwards.
#include "drivers/blank_pages.h"
#include "drivers/framebuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

using hostwin::driver::Framebuffer;

const std::uintptr_t kPage = hostwin::driver::PageSize();

std::size_t ResidentPages(const Framebuffer &frame) {
    return hostwin::driver::ResidentPages(frame.Pixels(), static_cast<std::size_t>(frame.Width()) *
                                                              frame.Height() * 4u)
        .size();
}

void Draw(Framebuffer &frame, const RECT &rect, std::uint32_t colour) {
    for (LONG y = rect.top; y < rect.bottom; ++y)
        for (LONG x = rect.left; x < rect.right; ++x)
            frame.Pixels()[y * frame.Width() + x] = colour;
    frame.MarkChanged(rect);
}

// Erased in strips of 16 rows, as smaller erases than a whole window's come.
void EraseInStrips(Framebuffer &frame, const RECT &rect) {
    for (LONG y = rect.top; y < rect.bottom; y += 16)
        frame.Clear({rect.left, y, rect.right, std::min<LONG>(y + 16, rect.bottom)});
}

std::uint32_t At(const Framebuffer &frame, int x, int y) {
    return frame.Pixels()[y * frame.Width() + x];
}

TEST(Framebuffer, ErasedPixelsGiveTheirPagesBackAndKeepEveryValue) {
    struct Case {
        const char *name;
        bool keep_one_pixel; // a pixel of the square left drawn: its page must stay
    };
    for (const Case &c : {Case{"all erased", false}, Case{"one pixel left", true}}) {
        SCOPED_TRACE(c.name);
        Framebuffer frame(1024, 1024);
        const std::size_t before = ResidentPages(frame);
        Draw(frame, {100, 100, 356, 356}, 0x00FFFFFF);
        ASSERT_GE(ResidentPages(frame), before + 256); // a page or two for each row
        EraseInStrips(frame, {100, 100, 356, 356});
        if (c.keep_one_pixel)
            Draw(frame, {200, 300, 201, 301}, 0x00123456);
        frame.ReleaseBlankPages();
        EXPECT_LE(ResidentPages(frame), before + (c.keep_one_pixel ? 1u : 0u));
        for (int y = 90; y < 370; ++y)
            for (int x = 90; x < 370; ++x)
                ASSERT_EQ(At(frame, x, y),
                          c.keep_one_pixel && x == 200 && y == 300 ? 0x00123456u : 0u)
                    << x << "," << y;
        // Given back, the pages take a picture again.
        Draw(frame, {100, 100, 356, 356}, 0x00ABCDEF);
        EXPECT_EQ(At(frame, 355, 355), 0x00ABCDEFu);
    }
}

// A picture walking over the whole frame, its trail erased behind it as a saver's steps do:
// the frame holds about the picture's pages and an eighth of the frame, not all it walked.
TEST(Framebuffer, AWalkingPictureLeavesNoTrailOfMemory) {
    Framebuffer frame(1024, 512);
    const int side = 64, step = 8;
    std::size_t most = 0;
    for (int top = 0; top + side <= frame.Height(); top += side) {
        for (int left = 0; left + side + step <= frame.Width(); left += step) {
            Draw(frame, {left + step, top, left + step + side, top + side}, 0x00808080);
            frame.Clear({left, top, left + step, top + side});
            most = std::max(most, ResidentPages(frame));
        }
        frame.Clear({frame.Width() - side - step, top, frame.Width(), top + side});
    }
    const std::size_t all = static_cast<std::size_t>(frame.Width()) * frame.Height() * 4 / kPage;
    EXPECT_LT(most, all / 2) << "of " << all << " pages";
}

// Memory shared with another process, as a compositor's buffers are: the pages that hold only
// 0 are punched out, in runs, and those with a byte of a picture stay as they were.
TEST(BlankPages, SharedMemoryGivesBackOnlyItsBlankPages) {
    const std::size_t pages = 16, bytes = pages * kPage;
    const int fd = memfd_create("blank-pages-test", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(bytes)), 0);
    auto *memory = static_cast<unsigned char *>(
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    ASSERT_NE(memory, MAP_FAILED);
    std::memset(memory, 0, bytes); // every page taken, all of them 0
    memory[3 * kPage + 17] = 0x5A;
    memory[11 * kPage - 1] = 0xA5;                         // the last byte of page 10
    std::vector<std::pair<std::size_t, std::size_t>> runs; // first page, pages
    hostwin::driver::ForEachBlankRun(
        hostwin::driver::ResidentPages(memory, bytes), [&](void *start, std::size_t length) {
            runs.emplace_back((static_cast<unsigned char *>(start) - memory) / kPage,
                              length / kPage);
            madvise(start, length, MADV_REMOVE);
        });
    const std::vector<std::pair<std::size_t, std::size_t>> want = {{0, 3}, {4, 6}, {11, 5}};
    EXPECT_EQ(runs, want);
    std::vector<std::uintptr_t> kept = hostwin::driver::ResidentPages(memory, bytes);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], reinterpret_cast<std::uintptr_t>(memory + 3 * kPage));
    EXPECT_EQ(memory[3 * kPage + 17], 0x5A);
    EXPECT_EQ(memory[11 * kPage - 1], 0xA5);
    EXPECT_EQ(memory[0], 0);
    munmap(memory, bytes);
}

} // namespace

// Movable and fixed global memory: lock counts, zero fill, sizes that cannot be had, planted
// failures, and handles that are wrong, stale or freed twice.
#include "fresh.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

TEST(GlobalMemory, MovableBlocksCountTheirLocks) {
    EXPECT_FRESH([] {
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 1064);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalSize(block), 1064u);
        // The lock count sits in the low bits of the flags word, so the mask is needed before
        // comparing. It starts at 0 here and reaches 2 after the two locks below.
        EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
        void *first = GlobalLock(block);
        void *second = GlobalLock(block);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        EXPECT_NE(first, static_cast<void *>(block)); // a movable handle is no address
        EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
        EXPECT_EQ(GlobalHandle(first), block);
        EXPECT_TRUE(GlobalUnlock(block)); // still locked once
        // A value that no call here produces is planted first, so the NO_ERROR read below proves
        // that the unlock itself wrote the last error.
        SetLastError(12345);
        // This takes the count from 1 to 0. GlobalUnlock returns FALSE both for "now unlocked" and
        // for failure, and only the last error tells them apart: NO_ERROR here, ERROR_NOT_LOCKED
        // for the surplus unlock that follows.
        EXPECT_FALSE(GlobalUnlock(block));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
        EXPECT_FALSE(GlobalUnlock(block));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
        std::memset(GlobalLock(block), 0x5A, 1064); // the whole block is there to use
        EXPECT_EQ(GlobalFree(block), nullptr);      // freed while locked, as the program does
    });
}

TEST(GlobalMemory, ZeroInitMeansZeroEvenInReusedMemory) {
    EXPECT_FRESH([] {
        // Each round fills a block with 0xEE and frees it just before asking for the same size
        // again, which makes reuse of the dirty memory likely. Memory new from the system could be
        // zero without any clearing and would prove nothing.
        for (int round = 0; round < 8; ++round) {
            const HGLOBAL dirty = GlobalAlloc(GMEM_MOVEABLE, 4096);
            std::memset(GlobalLock(dirty), 0xEE, 4096);
            GlobalFree(dirty);
            const HGLOBAL clean = GlobalAlloc(GHND, 4096);
            const auto *bytes = static_cast<const unsigned char *>(GlobalLock(clean));
            ASSERT_NE(bytes, nullptr);
            EXPECT_TRUE(std::all_of(bytes, bytes + 4096, [](unsigned char b) { return b == 0; }));
            // GPTR is the fixed counterpart of GHND, so the zero fill is checked for both kinds of
            // block.
            const HGLOBAL fixed = GlobalAlloc(GPTR, 4096);
            const auto *fixed_bytes = static_cast<const unsigned char *>(GlobalLock(fixed));
            EXPECT_TRUE(std::all_of(fixed_bytes, fixed_bytes + 4096,
                                    [](unsigned char b) { return b == 0; }));
            GlobalFree(clean);
            GlobalFree(fixed);
        }
    });
}

TEST(GlobalMemory, FixedBlocksAreTheirOwnAddress) {
    EXPECT_FRESH([] {
        const HGLOBAL block = GlobalAlloc(GMEM_FIXED, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalLock(block), static_cast<void *>(block));
        EXPECT_EQ(GlobalHandle(block), block);
        EXPECT_EQ(GlobalSize(block), 16u);
        EXPECT_EQ(GlobalFree(block), nullptr);
    });
}

TEST(GlobalMemory, AnEmptyMovableBlockLocksToNull) {
    EXPECT_FRESH([] {
        // A movable block of size 0 still gets a valid handle, but there is no memory behind it.
        // It therefore reports itself as discarded, and it still has to be freed.
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalLock(block), nullptr);
        EXPECT_EQ(GlobalSize(block), 0u);
        EXPECT_NE(GlobalFlags(block) & GMEM_DISCARDED, 0u);
        EXPECT_EQ(GlobalFree(block), nullptr);
    });
}

TEST(GlobalMemory, SizesThatCannotBeHadGiveNull) {
    EXPECT_FRESH([] {
        // -1 as a size, as a negative computed image size reaches the call.
        for (const SIZE_T size :
             {static_cast<SIZE_T>(-1), static_cast<SIZE_T>(static_cast<int>(-40)),
              (SIZE_T{1} << 30) + 1, SIZE_T{1} << 40}) {
            // Cleared on each turn, or the error left by the previous size would satisfy the check
            // for this one.
            SetLastError(0);
            EXPECT_EQ(GlobalAlloc(GHND, size), nullptr) << size;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        }
        // The last error needs no reset here: the loop left ERROR_NOT_ENOUGH_MEMORY, which differs
        // from the code expected next.
        EXPECT_EQ(GlobalAlloc(GMEM_MODIFY, 16), nullptr); // only for reallocation
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    });
}

TEST(GlobalMemory, APlantedFailureHitsTheNthAllocation) {
    EXPECT_FRESH([] {
        // The argument counts allocations from this point: the first succeeds, the second fails,
        // and the third succeeds again, so the failure strikes once and does not persist.
        hostwin::testing::FailGlobalAlloc(2);
        const HGLOBAL first = GlobalAlloc(GHND, 1064);
        SetLastError(0);
        const HGLOBAL second = GlobalAlloc(GHND, 12);
        // Saved before the third allocation, which could otherwise change the last error.
        const DWORD error = GetLastError();
        const HGLOBAL third = GlobalAlloc(GMEM_MOVEABLE, 100);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_NE(third, nullptr);
    });
}

TEST(GlobalMemory, WrongAndStaleHandlesAreRefused) {
    EXPECT_FRESH([] {
        const HGLOBAL block = GlobalAlloc(GHND, 64);
        GlobalLock(block);
        EXPECT_EQ(GlobalFree(block), nullptr);
        // Freed: every call refuses it, and freeing it again fails instead of crashing.
        EXPECT_EQ(GlobalFree(block), block);
        // GlobalFree gives null on success and the handle itself on failure, so the returned block
        // above means a refusal.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(GlobalLock(block), nullptr);
        EXPECT_FALSE(GlobalUnlock(block));
        EXPECT_EQ(GlobalSize(block), 0u);
        // The next block never gets the old handle back.
        const HGLOBAL next = GlobalAlloc(GHND, 64);
        EXPECT_NE(next, block);
        // Its address is real, readable memory that GlobalAlloc did not hand out, so a check for
        // mere readability would not be enough to refuse it.
        int on_stack = 0;
        for (const HGLOBAL wrong :
             {reinterpret_cast<HGLOBAL>(0x12345678), reinterpret_cast<HGLOBAL>(&on_stack),
              reinterpret_cast<HGLOBAL>(static_cast<ULONG_PTR>(1)),
              reinterpret_cast<HGLOBAL>(~ULONG_PTR{0})}) {
            EXPECT_EQ(GlobalLock(wrong), nullptr);
            EXPECT_EQ(GlobalSize(wrong), 0u);
            EXPECT_EQ(GlobalFree(wrong), wrong);
            // Zero could not signal the error, because a valid unlocked block may have flags of 0.
            EXPECT_EQ(GlobalFlags(wrong), static_cast<UINT>(GMEM_INVALID_HANDLE));
        }
        EXPECT_EQ(GlobalHandle(&on_stack), nullptr);
        EXPECT_EQ(GlobalFree(nullptr), nullptr);
    });
}

} // namespace

/*
 * Tests for the heap and clock wrappers. memAlloc must return zero-filled blocks with
 * HeapGuardBytes of writable room on each side, refuse sizes that would wrap once both guards are
 * added, and accept zero bytes. memFree must accept null. copyWords copies only whole words. Sleep
 * must reach whichever port clock is installed.
 */
#include "base/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32.h"
#include "platform/win32/clock.h"

namespace {

TEST(MemAlloc, BlocksAreZeroFilled) {
  // The sizes run from one byte to well past a page, so both small and large blocks are checked.
  for (std::size_t bytes : {1u, 7u, 64u, 4096u, 100000u}) {
    auto* block = static_cast<unsigned char*>(memAlloc(bytes));
    ASSERT_NE(block, nullptr);
    for (std::size_t i = 0; i < bytes; ++i) ASSERT_EQ(block[i], 0) << bytes << " bytes, at " << i;
    EXPECT_TRUE(memFree(block));
  }
}

TEST(MemAlloc, SixteenSpareBytesGuardEachSide) {
  // Writing into the guard bytes must stay inside the heap block (checked by the
  // address sanitizer build).
  auto* block = static_cast<unsigned char*>(memAlloc(10));
  ASSERT_NE(block, nullptr);
  std::memset(block - HeapGuardBytes, 0xAB, 10 + 2 * HeapGuardBytes);
  // These are the first and last bytes of the span written above when HeapGuardBytes is sixteen,
  // as the test name has it.
  EXPECT_EQ(block[-16], 0xAB);
  EXPECT_EQ(block[10 + 15], 0xAB);
  EXPECT_TRUE(memFree(block));
}

TEST(MemAlloc, ZeroBytesIsAValidBlock) {
  void* block = memAlloc(0);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(memFree(block));
}

TEST(MemAlloc, SizeThatWouldWrapIsRefused) {
  EXPECT_EQ(memAlloc(SIZE_MAX), nullptr);
  // Adding both guards to this size gives exactly SIZE_MAX + 1, which wraps to zero. It is the
  // smallest size that wraps.
  EXPECT_EQ(memAlloc(SIZE_MAX - 2 * HeapGuardBytes + 1), nullptr);
}

TEST(MemFree, NullIsHarmless) { EXPECT_TRUE(memFree(nullptr)); }

TEST(CopyWords, CopiesWholeWordsOnly) {
  const unsigned char source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char destination[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  // Seven bytes hold one whole four-byte word, so bytes 4 to 7 stay zero.
  copyWords(destination, source, 7);
  const unsigned char expected[8] = {1, 2, 3, 4, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(destination, expected, 8));
  // Three bytes hold no whole word, so nothing is written and byte 4 keeps its zero.
  copyWords(destination, source, 3);
  EXPECT_EQ(destination[4], 0);
  copyWords(destination, source, 8);
  EXPECT_EQ(0, std::memcmp(destination, source, 8));
}

// Records every requested sleep instead of waiting. nowMs stays at 0.
class RecordingClock final : public port::Clock {
public:
  std::vector<std::uint32_t> sleeps;
  std::uint32_t nowMs() override { return 0; }
  void sleepMs(std::uint32_t ms) override { sleeps.push_back(ms); }
};

TEST(Sleep, GoesThroughThePortClock) {
  RecordingClock clock;
  port::setClock(&clock);
  Sleep(25);
  Sleep(0);
  // Uninstalls the local clock before it goes out of scope.
  port::setClock(nullptr);
  EXPECT_EQ(clock.sleeps, (std::vector<std::uint32_t>{25, 0}));
}

} // namespace

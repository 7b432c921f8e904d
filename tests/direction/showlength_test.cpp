// The show's length as the recorder's progress counts it.
#include "direction/showlength.h"

#include <gtest/gtest.h>

#include <vector>

#include "direction/memorymodule.h"
#include "player/memoryfile.h"
#include "player/modulefile.h"
#include "player/render.h"
#include "player/song.h"

namespace {

// The whole show recorded at 60 frames a second has 9154 frames, the last at 152 550 ms:
// the length is the end of the block in which the show asks to quit, one block (20 ms) at
// the most past that frame.
constexpr std::int32_t LastFrameMs = 152550;
constexpr std::int32_t BlockMsAtMost = 21;

TEST(ShowLength, IsWhereAWholeRecordingEnds) {
  const std::int32_t length = showLengthMs();
  EXPECT_GE(length, LastFrameMs);
  EXPECT_LE(length, LastFrameMs + BlockMsAtMost);
}

// The recorder asks before the show starts: what the player renders afterwards must be
// what it renders without the question.
std::vector<std::int16_t> firstSecondsOfTheSong() {
  constexpr std::int64_t Frames = 3 * OfflineRate;
  std::vector<std::int16_t> samples(2 * Frames);
  installFileCallbacks(memoryOpen, memoryClose, memoryRead, memorySeek, memoryTell);
  Song* song = createSong("", nullptr);
  EXPECT_NE(song, nullptr);
  if (song) {
    EXPECT_TRUE(renderSong(song, samples.data(), Frames));
    freeSongData(song);
  }
  return samples;
}

TEST(ShowLength, LeavesThePlayerAsItFoundIt) {
  const std::vector<std::int16_t> before = firstSecondsOfTheSong();
  ASSERT_GT(showLengthMs(), 0);
  EXPECT_EQ(firstSecondsOfTheSong(), before);
}

} // namespace

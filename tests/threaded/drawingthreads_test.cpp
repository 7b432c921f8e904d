// A frame drawn on several threads is the frame one thread draws, bit for bit: every
// timeline state at 1440 x 1080, with and without a flash, on 1, 2 and 3 threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/timelineframes.h"

namespace {

constexpr int Width = 1440, Height = 1080;
struct Moment {
  std::uint32_t clockMs;
  std::int32_t flash;
};
constexpr Moment Moments[] = {{52817, 0}, {118409, 233}};

// Every state's frames, drawn on `threads` threads.
std::vector<port::CapturedFrame> everyState(int threads) {
  TimelineFrames show;
  EXPECT_TRUE(show.start({Width, Height, threads}));
  std::vector<port::CapturedFrame> frames;
  for (int state = 0; state < TimelineStates; ++state)
    for (const Moment& m : Moments) frames.push_back(show.frame(state, m.clockMs, m.flash));
  return frames;
}

TEST(DrawingThreads, EveryStateIsTheOneThreadPicture) {
  const std::vector<port::CapturedFrame> one = everyState(1);
  ASSERT_EQ(one.size(), std::size_t(TimelineStates) * std::size(Moments));
  for (const port::CapturedFrame& f : one) {
    ASSERT_EQ(f.width, Width);
    ASSERT_EQ(f.height, Height);
  }
  for (int threads : {2, 3}) {
    const std::vector<port::CapturedFrame> many = everyState(threads);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
      std::size_t differing = 0;
      for (std::size_t p = 0; p < one[i].pixels.size(); ++p) differing += many[i].pixels[p] != one[i].pixels[p];
      EXPECT_EQ(differing, 0u) << threads << " threads, state " << i / std::size(Moments) << ", moment "
                               << i % std::size(Moments);
    }
  }
}

} // namespace

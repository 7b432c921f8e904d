// The native mode draws the show's picture at another size: at 1280 x 960, twice
// 640 x 480, every state's frame brought back down to 640 x 480 (each 2 x 2 block
// averaged) is the 640 x 480 frame, but for edges and texels that now fall a little
// differently. Positions agree: nothing is drawn in another place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/timelineframes.h"

namespace {

constexpr int Width = 640, Height = 480, Scale = 2;
constexpr std::uint32_t ClockMs = 61234;
constexpr std::int32_t Flash = 120;
// A pixel differs when a channel is this far off; at most this share of the picture may.
constexpr int ChannelSlack = 48;
constexpr double MostDiffering = 0.05;
constexpr int MovedPixels = 6;

int channelDistance(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return most;
}

// `large` brought down to Width x Height, each Scale x Scale block averaged.
std::vector<std::uint32_t> broughtDown(const port::CapturedFrame& large) {
  std::vector<std::uint32_t> small(std::size_t(Width) * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      std::uint32_t sum[3] = {};
      for (int dy = 0; dy < Scale; ++dy)
        for (int dx = 0; dx < Scale; ++dx) {
          const std::uint32_t p = large.pixels[std::size_t(y * Scale + dy) * std::size_t(large.width) + std::size_t(x * Scale + dx)];
          for (int c = 0; c < 3; ++c) sum[c] += p >> (8 * c) & 0xFF;
        }
      small[std::size_t(y) * Width + std::size_t(x)] =
          sum[0] / (Scale * Scale) | (sum[1] / (Scale * Scale)) << 8 | (sum[2] / (Scale * Scale)) << 16;
    }
  return small;
}

// The share of pixels of `a` that differ from `b` moved right by `shift` pixels.
double differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int shift = 0) {
  std::size_t count = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const int from = std::clamp(x - shift, 0, Width - 1);
      count += channelDistance(a[std::size_t(y) * Width + std::size_t(x)], b[std::size_t(y) * Width + std::size_t(from)]) >
               ChannelSlack;
    }
  return double(count) / (double(Width) * Height);
}

TEST(RenderSize, TwiceTheSizeIsThePictureScaledUp) {
  std::vector<port::CapturedFrame> authentic, twice;
  {
    TimelineFrames show;
    ASSERT_TRUE(show.start());
    for (int state = 0; state < TimelineStates; ++state) authentic.push_back(show.frame(state, ClockMs, Flash));
  }
  {
    TimelineFrames show;
    ASSERT_TRUE(show.start({Width * Scale, Height * Scale, 1}));
    for (int state = 0; state < TimelineStates; ++state) twice.push_back(show.frame(state, ClockMs, Flash));
  }
  for (int state = 0; state < TimelineStates; ++state) {
    ASSERT_EQ(authentic[state].width, Width);
    ASSERT_EQ(twice[state].width, Width * Scale);
    ASSERT_EQ(twice[state].height, Height * Scale);
    const std::vector<std::uint32_t> down = broughtDown(twice[state]);
    const double share = differing(down, authentic[state].pixels);
    EXPECT_LT(share, MostDiffering) << "state " << state;
    // Less than half of what the same frame differs from itself moved by a few pixels:
    // a layer drawn even slightly off its place would differ more.
    const double moved = differing(authentic[state].pixels, authentic[state].pixels, MovedPixels);
    EXPECT_LT(share, moved / 2) << "state " << state << ": " << share << " of the pixels differ, " << moved
                                << " when moved " << MovedPixels << " pixels";
  }
}

} // namespace

// A recorded frame: the picture scaled by a whole factor, nearest neighbour, centred on
// black; and the capture's sound device, which plays exactly what the clock says.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/capture/captureaudio.h"
#include "platform/capture/captureframe.h"
#include "platform/capture/virtualclock.h"

namespace {

using port::FrameComposer;
using port::FramePlacement;
using port::FrameView;
using port::placeFrame;

// This picks the largest whole scale at which the picture fits both output sides, then centres it.
// For 1920 x 1080, a scale of 2 gives 1280 x 960 at (320, 60). For 320 x 200 in 640 x 480, a scale
// of 2 gives 640 x 400 at (0, 40). At 4K, a scale of 4 gives 2560 x 1920, 120 rows down.
TEST(FramePlacement, TheLargestWholeFactorThatFitsIsCentred) {
  const FramePlacement same = placeFrame(640, 480, 640, 480);
  EXPECT_EQ(same.scale, 1);
  EXPECT_EQ(same.x, 0);
  EXPECT_EQ(same.y, 0);
  const FramePlacement hd = placeFrame(1920, 1080, 640, 480); // 3x would be 1440 high
  EXPECT_EQ(hd.scale, 2);
  EXPECT_EQ(hd.x, (1920 - 1280) / 2);
  EXPECT_EQ(hd.y, (1080 - 960) / 2);
  const FramePlacement wide = placeFrame(1280, 720, 640, 480);
  EXPECT_EQ(wide.scale, 1);
  EXPECT_EQ(wide.x, 320);
  EXPECT_EQ(wide.y, 120);
  const FramePlacement fallback = placeFrame(640, 480, 320, 200); // the software fallback's size
  EXPECT_EQ(fallback.scale, 2);
  EXPECT_EQ(fallback.x, 0);
  EXPECT_EQ(fallback.y, 40);
  const FramePlacement fourK = placeFrame(3840, 2160, 640, 480);
  EXPECT_EQ(fourK.scale, 4);
  EXPECT_EQ(fourK.y, (2160 - 1920) / 2);
}

// A picture whose every pixel names its own position.
std::vector<std::uint32_t> numbered(int width, int height) {
  // x goes in the low 12 bits and y from bit 12 up, so (3, 2) becomes 0x01002003. The 0x01 top
  // byte keeps every pixel away from the black border value 0.
  std::vector<std::uint32_t> p(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p[static_cast<std::size_t>(y) * width + x] = 0x01000000u | (y << 12) | x;
  return p;
}

TEST(FrameComposer, EachRecordedPixelIsItsNearestPicturePixelAndTheRestIsBlack) {
  const int w = 64, h = 48, pitch = 80; // a pitch wider than the picture, as a device may have
  // The padding past each row's 64 pixels is filled with 0xDEADBEEF, so any read beyond the
  // picture width would show up in the frame.
  std::vector<std::uint32_t> padded(static_cast<std::size_t>(pitch) * h, 0xDEADBEEF);
  const std::vector<std::uint32_t> picture = numbered(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) padded[static_cast<std::size_t>(y) * pitch + x] = picture[y * w + x];
  // A scale of 4 would be 256 wide, so 3 is used. The offset is ((200 - 192) / 2, (150 - 144) / 2)
  // = (4, 3).
  FrameComposer composer(200, 150); // scale 3 (192 x 144) at (4, 3)
  const std::uint32_t* frame = composer.compose(FrameView{padded.data(), w, h, pitch});
  int wrong = 0;
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) {
      const bool inside = x >= 4 && x < 196 && y >= 3 && y < 147;
      // Output (x, y) inside the placed area must equal picture pixel ((x - 4) / 3, (y - 3) / 3);
      // every pixel outside it must be 0.
      const std::uint32_t expected = inside ? picture[((y - 3) / 3) * w + (x - 4) / 3] : 0u;
      wrong += frame[y * 200 + x] != expected;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(FrameComposer, APictureOfAnotherSizeStartsFromBlackAgain) {
  FrameComposer composer(640, 480);
  std::vector<std::uint32_t> full(640 * 480, 0x00FFFFFF);
  // The first picture fills the whole output with white.
  composer.compose(FrameView{full.data(), 640, 480, 640});
  std::vector<std::uint32_t> small(320 * 200, 0x00112233);
  // 320 x 200 at scale 2 covers only rows 40 to 439. Rows that the earlier picture whitened must
  // be black again.
  const std::uint32_t* frame = composer.compose(FrameView{small.data(), 320, 200, 320});
  EXPECT_EQ(frame[0], 0u);                   // the border above the 640 x 400 picture
  EXPECT_EQ(frame[39 * 640 + 10], 0u);
  EXPECT_EQ(frame[40 * 640 + 10], 0x00112233u);
  EXPECT_EQ(frame[479 * 640 + 639], 0u);
}

// The capture's sound device over the virtual clock.
class CaptureAudio : public ::testing::Test {
protected:
  static constexpr std::uint32_t Rate = 44100;
  // One clock frame is 1/60 s, as the expected positions below use Rate * n / 60.
  port::VirtualClock clock{60};
  port::CaptureAudioBackend backend{clock};
  port::AudioFormat stereo{Rate, 2, 16};
  // 1000 stereo frames = 4000 bytes. Each sample holds its own index, so any output sample shows
  // where in the ring it came from.
  std::vector<std::int16_t> ring = std::vector<std::int16_t>(2 * 1000); // 1000 frames
  void SetUp() override {
    for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<std::int16_t>(i);
  }
  const std::uint8_t* ringBytes() const { return reinterpret_cast<const std::uint8_t*>(ring.data()); }
};

TEST_F(CaptureAudio, ThePlayPositionIsTheClocksTimeInWholeAudioFrames) {
  auto device = backend.open(stereo);
  ASSERT_NE(device, nullptr);
  // A second open is refused while the first device is still alive.
  EXPECT_EQ(backend.open(stereo), nullptr) << "one device at a time";
  EXPECT_FALSE(backend.started());
  EXPECT_EQ(device->bytesPlayed(), 0u);
  // 44100 / 60 = 735, so playback begins at audio frame 735.
  clock.advanceFrame(); // the ring starts 735 audio frames into the clock
  device->playLoop(ringBytes(), static_cast<std::uint32_t>(ring.size() * 2));
  EXPECT_TRUE(backend.started());
  EXPECT_EQ(device->bytesPlayed(), 0u);
  for (int n = 2; n <= 10; ++n) {
    clock.advanceFrame();
    // At n = 2: 88200 / 60 - 735 = 735 frames, which is 2940 bytes. At n = 10 it is 6615 frames,
    // past the 1000-frame ring. So this is the total played, not a position inside the ring.
    EXPECT_EQ(device->bytesPlayed(), (std::uint64_t{Rate} * n / 60 - 735) * 4) << "frame " << n;
  }
  device->stop();
  // Stopping puts the played count back to zero.
  EXPECT_EQ(device->bytesPlayed(), 0u);
}

TEST_F(CaptureAudio, WhatWasPlayedIsTheRingOverAndOverAndSilenceOutsideIt) {
  auto device = backend.open(stereo);
  ASSERT_NE(device, nullptr);
  std::vector<std::int16_t> out;
  clock.advanceFrame(); // audio frame 735
  device->playLoop(ringBytes(), static_cast<std::uint32_t>(ring.size() * 2));
  // 730 is 5 frames before playback began at 735. The remaining 2495 frames loop the 1000-frame
  // ring. Output is interleaved stereo: 2500 * 2 = 5000 samples.
  backend.takePlayed(730, 2500, out); // 5 silent frames, then the ring two and a half times
  ASSERT_EQ(out.size(), 5000u);
  int wrong = 0;
  for (std::size_t k = 0; k < 2500; ++k) {
    for (std::size_t v = 0; v < 2; ++v) {
      const std::int16_t expected = k < 5 ? 0 : ring[((k - 5) % 1000) * 2 + v];
      wrong += out[k * 2 + v] != expected;
    }
  }
  EXPECT_EQ(wrong, 0);
  // Destroying the device closes it, so even frames that were once in the playing range now come
  // out as zeros.
  device.reset(); // closed: silence again
  out.clear();
  backend.takePlayed(4000, 3, out);
  EXPECT_EQ(out, std::vector<std::int16_t>(6, 0));
}

TEST_F(CaptureAudio, OnlySixteenBitPcmIsOpened) {
  // Only 16 bits per sample is accepted, and zero channels or a zero rate are refused.
  EXPECT_EQ(backend.open(port::AudioFormat{Rate, 2, 8}), nullptr);
  EXPECT_EQ(backend.open(port::AudioFormat{Rate, 0, 16}), nullptr);
  EXPECT_EQ(backend.open(port::AudioFormat{0, 2, 16}), nullptr);
  // Each result is a temporary destroyed at once, so no device is still open to refuse this one.
  EXPECT_NE(backend.open(port::AudioFormat{22050, 1, 16}), nullptr);
}

} // namespace

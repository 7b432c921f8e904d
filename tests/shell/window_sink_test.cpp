// The window backend: the picture scaled into the window with its aspect ratio kept.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/screen/windowsink.h"
#include "platform/win32.h"
#include "platform/win32/window.h"

namespace {

// 640 x 480 is 4:3; in 1920 x 1080 the height fills, the width is 1080 * 4 / 3 = 1440, centred
// with (1920 - 1440) / 2 = 240 on each side.
TEST(Letterbox, WideScreenGetsBarsLeftAndRight) {
  port::ScreenRect r = port::letterboxRect(1920, 1080, 640, 480);
  EXPECT_EQ(r.x, 240);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 1440);
  EXPECT_EQ(r.height, 1080);
}

// 1280 x 1024 is taller than 4:3, so the width fills: height 1280 * 3 / 4 = 960 at y (1024 - 960)
// / 2 = 32; 320 x 200 (16:10) in 640 x 480 gives 640 x 400 at y 40.
TEST(Letterbox, TallScreenGetsBarsAboveAndBelow) {
  port::ScreenRect r = port::letterboxRect(1280, 1024, 640, 480);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 32);
  EXPECT_EQ(r.width, 1280);
  EXPECT_EQ(r.height, 960);
  port::ScreenRect soft = port::letterboxRect(640, 480, 320, 200);
  EXPECT_EQ(soft.y, 40);
  EXPECT_EQ(soft.width, 640);
  EXPECT_EQ(soft.height, 400);
}

TEST(Letterbox, SameShapeFillsTheWindowAndOddSizesStayInside) {
  port::ScreenRect r = port::letterboxRect(640, 480, 640, 480);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
  // Tiny windows round the scaled size, yet the rectangle must stay inside and still fill the
  // window along one side.
  for (int w = 1; w < 50; w += 7)
    for (int h = 1; h < 50; h += 5) {
      port::ScreenRect o = port::letterboxRect(w, h, 640, 480);
      EXPECT_GE(o.x, 0);
      EXPECT_GE(o.y, 0);
      EXPECT_LE(o.x + o.width, w);
      EXPECT_LE(o.y + o.height, h);
      EXPECT_TRUE(o.width == w || o.height == h) << w << "x" << h;
    }
}

LRESULT CALLBACK plainProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

class WindowSinkTest : public ::testing::Test {
protected:
  // Windowing is reset first so the "sink test" class can be registered again in every test.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // a runner's timeout must end the process
    port::resetWindowing();
    port::WindowOptions o;
    o.fullScreen = false;
    o.vsync = false;
    port::setWindowOptions(o);
    WNDCLASSA c{};
    c.lpfnWndProc = plainProcedure;
    c.lpszClassName = "sink test";
    ASSERT_NE(RegisterClassA(&c), 0);
  }
  void TearDown() override { port::resetWindowing(); }

  HWND open(int width, int height) {
    return CreateWindowExA(0, "sink test", "sink", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                           nullptr, nullptr, nullptr, nullptr);
  }
};

// The top (X) byte is clear here; the checks mask shown pixels to their low 24 bits.
constexpr std::uint32_t Colour = 0x00336699;

// 800 x 480 is wider than 4:3: the picture is 640 x 480 at x 80, so columns 0..79 and 720..799 are
// bars and 80..719 the picture.
TEST_F(WindowSinkTest, FrameIsShownCentredBetweenBlackBars) {
  ASSERT_NE(open(800, 480), nullptr);
  std::vector<std::uint32_t> pixels(640 * 480, Colour | 0xFF000000u); // X byte is ignored
  port::WindowSink sink;
  // Makes the sink keep its scaled window picture so shownPicture can be read back.
  sink.keepShownPicture(true);
  ASSERT_TRUE(sink.present({pixels.data(), 640, 480, 640}));
  ASSERT_EQ(sink.shownWidth(), 800);
  ASSERT_EQ(sink.shownHeight(), 480);
  auto at = [&](int x, int y) { return sink.shownPicture()[y * 800 + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(0, 240), 0u);
  EXPECT_EQ(at(79, 0), 0u);
  EXPECT_EQ(at(720, 479), 0u);
  EXPECT_EQ(at(799, 240), 0u);
  EXPECT_EQ(at(81, 1), Colour);
  EXPECT_EQ(at(400, 240), Colour);
  EXPECT_EQ(at(718, 478), Colour);
}

// Sizes are followed per present: the second 320 x 200 frame in 640 x 480 shows at 640 x 400, y
// 40, so rows 20 and 460 are bars.
TEST_F(WindowSinkTest, PictureSizeChangesAreFollowed) {
  ASSERT_NE(open(640, 480), nullptr);
  port::WindowSink sink;
  sink.keepShownPicture(true);
  std::vector<std::uint32_t> big(640 * 480, 0x00FFFFFFu);
  ASSERT_TRUE(sink.present({big.data(), 640, 480, 640}));
  // The software size with a wider pitch: only the first 320 of each row count.
  std::vector<std::uint32_t> small(400 * 200, 0x00FF0000u);
  for (int y = 0; y < 200; ++y)
    for (int x = 320; x < 400; ++x) small[y * 400 + x] = 0x0000FF00u;
  // Pitch 400: row y starts at small[y * 400], and the green columns 320..399 lie past the width.
  ASSERT_TRUE(sink.present({small.data(), 320, 200, 400}));
  auto at = [&](int x, int y) { return sink.shownPicture()[y * 640 + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(320, 20), 0u) << "bar above the 16:10 picture";
  EXPECT_EQ(at(320, 460), 0u) << "bar below";
  EXPECT_EQ(at(2, 240), 0x00FF0000u);
  EXPECT_EQ(at(637, 240), 0x00FF0000u) << "the pitch padding is not shown";
}

// present needs a live window: it fails before one is made and again after it is destroyed.
TEST_F(WindowSinkTest, PresentFailsWithoutAWindow) {
  std::vector<std::uint32_t> pixels(16 * 16);
  port::WindowSink sink;
  EXPECT_FALSE(sink.present({pixels.data(), 16, 16, 16}));
  HWND w = open(64, 64);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(sink.present({pixels.data(), 16, 16, 16}));
  DestroyWindow(w);
  EXPECT_FALSE(sink.present({pixels.data(), 16, 16, 16}));
}

} // namespace

// The launcher's options and its display check.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/launcher/captureprogress.h"
#include "platform/launcher/capturerun.h"
#include "platform/launcher/display.h"
#include "platform/launcher/options.h"

namespace {

// Puts "nyra" in front as the program name, so the options start at index 1 as they would in argv.
launcher::ParsedOptions parse(std::vector<const char*> args) {
  args.insert(args.begin(), "nyra");
  return launcher::parseLaunchOptions(static_cast<int>(args.size()), args.data());
}

// With no arguments, parsing succeeds with every default. That means full screen, no help, no
// scripted escape (0 frames) and no screenshot path.
TEST(LaunchOptions, NoOptionsMeansFullScreenWithNothingScripted) {
  launcher::ParsedOptions p = parse({});
  ASSERT_TRUE(p.ok);
  EXPECT_FALSE(p.options.windowed);
  EXPECT_FALSE(p.options.help);
  EXPECT_EQ(p.options.escapeAfterFrames, 0);
  EXPECT_TRUE(p.options.screenshotPath.empty());
}

TEST(LaunchOptions, EveryOptionIsRead) {
  launcher::ParsedOptions p =
      parse({"--windowed", "--escape-after", "60", "--screenshot", "out.bmp", "--help"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.options.windowed);
  EXPECT_TRUE(p.options.help);
  EXPECT_EQ(p.options.escapeAfterFrames, 60);
  EXPECT_EQ(p.options.screenshotPath, "out.bmp");
}

// Each case is refused: an unknown option, a missing dash, a missing value, zero, a negative
// number, a number with trailing text, a count too large for an int, and an absent or empty
// screenshot path. Only refusal and a non-empty error are checked here.
TEST(LaunchOptions, BadInputIsRefusedWithAReason) {
  for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{
           {"--fullscreen"},
           {"windowed"},
           {"--escape-after"},
           {"--escape-after", "0"},
           {"--escape-after", "-3"},
           {"--escape-after", "12x"},
           {"--escape-after", "99999999999"},
           {"--screenshot"},
           {"--screenshot", ""}}) {
    launcher::ParsedOptions p = parse(bad);
    EXPECT_FALSE(p.ok) << bad[0];
    EXPECT_FALSE(p.error.empty());
  }
}

// The kind follows the extension, in either case ("Show.MKV" is Mkv). A trailing slash or an
// existing directory means Frames, and any other name is None. The defaults are 60 fps, 0 seconds
// for the whole show, and 640x480.
TEST(CaptureOptions, TheOutputsNameSaysWhatIsRecorded) {
  launcher::ParsedOptions p = parse({"--capture", "show.mp4"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.captureKind, launcher::CaptureKind::Mp4);
  EXPECT_EQ(p.options.capturePath, "show.mp4");
  EXPECT_EQ(p.options.captureFramesPerSecond, 60);
  EXPECT_EQ(p.options.captureSeconds, 0.0) << "the whole show";
  EXPECT_EQ(p.options.captureWidth, 640);
  EXPECT_EQ(p.options.captureHeight, 480);
  EXPECT_EQ(launcher::captureKindFor("a/Show.MKV"), launcher::CaptureKind::Mkv);
  EXPECT_EQ(launcher::captureKindFor("frames/"), launcher::CaptureKind::Frames);
  EXPECT_EQ(launcher::captureKindFor("/tmp"), launcher::CaptureKind::Frames) << "an existing directory";
  EXPECT_EQ(launcher::captureKindFor("show.avi"), launcher::CaptureKind::None);
  EXPECT_EQ(launcher::captureKindFor("nyra-no-such-dir"), launcher::CaptureKind::None);
}

TEST(CaptureOptions, RateLengthAndSizeAreRead) {
  launcher::ParsedOptions p =
      parse({"--fps", "240", "--seconds", "2.5", "--size", "1920x1080", "--capture", "out/"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.captureKind, launcher::CaptureKind::Frames);
  EXPECT_EQ(p.options.captureFramesPerSecond, 240);
  EXPECT_EQ(p.options.captureSeconds, 2.5);
  EXPECT_EQ(p.options.captureWidth, 1920);
  EXPECT_EQ(p.options.captureHeight, 1080);
  // An odd size is accepted for .mkv. The same 641x480 with .mp4 is refused below for needing an
  // even width and height.
  EXPECT_TRUE(parse({"--capture", "x.mkv", "--fps", "1", "--size", "641x481"}).ok) << "odd sizes are fine in .mkv";
}

// framesFor counts the frames whose start n / fps falls before the length. At 1/3 s and 7 fps,
// frames 0, 1 and 2 start at 0, 0.143 and 0.286 s, but frame 3 starts at 0.429 s, so the count is
// 3. At 0.01 s, frame 0 alone starts before it.
TEST(CaptureOptions, FramesForALengthAreThoseThatStartBeforeIt) {
  EXPECT_EQ(launcher::framesFor(3.0, 10), 30);
  EXPECT_EQ(launcher::framesFor(0.1, 30), 3) << "0.1 x 30 is not exactly 3 in binary";
  EXPECT_EQ(launcher::framesFor(2.5, 60), 150);
  EXPECT_EQ(launcher::framesFor(0.01, 60), 1);
  EXPECT_EQ(launcher::framesFor(1.0 / 3.0, 7), 3);
}

TEST(CaptureOptions, BadInputIsRefusedWithAReason) {
  struct Case {
    std::vector<const char*> args;
    const char* says;
  };
  // Each case must be refused with an error that contains the quoted phrase and fits on one line.
  // The window options conflict with capture, and the rate and length options need --capture.
  for (const Case& c : std::vector<Case>{
           {{"--capture"}, "--capture needs an output"},
           {{"--capture", ""}, "--capture needs an output"},
           {{"--capture", "show.avi"}, ".mp4 or .mkv, or a directory"},
           {{"--capture", "x.mp4", "--fps"}, "--fps needs"},
           {{"--capture", "x.mp4", "--fps", "0"}, "1 to 240"},
           {{"--capture", "x.mp4", "--fps", "241"}, "1 to 240"},
           {{"--capture", "x.mp4", "--fps", "30.5"}, "1 to 240"},
           {{"--capture", "x.mp4", "--fps", "sixty"}, "1 to 240"},
           {{"--capture", "x.mp4", "--seconds", "0"}, "--seconds needs"},
           {{"--capture", "x.mp4", "--seconds", "-1"}, "--seconds needs"},
           {{"--capture", "x.mp4", "--seconds", "nan"}, "--seconds needs"},
           {{"--capture", "x.mp4", "--seconds", "inf"}, "--seconds needs"},
           {{"--capture", "x.mp4", "--seconds", "5s"}, "--seconds needs"},
           {{"--capture", "x.mp4", "--size", "1920"}, "WIDTHxHEIGHT"},
           {{"--capture", "x.mp4", "--size", "1920x"}, "WIDTHxHEIGHT"},
           {{"--capture", "x.mp4", "--size", "x1080"}, "WIDTHxHEIGHT"},
           {{"--capture", "x.mp4", "--size", "320x240"}, "from 640x480"},
           {{"--capture", "x.mp4", "--size", "99999x1080"}, "to 7680x4320"},
           {{"--capture", "x.mp4", "--size", "1920x1080x3"}, "WIDTHxHEIGHT"},
           {{"--capture", "x.mp4", "--size", "641x480"}, "even width and height"},
           {{"--fps", "30"}, "need --capture"},
           {{"--seconds", "3"}, "need --capture"},
           {{"--capture", "x.mp4", "--windowed"}, "without a window"},
           {{"--capture", "x.mp4", "--escape-after", "5"}, "without a window"},
           {{"--capture", "x.mp4", "--screenshot", "a.bmp"}, "without a window"}}) {
    // Joins the arguments into one string so that a failure names the case that failed.
    launcher::ParsedOptions p = parse(c.args);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_FALSE(p.ok) << line;
    EXPECT_NE(p.error.find(c.says), std::string::npos) << line << ": " << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << "one line: " << p.error;
  }
}

// An explicit --threads count is used as it is. Without it, drawingThreads gives at least one
// thread.
TEST(RenderOptions, SizeThreadsAndTheRecordingsSizeAreRead) {
  launcher::ParsedOptions p = parse({"--render-size", "1440x1080", "--threads", "3", "--windowed"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.renderWidth, 1440);
  EXPECT_EQ(p.options.renderHeight, 1080);
  EXPECT_EQ(p.options.threads, 3);
  EXPECT_EQ(launcher::drawingThreads(p.options), 3);
  EXPECT_GE(launcher::drawingThreads(parse({}).options), 1) << "one per core by default";
  EXPECT_TRUE(parse({"--native"}).options.native);
  // A recording is as large as the picture, unless --size asks for more.
  p = parse({"--capture", "x.mkv", "--render-size", "2880x2160"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.captureWidth, 2880);
  EXPECT_EQ(p.options.captureHeight, 2160);
  p = parse({"--capture", "x.mkv", "--render-size", "960x720", "--size", "1920x1080"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.captureWidth, 1920);
  EXPECT_EQ(p.options.renderWidth, 960);
}

// The height is rounded down to a multiple of 3 and the width is 4/3 of it. 1601 becomes 533 x 3 =
// 1599, with width 533 x 4 = 2132. The result is clamped between 640x480 and 5760x4320, so 8640
// gives 4320 and 5760.
TEST(RenderOptions, TheNativeSizeIsTheDisplaysHeightAtFourByThree) {
  int width = 0, height = 0;
  launcher::nativeRenderSize(1080, width, height);
  EXPECT_EQ(width, 1440);
  EXPECT_EQ(height, 1080);
  launcher::nativeRenderSize(2160, width, height);
  EXPECT_EQ(width, 2880);
  launcher::nativeRenderSize(1601, width, height); // not a multiple of 3: a row or two less
  EXPECT_EQ(height, 1599);
  EXPECT_EQ(width, 2132);
  launcher::nativeRenderSize(400, width, height); // never below the show's own size
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  launcher::nativeRenderSize(8640, width, height); // nor above the largest
  EXPECT_EQ(height, 4320);
  EXPECT_EQ(width, 5760);
}

TEST(RenderOptions, BadSizesAndCountsAreRefusedInOneLine) {
  struct Case {
    std::vector<const char*> args;
    const char* says;
  };
  // 1920x1080 and 7680x4320 are not 4:3, so they are refused even though they are valid capture
  // sizes. 8000x6000 is 4:3 but larger than 5760x4320. --native and --render-size conflict with
  // each other, and capture refuses --native with a message that asks for --render-size.
  for (const Case& c : std::vector<Case>{
           {{"--render-size"}, "--render-size needs"},
           {{"--render-size", "0x0"}, "4:3"},
           {{"--render-size", "1920x1080"}, "4:3"},
           {{"--render-size", "8000x6000"}, "5760x4320"},
           {{"--render-size", "7680x4320"}, "4:3"},
           {{"--render-size", "320x240"}, "from 640x480"},
           {{"--render-size", "big"}, "WIDTHxHEIGHT"},
           {{"--render-size", "1440x1080.5"}, "WIDTHxHEIGHT"},
           {{"--threads", "0"}, "1 to 64"},
           {{"--threads", "two"}, "1 to 64"},
           {{"--threads", "65"}, "1 to 64"},
           {{"--native", "--render-size", "1440x1080"}, "give one"},
           {{"--capture", "x.mkv", "--native"}, "--render-size"},
           {{"--capture", "x.mkv", "--render-size", "1440x1080", "--size", "1280x960"}, "at least the --render-size"}}) {
    launcher::ParsedOptions p = parse(c.args);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_FALSE(p.ok) << line;
    EXPECT_NE(p.error.find(c.says), std::string::npos) << line << ": " << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << "one line: " << p.error;
  }
}

// What a progress report printed, fed frames at 60 fps recorded at twice real time.
std::string progressOutput(bool terminal, int frames) {
  // The report goes to a temporary file so it can be read back. Progress covers a 150 s show at 60
  // fps, and frame n is reported n / 120 s after the start, which is twice real time.
  std::FILE* out = std::tmpfile();
  launcher::CaptureProgress progress(out, terminal, 150.0, 60);
  const auto start = launcher::CaptureProgress::Clock::now();
  for (int n = 1; n <= frames; ++n)
    progress.frameRecorded(n, start + std::chrono::microseconds(std::int64_t{n} * 1000000 / 120));
  progress.finish();
  // After the writes, ftell gives the number of bytes written. The file is then rewound and read
  // back in full.
  std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  return text;
}

TEST(CaptureProgress, SaysHowFarHowFastAndHowLongIsLeft) {
  const launcher::CaptureProgress progress(nullptr, false, 150.0, 60);
  EXPECT_EQ(progress.line(1800, 15.0), "recording: 30.0 s of 150.0 s, 1800 frames, 2.0x real time, about 1 min 00 s left");
  EXPECT_EQ(progress.line(8940, 74.5), "recording: 149.0 s of 150.0 s, 8940 frames, 2.0x real time, about 0 s left");
}

// 3600 frames is 60 s of the show in 30 s of real time. Without a terminal, the 5 or 6
// newline-ended lines mean one roughly every 5 to 6 s.
TEST(CaptureProgress, OneLineRewrittenOnATerminalAndPlainLinesEveryFewSecondsOtherwise) {
  // 60 s of show in 30 s of real time.
  const std::string log = progressOutput(false, 3600);
  EXPECT_EQ(log.find('\r'), std::string::npos);
  const auto lines = std::count(log.begin(), log.end(), '\n');
  EXPECT_GE(lines, 5);
  EXPECT_LE(lines, 6) << log;
  // On a terminal the line is rewritten with '\r' at least 100 times. finish adds the single
  // newline, and the last text still shows 60.0 s.
  const std::string shown = progressOutput(true, 3600);
  const auto rewrites = std::count(shown.begin(), shown.end(), '\r');
  EXPECT_GE(rewrites, 100) << "a few times a second";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << "one line, ended when the recording ends";
  EXPECT_NE(shown.find("60.0 s of 150.0 s"), std::string::npos);
}

// The arguments are the X11 display, the Wayland display and a driver name. An empty result means
// a display can be used, and an empty Wayland value beside a set X11 display is enough.
TEST(DisplayCheck, AnX11OrWaylandDisplayIsEnough) {
  EXPECT_EQ(launcher::missingDisplay(":0", nullptr, nullptr), "");
  EXPECT_EQ(launcher::missingDisplay(nullptr, "wayland-0", nullptr), "");
  EXPECT_EQ(launcher::missingDisplay(":1", "", "x11"), "");
}

// With no display set, the report names DISPLAY. An offscreen or "dummy" driver is reported even
// when a display is set. "OFFSCREEN" counts too, so the match ignores case, and a null driver is
// not offscreen.
TEST(DisplayCheck, NoDisplayOrAnOffscreenDriverIsReported) {
  EXPECT_NE(launcher::missingDisplay(nullptr, nullptr, nullptr).find("DISPLAY"),
            std::string::npos);
  EXPECT_NE(launcher::missingDisplay("", "", nullptr), "");
  EXPECT_NE(launcher::missingDisplay(":0", nullptr, "dummy").find("dummy"), std::string::npos);
  EXPECT_NE(launcher::missingDisplay(":0", nullptr, "OFFSCREEN"), "");
  EXPECT_TRUE(launcher::isOffscreenDriver("offscreen"));
  EXPECT_FALSE(launcher::isOffscreenDriver("x11"));
  EXPECT_FALSE(launcher::isOffscreenDriver(nullptr));
}

} // namespace

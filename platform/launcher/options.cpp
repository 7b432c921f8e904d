/*
 * Turns the command line into LaunchOptions in one pass over argv: each flag is matched, its value
 * is checked against the limits below, and the first problem returns a ParsedOptions that carries
 * only an error. After the pass, whole-line rules are applied: --native against --render-size, the
 * recording size defaulting to the render size, then captureConflict. The file also turns a
 * display height into the native mode's 4:3 size, picks the drawing thread count, and holds the
 * usage text.
 */
#include "platform/launcher/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/capture/virtualclock.h"

namespace launcher {
namespace {

// The show's own picture: a recording is never smaller.
constexpr int SmallestCaptureWidth = 640;
constexpr int SmallestCaptureHeight = 480;
constexpr int LargestCaptureWidth = 7680; // 8K UHD
constexpr int LargestCaptureHeight = 4320;
// A day in seconds: 86400.
constexpr double LongestCaptureSeconds = 24.0 * 60 * 60;
constexpr int MostThreads = 64;
constexpr int AspectWidth = 4, AspectHeight = 3; // the picture's shape in the native mode

// A whole decimal number within [lowest, highest] and nothing else.
bool parseWhole(std::string_view text, int lowest, int highest, int& number) {
  // from_chars accepts a leading minus but no plus sign or spaces; a value that does not fit in an
  // int is an error, and `number` is left untouched on any failure.
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be the text's end, so "12a" fails; "0" fails when lowest is 1.
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) return false;
  number = value;
  return true;
}

// A positive decimal number of seconds ("90", "2.5"), at most a day.
bool parseSeconds(std::string_view text, double& seconds) {
  double value = 0.0;
  // from_chars for double also reads exponents ("1e2") and "inf" or "nan"; isfinite turns the last
  // two away.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0.0 ||
      value > LongestCaptureSeconds)
    return false;
  seconds = value;
  return true;
}

// "WxH" with both within the recording's limits.
bool parseSize(std::string_view text, int& width, int& height) {
  // Splits at the first x or X: "1920x1080" gives 1920 and 1080, while "1920" alone or "x1080"
  // fails.
  const std::size_t cross = text.find_first_of("xX");
  if (cross == std::string_view::npos) return false;
  return parseWhole(text.substr(0, cross), SmallestCaptureWidth, LargestCaptureWidth, width) &&
         parseWhole(text.substr(cross + 1), SmallestCaptureHeight, LargestCaptureHeight, height);
}

// Cross-multiplied so no division is needed: 800x600 gives 2400 on both sides.
bool isFourByThree(int width, int height) { return width * AspectHeight == height * AspectWidth; }

// ok stays false and the options stay at their defaults.
ParsedOptions failure(std::string error) {
  ParsedOptions p;
  p.error = std::move(error);
  return p;
}

// Only the given text is lowered, so the suffix must be lowercase; "SHOW.MP4" then matches ".mp4".
bool endsWithNoCase(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char wanted, char given) { return std::tolower(static_cast<unsigned char>(given)) == wanted; });
}

// The capture's options need --capture, which in turn plays no window.
std::string captureConflict(const LaunchOptions& o, bool captureTuned) {
  // The checks run in order and the first message wins.
  if (o.captureKind == CaptureKind::None) return captureTuned ? "--fps, --seconds and --size need --capture OUT" : "";
  if (o.native) return "--native takes the display's size, and a recording has no display: use --render-size WxH";
  // Unless --size was given, the recording size has already been set to the render size, so this
  // only fires when --size is smaller, e.g. --render-size 1280x960 with --size 1280x720.
  if (o.renderWidth > 0 && (o.captureWidth < o.renderWidth || o.captureHeight < o.renderHeight))
    return "--size must be at least the --render-size";
  if (o.windowed || o.escapeAfterFrames > 0 || !o.screenshotPath.empty())
    return "--capture records without a window: --windowed, --escape-after and --screenshot do not apply";
  // Odd sizes are refused for Mp4 only; Mkv and Frames accept them.
  if (o.captureKind == CaptureKind::Mp4 && (o.captureWidth % 2 != 0 || o.captureHeight % 2 != 0))
    return "an .mp4 recording needs an even width and height (--size)";
  return {};
}

} // namespace

CaptureKind captureKindFor(const std::string& path) {
  if (path.empty()) return CaptureKind::None;
  // A trailing slash means Frames without looking at the file system.
  if (path.back() == '/') return CaptureKind::Frames;
  if (endsWithNoCase(path, ".mp4")) return CaptureKind::Mp4;
  if (endsWithNoCase(path, ".mkv")) return CaptureKind::Mkv;
  std::error_code error;
  // With an error_code, is_directory does not throw; a missing path is simply not a directory, so
  // the result is None.
  return std::filesystem::is_directory(path, error) ? CaptureKind::Frames : CaptureKind::None;
}

ParsedOptions parseLaunchOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  LaunchOptions& o = parsed.options;
  bool captureTuned = false, sizeGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The next argument is read ahead as a possible value, even if it starts with "--":
    // "--screenshot --windowed" saves to a file named "--windowed". Options that take no value
    // continue early and skip the ++i below. A repeated option keeps its last value.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--windowed") {
      o.windowed = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--native") {
      o.native = true;
      continue;
    }
    if (arg == "--escape-after") {
      if (!value || !parseWhole(value, 1, std::numeric_limits<int>::max(), o.escapeAfterFrames))
        return failure("--escape-after needs a number of frames (1 or more)");
    } else if (arg == "--screenshot") {
      if (!value || std::strlen(value) == 0) return failure("--screenshot needs a file name");
      o.screenshotPath = value;
    } else if (arg == "--capture") {
      if (!value || std::strlen(value) == 0) return failure("--capture needs an output: OUT.mp4, OUT.mkv or DIR/");
      o.capturePath = value;
      // Can query the file system for an existing directory.
      o.captureKind = captureKindFor(value);
      if (o.captureKind == CaptureKind::None)
        return failure("--capture " + o.capturePath +
                       ": say what to record: a name ending in .mp4 or .mkv, or a directory ending in /");
    } else if (arg == "--fps") {
      if (!value || !parseWhole(value, port::VirtualClock::MinFramesPerSecond,
                                port::VirtualClock::MaxFramesPerSecond, o.captureFramesPerSecond))
        return failure("--fps needs a whole number of frames per second from 1 to 240");
      captureTuned = true;
    } else if (arg == "--seconds") {
      if (!value || !parseSeconds(value, o.captureSeconds))
        return failure("--seconds needs a number of seconds above 0 (at most a day)");
      captureTuned = true;
    } else if (arg == "--size") {
      if (!value || !parseSize(value, o.captureWidth, o.captureHeight))
        return failure("--size needs WIDTHxHEIGHT from 640x480 to 7680x4320");
      // sizeGiven keeps an explicit --size from being replaced by the render size below.
      captureTuned = sizeGiven = true;
    } else if (arg == "--render-size") {
      // The height is capped at 4320, so the widest 4:3 size is 5760x4320; 7680x5760 fails its
      // height check.
      if (!value || !parseSize(value, o.renderWidth, o.renderHeight) || !isFourByThree(o.renderWidth, o.renderHeight))
        return failure("--render-size needs a 4:3 WIDTHxHEIGHT from 640x480 to 5760x4320");
    } else if (arg == "--threads") {
      if (!value || !parseWhole(value, 1, MostThreads, o.threads))
        return failure("--threads needs a whole number of threads from 1 to 64");
    } else {
      // Bare words, not only unknown flags, end up here.
      return failure("unknown option '" + std::string(arg) + "'");
    }
    // Skips the value consumed above.
    ++i; // the option's value
  }
  // This is rejected even without --capture.
  if (o.native && o.renderWidth > 0) return failure("--native and --render-size each set the size: give one");
  // A recording of the native mode is as large as its picture, unless --size says more.
  if (o.renderWidth > 0 && !sizeGiven) {
    o.captureWidth = o.renderWidth;
    o.captureHeight = o.renderHeight;
  }
  // Must run after the size defaulting above, which can change captureWidth and captureHeight.
  if (std::string conflict = captureConflict(o, captureTuned); !conflict.empty()) return failure(conflict);
  parsed.ok = true;
  return parsed;
}

void nativeRenderSize(int displayHeight, int& width, int& height) {
  // Worked cases: a display 1080 high gives 1080, then 1440 wide; 1081 rounds down to 1080; 400 is
  // raised to 480 (640 wide); 5000 is capped at 4320 (5760 wide).
  height = std::max(SmallestCaptureHeight, std::min(LargestCaptureHeight, displayHeight) / AspectHeight * AspectHeight);
  width = height / AspectHeight * AspectWidth;
}

int drawingThreads(const LaunchOptions& options) {
  if (options.threads > 0) return options.threads;
  // hardware_concurrency may report 0, which becomes 1; 128 cores become 64.
  return int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(MostThreads)));
}

std::string usageText(const char* program) {
  // A null or empty argv[0] falls back to "nyra".
  std::string name = program && *program ? program : "nyra";
  return "Usage: " + name + " [options]\n"
         "Plays the intro full screen. Escape quits; F1 to F5 pick a scene while the\n"
         "song allows it.\n"
         "\n"
         "Options:\n"
         "  --windowed             play in a normal window instead of full screen\n"
         "  --escape-after FRAMES  press Escape by itself once FRAMES frames were shown\n"
         "  --screenshot FILE      on exit, save the window's last picture as a BMP file\n"
         "  --render-size WxH      draw the show at this 4:3 size (sharper; 640x480 to\n"
         "                         5760x4320) instead of scaling its 640x480 picture up\n"
         "  --native               draw it at the display's height x 4/3\n"
         "  --threads N            threads that draw each frame (default: one per core)\n"
         "  --help                 show this text\n"
         "\n"
         "Recording (no display or sound device needed; faster than the show plays):\n"
         "  --capture OUT          record the show instead of showing it:\n"
         "                           OUT.mp4  H.264 and AAC (needs ffmpeg)\n"
         "                           OUT.mkv  lossless FFV1 and FLAC (needs ffmpeg)\n"
         "                           DIR/     frame000000.png, ... and audio.wav\n"
         "  --fps N                frames per second, 1 to 240 (default 60)\n"
         "  --seconds S            only the first S seconds (default: the whole show)\n"
         "  --size WxH             frame size, at least 640x480 (default: the render\n"
         "                         size); a larger size scales the picture by a whole\n"
         "                         factor, centred on black (1920x1080 for video sites)\n";
}

} // namespace launcher

// Reference frames: every timeline state drawn as renderFrame draws it, at two clock
// readings (the second during a flash), at 640 x 480 and at the 320 x 200 fallback, each
// compared with the pixel hash committed in tests/scenes/referenceframes-WxH.txt. The clocks
// are far from 0, so the scenes' time constants (rotation rates, swing periods, the
// strands' writhe) shape every picture. tools/reference-frames.sh writes the file anew
// (and the pictures, to look at); a frame that differs is written as a PNG beside the
// build's binaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/capture/pngfile.h"
#include "tests/support/timelineframes.h"

namespace {

constexpr std::uint32_t RgbMask = 0x00FFFFFF;
constexpr std::uint64_t FnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t FnvPrime = 0x100000001B3ull;

// Two moments of each state: a plain frame, and one 1300 - 5 x 187 ms into a flash (its
// level shapes the projection of the spiral and the cube field, too).
struct Moment {
  std::uint32_t clockMs;
  std::int32_t flash; // 0: no flash drawn
};
constexpr Moment Moments[] = {{37491, 0}, {104233, 187}};

const char* const RewriteVariable = "NYRA_WRITE_REFERENCE_FRAMES"; // names a folder for the pictures

std::string referenceFile(const std::string& size) {
  return std::string(NYRA_SOURCE_DIR) + "/tests/scenes/referenceframes-" + size + ".txt";
}

// Width and height first, then red, green and blue of every pixel, row by row.
std::uint64_t pictureHash(const port::CapturedFrame& frame) {
  std::uint64_t h = FnvOffset;
  auto mix = [&h](std::uint32_t word) {
    for (int b = 0; b < 4; ++b) h = (h ^ ((word >> (8 * b)) & 0xFF)) * FnvPrime;
  };
  mix(static_cast<std::uint32_t>(frame.width));
  mix(static_cast<std::uint32_t>(frame.height));
  for (std::uint32_t pixel : frame.pixels) mix(pixel & RgbMask);
  return h;
}

std::string writePng(const port::CapturedFrame& frame, const std::string& path) {
  port::PngPicture picture;
  picture.bytes = reinterpret_cast<const std::uint8_t*>(frame.pixels.data());
  picture.width = frame.width;
  picture.height = frame.height;
  picture.rowBytes = static_cast<std::size_t>(frame.width) * sizeof(std::uint32_t);
  return port::writePngFile(path, picture, port::PngSmallLevel);
}

// "640x480 state 3 at 37491 flash 0" -> hash, as committed.
std::map<std::string, std::string> committedHashes(const std::string& file) {
  std::map<std::string, std::string> hashes;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.rfind(": ");
    if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
    hashes[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return hashes;
}

// Every state and moment at the size the show starts with, against the file (or written
// to it when rewriting).
void compareEveryState(bool software) {
  TimelineFrames show;
  ASSERT_TRUE(show.start({}, software));
  const std::map<std::string, std::string> committed = committedHashes(referenceFile(software ? "320x200" : "640x480"));
  const char* rewriteFolder = std::getenv(RewriteVariable);
  std::ostringstream lines;
  std::string size;
  for (int state = 0; state < TimelineStates; ++state) {
    for (const Moment& moment : Moments) {
      const port::CapturedFrame frame = show.frame(state, moment.clockMs, moment.flash);
      ASSERT_FALSE(frame.pixels.empty());
      size = std::to_string(frame.width) + "x" + std::to_string(frame.height);
      const std::string name = size + " state " + std::to_string(state) + " at " + std::to_string(moment.clockMs) +
                               " flash " + std::to_string(moment.flash);
      std::ostringstream hash;
      hash << std::hex << pictureHash(frame);
      lines << name << ": " << hash.str() << "\n";
      const std::string file = size + "-state" + std::to_string(state) + "-" + std::to_string(moment.clockMs) + ".png";
      if (rewriteFolder) {
        EXPECT_EQ(writePng(frame, std::string(rewriteFolder) + "/" + file), "");
        continue;
      }
      const auto found = committed.find(name);
      ASSERT_NE(found, committed.end()) << name << " is not in " << referenceFile(size);
      if (found->second != hash.str()) {
        const std::string path = std::string(NYRA_BINARY_DIR) + "/reference-mismatch-" + file;
        ADD_FAILURE() << name << ": hash " << hash.str() << ", committed " << found->second << "; the picture: " << path
                      << " (" << writePng(frame, path) << ")";
      }
    }
  }
  if (rewriteFolder) {
    std::ofstream out(referenceFile(size));
    out << "# Pixel hashes (64-bit FNV-1a of width, height and each pixel's red, green and\n"
           "# blue) of every timeline state's frame; tools/reference-frames.sh writes this file.\n"
        << lines.str();
  }
}

TEST(ReferenceFrames, EveryStateAt640x480) { compareEveryState(false); }

TEST(ReferenceFrames, EveryStateAt320x200) { compareEveryState(true); }

} // namespace

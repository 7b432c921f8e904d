// The coder: what the host encodes, the stub's decoder (compiled natively here) gives
// back byte for byte, and the model earns its keep on what it is for.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tools/exepack/encoder.h"

namespace {

using exepack::Bytes;
using exepack::CodeSegment;

// Each byte is the low eight bits of one Mersenne Twister output, so a given seed gives the same
// input on every run and every platform.
Bytes randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

// The decoder is handed the same segment list as the encoder, so both sides must agree on it;
// `what` labels the case in a failure message.
void expectRoundTrip(const Bytes& bytes, const std::vector<CodeSegment>& segments, const char* what) {
  const Bytes packed = exepack::encodeSegments(bytes, segments);
  EXPECT_EQ(exepack::decodeNatively(packed.data(), packed.size(), segments), bytes) << what;
}

TEST(ExepackCoder, RoundTripsEdgeInputs) {
  expectRoundTrip({}, {}, "nothing");
  // Segments of zero bytes of both kinds, over an empty input.
  expectRoundTrip({}, {{0, exepack::StreamCode}, {0, exepack::StreamData}}, "empty segments");
  expectRoundTrip(Bytes(1, 0xAB), {{1, exepack::StreamCode}}, "one byte");
  expectRoundTrip(Bytes(65536, 0), {{65536, exepack::StreamData}}, "all zeros");
  expectRoundTrip(Bytes(5000, 0xFF), {{2500, exepack::StreamCode}, {2500, exepack::StreamData}}, "all ones");
  // The segment sizes sum to the input's size: 1000 + 1500 + 500 = 3000. Each segment boundary is
  // also a point where the stream kind changes.
  expectRoundTrip(randomBytes(3000, 6), {{1000, exepack::StreamData}, {1500, exepack::StreamStored}, {500, exepack::StreamCode}},
                  "a stored piece between modelled ones");
  // 10000 + 0 + 20000 = 30000, with an empty data segment between the two non-empty ones.
  expectRoundTrip(randomBytes(30000, 7), {{10000, exepack::StreamCode}, {0, exepack::StreamData}, {20000, exepack::StreamData}},
                  "random bytes");
  // Long repeats (the match model's lengths past their cap) between random stretches.
  Bytes repeats = randomBytes(3000, 8);
  // Four more copies of the first 3000 bytes bring the buffer to 15000 bytes, so each later byte
  // repeats the one 3000 bytes back.
  for (int i = 0; i < 4; ++i) repeats.insert(repeats.end(), repeats.begin(), repeats.begin() + 3000);
  // One code segment covers all 15000 bytes.
  expectRoundTrip(repeats, {{static_cast<std::uint32_t>(repeats.size()), exepack::StreamCode}}, "repeats");
}

TEST(ExepackCoder, CodesRedundancyAwayAndRandomBytesAtCost) {
  const Bytes zeros(65536, 0);
  // 65536 zero bytes must pack into fewer than 64 bytes.
  EXPECT_LT(exepack::encodeSegments(zeros, {{65536, exepack::StreamData}}).size(), 64u);
  const Bytes random = randomBytes(40000, 3);
  const std::size_t modelled = exepack::encodeSegments(random, {{40000, exepack::StreamData}}).size();
  // 40000 / 50 = 800, so the modelled output must stay under 40800 bytes.
  EXPECT_LT(modelled, random.size() + random.size() / 50) << "random bytes modelled grow by at most 2 %";
  const std::size_t stored = exepack::encodeSegments(random, {{40000, exepack::StreamStored}}).size();
  // 40000 / 2000 = 20, so the stored output may be at most 40020 bytes.
  EXPECT_LE(stored, random.size() + random.size() / 2000) << "stored bytes cost their size, within 0.05 %";
  std::string text;
  // 400 lines built from only 37 offsets and 5 call names, so the text repeats heavily.
  for (int i = 0; i < 400; ++i) text += "mov eax, [ebp+" + std::to_string(i % 37) + "]; call draw" + std::to_string(i % 5) + "\n";
  const Bytes textBytes(text.begin(), text.end());
  // The text must pack to less than one eighth of its size.
  EXPECT_LT(exepack::encodeSegments(textBytes, {{static_cast<std::uint32_t>(textBytes.size()), exepack::StreamData}}).size(),
            textBytes.size() / 8);
}

TEST(ExepackCoder, AFlippedBitChangesWhatIsDecoded) {
  Bytes bytes = randomBytes(2000, 11);
  // 2000 random bytes, then 2000 bytes of 0x55: 4000 bytes in all.
  bytes.insert(bytes.end(), 2000, 0x55);
  const std::vector<CodeSegment> segments = {{static_cast<std::uint32_t>(bytes.size()), exepack::StreamData}};
  const Bytes packed = exepack::encodeSegments(bytes, segments);
  // (Not in the last bytes: the coder's final bytes carry slack that decodes the same.)
  for (std::size_t bit : {std::size_t(0), packed.size() * 4, packed.size() * 6}) {
    // The flipped bits are bit 0, the lowest bit of the middle byte (size * 4 / 8 = size / 2), and
    // the lowest bit of the byte three quarters in.
    Bytes damaged = packed;
    damaged[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    // Each single flipped bit must change the decoded bytes.
    EXPECT_NE(exepack::decodeNatively(damaged.data(), damaged.size(), segments), bytes) << "bit " << bit;
  }
}

} // namespace

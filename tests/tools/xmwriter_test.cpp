// The XM writer's choices that the loader tests do not see: how the header's names are
// filled out, and how cells are packed byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/xmwriter/xmwriter.h"

namespace {

// The module name follows the 17-byte signature, and the tracker name starts at 38 = 17 + 20 + 1.
constexpr std::size_t NameOffset = 17;        // after the signature
constexpr std::size_t TrackerNameOffset = 38; // after the name and its end-of-text byte
constexpr std::size_t NameBytes = 20;
constexpr std::size_t InstrumentNameOffset = 4; // after the instrument's header size
constexpr std::size_t InstrumentNameBytes = 22;

// Copies length bytes starting at offset; the caller keeps the range inside the vector.
std::string text(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t length) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// Module and tracker names are padded with namePadding, zero bytes by default and spaces once it
// is set. The instrument name stays padded with zeros either way.
TEST(XmWriter, HeaderNamesAreFilledWithTheModulesPaddingAndInstrumentNamesWithZeros) {
  XmInstrument instrument = XmInstrument::withSample(XmSample::pcm8({1, 2}));
  instrument.name = "lead";
  XmModule module = xmModuleWith({instrument});
  module.name = "song";
  module.trackerName = "maker";

  XmLayout layout;
  std::vector<std::uint8_t> bytes = writeXm(module, &layout);
  EXPECT_EQ(text(bytes, NameOffset, NameBytes), std::string("song") + std::string(16, '\0'));
  EXPECT_EQ(text(bytes, TrackerNameOffset, NameBytes), std::string("maker") + std::string(15, '\0'));

  module.namePadding = ' ';
  bytes = writeXm(module, &layout);
  EXPECT_EQ(text(bytes, NameOffset, NameBytes), "song                ");
  EXPECT_EQ(text(bytes, TrackerNameOffset, NameBytes), "maker               ");
  EXPECT_EQ(text(bytes, layout.instrumentStarts[0] + InstrumentNameOffset, InstrumentNameBytes),
            std::string("lead") + std::string(18, '\0'));
}

TEST(XmWriter, CellsArePackedAsThePatternAsks) {
  XmPattern pattern = XmPattern::blank(1, 2);
  ASSERT_EQ(pattern.rows(), 1);
  pattern.at(0, 0) = {49, 1, 0x20, 0x0C, 0x40}; // every field
  pattern.at(0, 1) = {0, 2, 0, 0, 0x10};        // instrument and parameter only
  const std::vector<std::uint8_t> plainFull = {49, 1, 0x20, 0x0C, 0x40};
  // 0x9F is 0x80 with all five field bits set, so a full cell costs six bytes with a mask against
  // five without one.
  const std::vector<std::uint8_t> maskedFull = {0x9F, 49, 1, 0x20, 0x0C, 0x40};
  // The mask marks the instrument and the parameter, and only those two fields follow: three bytes
  // instead of five.
  const std::vector<std::uint8_t> masked = {0x80 | 0x02 | 0x10, 2, 0x10};
  const std::vector<std::uint8_t> plain = {0, 2, 0, 0, 0x10};

  auto joined = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // By default, the full cell is written plain because a mask would not save space, while the
  // sparse cell gets a mask.
  EXPECT_EQ(packCells(pattern), joined(plainFull, masked));
  // MaskOnly puts a mask byte on every cell, full ones too, and Plain writes every cell as five
  // bytes.
  pattern.packing = XmPacking::MaskOnly;
  EXPECT_EQ(packCells(pattern), joined(maskedFull, masked));
  pattern.packing = XmPacking::Plain;
  EXPECT_EQ(packCells(pattern), joined(plainFull, plain));
}

} // namespace

// The x86 transform: exact on any bytes, and what it is for (calls to one target alike).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tools/exepack/x86transform.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

void expectExactRoundTrip(const Bytes& original, std::uint32_t address) {
  Bytes bytes = original;
  exepack::makeTargetsAbsolute(bytes.data(), bytes.size(), address);
  exepack::makeTargetsRelative(bytes.data(), bytes.size(), address);
  EXPECT_EQ(bytes, original) << "at address " << address << ", " << original.size() << " bytes";
}

Bytes call(std::uint8_t opcode, std::int32_t relative) {
  const auto r = static_cast<std::uint32_t>(relative);
  return {opcode, static_cast<unsigned char>(r), static_cast<unsigned char>(r >> 8), static_cast<unsigned char>(r >> 16),
          static_cast<unsigned char>(r >> 24)};
}

TEST(X86Transform, InverseIsExactOnAnyBytes) {
  for (unsigned seed = 1; seed <= 20; ++seed) expectExactRoundTrip(randomBytes(4096 + seed, seed), seed * 0x1234567u);
  // Branch opcodes everywhere: every operand overlaps the next branch's opcode.
  for (unsigned char opcode : {0xE8, 0xE9, 0x0F, 0x80, 0xFF, 0x00}) expectExactRoundTrip(Bytes(1000, opcode), 0x1000);
  Bytes jumps;
  for (int i = 0; i < 500; ++i) jumps.insert(jumps.end(), {0x0F, static_cast<unsigned char>(0x80 + i % 16)});
  expectExactRoundTrip(jumps, 0x2000);
  expectExactRoundTrip({}, 0x1000);
}

TEST(X86Transform, InverseIsExactAtTheEdges) {
  // A branch opcode in each of the last six bytes, with near (zero) bytes after it: it is
  // changed only when its whole operand fits.
  for (std::size_t from = 0; from < 6; ++from)
    for (unsigned char opcode : {0xE8, 0xE9, 0x0F}) {
      Bytes bytes(16, 0);
      bytes[bytes.size() - 1 - from] = opcode;
      if (opcode == 0x0F && from > 0) bytes[bytes.size() - from] = 0x85;
      Bytes changed = bytes;
      exepack::makeTargetsAbsolute(changed.data(), changed.size(), 0x4000);
      const bool fits = opcode == 0x0F ? from >= 5 : from >= 4;
      EXPECT_EQ(changed != bytes, fits) << "opcode " << int(opcode) << ", " << from << " bytes from the end";
      expectExactRoundTrip(bytes, 0x4000);
    }
  // Targets at the limits of the near range, far outside any image, and addresses that
  // wrap: the values are mapped within the near range and back.
  for (std::int32_t relative : {0, -1, 1, (1 << 24) - 1, -(1 << 24), 1 << 24, -(1 << 24) - 1, 0x7FFFFFFF,
                                static_cast<std::int32_t>(0x80000000), 0x00FFFFFB})
    for (std::uint32_t address : {0u, 0x1000u, 0xFFFFF0u, 0x1000000u, 0x7FFFF000u, 0xFFFFFFF0u})
      for (std::uint8_t opcode : {0xE8, 0xE9}) expectExactRoundTrip(call(opcode, relative), address);
}

TEST(X86Transform, CallsToOneTargetCarryTheSameOperand) {
  // Three calls to RVA 0x5000 from different places, and a conditional jump to it.
  Bytes code(0x300, 0x90);
  const std::uint32_t base = 0x1000, target = 0x5000;
  std::vector<std::size_t> calls = {0x10, 0x123, 0x2F0};
  for (std::size_t at : calls) {
    const Bytes c = call(0xE8, static_cast<std::int32_t>(target - (base + at + 5)));
    std::copy(c.begin(), c.end(), code.begin() + at);
  }
  const Bytes jump = call(0x84, static_cast<std::int32_t>(target - (base + 0x200 + 6)));
  code[0x200] = 0x0F;
  std::copy(jump.begin(), jump.end(), code.begin() + 0x201);
  exepack::makeTargetsAbsolute(code.data(), code.size(), base);
  const Bytes expected(code.begin() + 0x11, code.begin() + 0x15);
  for (std::size_t at : calls) EXPECT_EQ(Bytes(code.begin() + at + 1, code.begin() + at + 5), expected) << at;
  EXPECT_EQ(Bytes(code.begin() + 0x202, code.begin() + 0x206), expected);
}

TEST(X86Transform, LeavesFarOperandsAlone) {
  const Bytes far = call(0xE8, 0x12345678);
  Bytes changed = far;
  exepack::makeTargetsAbsolute(changed.data(), changed.size(), 0x1000);
  EXPECT_EQ(changed, far);
}

} // namespace

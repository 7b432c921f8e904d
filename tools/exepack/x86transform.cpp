#include "tools/exepack/x86transform.h"

namespace exepack {
namespace {

constexpr std::uint32_t OperandBytes = 4;
constexpr std::uint32_t NearRange = 1u << 24;      // targets -2^24 .. 2^24 - 1 are changed
constexpr std::uint32_t NearMask = 2 * NearRange - 1; // and wrap modulo 2^25

std::uint32_t readOperand(const unsigned char* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void writeOperand(unsigned char* at, std::uint32_t value) {
  for (std::uint32_t i = 0; i < OperandBytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Where the operand of a branch at `at` starts (1 or 2 bytes on), or 0 for no branch.
std::size_t operandOffset(const unsigned char* bytes, std::size_t at, std::size_t size) {
  const unsigned char opcode = bytes[at];
  if (opcode == 0xE8 || opcode == 0xE9) return 1;
  if (opcode == 0x0F && at + 1 < size && (bytes[at + 1] & 0xF0) == 0x80) return 2;
  return 0;
}

// Adds `shift` to every near operand (sign-extended value within -2^24 .. 2^24 - 1),
// modulo 2^25; `sign` is +1 to make targets absolute, -1 to undo it.
void shiftTargets(unsigned char* bytes, std::size_t size, std::uint32_t address, std::uint32_t sign) {
  std::size_t at = 0;
  while (at < size) {
    const std::size_t offset = operandOffset(bytes, at, size);
    if (offset == 0 || at + offset + OperandBytes > size) {
      ++at;
      continue;
    }
    unsigned char* operand = bytes + at + offset;
    const std::uint32_t value = readOperand(operand);
    if (((value + NearRange) & ~NearMask) == 0) { // top byte 00 or FF, and bit 24 like it
      // The end of the instruction is what a relative target counts from.
      const std::uint32_t end = address + static_cast<std::uint32_t>(at + offset + OperandBytes);
      const std::uint32_t moved = ((value + NearRange + sign * end) & NearMask) - NearRange;
      writeOperand(operand, moved);
    }
    at += offset + OperandBytes;
  }
}

} // namespace

void makeTargetsAbsolute(unsigned char* bytes, std::size_t size, std::uint32_t address) {
  shiftTargets(bytes, size, address, 1);
}

void makeTargetsRelative(unsigned char* bytes, std::size_t size, std::uint32_t address) {
  shiftTargets(bytes, size, address, ~0u);
}

} // namespace exepack

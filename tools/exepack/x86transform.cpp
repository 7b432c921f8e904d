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

// One-byte opcodes that take a ModRM byte and no immediate, and the second bytes of
// two-byte (0F) ones: their ModRM may address memory relative to the next instruction.
bool modrmOpcode(unsigned char opcode) {
  switch (opcode) {
    case 0x01: case 0x03: case 0x09: case 0x0B: case 0x11: case 0x13: case 0x19: case 0x1B:
    case 0x21: case 0x23: case 0x29: case 0x2B: case 0x31: case 0x33: case 0x39: case 0x3B:
    case 0x63: case 0x84: case 0x85: case 0x86: case 0x87: case 0x88: case 0x89: case 0x8A:
    case 0x8B: case 0x8D: case 0xFF:
      return true;
    default:
      return false;
  }
}

bool twoByteModrmOpcode(unsigned char opcode) {
  switch (opcode) {
    case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
    case 0x28: case 0x29: case 0x2A: case 0x2C: case 0x2D: case 0x2E: case 0x2F:
    case 0x51: case 0x54: case 0x55: case 0x56: case 0x57: case 0x58: case 0x59: case 0x5A:
    case 0x5B: case 0x5C: case 0x5D: case 0x5E: case 0x5F: case 0x6E: case 0x6F: case 0x7E:
    case 0x7F: case 0xAF: case 0xB6: case 0xB7: case 0xBE: case 0xBF: case 0xD6:
      return true;
    default:
      return (opcode & 0xF0) == 0x40; // cmov
  }
}

constexpr unsigned char RipModrmMask = 0xC7, RipModrm = 0x05; // mod 00, r/m 101

// Where the operand at `at` starts, or 0 for none: a branch's target (1 or 2 bytes on),
// or the displacement after a RIP-relative ModRM byte at `at` (1 byte on). Bytes before
// `settled` (the end of the last operand changed) are not looked at, as they differ
// between the two directions.
std::size_t operandOffset(const unsigned char* bytes, std::size_t at, std::size_t size, std::size_t settled) {
  const unsigned char opcode = bytes[at];
  if (opcode == 0xE8 || opcode == 0xE9) return 1;
  if (opcode == 0x0F && at + 1 < size && (bytes[at + 1] & 0xF0) == 0x80) return 2;
  if ((opcode & RipModrmMask) == RipModrm && at >= settled + 1) {
    if (modrmOpcode(bytes[at - 1])) return 1;
    if (at >= settled + 2 && bytes[at - 2] == 0x0F && twoByteModrmOpcode(bytes[at - 1])) return 1;
  }
  return 0;
}

// Adds `shift` to every near operand (sign-extended value within -2^24 .. 2^24 - 1),
// modulo 2^25; `sign` is +1 to make targets absolute, -1 to undo it.
void shiftTargets(unsigned char* bytes, std::size_t size, std::uint32_t address, std::uint32_t sign) {
  std::size_t at = 0, settled = 0;
  while (at < size) {
    const std::size_t offset = operandOffset(bytes, at, size, settled);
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
    settled = at;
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

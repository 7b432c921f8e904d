#pragma once
// A rough x86-64 instruction decoder that the code model runs over the bytes so far: where
// the next byte is in its instruction (opcode, ModRM, SIB, displacement, immediate) and
// which opcode it belongs to. It only needs to be deterministic, not right: on data it
// finds nonsense, and on code it finds its way back after a misstep.
#include <cstdint>

namespace exepack {

enum InstructionPart : std::uint32_t {
  PartOpcode, PartSecondOpcode, PartThirdOpcode, PartModrm, PartSib, PartDisplacement, PartImmediate
};
constexpr int InstructionPartCount = 7;

struct InstructionParts {
  std::uint32_t part;        // of the next byte
  std::uint32_t partIndex;   // its place within a displacement or immediate
  std::uint32_t opcode;      // of the instruction the next byte belongs to (0F xx: 0x1xx)
  std::uint32_t previousOpcode;
  std::uint32_t prefixes;    // PrefixOperandSize, PrefixRexW, PrefixOther
  std::uint32_t displacementLeft;
  std::uint32_t immediateLeft;
};

// Takes the next byte; zeroed parts start at an opcode.
void stepInstruction(InstructionParts& parts, std::uint32_t byte);

} // namespace exepack

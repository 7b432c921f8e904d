#pragma once
// The packer's reversible transform of x86-64 code: the 32-bit relative targets of calls
// (E8), jumps (E9) and conditional jumps (0F 80..8F), and the displacements of
// instructions that address memory relative to the next one (a ModRM byte with mod 00,
// r/m 101 after a common opcode), become absolute, so that every call to one function,
// and every use of one global, carries the same four bytes and the coder sees them repeat.
//
// A value is made absolute only when its top byte is 00 or FF (a near one), and it is
// mapped within that range, modulo 2^25, so the inverse knows which were changed from the
// values alone. The scan decides on opcode and ModRM bytes, which it never changes, skips
// the four it rewrites and never looks back into them, so the inverse makes the same
// decisions: the transform is exact on any bytes, code or not.
#include <cstddef>
#include <cstdint>

namespace exepack {

// `bytes` are `size` bytes loaded at `address` (an RVA); targets are relative to it.
void makeTargetsAbsolute(unsigned char* bytes, std::size_t size, std::uint32_t address);
void makeTargetsRelative(unsigned char* bytes, std::size_t size, std::uint32_t address);

} // namespace exepack

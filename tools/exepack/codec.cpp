#include "tools/exepack/codec.h"

namespace exepack {
namespace {

constexpr int CodeShift = 24; // the coder emits its range's top byte when it settles
constexpr int ByteBits = 8;

struct BitDecoder {
  const unsigned char* next;
  const unsigned char* end;
  std::uint32_t low, high, code;

  std::uint32_t byte() { return next < end ? *next++ : 0; }
  // The range split must be the encoder's own: low + (high - low) / 4096 x p.
  std::int32_t decode(std::int32_t p) {
    const std::uint32_t middle = low + ((high - low) >> ProbabilityBits) * static_cast<std::uint32_t>(p);
    const std::int32_t bit = code <= middle;
    if (bit) high = middle;
    else low = middle + 1;
    while (((low ^ high) >> CodeShift) == 0) {
      low <<= ByteBits;
      high = (high << ByteBits) | 0xFF;
      code = (code << ByteBits) | byte();
    }
    return bit;
  }
};

} // namespace

void decodeSegments(const unsigned char* packed, std::size_t packedBytes, const CodeSegment* segments, int count,
                    CodeModel& model, unsigned char* out) {
  BitDecoder decoder{packed, packed + packedBytes, 0, 0xFFFFFFFF, 0};
  for (int i = 0; i < 4; ++i) decoder.code = (decoder.code << ByteBits) | decoder.byte();
  startCodeModel(model, out);
  for (int s = 0; s < count; ++s) {
    if (segments[s].kind == StreamStored) {
      for (std::uint32_t i = 0; i < segments[s].bytes; ++i) {
        std::uint32_t value = 0;
        for (int b = 0; b < ByteBits; ++b) value = value << 1 | static_cast<std::uint32_t>(decoder.decode(StoredProbability));
        addStoredByte(model, static_cast<unsigned char>(value));
      }
      continue;
    }
    setStreamKind(model, segments[s].kind);
    for (std::uint32_t i = 0; i < segments[s].bytes * ByteBits; ++i) learnCodeBit(model, decoder.decode(codePrediction(model)));
  }
}

} // namespace exepack

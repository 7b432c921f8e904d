#include "tools/exepack/encoder.h"

#include <memory>

namespace exepack {
namespace {

constexpr int CodeShift = 24;
constexpr int ByteBits = 8;

struct BitEncoder {
  Bytes& out;
  std::uint32_t low = 0, high = 0xFFFFFFFF;

  // The same split as the decoder's.
  void encode(std::int32_t bit, std::int32_t p) {
    const std::uint32_t middle = low + ((high - low) >> ProbabilityBits) * static_cast<std::uint32_t>(p);
    if (bit) high = middle;
    else low = middle + 1;
    while (((low ^ high) >> CodeShift) == 0) {
      out.push_back(static_cast<unsigned char>(high >> CodeShift));
      low <<= ByteBits;
      high = (high << ByteBits) | 0xFF;
    }
  }
  // Enough of low that any zero bytes the decoder reads after it stay within the range.
  void finish() {
    for (; low != 0; low <<= ByteBits) out.push_back(static_cast<unsigned char>(low >> CodeShift));
  }
};

// The model is large (its tables); zeroed on the heap, as the stub's is in its own section.
std::unique_ptr<CodeModel> zeroedModel() { return std::unique_ptr<CodeModel>(new CodeModel()); }

} // namespace

Bytes encodeSegments(const Bytes& bytes, const std::vector<CodeSegment>& segments, std::vector<std::size_t>* segmentEnds) {
  Bytes packed;
  Bytes history(bytes.size() + 1);
  const auto model = zeroedModel();
  startCodeModel(*model, history.data());
  BitEncoder encoder{packed};
  std::size_t at = 0;
  for (const CodeSegment& segment : segments) {
    if (segment.kind == StreamStored) {
      for (std::uint32_t i = 0; i < segment.bytes; ++i, ++at) {
        for (int b = ByteBits - 1; b >= 0; --b) encoder.encode((bytes[at] >> b) & 1, StoredProbability);
        addStoredByte(*model, bytes[at]);
      }
    } else {
      setStreamKind(*model, segment.kind);
      for (std::uint32_t i = 0; i < segment.bytes; ++i, ++at)
        for (int b = ByteBits - 1; b >= 0; --b) {
          const std::int32_t bit = (bytes[at] >> b) & 1;
          encoder.encode(bit, codePrediction(*model));
          learnCodeBit(*model, bit);
        }
    }
    if (segmentEnds) segmentEnds->push_back(packed.size());
  }
  encoder.finish();
  return packed;
}

Bytes decodeNatively(const unsigned char* packed, std::size_t packedBytes, const std::vector<CodeSegment>& segments) {
  std::size_t total = 0;
  for (const CodeSegment& segment : segments) total += segment.bytes;
  Bytes out(total + 1);
  const auto model = zeroedModel();
  decodeSegments(packed, packedBytes, segments.data(), static_cast<int>(segments.size()), *model, out.data());
  out.resize(total);
  return out;
}

} // namespace exepack

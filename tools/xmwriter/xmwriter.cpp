/*
 * Builds XM module files in a ByteSink, a growable buffer that stores multi-byte values
 * little-endian. writeXm writes the module header first. For versions up to 0x0103 it then writes
 * all instrument and sample headers, then the patterns, then all sample data. Later versions write
 * the patterns first, then each instrument's headers directly followed by its data. Fixed-size
 * blocks (module, pattern, instrument and sample headers) are written from their start and then
 * cut or zero-padded to their declared size with fitBlock, so a changed size field changes the
 * written block as well. Optional raw fields replace computed values, and an XmLayout, when given,
 * is reset and filled with offsets as each part is written.
 */
#include "tools/xmwriter/xmwriter.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {
constexpr std::size_t SignatureBytes = 17;
constexpr std::size_t NameBytes = 20;
constexpr std::size_t InstrumentNameBytes = 22;
constexpr std::size_t SampleNameBytes = 22;
// The fields writeInstrumentHeaders writes for an instrument with samples add up to 243 bytes (29
// + 214), so fitBlock adds 20 zero bytes to reach 263; without samples, exactly 29 bytes are
// written.
constexpr std::uint32_t InstrumentHeaderWithSamples = 263;
constexpr std::uint32_t InstrumentHeaderWithoutSamples = 29;
// High bit of a cell's first byte: the other bits then say which fields follow.
constexpr std::uint8_t PackedMarker = 0x80;
constexpr std::uint8_t TypeSixteenBit = 0x10;
constexpr std::uint8_t ReservedPacked = 0xAD;
constexpr std::uint16_t VersionInstrumentsFirst = 0x0103;
constexpr std::uint16_t VersionShortPatterns = 0x0102;
constexpr std::uint32_t PatternHeaderBytes = 9;
constexpr std::uint32_t ShortPatternHeaderBytes = 8;
constexpr std::size_t OrderTableBytes = 256;
constexpr std::size_t EnvelopePoints = 12;
constexpr std::uint8_t EndOfTextByte = 0x1A; // after the module name
constexpr std::size_t CellFields = 5;        // note, instrument, volume, effect, param
// Byte widths of one sample value, used both for data lengths and for turning loop points from
// samples into bytes.
constexpr std::uint32_t SixteenBitBytes = 2;
constexpr std::uint32_t EightBitBytes = 1;
constexpr std::size_t PackedValuesPerByte = 2;
constexpr int NibbleBits = 4;

// Every write appends, low byte first: u16(0x0104) appends 04 01, and u32 appends its low half
// before its high half.
class ByteSink {
public:
  std::vector<std::uint8_t> bytes;

  std::size_t size() const { return bytes.size(); }
  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void append(const std::vector<std::uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
  }
  // `s` cut or filled with `padding` to exactly `width` bytes.
  void text(const std::string& s, std::size_t width, char padding = '\0') {
    for (std::size_t i = 0; i < width; ++i)
      u8(static_cast<std::uint8_t>(i < s.size() ? s[i] : padding));
  }
  // Ends a block that started at `start` exactly `length` bytes after it: pads with zeros
  // or cuts what was written beyond.
  void fitBlock(std::size_t start, std::size_t length) { bytes.resize(start + length, 0); }
};

// True only when all five fields are nonzero; Compact writes such a cell as five plain bytes,
// because a mask byte would make it six.
bool fullCell(const XmCell& c) { return c.note && c.instrument && c.volume && c.effect && c.param; }

// Mask bit k is set when field k is nonzero, and only those fields follow. For example, note 49
// with instrument 1 and the rest zero is written as 0x83, 49, 1. An all-empty cell becomes the
// single byte 0x80.
void packCell(ByteSink& out, const XmCell& c, XmPacking packing) {
  const std::uint8_t fields[CellFields] = {c.note, c.instrument, c.volume, c.effect, c.param};
  if (packing == XmPacking::Plain || (packing == XmPacking::Compact && fullCell(c))) {
    for (std::uint8_t f : fields) out.u8(f);
    return;
  }
  std::uint8_t mask = PackedMarker;
  for (std::size_t k = 0; k < CellFields; ++k) // bit k: field k follows
    if (fields[k]) mask |= static_cast<std::uint8_t>(1u << k);
  out.u8(mask);
  for (std::uint8_t f : fields)
    if (f) out.u8(f);
}

bool emptyPattern(const XmPattern& pattern) {
  return std::all_of(pattern.cells.begin(), pattern.cells.end(), [](const XmCell& c) {
    return !c.note && !c.instrument && !c.volume && !c.effect && !c.param;
  });
}

// The cell data is either rawPackedData or packCells, then optionally cleared or cut. The size
// field defaults to the length after those steps, so packedBytesKept shrinks the declared size
// too, while packedSizeField can still declare another size. The header is fitted to headerLength
// before the data is added: a length of 12 adds three zero bytes after the nine written, and 5
// cuts the rows and size fields.
void writePattern(ByteSink& out, const XmPattern& pattern, bool shortHeader) {
  std::vector<std::uint8_t> packed =
      pattern.rawPackedData ? *pattern.rawPackedData : packCells(pattern);
  if (pattern.emptyAsZeroSize && emptyPattern(pattern)) packed.clear();
  if (pattern.packedBytesKept) packed.resize(std::min(packed.size(), *pattern.packedBytesKept));
  const std::size_t start = out.size();
  const std::uint32_t headerLength =
      pattern.headerLength.value_or(shortHeader ? ShortPatternHeaderBytes : PatternHeaderBytes);
  out.u32(headerLength);
  out.u8(0); // packing type
  if (shortHeader) {
    // A short header stores rows - 1 in one byte, so a 64-row pattern writes 63 and a 256-row
    // pattern writes 255.
    out.u8(static_cast<std::uint8_t>(pattern.rowsField.value_or(static_cast<std::uint16_t>(pattern.rows() - 1))));
  } else {
    out.u16(pattern.rowsField.value_or(static_cast<std::uint16_t>(pattern.rows())));
  }
  // The size is truncated to 16 bits, so cell data over 65535 bytes declares a wrapped size.
  out.u16(pattern.packedSizeField.value_or(static_cast<std::uint16_t>(packed.size())));
  out.fitBlock(start, headerLength);
  out.append(packed);
}

// Always writes 12 points of 4 bytes each: missing points are zero and points past 12 are dropped.
void writeEnvelopePoints(ByteSink& out, const XmEnvelope& envelope) {
  for (std::size_t i = 0; i < EnvelopePoints; ++i) {
    const bool present = i < envelope.points.size();
    out.u16(present ? envelope.points[i].x : 0);
    out.u16(present ? envelope.points[i].y : 0);
  }
}

// The default count is clamped to 12, to match the points actually written.
std::uint8_t pointCount(const XmEnvelope& envelope) {
  return envelope.pointCountField.value_or(
      static_cast<std::uint8_t>(std::min(envelope.points.size(), EnvelopePoints)));
}

// Writes 214 bytes: the sample header size, the 96-entry note map, two 48-byte envelopes, 14
// single bytes, the fadeout and 2 reserved bytes. The declared sample header size is the value
// each sample header is later fitted to.
void writeInstrumentSettings(ByteSink& out, const XmInstrument& ins) {
  out.u32(ins.sampleHeaderSize);
  for (std::uint8_t s : ins.sampleForNote) out.u8(s);
  writeEnvelopePoints(out, ins.volumeEnvelope);
  writeEnvelopePoints(out, ins.panningEnvelope);
  const XmEnvelope& v = ins.volumeEnvelope;
  const XmEnvelope& p = ins.panningEnvelope;
  for (std::uint8_t b : {pointCount(v), pointCount(p), v.sustainPoint, v.loopStart, v.loopEnd,
                         p.sustainPoint, p.loopStart, p.loopEnd, v.type, p.type, ins.vibratoType,
                         ins.vibratoSweep, ins.vibratoDepth, ins.vibratoRate})
    out.u8(b);
  out.u16(ins.fadeout);
  out.u16(0); // reserved
}

// Loop points are given in samples and stored in bytes, so a 16-bit loop start of 100 is written
// as 200. A packed sample declares its value count as its length, not its data bytes. The header
// is then fitted to the instrument's sampleHeaderSize, which is 40 by default, exactly the bytes
// written here.
void writeSampleHeader(ByteSink& out, const XmSample& s, std::uint32_t headerSize) {
  const std::uint32_t unit = s.sixteenBit ? SixteenBitBytes : EightBitBytes;
  const std::size_t start = out.size();
  const std::uint32_t length =
      s.fourBitPacked ? static_cast<std::uint32_t>(s.values.size()) : s.dataBytes();
  out.u32(s.lengthField.value_or(length));
  out.u32(s.loopStartField.value_or(s.loopStart * unit));
  out.u32(s.loopLengthField.value_or(s.loopLength * unit));
  out.u8(s.volume);
  out.u8(static_cast<std::uint8_t>(s.finetune));
  out.u8(s.typeField.value_or(
      static_cast<std::uint8_t>(s.loopType | (s.sixteenBit ? TypeSixteenBit : 0))));
  out.u8(s.panning);
  out.u8(static_cast<std::uint8_t>(s.relativeNote));
  out.u8(s.reservedField.value_or(s.fourBitPacked ? ReservedPacked : 0));
  out.text(s.name, SampleNameBytes);
  out.fitBlock(start, headerSize);
}

// The sample headers follow the fitted instrument header, and the sample data is written
// separately. The settings block is written only when there are samples, even if sampleCountField
// declares some.
void writeInstrumentHeaders(ByteSink& out, const XmInstrument& ins, XmLayout* layout) {
  if (layout) layout->instrumentStarts.push_back(out.size());
  const std::size_t start = out.size();
  const std::uint32_t headerSize = ins.headerSize.value_or(
      ins.samples.empty() ? InstrumentHeaderWithoutSamples : InstrumentHeaderWithSamples);
  out.u32(headerSize);
  out.text(ins.name, InstrumentNameBytes);
  out.u8(0); // type
  out.u16(ins.sampleCountField.value_or(static_cast<std::uint16_t>(ins.samples.size())));
  if (!ins.samples.empty()) writeInstrumentSettings(out, ins);
  out.fitBlock(start, headerSize);
  for (const XmSample& s : ins.samples) writeSampleHeader(out, s, ins.sampleHeaderSize);
}

// Records one start offset per sample and one list per instrument, even an empty list, so
// sampleDataStarts stays parallel to instrumentStarts.
void writeInstrumentData(ByteSink& out, const XmInstrument& ins, XmLayout* layout) {
  std::vector<std::size_t> dataStarts;
  for (const XmSample& s : ins.samples) {
    dataStarts.push_back(out.size());
    out.append(encodeSampleData(s));
  }
  if (layout) layout->sampleDataStarts.push_back(dataStarts);
}

void writePatterns(ByteSink& out, const XmModule& module, XmLayout* layout) {
  if (layout) layout->patternsStart = out.size();
  for (const XmPattern& pattern : module.patterns) {
    if (layout) layout->patternStarts.push_back(out.size());
    // Version 0x0102 and below get 8-byte pattern headers with a one-byte rows field.
    writePattern(out, pattern, module.version <= VersionShortPatterns);
  }
}

// The nearest value to `value` that one table entry reaches from `previous`; its index.
std::uint8_t packIndex(const XmSample& s, std::uint8_t previous, std::int16_t value) {
  std::size_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < s.packTable.size(); ++i) {
    // The sum wraps as 8 bits and is then read as signed: previous 120 plus entry 16 reaches -120,
    // not 136. Because the comparison below is strict, ties go to the lowest index.
    const auto reached = static_cast<std::int8_t>(static_cast<std::uint8_t>(previous + s.packTable[i]));
    const int distance = std::abs(reached - value);
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return static_cast<std::uint8_t>(best);
}

// Table indices for the values, and the running value they give.
std::vector<std::uint8_t> packIndices(const XmSample& s, std::vector<std::int16_t>* reached) {
  std::vector<std::uint8_t> indices;
  // Starts at 0, as the first entry is added to zero; it is kept as a byte so it wraps the same
  // way packIndex assumes.
  std::uint8_t running = 0;
  for (std::int16_t value : s.values) {
    const std::uint8_t index = packIndex(s, running, value);
    running = static_cast<std::uint8_t>(running + s.packTable[index]);
    indices.push_back(index);
    if (reached) reached->push_back(static_cast<std::int8_t>(running));
  }
  return indices;
}

// With no values, nothing is written, not even the table. Otherwise the 16 table bytes come first,
// then two indices per byte, and an odd last index gets a zero high nibble: 5 values give 16 + 3 =
// 19 bytes, matching dataBytes.
std::vector<std::uint8_t> encodePacked(const XmSample& s) {
  ByteSink out;
  if (s.values.empty()) return out.bytes;
  for (std::int8_t delta : s.packTable) out.u8(static_cast<std::uint8_t>(delta));
  const std::vector<std::uint8_t> indices = packIndices(s, nullptr);
  for (std::size_t k = 0; k < indices.size(); k += PackedValuesPerByte) // low nibble first
    out.u8(static_cast<std::uint8_t>(indices[k] | (k + 1 < indices.size() ? indices[k + 1] << NibbleBits : 0)));
  return out.bytes;
}

// Signature, names, 0x1A and version come before the sized block, and headerSize counts from its
// own field: 4 + 16 + 256 = 276 by default. The order table is always 256 bytes, so orders past
// 256 are dropped while the song length still counts them.
void writeHeader(ByteSink& out, const XmModule& m) {
  out.text(m.signature, SignatureBytes);
  out.text(m.name, NameBytes, m.namePadding);
  out.u8(EndOfTextByte);
  out.text(m.trackerName, NameBytes, m.namePadding);
  out.u16(m.version);
  const std::size_t start = out.size();
  out.u32(m.headerSize);
  out.u16(m.songLengthField.value_or(static_cast<std::uint16_t>(m.orders.size())));
  out.u16(m.restartPosition);
  out.u16(m.numChannels);
  out.u16(m.patternCountField.value_or(static_cast<std::uint16_t>(m.patterns.size())));
  out.u16(m.instrumentCountField.value_or(static_cast<std::uint16_t>(m.instruments.size())));
  out.u16(m.flags);
  out.u16(m.defaultSpeed);
  out.u16(m.defaultBpm);
  for (std::size_t i = 0; i < OrderTableBytes; ++i) out.u8(i < m.orders.size() ? m.orders[i] : 0);
  out.fitBlock(start, m.headerSize);
}
} // namespace

XmEnvelope XmEnvelope::make(std::vector<Point> points, std::uint8_t type, std::uint8_t sustainPoint,
                            std::uint8_t loopStart, std::uint8_t loopEnd) {
  XmEnvelope envelope;
  envelope.points = std::move(points);
  envelope.type = type;
  envelope.sustainPoint = sustainPoint;
  envelope.loopStart = loopStart;
  envelope.loopEnd = loopEnd;
  return envelope;
}

XmSample XmSample::pcm8(std::vector<std::int16_t> values) {
  XmSample s;
  s.values = std::move(values);
  return s;
}

XmSample XmSample::pcm16(std::vector<std::int16_t> values) {
  XmSample s;
  s.values = std::move(values);
  s.sixteenBit = true;
  return s;
}

XmSample& XmSample::loop(std::uint8_t type, std::uint32_t start, std::uint32_t length) {
  loopType = type;
  loopStart = start;
  loopLength = length;
  return *this;
}

XmSample XmSample::packed8(std::vector<std::int16_t> values) {
  XmSample s;
  s.values = std::move(values);
  s.fourBitPacked = true;
  return s;
}

// rawData wins over everything else. A packed sample takes 16 table bytes plus one byte per two
// values, rounded up; otherwise each value takes its width.
std::uint32_t XmSample::dataBytes() const {
  if (rawData) return static_cast<std::uint32_t>(rawData->size());
  if (fourBitPacked) {
    if (values.empty()) return 0;
    const std::size_t indexBytes = (values.size() + PackedValuesPerByte - 1) / PackedValuesPerByte;
    return static_cast<std::uint32_t>(packTable.size() + indexBytes);
  }
  return static_cast<std::uint32_t>(values.size() * (sixteenBit ? SixteenBitBytes : EightBitBytes));
}

XmInstrument XmInstrument::withSample(XmSample sample) {
  XmInstrument ins;
  ins.samples.push_back(std::move(sample));
  return ins;
}

XmPattern XmPattern::blank(int rows, int channels) {
  XmPattern pattern;
  pattern.channels = channels;
  pattern.cells.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(channels));
  return pattern;
}

XmSample sawSample(int length) {
  constexpr int SawPeriod = 256; // every 8-bit value once per period
  constexpr int SawLowest = -128;
  std::vector<std::int16_t> values(static_cast<std::size_t>(length));
  // For example, k = 300 gives 300 % 256 - 128 = -84.
  for (int k = 0; k < length; ++k) values[k] = static_cast<std::int16_t>(k % SawPeriod + SawLowest);
  return XmSample::pcm8(values);
}

// The returned reference lasts only until patterns grows again.
XmPattern& XmModule::addPattern(int rows) {
  patterns.push_back(XmPattern::blank(rows, numChannels));
  return patterns.back();
}

std::vector<std::uint8_t> packCells(const XmPattern& pattern) {
  ByteSink out;
  for (const XmCell& cell : pattern.cells) packCell(out, cell, pattern.packing);
  return out.bytes;
}

// Each value is stored as its difference from the previous one, starting from 0: {0, 64, 127}
// gives 0, 64, 63. In 8-bit data the difference is truncated, so 127 followed by -128 (difference
// -255) is stored as 0x01, which wraps back to -128 under 8-bit addition.
std::vector<std::uint8_t> encodeSampleData(const XmSample& sample) {
  if (sample.rawData) return *sample.rawData;
  if (sample.fourBitPacked) return encodePacked(sample);
  ByteSink out;
  std::int32_t previous = 0;
  for (std::int16_t value : sample.values) {
    const std::int32_t delta = value - previous;
    previous = value;
    if (sample.sixteenBit) {
      out.u16(static_cast<std::uint16_t>(delta));
    } else {
      out.u8(static_cast<std::uint8_t>(delta));
    }
  }
  return out.bytes;
}

// Runs the same nearest-entry search as encodePacked, so the result is exactly what the written
// indices decode to.
std::vector<std::int16_t> packedValues(const XmSample& sample) {
  std::vector<std::int16_t> reached;
  packIndices(sample, &reached);
  return reached;
}

XmModule xmModuleWith(std::vector<XmInstrument> instruments) {
  XmModule module;
  module.orders = {0};
  module.addPattern(4);
  module.instruments = std::move(instruments);
  return module;
}

std::vector<std::uint8_t> writeXm(const XmModule& module, XmLayout* layout) {
  ByteSink out;
  writeHeader(out, module);
  // The layout is reset only after the header, which it does not record.
  if (layout) *layout = XmLayout{};
  // 0x0102 also takes this older order; only its pattern headers differ.
  if (module.version <= VersionInstrumentsFirst) {
    for (const XmInstrument& instrument : module.instruments) writeInstrumentHeaders(out, instrument, layout);
    writePatterns(out, module, layout);
    for (const XmInstrument& instrument : module.instruments) writeInstrumentData(out, instrument, layout);
  } else {
    writePatterns(out, module, layout);
    for (const XmInstrument& instrument : module.instruments) {
      writeInstrumentHeaders(out, instrument, layout);
      writeInstrumentData(out, instrument, layout);
    }
  }
  if (layout) layout->end = out.size();
  return out.bytes;
}

// busymod CHANNELS ORDERS OUT.xm: writes a busy XM module for speed comparisons between
// module players: CHANNELS channels (1..32) each starting a note every two or three
// rows, over ORDERS patterns of 64 rows at speed 6 and 125 BPM (7.68 s each). The
// instruments cover what a player's inner loops meet: 8- and 16-bit samples, forward and
// ping-pong loops, unlooped one-shots, volume envelopes with sustain and fadeout, and the
// effects that move pitch, volume and panning every tick. The same arguments give the same
// bytes on every machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/xmwriter/xmwriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int Rows = 64;
constexpr int MaxChannels = 32;
constexpr int MaxOrders = 200;
constexpr int InstrumentCount = 6;
constexpr std::uint16_t Speed = 6;
constexpr std::uint16_t Bpm = 125;
constexpr char ModuleName[] = "busy module";
constexpr char TrackerName[] = "busymod";
constexpr char InstrumentName[] = "busy"; // and its sample's
constexpr std::uint32_t ChannelSeedFactor = 7919; // the pattern's seed, per channel

struct Random {
  std::uint32_t state;
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
};

struct SampleSpec {
  int length;
  bool sixteenBit;
  std::uint8_t loopType; // XmLoop*
  int loopStart, loopLength;
  int period;     // of the waveform, in samples
  bool envelope;  // volume envelope with sustain, and a fadeout
};

const SampleSpec Samples[InstrumentCount] = {
    {8000, false, XmLoopForward, 2000, 6000, 64, true},  {12000, true, XmLoopPingPong, 4000, 7000, 100, true},
    {20000, false, XmLoopNone, 0, 0, 50, false},         {6000, true, XmLoopForward, 1000, 5000, 37, false},
    {16000, false, XmLoopPingPong, 8000, 8000, 80, true}, {30000, true, XmLoopNone, 0, 0, 120, true},
};

// A waveform with some harmonics and a slow decay, as 8- or 16-bit values.
std::vector<std::int16_t> waveform(const SampleSpec& s, int seed) {
  constexpr int Top8 = 80, Top16 = 20000; // peak of the saw, with headroom for the noise
  Random r{static_cast<std::uint32_t>(seed)};
  std::vector<std::int16_t> values(static_cast<std::size_t>(s.length));
  const int top = s.sixteenBit ? Top16 : Top8;
  for (int k = 0; k < s.length; ++k) {
    const int phase = k % s.period;
    const int saw = (2 * phase - s.period) * top / s.period;
    const int square = phase < s.period / 2 ? top / 3 : -top / 3;
    const int noise = r.below(top / 8 + 1) - top / 16;
    values[k] = static_cast<std::int16_t>((saw + square) / 2 + noise);
  }
  return values;
}

// The envelope is always in the file; an instrument without one counts its points as
// none and leaves the envelope off.
XmEnvelope volumeEnvelope(bool on) {
  constexpr std::uint8_t SustainPoint = 2;
  XmEnvelope envelope = XmEnvelope::make({{0, 64}, {6, 44}, {20, 52}, {60, 0}},
                                         on ? XmEnvelopeOn | XmEnvelopeSustain : 0, SustainPoint);
  if (!on) envelope.pointCountField = 0;
  return envelope;
}

XmInstrument busyInstrument(const SampleSpec& s, int index) {
  constexpr std::uint8_t SampleVolume = 48;
  constexpr int PanningFirst = 48, PanningStep = 32; // spread left to right by index
  constexpr std::uint16_t Fadeout = 800;
  std::vector<std::int16_t> values = waveform(s, index + 1);
  XmSample sample = s.sixteenBit ? XmSample::pcm16(std::move(values)) : XmSample::pcm8(std::move(values));
  sample.loop(s.loopType, static_cast<std::uint32_t>(s.loopStart), static_cast<std::uint32_t>(s.loopLength));
  sample.volume = SampleVolume;
  sample.panning = static_cast<std::uint8_t>(PanningFirst + PanningStep * index);
  sample.name = InstrumentName;
  XmInstrument ins = XmInstrument::withSample(std::move(sample));
  ins.name = InstrumentName;
  ins.volumeEnvelope = volumeEnvelope(s.envelope);
  ins.vibratoType = 0; // sine
  ins.vibratoSweep = 8;
  ins.vibratoDepth = 4;
  ins.vibratoRate = 24;
  ins.fadeout = s.envelope ? Fadeout : 0;
  return ins;
}

// One pattern: every channel starts a note every two or three rows, with an effect on
// most rows in between. Every cell is written with a mask byte, full ones too.
XmPattern busyPattern(int channels, Random& r) {
  constexpr int LowestNote = 37, NoteRange = 36; // C-3 .. B-5
  constexpr std::uint8_t SetVolumeFrom = 0x10 + 24;
  constexpr int VolumeRange = 40;
  constexpr std::uint8_t EffectTonePorta = 0x03, EffectVibrato = 0x04;
  const std::uint8_t effects[][3] = {{0x04, 0x24, 0x48}, {0x0A, 0x01, 0x04}, {0x0A, 0x10, 0x30},
                                     {0x01, 0x02, 0x08}, {0x02, 0x02, 0x08}, {0x08, 0x20, 0xE0},
                                     {0x03, 0x08, 0x20}, {0x07, 0x24, 0x46}, {0x00, 0x37, 0x47}};
  XmPattern pattern = XmPattern::blank(Rows, channels);
  pattern.packing = XmPacking::MaskOnly;
  std::vector<int> next(static_cast<std::size_t>(channels), 0);
  for (int row = 0; row < Rows; ++row)
    for (int ch = 0; ch < channels; ++ch) {
      XmCell& cell = pattern.at(row, ch);
      if (row == next[ch]) {
        cell.note = static_cast<std::uint8_t>(LowestNote + r.below(NoteRange));
        cell.instrument = static_cast<std::uint8_t>(1 + (ch + r.below(2)) % InstrumentCount);
        next[ch] = row + 2 + r.below(2);
        if (r.below(4) == 0) cell.volume = static_cast<std::uint8_t>(SetVolumeFrom + r.below(VolumeRange));
      }
      if (r.below(4) != 0) {
        const auto& e = effects[r.below(static_cast<int>(sizeof effects / sizeof effects[0]))];
        cell.effect = e[0];
        cell.param = static_cast<std::uint8_t>(e[1] + r.below(e[2] - e[1] + 1));
        if (cell.effect == EffectTonePorta && cell.note == 0) cell.effect = EffectVibrato; // a glide needs a target
      }
    }
  return pattern;
}

Bytes busyModule(int channels, int orders) {
  XmModule module;
  module.name = ModuleName;
  module.trackerName = TrackerName;
  module.numChannels = static_cast<std::uint16_t>(channels);
  module.flags = XmFlagsLinearTable;
  module.defaultSpeed = Speed;
  module.defaultBpm = Bpm;
  Random r{static_cast<std::uint32_t>(channels) * ChannelSeedFactor};
  for (int p = 0; p < orders; ++p) { // one pattern per order
    module.orders.push_back(static_cast<std::uint8_t>(p));
    module.patterns.push_back(busyPattern(channels, r));
  }
  for (int i = 0; i < InstrumentCount; ++i) module.instruments.push_back(busyInstrument(Samples[i], i));
  return writeXm(module);
}

} // namespace

int main(int argc, char** argv) {
  const int channels = argc == 4 ? std::atoi(argv[1]) : 0;
  const int orders = argc == 4 ? std::atoi(argv[2]) : 0;
  if (channels < 1 || channels > MaxChannels || orders < 1 || orders > MaxOrders) {
    std::fprintf(stderr, "usage: busymod CHANNELS(1-32) ORDERS(1-200) OUT.xm\n");
    return 2;
  }
  const Bytes bytes = busyModule(channels, orders);
  std::FILE* out = std::fopen(argv[3], "wb");
  const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (!out || std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "busymod: could not write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

// Writes the seed modules of the loader and render fuzz targets (tests/fuzz/corpus/):
//   make_fuzz_seeds tests/fuzz/corpus
// Small modules from the XM writer (tools/xmwriter), one for each layout and sample kind the
// loader reads and each kind of note, effect, envelope and loop the player plays.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/xmwriter/xmwriter.h"

namespace {

// Sample i is amplitude * sin(2πi / period), rounded. wave(64, 100, 16) gives four full cycles
// peaking at 100.
std::vector<std::int16_t> wave(int length, int amplitude, int period) {
  std::vector<std::int16_t> values;
  for (int i = 0; i < length; ++i)
    values.push_back(std::int16_t(std::lround(amplitude * std::sin(6.283185307179586 * i / period))));
  return values;
}

// Two instruments (an 8-bit looping one with envelopes and auto-vibrato, a 16-bit
// ping-pong one) and a pattern of notes and effects over every channel.
XmModule busyModule(std::uint16_t version, int channels) {
  // The 8-bit lead: 64 samples of a 16-sample-period wave.
  XmInstrument lead = XmInstrument::withSample(XmSample::pcm8(wave(64, 100, 16)).loop(1, 0, 64));
  lead.volumeEnvelope = XmEnvelope::make({{0, 64}, {8, 32}, {20, 48}, {40, 0}}, 1 | 2 | 4, 1, 1, 2);
  lead.panningEnvelope = XmEnvelope::make({{0, 0}, {10, 64}, {20, 32}}, 1 | 4, 0, 0, 2);
  // Auto-vibrato settings and a fadeout, so the player's instrument vibrato and fade paths run.
  lead.vibratoType = 1, lead.vibratoSweep = 4, lead.vibratoDepth = 6, lead.vibratoRate = 10;
  lead.fadeout = 800;
  // The 16-bit bass: 200 samples of a wave with period 50 and peak 20000.
  XmInstrument bass = XmInstrument::withSample(XmSample::pcm16(wave(200, 20000, 50)).loop(2, 20, 150));
  XmModule module = xmModuleWith({lead, bass});
  module.version = version;
  module.numChannels = std::uint16_t(channels);
  // Clearing the patterns makes addPattern number them from 0, which the order list 0, 1, 0 relies
  // on.
  module.patterns.clear();
  module.orders = {0, 1, 0};
  // Restart position 1 sends the song back to pattern 1 after the third order.
  module.restartPosition = 1;
  XmPattern& first = module.addPattern(16);
  // Ten effect and parameter pairs. Indexing by (row + channel) % 10 gives each channel its own
  // rotation of them.
  const std::uint8_t effects[][2] = {{0x0, 0x37}, {0x1, 0x04}, {0x2, 0x03}, {0x3, 0x08}, {0x4, 0x46},
                                     {0xA, 0x0F}, {0xE, 0x93}, {0x9, 0x10}, {0xC, 0x20}, {0x8, 0xC0}};
  for (int row = 0; row < 16; ++row)
    for (int channel = 0; channel < channels; ++channel) {
      const auto& effect = effects[(row + channel) % 10];
      // A note on every fourth row with instrument 1 or 2 by channel parity. The volume column is
      // set on every third row to 0x10 + row * 3, for example row 3 → 0x19 and row 15 → 0x3D.
      first.at(row, channel) = {std::uint8_t(row % 4 == 0 ? xmNote((row + channel) % 12, 3 + channel % 3) : 0),
                                std::uint8_t(row % 4 == 0 ? 1 + channel % 2 : 0),
                                std::uint8_t(row % 3 == 0 ? 0x10 + row * 3 : 0), effect[0], effect[1]};
    }
  // Overrides channel 0's last row with a key-off and effect F.
  first.at(15, 0) = {XmNoteKeyOff, 0, 0, 0xF, 0x04};
  XmPattern& second = module.addPattern(8);
  second.at(0, 0) = {xmNote(0, 4), 2, 0, 0xE, 0x62};
  second.at(2, 0) = {0, 0, 0, 0xE, 0x61};
  // 1 % channels picks channel 1 whenever there are at least two channels, which holds for every
  // seed built here.
  second.at(4, 1 % channels) = {xmNote(7, 2), 1, 0, 0x9, 0x08};
  second.at(7, 0) = {0, 0, 0, 0xB, 0x00};
  return module;
}

// The smallest seed: one 8-sample 8-bit looped instrument and a single note.
XmModule plainModule() {
  XmModule module = xmModuleWith({XmInstrument::withSample(XmSample::pcm8({0, 40, 80, 40, 0, -40, -80, -40}).loop(1, 0, 8))});
  module.patterns[0].at(0, 0) = {xmNote(0, 4), 1, 0, 0, 0};
  return module;
}

// The same shape of module with its sample made by packed8, so the loader's other sample path is
// seeded.
XmModule packedModule() {
  XmModule module = xmModuleWith({XmInstrument::withSample(XmSample::packed8(wave(90, 60, 30)).loop(1, 10, 80))});
  module.patterns[0].at(0, 0) = {xmNote(9, 4), 1, 0, 0, 0};
  return module;
}

// Returns false when the file cannot be opened or fully written.
bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

} // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with 2 and a write failure exits with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_DIR (with loader/ and render/ in it)\n");
    return 2;
  }
  const std::string root = argv[1];
  struct Seed {
    const char* name;
    XmModule module;
  };
  // Versions 0x0102 to 0x0104 and 2, 4 and 12 channels, so the loader sees each header layout.
  const Seed seeds[] = {
      {"plain-1.04.xm", plainModule()},
      {"busy-4ch-1.04.xm", busyModule(0x0104, 4)},
      {"busy-4ch-1.03.xm", busyModule(0x0103, 4)},
      {"busy-2ch-1.02.xm", busyModule(0x0102, 2)},
      {"busy-12ch-1.04.xm", busyModule(0x0104, 12)},
      {"packed-1.04.xm", packedModule()},
  };
  for (const Seed& seed : seeds) {
    const std::vector<std::uint8_t> bytes = writeXm(seed.module);
    // The same bytes go into both target folders. The folders are not created here, so they must
    // already exist.
    for (const char* target : {"loader", "render"})
      if (!write(root + "/" + target + "/" + seed.name, bytes)) {
        std::fprintf(stderr, "make_fuzz_seeds: cannot write %s/%s/%s\n", root.c_str(), target, seed.name);
        return 1;
      }
  }
  return 0;
}

// The song generator: what it composes survives encoding and loading unchanged, its
// integer oscillator is exact, its samples are normalised and loop without a seam, and
// its parts stay in key and in register.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "player/song.h"
#include "tests/support/songfile.h"
#include "tools/songgen/arrangement.h"
#include "tools/songgen/compose.h"
#include "tools/songgen/instruments.h"
#include "tools/songgen/synth.h"
#include "tools/xmwriter/xmwriter.h"

namespace {

using namespace songgen;

// The phase a quarter of the way round: the sine test expects sineQ15 to peak here, to cross zero
// at 2 * QuarterTurn and to reach its trough at 3 * QuarterTurn.
constexpr Phase QuarterTurn = Phase{1} << 30;

// The module and its encoded bytes come from the same makeSong call, so the tests can check one
// against the other.
struct Composed {
  XmModule module = makeSong();
  std::vector<std::uint8_t> bytes = writeXm(module);
};

// A function-local static, so the song is composed and encoded once, on first use, and every test
// in the file shares that one copy.
const Composed& composed() {
  static const Composed c;
  return c;
}

// Loads the written bytes with the player's loader and checks every header field, order, cell,
// sample and envelope against the module they were written from.
TEST(SongGenerator, EncodedModuleLoadsBackExactlyAsComposed) {
  const XmModule& m = composed().module;
  SongPtr song = loadSongBytes(composed().bytes);
  ASSERT_TRUE(song);
  ASSERT_EQ(song->songLength, static_cast<int>(m.orders.size()));
  EXPECT_EQ(song->restartPosition, m.restartPosition);
  EXPECT_EQ(song->defaultSpeed, m.defaultSpeed);
  EXPECT_EQ(song->defaultBpm, m.defaultBpm);
  // Only the first m.orders.size() entries are compared, which is the song length checked above.
  for (std::size_t o = 0; o < m.orders.size(); ++o) EXPECT_EQ(song->orderTable[o], m.orders[o]);

  ASSERT_EQ(song->numPatterns, static_cast<int>(m.patterns.size()));
  for (int p = 0; p < song->numPatterns; ++p)
    for (int r = 0; r < PatternRows; ++r)
      for (int ch = 0; ch < SongChannels; ++ch) {
        const XmCell& want = m.patterns[p].at(r, ch);
        // Cells are stored row by row: row r, channel ch sits at r * SongChannels + ch, so a row's
        // channels lie side by side.
        const NoteCell& got = song->patterns[p].cells[r * SongChannels + ch];
        // The XM key-off value comes back as the player's NoteKeyOff, and any other note keeps its
        // number.
        ASSERT_EQ(got.note, want.note == XmNoteKeyOff ? NoteKeyOff : want.note) << p << ":" << r << ":" << ch;
        ASSERT_EQ(got.instrument, want.instrument) << p << ":" << r << ":" << ch;
        ASSERT_EQ(got.volume, want.volume) << p << ":" << r << ":" << ch;
        ASSERT_EQ(got.effect, want.effect) << p << ":" << r << ":" << ch;
        ASSERT_EQ(got.param, want.param) << p << ":" << r << ":" << ch;
      }

  ASSERT_EQ(song->numInstruments, static_cast<int>(m.instruments.size()));
  for (int i = 0; i < song->numInstruments; ++i) {
    const XmInstrument& want = m.instruments[i];
    const Instrument& got = song->instruments[i];
    // The composer gives each instrument exactly one sample, and the rest of the loop relies on
    // that.
    ASSERT_EQ(want.samples.size(), 1u) << i;
    ASSERT_EQ(got.numSamples, 1) << i;
    const XmSample& wantSample = want.samples[0];
    const Sample& s = *got.samples[0];
    // Samples are 8-bit only, so the loader's data equals each written value times 256: a value of
    // -3 reads back as -768.
    ASSERT_FALSE(wantSample.sixteenBit) << i;
    ASSERT_EQ(s.length, wantSample.values.size()) << i;
    for (std::size_t k = 0; k < wantSample.values.size(); ++k)
      ASSERT_EQ(s.data[k], wantSample.values[k] * 256) << i << ":" << k;
    // The composer uses only forward loops or none.
    const bool looped = wantSample.loopType == XmLoopForward;
    EXPECT_TRUE(looped || wantSample.loopType == XmLoopNone) << i;
    EXPECT_EQ(s.loopKind, looped ? LoopForward : LoopNone) << i;
    EXPECT_EQ(s.loopStart, wantSample.loopStart) << i;
    // A loop runs to the sample's end; an unlooped sample plays it whole.
    EXPECT_EQ(s.loopLength, wantSample.values.size() - wantSample.loopStart) << i;
    EXPECT_EQ(s.volume, wantSample.volume) << i;
    EXPECT_EQ(s.panning, wantSample.panning) << i;
    EXPECT_EQ(s.relativeNote, wantSample.relativeNote) << i;
    EXPECT_EQ(s.finetune, wantSample.finetune) << i;
    const std::vector<XmEnvelope::Point>& points = want.volumeEnvelope.points;
    ASSERT_EQ(got.numVolumePoints, points.size()) << i;
    for (std::size_t k = 0; k < points.size(); ++k) {
      EXPECT_EQ(got.volumeEnvelope[k].x, points[k].x) << i << ":" << k;
      EXPECT_EQ(got.volumeEnvelope[k].y, points[k].y) << i << ":" << k;
    }
    // An envelope of fewer than two points is left off.
    const bool sustained = (want.volumeEnvelope.type & XmEnvelopeSustain) != 0;
    // Fewer than two points gives 0. Otherwise the envelope is on, plus sustain when that flag was
    // set: a three-point envelope with the sustain flag expects EnvelopeOn | EnvelopeSustain.
    const int expectedType = points.size() < 2 ? 0 : sustained ? EnvelopeOn | EnvelopeSustain : EnvelopeOn;
    EXPECT_EQ(want.volumeEnvelope.type, expectedType) << i;
    EXPECT_EQ(got.volumeType, expectedType) << i;
    // The sustain point is compared only when sustain is on.
    if (sustained) {
      EXPECT_EQ(got.volumeSustainPoint, want.volumeEnvelope.sustainPoint) << i;
    }
    // The loader keeps the fadeout doubled, so a written fadeout of 100 reads back as 200.
    EXPECT_EQ(got.volumeFadeout, 2 * want.fadeout) << i;
    EXPECT_EQ(got.vibratoDepth, want.vibratoDepth) << i;
    EXPECT_EQ(got.vibratoRate, want.vibratoRate) << i;
    EXPECT_EQ(got.vibratoSweep, want.vibratoSweep) << i;
  }
}

TEST(SongGenerator, SineIsExactAtTheQuadrantsOddAndRisingInTheFirstQuarter) {
  EXPECT_EQ(sineQ15(0), 0);
  EXPECT_EQ(sineQ15(QuarterTurn), 32767);
  EXPECT_EQ(sineQ15(2 * QuarterTurn), 0);
  EXPECT_EQ(sineQ15(3 * QuarterTurn), -32767);
  // sin(30 degrees) = 0.5 to within one table step.
  EXPECT_NEAR(sineQ15(QuarterTurn / 3), 16384, 30);
  // The loop takes 1024 steps over the first quarter. At each step it checks that the value half a
  // turn on is the exact negative, and that the curve never falls.
  for (Phase p = 0; p < QuarterTurn; p += QuarterTurn / 1024) {
    EXPECT_EQ(sineQ15(p), -sineQ15(p + 2 * QuarterTurn)) << p;
    EXPECT_EQ(sineQ15(p + QuarterTurn / 1024) >= sineQ15(p), true) << p;
  }
}

// Every instrument's sample must peak at exactly 120 in magnitude. For a looped sample, the jump
// from the last value back to the loop start must be no larger than the largest step inside the
// sample.
TEST(SongGenerator, SamplesPeakAtTheirHeadroomAndLoopWithoutASeam) {
  for (const XmInstrument& ins : composed().module.instruments) {
    const XmSample& sample = ins.samples.front();
    const std::vector<std::int16_t>& data = sample.values;
    int peak = 0, largestStep = 0;
    for (std::size_t k = 0; k < data.size(); ++k) {
      peak = std::max(peak, std::abs(int{data[k]}));
      if (k > 0) largestStep = std::max(largestStep, std::abs(data[k] - data[k - 1]));
    }
    EXPECT_EQ(peak, 120) << ins.name;
    if (sample.loopType != XmLoopNone) {
      const int seam = std::abs(data[sample.loopStart] - data.back());
      EXPECT_LE(seam, largestStep) << ins.name;
    }
  }
}

// Lead and bass notes lie in A minor (with G# for the E major chord and the borrowed
// Bb), the bass in E1..D#3 and the lead in A3..C7.
TEST(SongGenerator, PitchedPartsStayInKeyAndInRegister) {
  // Pitch classes counted from C = 0: the seven notes of A minor, plus 8 for G# and 10 for Bb.
  const std::set<int> key = {9, 11, 0, 2, 4, 5, 7, 8, 10};
  for (const XmPattern& p : composed().module.patterns)
    for (int r = 0; r < PatternRows; ++r)
      for (int ch : {BassChannel, LeadChannel}) {
        const XmCell& c = p.at(r, ch);
        if (c.note == 0 || c.note == XmNoteKeyOff) continue;
        // Note numbers start at 1, so note 58 is pitch 57, and 57 % 12 = 9 is A.
        const int pitch = c.note - 1;
        EXPECT_TRUE(key.count(pitch % 12)) << "row " << r << " pitch " << pitch;
        if (ch == BassChannel) {
          // Glides carry no instrument, so that they keep the sounding note's envelope.
          const bool glide = c.effect == 0x3 && c.instrument == 0;
          EXPECT_TRUE(glide || c.instrument == BassInstrument) << "row " << r;
          // Bass pitches run from 16 to 39, which the comment above names E1..D#3.
          EXPECT_GE(pitch, 16);
          EXPECT_LT(pitch, 40);
        } else {
          EXPECT_EQ(c.instrument, LeadInstrument);
          // Lead pitches run from 45 to 84, A3..C7.
          EXPECT_GE(pitch, 45);
          EXPECT_LE(pitch, 84);
        }
      }
}

TEST(SongGenerator, AccentsAreCrashesAndHatsAreNot) {
  // A one-chord plan with accents on rows 0 and 22.
  PatternPlan plan{{{0, Chord{9, true}}}, DrumStyle::Breakbeat, BassStyle::Eighths, LeadStyle::Theme, {0, 22}, {22}};
  const XmPattern p = composePattern(plan);
  for (int r = 0; r < PatternRows; ++r) {
    bool crash = false;
    // A crash on any channel counts, and the test expects one on exactly the two accent rows.
    for (int ch = 0; ch < SongChannels; ++ch) crash = crash || isCrash(p.at(r, ch));
    EXPECT_EQ(crash, r == 0 || r == 22) << "row " << r;
  }
  // The fill into row 22 ends with a doubled snare on row 21, and the accent brings a kick.
  EXPECT_EQ(p.at(21, DrumChannel).instrument, SnareInstrument);
  EXPECT_EQ(p.at(22, DrumChannel).instrument, KickInstrument);
}

} // namespace

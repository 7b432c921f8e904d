// Instruments, sample headers and sample data: envelopes, loop kinds and clamps, widening,
// delta decoding, loop guards, odd header sizes, the sample-data callback.
#include <gtest/gtest.h>

#include <vector>

#include "player/song.h"
#include "tests/support/songfile.h"
#include "tools/xmwriter/xmwriter.h"

namespace {

// Keeps the written bytes together with the song loaded from them, so both live as long as the
// test's copy.
struct Loaded {
  std::vector<std::uint8_t> bytes;
  SongPtr song;
};

// Writes the module and loads it, passing an optional callback that supplies sample data in place
// of the file's; song is null when the load is refused.
Loaded load(const XmModule& module, SampleDataCallback callback = nullptr) {
  Loaded loaded{writeXm(module), nullptr};
  loaded.song = loadSongBytes(loaded.bytes, callback);
  return loaded;
}

// One instrument holding just this sample, for tests that look at a single sample.
Loaded loadOne(XmSample sample) {
  return load(xmModuleWith({XmInstrument::withSample(std::move(sample))}));
}

// Dereferences without a check, so callers first assert that the song loaded.
const Sample& firstSample(const Loaded& loaded) { return *loaded.song->instruments[0].samples[0]; }

TEST(LoaderInstruments, EnvelopesVibratoAndDoubledFadeout) {
  XmInstrument ins = XmInstrument::withSample(XmSample::pcm8({1}));
  // The three numbers after the flags are sustain point, loop start and loop end, as the checks
  // below read them back: sustain 1 and loop end 2 here.
  ins.volumeEnvelope =
      XmEnvelope::make({{0, 64}, {10, 32}, {30, 0}}, EnvelopeOn | EnvelopeSustain, 1, 0, 2);
  ins.panningEnvelope = XmEnvelope::make({{0, 32}, {5, 0}}, EnvelopeOn | EnvelopeLoop, 0, 0, 1);
  ins.vibratoType = 2, ins.vibratoSweep = 3, ins.vibratoDepth = 4, ins.vibratoRate = 5;
  // The loader doubles the fadeout: 1000 is stored as 2000.
  ins.fadeout = 1000;
  ins.sampleForNote[0] = 0;
  // Note 95 names sample 9 although the instrument has one sample; the loader keeps the value as
  // written.
  ins.sampleForNote[95] = 9;
  Loaded loaded = load(xmModuleWith({ins}));
  ASSERT_NE(loaded.song, nullptr);
  const Instrument& i = loaded.song->instruments[0];
  EXPECT_EQ(i.numVolumePoints, 3);
  EXPECT_EQ(i.volumeEnvelope[1].x, 10);
  EXPECT_EQ(i.volumeEnvelope[1].y, 32);
  EXPECT_EQ(i.volumeEnvelope[2].x, 30);
  EXPECT_EQ(i.volumeSustainPoint, 1);
  EXPECT_EQ(i.volumeLoopEnd, 2);
  EXPECT_EQ(i.volumeType, EnvelopeOn | EnvelopeSustain);
  EXPECT_EQ(i.numPanningPoints, 2);
  EXPECT_EQ(i.panningEnvelope[0].y, 32);
  EXPECT_EQ(i.panningLoopEnd, 1);
  EXPECT_EQ(i.panningType, EnvelopeOn | EnvelopeLoop);
  EXPECT_EQ(i.vibratoType, 2);
  EXPECT_EQ(i.vibratoSweep, 3);
  EXPECT_EQ(i.vibratoDepth, 4);
  EXPECT_EQ(i.vibratoRate, 5);
  EXPECT_EQ(i.volumeFadeout, 2000);
  EXPECT_EQ(i.sampleForNote[95], 9);
}

TEST(LoaderInstruments, EnvelopeWithFewerThanTwoPointsIsOff) {
  XmInstrument ins = XmInstrument::withSample(XmSample::pcm8({1}));
  // One point with sustain and loop set, and no points at all below: both envelopes load with type
  // 0 rather than being refused.
  ins.volumeEnvelope =
      XmEnvelope::make({{0, 64}}, EnvelopeOn | EnvelopeSustain | EnvelopeLoop, 0, 0, 0);
  ins.panningEnvelope = XmEnvelope::make({}, EnvelopeOn, 0, 0, 0);
  Loaded loaded = load(xmModuleWith({ins}));
  ASSERT_NE(loaded.song, nullptr);
  EXPECT_EQ(loaded.song->instruments[0].volumeType, 0);
  EXPECT_EQ(loaded.song->instruments[0].panningType, 0);
}

TEST(LoaderInstruments, EnvelopeCountsAndLoopStartStayWithinTheStoredPoints) {
  XmInstrument ins = XmInstrument::withSample(XmSample::pcm8({1}));
  ins.volumeEnvelope =
      XmEnvelope::make({{0, 64}, {4, 0}, {8, 64}}, EnvelopeOn | EnvelopeLoop, 0, 200, 1);
  // The count field claims 40 points while three are written; the count is cut to
  // EnvelopePointCount, and loop start 200 is cut to the last index, EnvelopePointCount - 1.
  ins.volumeEnvelope.pointCountField = 40;
  // Here the count is right, and loop start 7 on two points is cut to 1, the last stored point.
  ins.panningEnvelope = XmEnvelope::make({{0, 1}, {2, 3}}, EnvelopeOn | EnvelopeLoop, 0, 7, 1);
  Loaded loaded = load(xmModuleWith({ins}));
  ASSERT_NE(loaded.song, nullptr);
  const Instrument& i = loaded.song->instruments[0];
  EXPECT_EQ(i.numVolumePoints, EnvelopePointCount);
  EXPECT_EQ(i.volumeLoopStart, EnvelopePointCount - 1);
  EXPECT_EQ(i.numPanningPoints, 2);
  EXPECT_EQ(i.panningLoopStart, 1);
}

TEST(LoaderInstruments, FadeoutBeyond16BitsWhenDoubledSaturates) {
  XmInstrument ins = XmInstrument::withSample(XmSample::pcm8({1}));
  // 40000 doubled is 80000, past 65535, so the fadeout saturates at 0xFFFF instead of wrapping to
  // 14464.
  ins.fadeout = 40000;
  Loaded loaded = load(xmModuleWith({ins}));
  ASSERT_NE(loaded.song, nullptr);
  EXPECT_EQ(loaded.song->instruments[0].volumeFadeout, 0xFFFF);
}

TEST(LoaderInstruments, NoSamplesMeansEmptySlotsAndLoadingGoesOnAfterTheDeclaredHeader) {
  XmInstrument empty;
  empty.headerSize = 60; // bytes 29..59 are padding the loader must skip
  XmInstrument second = XmInstrument::withSample(XmSample::pcm8({5, 6}));
  // The second instrument is read from byte 60 of the first one on; its second value, 6 * 256,
  // shows it was found at the right place.
  Loaded loaded = load(xmModuleWith({empty, second}));
  ASSERT_NE(loaded.song, nullptr);
  const Instrument& first = loaded.song->instruments[0];
  EXPECT_EQ(first.numSamples, 0);
  // A sampleless instrument points each slot at the shared emptySample rather than at null.
  for (Sample* slot : first.samples) EXPECT_EQ(slot, &emptySample);
  EXPECT_EQ(loaded.song->instruments[1].numSamples, 1);
  EXPECT_EQ(loaded.song->instruments[1].samples[0]->data[1], 6 * 256);
  // Slots past the declared sample count also hold emptySample.
  for (int s = 1; s < 16; ++s) EXPECT_EQ(loaded.song->instruments[1].samples[s], &emptySample);
}

TEST(LoaderInstruments, LargerInstrumentAndSampleHeaderSizesAreHonoured) {
  XmInstrument ins;
  // Header sizes of 300 and 64 add padding the loader must skip, both in the instrument header and
  // after each sample header; the next instrument reading 9 * 256 shows the offsets stayed right.
  ins.headerSize = 300;
  ins.sampleHeaderSize = 64;
  ins.samples = {XmSample::pcm8({1, 2, 3}), XmSample::pcm16({-1000, 1000})};
  ins.samples[0].volume = 33;
  ins.samples[1].relativeNote = -12;
  ins.samples[1].panning = 7;
  Loaded loaded = load(xmModuleWith({ins, XmInstrument::withSample(XmSample::pcm8({9}))}));
  ASSERT_NE(loaded.song, nullptr);
  const Instrument& i = loaded.song->instruments[0];
  EXPECT_EQ(i.samples[0]->volume, 33);
  EXPECT_EQ(i.samples[0]->data[2], 3 * 256);
  EXPECT_EQ(i.samples[1]->relativeNote, -12);
  EXPECT_EQ(i.samples[1]->panning, 7);
  // 16-bit values are kept as written, without the widening by 256.
  EXPECT_EQ(i.samples[1]->data[0], -1000);
  EXPECT_EQ(i.samples[1]->data[1], 1000);
  EXPECT_EQ(loaded.song->instruments[1].samples[0]->data[0], 9 * 256);
}

TEST(LoaderInstruments, SampleHeaderSizeBelowFortyCountsAsForty) {
  XmInstrument ins;
  ins.samples = {XmSample::pcm8({1, 2}), XmSample::pcm8({3})};
  XmLayout layout;
  // layout gives each instrument's offset in the bytes, so one header field can be changed after
  // writing.
  std::vector<std::uint8_t> bytes = writeXm(xmModuleWith({ins}), &layout);
  bytes[layout.instrumentStarts[0] + 29] = 0; // declared sample header size 0
  SongPtr song = loadSongBytes(bytes);
  ASSERT_NE(song, nullptr);
  // A size of 0 is read as 40, so both samples' data are still found: 2 * 256 and 3 * 256.
  EXPECT_EQ(song->instruments[0].samples[0]->data[1], 2 * 256);
  EXPECT_EQ(song->instruments[0].samples[1]->data[0], 3 * 256);
}

TEST(LoaderSamples, EightBitDeltasDecodeAndWiden) {
  XmSample sample;
  sample.rawData = std::vector<std::uint8_t>{1, 1, 0xFD}; // deltas 1, 1, -3
  Loaded loaded = loadOne(sample);
  ASSERT_NE(loaded.song, nullptr);
  const Sample& s = firstSample(loaded);
  // The running sums 1, 2, -1 are widened by 256 to 256, 512, -256, and bitsPerSample reports 16
  // after the widening.
  EXPECT_EQ(s.length, 3u);
  EXPECT_EQ(s.bitsPerSample, 16);
  EXPECT_EQ(s.data[0], 256);
  EXPECT_EQ(s.data[1], 512);
  EXPECT_EQ(s.data[2], -256);
}

TEST(LoaderSamples, DeltaSumsWrapModulo256And65536) {
  XmSample eight;
  eight.rawData = std::vector<std::uint8_t>{0x7F, 0x02}; // 127, then 129 wraps to -127
  XmSample sixteen = XmSample::pcm16({});
  sixteen.rawData = std::vector<std::uint8_t>{0xFF, 0x7F, 0x02, 0x00}; // 32767, then wraps
  XmInstrument ins;
  ins.samples = {eight, sixteen};
  Loaded loaded = load(xmModuleWith({ins}));
  ASSERT_NE(loaded.song, nullptr);
  const Instrument& i = loaded.song->instruments[0];
  // The 8-bit sum 129 wraps to -127 and widens to -32512; the 16-bit sum 32767 + 2 = 32769 wraps
  // to -32767.
  EXPECT_EQ(i.samples[0]->data[1], -127 * 256);
  EXPECT_EQ(i.samples[1]->data[0], 32767);
  EXPECT_EQ(i.samples[1]->data[1], -32767);
}

TEST(LoaderSamples, SixteenBitValuesRoundTrip) {
  const std::vector<std::int16_t> values = {0, 32767, -32768, 12345, -1, 1, -20000};
  Loaded loaded = loadOne(XmSample::pcm16(values));
  ASSERT_NE(loaded.song, nullptr);
  const Sample& s = firstSample(loaded);
  ASSERT_EQ(s.length, values.size());
  for (std::size_t k = 0; k < values.size(); ++k) EXPECT_EQ(s.data[k], values[k]) << k;
  // Without a loop, the SampleGuardSamples values after the data are all zero.
  for (int k = 0; k < SampleGuardSamples; ++k) EXPECT_EQ(s.data[values.size() + k], 0);
}

TEST(LoaderSamples, OddSixteenBitByteLengthHalvesAndTheNextSampleStaysAligned) {
  XmSample odd = XmSample::pcm16({});
  // 1001 bytes give 500 whole 16-bit values; the odd byte is dropped from the sample but still
  // skipped, since the next sample's 7 and 8 load correctly.
  std::vector<std::uint8_t> raw(1001, 0);
  raw[0] = 0x34, raw[1] = 0x12; // first value 0x1234, the rest deltas of 0
  odd.rawData = raw;
  XmInstrument ins;
  ins.samples = {odd, XmSample::pcm8({7, 8})};
  Loaded loaded = load(xmModuleWith({ins}));
  ASSERT_NE(loaded.song, nullptr);
  const Instrument& i = loaded.song->instruments[0];
  EXPECT_EQ(i.samples[0]->length, 500u);
  // Every delta after the first is zero, so the last value, data[499], is still 0x1234.
  EXPECT_EQ(i.samples[0]->data[499], 0x1234);
  EXPECT_EQ(i.samples[1]->data[0], 7 * 256);
  EXPECT_EQ(i.samples[1]->data[1], 8 * 256);
}

TEST(LoaderSamples, LoopKindsFromTheTypeBits) {
  XmInstrument ins;
  // The loop type field's two low bits: 0 none, 1 forward, 2 ping-pong, 3 both; each sample asks
  // for start 1 and length 2.
  for (std::uint8_t type : {0, 1, 2, 3})
    ins.samples.push_back(XmSample::pcm8({1, 2, 3, 4}).loop(type, 1, 2));
  Loaded loaded = load(xmModuleWith({ins}));
  ASSERT_NE(loaded.song, nullptr);
  const Instrument& i = loaded.song->instruments[0];
  EXPECT_EQ(i.samples[0]->loopKind, LoopNone);
  // An unlooped sample reports start 0 and the whole length 4 as its loop, not the 1 and 2 asked
  // for.
  EXPECT_EQ(i.samples[0]->loopStart, 0u);
  EXPECT_EQ(i.samples[0]->loopLength, 4u);
  EXPECT_EQ(i.samples[1]->loopKind, LoopForward);
  EXPECT_EQ(i.samples[2]->loopKind, LoopPingPong);
  EXPECT_EQ(i.samples[3]->loopKind, LoopPingPong); // both bits: ping-pong wins
  EXPECT_EQ(i.samples[3]->loopStart, 1u);
  EXPECT_EQ(i.samples[3]->loopLength, 2u);
}

TEST(LoaderSamples, LoopWithZeroLengthIsUnlooped) {
  Loaded loaded = loadOne(XmSample::pcm8({1, 2, 3, 4, 5}).loop(1, 3, 0));
  ASSERT_NE(loaded.song, nullptr);
  const Sample& s = firstSample(loaded);
  // Forward type with length 0 falls back to no loop, and the loop again spans the whole sample,
  // start 0 and length 5.
  EXPECT_EQ(s.loopKind, LoopNone);
  EXPECT_EQ(s.loopStart, 0u);
  EXPECT_EQ(s.loopLength, 5u);
}

TEST(LoaderSamples, SixteenBitLoopPointsAreInSamples) {
  Loaded loaded = loadOne(XmSample::pcm16({1, 2, 3, 4, 5, 6}).loop(1, 2, 3));
  ASSERT_NE(loaded.song, nullptr);
  const Sample& s = firstSample(loaded);
  // For 16-bit data the loaded length and loop points count samples, not bytes: six values give
  // length 6, and the loop 2, 3 is kept.
  EXPECT_EQ(s.length, 6u);
  EXPECT_EQ(s.loopStart, 2u);
  EXPECT_EQ(s.loopLength, 3u);
}

TEST(LoaderSamples, LoopGuardFollowsTheLoopKind) {
  XmInstrument ins;
  ins.samples = {XmSample::pcm8({10, 20, 30, 40, 50}).loop(1, 1, 2), // loop 20, 30
                 XmSample::pcm8({10, 20, 30, 40, 50}).loop(2, 1, 2),
                 XmSample::pcm8({10, 20, 30, 40, 50}),
                 XmSample::pcm8({10, 20, 30, 40, 50}).loop(1, 2, 3)}; // loop to the end
  Loaded loaded = load(xmModuleWith({ins}));
  ASSERT_NE(loaded.song, nullptr);
  const Instrument& i = loaded.song->instruments[0];
  // The guard goes at loopStart + loopLength, here 1 + 2 = 3, replacing the 40 stored there; the
  // fourth sample's loop, 2 + 3 = 5, puts its guard just past the data and leaves the rest zero.
  EXPECT_EQ(i.samples[0]->data[3], 20 * 256); // forward: data[loopStart]
  EXPECT_EQ(i.samples[1]->data[3], 30 * 256); // ping-pong: the last loop sample
  EXPECT_EQ(i.samples[2]->data[5], 0);        // no loop: the sample after the last stays 0
  EXPECT_EQ(i.samples[3]->data[5], 30 * 256);
  for (int k = 6; k < 5 + SampleGuardSamples; ++k) EXPECT_EQ(i.samples[3]->data[k], 0);
}

TEST(LoaderSamples, LoopPointsAreClampedIntoTheSample) {
  XmInstrument ins;
  ins.samples = {XmSample::pcm8({1, 2, 3, 4}).loop(1, 2, 100),             // runs past the end
                 XmSample::pcm8({1, 2, 3, 4}).loop(2, 9, 3),               // starts past the end
                 XmSample::pcm8({1, 2, 3, 4}).loop(1, 0xFFFFFFF0u, 0x20)}; // sum wraps
  Loaded loaded = load(xmModuleWith({ins}));
  ASSERT_NE(loaded.song, nullptr);
  const Instrument& i = loaded.song->instruments[0];
  // Start 2 with length 100 is cut to the 2 samples left; start 9 past the end becomes the last
  // index 3 with length 1; 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits yet still gives start 3 and
  // length 1.
  EXPECT_EQ(i.samples[0]->loopStart, 2u);
  EXPECT_EQ(i.samples[0]->loopLength, 2u);
  EXPECT_EQ(i.samples[0]->data[4], 3 * 256); // guard at the end of the clamped loop
  EXPECT_EQ(i.samples[1]->loopStart, 3u);
  EXPECT_EQ(i.samples[1]->loopLength, 1u);
  // The ping-pong guard at 3 + 1 = 4 repeats the last loop sample, data[3].
  EXPECT_EQ(i.samples[1]->data[4], 4 * 256);
  EXPECT_EQ(i.samples[2]->loopStart, 3u);
  EXPECT_EQ(i.samples[2]->loopLength, 1u);
}

TEST(LoaderSamples, VolumeAboveSixtyFourIsClampedAndOtherFieldsKept) {
  XmSample sample = XmSample::pcm8({1});
  sample.volume = 200;
  sample.finetune = -128;
  sample.panning = 255;
  sample.relativeNote = 24;
  Loaded loaded = loadOne(sample);
  ASSERT_NE(loaded.song, nullptr);
  const Sample& s = firstSample(loaded);
  // Volume is capped at 64; finetune, panning and relative note pass through unchanged at their
  // extremes.
  EXPECT_EQ(s.volume, 64);
  EXPECT_EQ(s.finetune, -128);
  EXPECT_EQ(s.panning, 255);
  EXPECT_EQ(s.relativeNote, 24);
}

TEST(LoaderSamples, EmptySampleHasNoDataAndNoLoop) {
  XmInstrument ins;
  ins.samples = {XmSample::pcm8({}).loop(1, 0, 4), XmSample::pcm8({3})};
  Loaded loaded = load(xmModuleWith({ins}));
  ASSERT_NE(loaded.song, nullptr);
  const Sample& s = *loaded.song->instruments[0].samples[0];
  // A zero-length sample gets no data buffer and its loop request 0, 4 is dropped; the next
  // sample, after zero data bytes, still loads.
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.length, 0u);
  EXPECT_EQ(s.loopKind, LoopNone);
  EXPECT_EQ(s.loopLength, 0u);
  EXPECT_EQ(loaded.song->instruments[0].samples[1]->data[0], 3 * 256);
}

TEST(LoaderSamples, DataCutShortByTheFileEndsTheSampleThere) {
  XmModule module =
      xmModuleWith({XmInstrument::withSample(XmSample::pcm8({1, 2, 3, 4, 5, 6}).loop(1, 4, 2))});
  std::vector<std::uint8_t> bytes = writeXm(module);
  bytes.resize(bytes.size() - 2); // the last two sample bytes are missing
  SongPtr song = loadSongBytes(bytes);
  ASSERT_NE(song, nullptr);
  const Sample& s = *song->instruments[0].samples[0];
  // Four of the six bytes remain, so the length becomes 4 and the load still succeeds; loop start
  // 4 now lies past the end and is clamped to 3 with length 1.
  EXPECT_EQ(s.length, 4u);
  EXPECT_EQ(s.data[3], 4 * 256);
  EXPECT_EQ(s.loopStart, 3u);
  EXPECT_EQ(s.loopLength, 1u);
  EXPECT_EQ(s.data[4], 4 * 256); // forward guard at the clamped loop end
}

// The callback supplies plain values; it records what the loader asked for.
struct CallbackCall {
  // One record per callback call: bytes requested, bit depth, and the instrument and sample
  // indices, both counted from 0.
  std::int32_t byteCount, bits, instrument, sample;
};
// Global so the plain-function callback can reach it; the test clears it before loading.
std::vector<CallbackCall> callbackCalls;

// Writes plain values, not deltas: 8-bit data gets 1, 2, 3, ... one per byte, and 16-bit data gets
// -100, -200, ... one per two bytes, so any decoding by the loader would change them.
void supplyRamp(void* destination, std::int32_t byteCount, std::int32_t bits,
                std::int32_t instrumentIndex, std::int32_t sampleIndex) {
  callbackCalls.push_back({byteCount, bits, instrumentIndex, sampleIndex});
  if (bits == 8) {
    auto* out = static_cast<std::int8_t*>(destination);
    for (int k = 0; k < byteCount; ++k) out[k] = static_cast<std::int8_t>(k + 1);
  } else {
    auto* out = static_cast<std::int16_t*>(destination);
    for (int k = 0; k < byteCount / 2; ++k) out[k] = static_cast<std::int16_t>(-100 * (k + 1));
  }
}

TEST(LoaderSamples, CallbackSuppliesPlainValuesAndTheFileIsSkipped) {
  callbackCalls.clear();
  XmInstrument first;
  // The first instrument's 8-bit sample loops forward from 0 over 3, so its guard lands at
  // data[3].
  first.samples = {XmSample::pcm8({50, 50, 50, 50}).loop(1, 0, 3), XmSample::pcm16({9, 9})};
  XmInstrument second = XmInstrument::withSample(XmSample::pcm8({70}));
  second.vibratoDepth = 11; // read after the first instrument's data was skipped
  Loaded loaded = load(xmModuleWith({first, second}), supplyRamp);
  ASSERT_NE(loaded.song, nullptr);
  EXPECT_EQ(loaded.song->sampleDataCallback, &supplyRamp);
  // One call per sample, in order: 4 bytes of 8-bit, then two 16-bit values as 4 bytes, then the
  // second instrument's sample.
  ASSERT_EQ(callbackCalls.size(), 3u);
  EXPECT_EQ(callbackCalls[0].byteCount, 4);
  EXPECT_EQ(callbackCalls[0].bits, 8);
  EXPECT_EQ(callbackCalls[1].byteCount, 4);
  EXPECT_EQ(callbackCalls[1].bits, 16);
  EXPECT_EQ(callbackCalls[1].sample, 1);
  EXPECT_EQ(callbackCalls[2].instrument, 1);
  EXPECT_EQ(callbackCalls[2].sample, 0);
  const Instrument& i = loaded.song->instruments[0];
  // No delta decoding; 8-bit values still widen; the loop guard still applies.
  EXPECT_EQ(i.samples[0]->data[0], 1 * 256);
  // Had deltas been summed, data[2] would be 6 * 256; it is 3 * 256, the plain value.
  EXPECT_EQ(i.samples[0]->data[2], 3 * 256);
  EXPECT_EQ(i.samples[0]->data[3], 1 * 256); // forward guard: data[loopStart]
  // The second 16-bit value is -200 as supplied, neither decoded nor widened.
  EXPECT_EQ(i.samples[1]->data[1], -200);
  // Reading 11 here shows the loader skipped the first instrument's sample bytes in the file
  // rather than reading them as headers.
  EXPECT_EQ(loaded.song->instruments[1].vibratoDepth, 11);
  EXPECT_EQ(loaded.song->instruments[1].samples[0]->data[0], 1 * 256);
}

} // namespace

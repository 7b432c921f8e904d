// Loading the module header, the order table and the refusals of broken headers.
#include <gtest/gtest.h>

#include <string>

#include "player/modulefile.h"
#include "player/song.h"
#include "tests/support/songfile.h"
#include "tools/xmwriter/xmwriter.h"

namespace {

// Base module for the tests: orders 0, 1, 0 over two stored patterns of 16 and 32 rows, and one
// instrument with a three-value 8-bit sample; each test edits its own copy.
XmModule smallModule() {
  XmModule module;
  module.orders = {0, 1, 0};
  module.addPattern(16);
  module.addPattern(32);
  module.instruments.push_back(XmInstrument::withSample(XmSample::pcm8({0, 10, 20})));
  return module;
}

// Writes the module and loads the bytes; they sit in a static vector, so they stay alive after the
// call returns and are replaced by the next call.
SongPtr load(const XmModule& module, const char** reason = nullptr) {
  static std::vector<std::uint8_t> bytes;
  bytes = writeXm(module);
  return loadSongBytes(bytes, nullptr, reason);
}

// Loads the module and expects a refusal with a reason; the file is closed either way.
std::string refusalOf(const XmModule& module) {
  const char* reason = nullptr;
  SongPtr song = load(module, &reason);
  EXPECT_EQ(song, nullptr);
  // A refused load must still close its byte file.
  EXPECT_EQ(openByteFiles(), 0);
  // An absent reason becomes an empty string, on which the callers' find() fails, so a refusal
  // without a reason is reported.
  return reason ? reason : "";
}

TEST(LoaderHeader, StoresTheHeaderFields) {
  XmModule module = smallModule();
  module.restartPosition = 2;
  module.numChannels = 6;
  module.flags = 0;
  module.defaultSpeed = 4;
  module.defaultBpm = 140;
  module.patterns.clear();
  module.addPattern(16);
  module.addPattern(32);
  SongPtr song = load(module);
  ASSERT_NE(song, nullptr);
  // songLength is the three orders written; initialGlobalVolume 64, playTick and the null sample
  // callback are not set by the module and show the loader's own values.
  EXPECT_EQ(song->songLength, 3);
  EXPECT_EQ(song->restartPosition, 2);
  EXPECT_EQ(song->numChannels, 6);
  EXPECT_EQ(song->numInstruments, 1);
  EXPECT_EQ(song->flags, 0);
  EXPECT_EQ(song->defaultSpeed, 4);
  EXPECT_EQ(song->defaultBpm, 140);
  EXPECT_EQ(song->orderTable[0], 0);
  EXPECT_EQ(song->orderTable[1], 1);
  EXPECT_EQ(song->orderTable[2], 0);
  EXPECT_EQ(song->initialGlobalVolume, 64);
  EXPECT_EQ(song->tickHandler, &playTick);
  EXPECT_EQ(song->sampleDataCallback, nullptr);
  // usedPatterns is one past the highest order entry (1 here), and numPatterns counts the two
  // stored.
  EXPECT_EQ(song->usedPatterns, 2);
  EXPECT_EQ(song->numPatterns, 2);
  EXPECT_EQ(song->patterns[0].rows, 16);
  EXPECT_EQ(song->patterns[1].rows, 32);
  EXPECT_EQ(openByteFiles(), 0);
}

TEST(LoaderHeader, MissingPatternsInTheOrderTableBecomeEmpty64RowPatterns) {
  XmModule module = smallModule();
  // Order entry 4 names a pattern the file does not store, so usedPatterns becomes 5 and indices
  // 2, 3 and 4 are filled with empty 64-row patterns.
  module.orders = {0, 4, 1};
  SongPtr song = load(module);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->usedPatterns, 5);
  EXPECT_EQ(song->numPatterns, 5);
  for (int p = 2; p < 5; ++p) {
    ASSERT_EQ(song->patterns[p].rows, 64);
    for (int c = 0; c < 64 * song->numChannels; ++c) {
      const NoteCell& cell = song->patterns[p].cells[c];
      // OR-ing the five fields checks in one assertion that every field of every cell is zero.
      ASSERT_EQ(cell.note | cell.instrument | cell.volume | cell.effect | cell.param, 0);
    }
  }
}

TEST(LoaderHeader, OrderEntriesPastTheSongLengthDoNotCount) {
  XmModule module = smallModule();
  module.orders = {1, 0, 9, 200};
  // With a song length of 2, only orders 1 and 0 count, so usedPatterns is 2; the entries 9 and
  // 200 make no patterns, yet the table keeps them.
  module.songLengthField = 2;
  SongPtr song = load(module);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->usedPatterns, 2);
  EXPECT_EQ(song->numPatterns, 2);
  EXPECT_EQ(song->orderTable[3], 200); // still stored
}

TEST(LoaderHeader, StoredPatternsBeyondTheOrdersAreKept) {
  XmModule module = smallModule();
  module.orders = {0};
  // A third stored pattern of 8 rows that no order names: numPatterns follows the stored count 3,
  // while usedPatterns stays at 1 from the single order 0.
  module.addPattern(8);
  SongPtr song = load(module);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->usedPatterns, 1);
  EXPECT_EQ(song->numPatterns, 3);
  EXPECT_EQ(song->patterns[2].rows, 8);
}

TEST(LoaderHeader, LargerHeaderSizeIsHonoured) {
  XmModule module = smallModule();
  // A header size of 300 moves where the pattern data starts, so the loader must skip by the
  // declared size for the cell below to be read at its place.
  module.headerSize = 300; // zero-padded after the order table
  // at(3, 2) is row 3, channel 2, found in the loaded cells at row * 4 channels + channel = 14.
  module.patterns[1].at(3, 2) = {12, 1, 0x20, 0x0F, 3};
  SongPtr song = load(module);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->patterns[1].rows, 32);
  EXPECT_EQ(song->patterns[1].cells[3 * 4 + 2].note, 12);
  EXPECT_EQ(song->patterns[1].cells[3 * 4 + 2].param, 3);
}

TEST(LoaderHeader, RestartPositionOutsideTheSongBecomesZero) {
  XmModule module = smallModule();
  // Valid restart positions are 0 to 2 for three orders; 3 is reset to 0 rather than refused.
  module.restartPosition = 3; // song length 3
  SongPtr song = load(module);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->restartPosition, 0);
}

TEST(LoaderRefusal, WrongSignatureOrUnopenableFile) {
  XmModule module = smallModule();
  // The last character is changed, so the signature check refuses the load.
  module.signature = "Extended Module:_";
  EXPECT_NE(refusalOf(module).find("signature"), std::string::npos);

  // With the byte-file callbacks, a null file fails to open; both createSongWithReason and
  // createSong return null, and the failed open leaves no file open.
  installByteFileCallbacks();
  const char* reason = nullptr;
  EXPECT_EQ(createSongWithReason(nullptr, nullptr, &reason), nullptr); // open fails
  EXPECT_NE(reason, nullptr);
  EXPECT_EQ(createSong(nullptr, nullptr), nullptr);
  EXPECT_EQ(openByteFiles(), 0);

  // With every file operation null, the load is refused with this exact reason even though the
  // bytes are valid.
  installFileCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
  const std::vector<std::uint8_t> bytes = writeXm(smallModule());
  EXPECT_EQ(createSongWithReason(&bytes, nullptr, &reason), nullptr);
  EXPECT_STREQ(reason, "the file operations are not installed");
}

TEST(LoaderRefusal, SongLengthOutsideOneTo256) {
  XmModule module = smallModule();
  module.songLengthField = 0;
  EXPECT_NE(refusalOf(module).find("song length"), std::string::npos);
  // 0 and 257 fall outside 1 to 256 and are refused; 256, the limit itself, loads.
  module.songLengthField = 257;
  EXPECT_NE(refusalOf(module).find("song length"), std::string::npos);
  module.songLengthField = 256;
  SongPtr song = load(module);
  ASSERT_NE(song, nullptr);
  // Only three orders are written; the highest of all 256 entries is 1, giving usedPatterns 2.
  EXPECT_EQ(song->songLength, 256);
  EXPECT_EQ(song->usedPatterns, 2); // entries past the written 3 are 0
}

TEST(LoaderRefusal, ChannelCountOutsideOneTo32) {
  XmModule module = smallModule();
  module.numChannels = 0;
  EXPECT_NE(refusalOf(module).find("channels"), std::string::npos);
  // The refusal for 33 names the 32-channel limit itself.
  module.numChannels = 33;
  EXPECT_NE(refusalOf(module).find("32 channels"), std::string::npos);
  module.numChannels = 32;
  module.patterns.clear();
  // Row 3, channel 31 is the last cell of a 4-row pattern at the 32-channel limit, found at 3 * 32
  // + 31 = 127.
  module.addPattern(4).at(3, 31) = {1, 1, 0, 0, 0};
  module.orders = {0};
  SongPtr song = load(module);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->numChannels, 32);
  EXPECT_EQ(song->patterns[0].cells[3 * 32 + 31].note, 1);
}

TEST(LoaderRefusal, TooManyInstrumentsOrPatterns) {
  XmModule module = smallModule();
  module.instrumentCountField = 129;
  EXPECT_NE(refusalOf(module).find("128 instruments"), std::string::npos);
  // reset() drops the instrument-count override, so only the pattern count is wrong in the second
  // refusal.
  module.instrumentCountField.reset();
  module.patternCountField = 257;
  EXPECT_NE(refusalOf(module).find("256 patterns"), std::string::npos);
}

TEST(LoaderRefusal, DefaultBpmZeroOrNotASigned16BitValue) {
  XmModule module = smallModule();
  module.defaultBpm = 0;
  EXPECT_NE(refusalOf(module).find("BPM"), std::string::npos);
  // 0x8000 is 32768, one past the largest signed 16-bit value 32767; 1 is the smallest value
  // accepted.
  module.defaultBpm = 0x8000;
  EXPECT_NE(refusalOf(module).find("BPM"), std::string::npos);
  module.defaultBpm = 1;
  EXPECT_NE(load(module), nullptr);
}

TEST(LoaderRefusal, MoreThan16SamplesStopsTheLoad) {
  XmModule module = smallModule();
  module.instruments.push_back(XmInstrument::withSample(XmSample::pcm8({1})));
  // The second instrument declares 17 samples although it holds one; that count refuses the whole
  // load.
  module.instruments[1].sampleCountField = 17;
  EXPECT_NE(refusalOf(module).find("16 samples"), std::string::npos);
}

TEST(LoaderRefusal, AcceptsTheLimitsThemselves) {
  XmModule module = smallModule();
  module.instruments.clear();
  // 128 instruments, 16 samples in the last one and a 256-row pattern, all at once, are accepted.
  for (int i = 0; i < 128; ++i) module.instruments.push_back(XmInstrument{});
  XmInstrument full;
  for (int s = 0; s < 16; ++s)
    full.samples.push_back(XmSample::pcm8({static_cast<std::int16_t>(s)}));
  module.instruments[127] = full;
  // 256 * 4 cells are 256 rows of the module's 4 channels, the row count read back below.
  module.patterns[0].cells.resize(256 * 4);
  SongPtr song = load(module);
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->numInstruments, 128);
  EXPECT_EQ(song->instruments[127].numSamples, 16);
  // Sample s holds the single 8-bit value s, widened by 256, so sample 15 reads 15 * 256 = 3840.
  EXPECT_EQ(song->instruments[127].samples[15]->data[0], 15 * 256);
  EXPECT_EQ(song->patterns[0].rows, 256);
}

} // namespace

// The optional load notes: names, stored widths and what the loader had to cut.
#include "player/loadnotes.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/songfile.h"
#include "tools/xmwriter/xmwriter.h"

namespace {

// Keeps the file bytes, the notes the loader fills, the loaded song and the refusal text together,
// so the address of `bytes` handed to the loader stays valid for the whole load.
struct Noted {
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<XmLoadNotes> notes = std::make_unique<XmLoadNotes>();
  SongPtr song;
  const char* reason = nullptr;
};

// The byte-file callbacks are installed before each load. The loader gets the address of the byte
// vector, no sample-data callback, a slot for the refusal text and the notes to fill. `song` stays
// null when the module is refused.
void loadNoted(Noted& noted) {
  installByteFileCallbacks();
  noted.song.reset(createSongWithNotes(&noted.bytes, nullptr, &noted.reason, noted.notes.get()));
}

// Restart position 5 lies past the only order, so the notes keep 5 while the song gets 0. The
// 16-bit sample holds three values but declares a loop running past them, so its notes show a
// stored loop length of 18 bytes and a clamp.
XmModule namedModule() {
  XmModule module;
  module.name = "Twenty characters!!!";
  module.trackerName = "tracker";
  module.version = 0x0103;
  module.orders = {0};
  module.restartPosition = 5;
  module.addPattern(4);
  XmInstrument ins;
  ins.name = "lead";
  ins.samples = {XmSample::pcm16({1, 2, 3}).loop(1, 1, 9), XmSample::pcm8({4, 5, 6, 7})};
  ins.samples[0].name = "wide";
  ins.samples[1].name = "narrow";
  module.instruments = {ins};
  return module;
}

TEST(LoaderNotes, RecordNamesWidthsAndDeclaredValues) {
  Noted noted;
  noted.bytes = writeXm(namedModule());
  loadNoted(noted);
  ASSERT_NE(noted.song, nullptr);
  const XmLoadNotes& n = *noted.notes;
  EXPECT_STREQ(n.moduleName, "Twenty characters!!!");
  EXPECT_STREQ(n.trackerName, "tracker");
  EXPECT_EQ(n.version, 0x0103);
  // The recorded file size is the byte count actually handed over, here the whole written file.
  EXPECT_EQ(n.fileSize, static_cast<std::int64_t>(noted.bytes.size()));
  EXPECT_FALSE(n.fileEndsEarly);
  EXPECT_EQ(n.patternCount, 1);
  EXPECT_EQ(n.restartPosition, 5);
  EXPECT_EQ(noted.song->restartPosition, 0);
  EXPECT_STREQ(n.instruments[0].name, "lead");
  // Sample sizes are kept as stored in the file: three 16-bit values are 6 bytes.
  EXPECT_EQ(n.instruments[0].sampleHeaderSize, 40u);
  const XmSampleNotes& wide = n.instruments[0].samples[0];
  EXPECT_STREQ(wide.name, "wide");
  EXPECT_EQ(wide.fileBits, 16);
  EXPECT_EQ(wide.fileBytes, 6u);
  EXPECT_EQ(wide.fileLoopLength, 18u);
  EXPECT_TRUE(wide.loopClamped);
  EXPECT_FALSE(wide.cutByFileEnd);
  const XmSampleNotes& narrow = n.instruments[0].samples[1];
  EXPECT_STREQ(narrow.name, "narrow");
  EXPECT_EQ(narrow.fileBits, 8);
  EXPECT_FALSE(narrow.loopClamped);
}

// The last byte of the file falls in the data of the 8-bit "narrow" sample. It loads with 3 of its
// 4 values, and both the file and that sample are noted as cut.
TEST(LoaderNotes, TruncatedFileIsNoticed) {
  Noted noted;
  noted.bytes = writeXm(namedModule());
  noted.bytes.resize(noted.bytes.size() - 1);
  loadNoted(noted);
  ASSERT_NE(noted.song, nullptr);
  EXPECT_TRUE(noted.notes->fileEndsEarly);
  EXPECT_TRUE(noted.notes->instruments[0].samples[1].cutByFileEnd);
  EXPECT_EQ(noted.song->instruments[0].samples[1]->length, 3u);
}

// 40 channels is over the limit, so the load is refused. The name read before the channel count
// still reaches the notes, and no byte file is left open.
TEST(LoaderNotes, RefusedModuleKeepsWhatWasReadBeforeTheRefusal) {
  Noted noted;
  XmModule module = namedModule();
  module.numChannels = 40;
  noted.bytes = writeXm(module);
  loadNoted(noted);
  EXPECT_EQ(noted.song, nullptr);
  EXPECT_STREQ(noted.reason, "the module has more than 32 channels (40)");
  EXPECT_STREQ(noted.notes->moduleName, "Twenty characters!!!");
  EXPECT_EQ(openByteFiles(), 0);
}

} // namespace

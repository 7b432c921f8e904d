// What the song logic looks up in the song's data: a channel's instrument and sample,
// and the pattern and cell being played.
#include "player/channel.h"

ChannelSound lookUpSound(Song* song, Channel& channel) {
  if (channel.instrument >= song->numInstruments) {
    emptySample.data = nullptr; // the shared empty sample stays all-zero
    return {&emptyInstrument, &emptySample};
  }
  Instrument& instrument = song->instruments[channel.instrument];
  Sample* sample = &emptySample;
  if (channel.note < InstrumentNoteMap) {
    const std::uint8_t k = instrument.sampleForNote[channel.note];
    if (k < InstrumentSampleSlots) sample = instrument.samples[k];
  }
  return {&instrument, sample};
}

Pattern& currentPattern(Song* song) { return song->patterns[song->orderTable[song->orderPos]]; }

const NoteCell& currentCell(Song* song, int channel) {
  return currentPattern(song).cells[song->row * song->numChannels + channel];
}
